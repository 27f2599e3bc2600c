#pragma once
#include <cstdint>
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

// How the pack editors show an image in a panel and map a click back into it.

// The size an image is drawn at in a panel: fitted to the panel's width when the
// image's width / height exceeds the panel's (both whole-number quotients), else to its
// height. 0 x 0 when the image or the panel has no size, or the fit leaves none.
wxSize fittedSize(const wxSize& image, const wxSize& panel);

// The image pixel under a point of a panel that shows the image fitted; false when
// the image or the panel has no size. The pixel may lie outside the image.
bool panelToImagePixel(const wxPoint& point, const wxSize& panel, const wxSize& image, wxPoint& pixel);

// An image position rounded down to the start of its tile rectangle, whose side is
// 8 x packScale image pixels.
int32_t snapToTile(int32_t position, int packScale);

// A tile's outline: the main colour on its edges, the shadow one pixel right and down
// beneath it. Pixels outside the image are skipped; every pixel drawn is opaque.
void drawTileOutline(wxImage& image, const wxRect& tile, const wxColour& main, const wxColour& shadow);

// The image fitted to a panel with an alpha channel, each tile rectangle (in image
// pixels) outlined in white over black where it lies wholly inside the picture. An
// invalid image when nothing can be drawn.
wxImage fittedWithOutlines(const wxImage& image, const wxSize& panel, const std::vector<wxRect>& tiles);
