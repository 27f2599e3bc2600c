/*
 * Loads pack PNG files into wxImage, writes images back to disk, compares two images' pixels and
 * finds a free file name for a copy. readImageQuietly unpacks the decoder's 32-bit words into
 * wxImage's separate RGB and alpha planes, and sameImage compares those same two planes.
 * writeImageFile encodes the whole image into memory first and only then passes the bytes to
 * writeFileReplacing, so a failed encoding touches no file.
 */
#include "gui/packEditorFiles.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include <wx/log.h>
#include <wx/mstream.h>

#include "core/fileWrite.h"
#include "gui/fieldText.h"
#include "video/pngImage.h"
#include "video/video.h"

wxImage readImageQuietly(const std::string& path) {
    decodedImage decoded;
    // An empty path gives an invalid image without calling the decoder; the pixel limit passed is
    // video::maxPackPixels.
    if (path.empty() || !decodePng(path, video::maxPackPixels, decoded)) return wxImage();
    wxImage image(decoded.width, decoded.height, false);
    if (decoded.hasAlpha) image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    // Each word is one pixel, red in the high byte down to alpha in the low byte: 0x11223344 gives
    // RGB 0x11, 0x22, 0x33 and alpha 0x44, the alpha byte dropped when the image has no alpha
    // plane.
    for (size_t i = 0; i < decoded.words.size(); ++i) {
        const uint32_t word = decoded.words[i];
        rgb[3 * i] = static_cast<unsigned char>(word >> 24);
        rgb[3 * i + 1] = static_cast<unsigned char>(word >> 16);
        rgb[3 * i + 2] = static_cast<unsigned char>(word >> 8);
        if (alpha) alpha[i] = static_cast<unsigned char>(word);
    }
    return image;
}

bool writeImageFile(const wxImage& image, const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    // The extension must have at least one character after its dot, so a path with no extension,
    // or ending in ".", fails before any handler lookup.
    if (!image.IsOk() || extension.size() < 2) return false;
    // Silences wxWidgets' logging until the function returns, so a failed lookup or save shows no
    // message box.
    wxLogNull quiet;
    // The handler is looked up by the extension without its dot, lowercased: ".PNG" looks up
    // "png".
    wxImageHandler* handler = wxImage::FindHandler(fromBytes(extension.substr(1)).Lower(), wxBITMAP_TYPE_ANY);
    wxMemoryOutputStream encoded;
    if (!handler || !image.SaveFile(encoded, handler->GetType())) return false;
    std::vector<uint8_t> bytes(encoded.GetSize());
    encoded.CopyTo(bytes.data(), bytes.size());
    return writeFileReplacing(path, bytes.data(), bytes.size());
}

bool sameImage(const wxImage& a, const wxImage& b) {
    // Images that differ in size or in having alpha are never equal, and an invalid image is
    // unequal even to itself.
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha()) return false;
    const size_t pixels = size_t(a.GetWidth()) * size_t(a.GetHeight());
    // The RGB plane holds 3 bytes per pixel; alpha is compared only when both images have it.
    if (std::memcmp(a.GetData(), b.GetData(), pixels * 3) != 0) return false;
    return !a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels) == 0;
}

std::string lastPathElement(const std::string& path) {
    // Only '/' separates elements; a path without one is returned whole.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string freeFileName(const std::string& folder, const std::string& name,
                         const std::function<bool(const std::string&)>& taken) {
    auto isTaken = [&](const std::string& candidate) {
        std::error_code ec;
        // With an error_code, exists reports false on error, so the folder check then leaves the
        // decision to taken.
        return std::filesystem::exists(folder + "/" + candidate, ec) || taken(candidate);
    };
    if (!isTaken(name)) return name;
    const size_t dot = name.rfind('.');
    // A dot at position 0 (".png") counts as no extension: the whole name is the stem.
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = stem.size() == name.size() ? std::string() : name.substr(dot);
    // Counts up until a name is free: "hills.png" taken gives "hills_2.png", then "hills_3.png".
    for (int n = 2;; ++n) {
        const std::string candidate = stem + "_" + std::to_string(n) + extension;
        if (!isTaken(candidate)) return candidate;
    }
}
