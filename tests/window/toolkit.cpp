/*
 * Helpers for window tests: they start the wx toolkit once for the whole test process, handle its
 * events until windows reach a steady size, measure list column widths, and read what the X server
 * shows. The global environment starts wx before the first test and cleans it up after the last.
 * processEvents is the single event loop that settleAtSize and settle repeat. The screen helpers
 * each open their own X connection, apart from wx, and close it before returning.
 */
#include "tests/window/toolkit.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/utils.h>

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

// Some rounds of events without a change, so a size has reached every child.
constexpr int steadyRounds = 5;

class toolkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Set before wxEntryStart, so the toolkit starts with this plain application object as the
        // current one.
        wxApp::SetInstance(new wxApp);
        // Static, so the argument strings outlive this function after the toolkit has been handed
        // pointers to them.
        static char name[] = "mirvo_window_tests";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        // Failing here fails the environment's setup; without a display the toolkit cannot start.
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display";
        // SetActiveTarget returns the previous log target, which is deleted here so log output
        // goes only to stderr.
        delete wxLog::SetActiveTarget(new wxLogStderr);  // no modal log box in a test run
    }
    void TearDown() override { wxEntryCleanup(); }
};

}  // namespace

void addToolkitEnvironment() { ::testing::AddGlobalTestEnvironment(new toolkitEnvironment); }

void processEvents(int rounds) {
    // Each round yields to pending events, runs idle handlers, then sleeps 10 ms so asynchronous
    // work can arrive; the default of 5 rounds takes at least 50 ms.
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(10);
    }
}

bool settleAtSize(wxWindow* window, const wxSize& size) {
    int steady = 0;
    // Gives up after 300 rounds. Any round with another size resets the count, so a window that
    // passes through the size and moves on must reach it again and hold it for steadyRounds
    // rounds.
    for (int i = 0; i < 300 && steady < steadyRounds; ++i) {
        processEvents(1);
        steady = window->GetSize() == size ? steady + 1 : 0;
    }
    return steady >= steadyRounds;
}

void settle(wxWindow* window) {
    wxSize last = window->GetSize();
    // There is no target here: each size is compared with the previous round's, and steadyRounds
    // equal readings in a row end the loop. After 300 rounds it stops without reporting anything.
    for (int i = 0, steady = 0; i < 300 && steady < steadyRounds; ++i) {
        processEvents(1);
        steady = window->GetSize() == last ? steady + 1 : 0;
        last = window->GetSize();
    }
}

int neededColumnWidth(wxWindow* parent, const wxString& heading, const std::vector<wxString>& cells) {
    // A throwaway report list on the parent uses the parent's font, and autosizing with the
    // heading option lets the list measure the column itself.
    auto* probe = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(400, 100), wxLC_REPORT);
    probe->AppendColumn(heading);
    for (size_t i = 0; i < cells.size(); ++i) probe->InsertItem(static_cast<long>(i), cells[i]);
    probe->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
    const int width = probe->GetColumnWidth(0);
    // The probe is destroyed before returning, so the parent keeps only the children it had.
    probe->Destroy();
    return width;
}

namespace {

// Position of a mask's lowest set bit, used to move a colour channel down to bit 0; for example, a
// mask of 0xFF0000 gives 16. A zero mask gives 0, because counting the trailing zeros of zero is
// undefined.
int shiftOf(unsigned long mask) { return mask ? __builtin_ctzl(mask) : 0; }

}  // namespace

// Straight from the X server: the toolkit's screen device context keeps showing
// what it read the first time.
wxImage screenImage(const wxRect& wanted) {
    // A separate X connection, so the pixels come from the server and not from the toolkit's
    // screen device context.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return wxImage();
    // Reading outside the screen is an X error, which ends the process.
    const int screen = DefaultScreen(display);
    // Clipped to the screen; for example, a rect 100 wide at x -20 becomes 80 wide at x 0. A rect
    // wholly off the screen is empty, and then no read is made.
    const wxRect area = wanted.Intersect(wxRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)));
    XImage* shot = area.IsEmpty() ? nullptr
                                  : XGetImage(display, DefaultRootWindow(display), area.x, area.y, area.width,
                                              area.height, AllPlanes, ZPixmap);
    wxImage image;
    if (shot) {
        image.Create(area.width, area.height);
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                const unsigned long pixel = XGetPixel(shot, x, y);
                // Each channel is cut out with the image's own mask and shifted down; for example,
                // with a red mask of 0xFF0000, the pixel 0x123456 gives red 0x12.
                image.SetRGB(x, y, (pixel & shot->red_mask) >> shiftOf(shot->red_mask),
                             (pixel & shot->green_mask) >> shiftOf(shot->green_mask),
                             (pixel & shot->blue_mask) >> shiftOf(shot->blue_mask));
            }
        }
        XDestroyImage(shot);
    }
    // The connection is closed on every path; on any failure the image stays empty, so IsOk is
    // false.
    XCloseDisplay(display);
    return image;
}

bool saveScreenshot(wxWindow* window, const std::string& path) {
    // The PNG handler is registered the first time a screenshot needs it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const wxImage image = screenImage(window->GetScreenRect());
    // Also false when the window is off the screen or the display cannot be opened, because the
    // image is then empty.
    return image.IsOk() && image.SaveFile(path, wxBITMAP_TYPE_PNG);
}

bool showsWindowOf(long pid) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // With only-if-exists set, the atom is None when no client has ever set it, and then nothing
    // can match.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    bool shown = false;
    // Only the root's direct children are checked; a match needs the pid property as one 32-bit
    // CARDINAL, a window that is mapped and viewable, and the same pid.
    if (pidAtom != None && XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !shown; ++i) {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &value) == Success &&
                value && items == 1 && format == 32) {
                XWindowAttributes attributes;
                // Xlib hands back 32-bit properties as an array of long, hence the read as
                // unsigned long.
                shown = *reinterpret_cast<unsigned long*>(value) == static_cast<unsigned long>(pid) &&
                        XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable;
            }
            // Freed for every child whose read returned data, even when the format check failed.
            if (value) XFree(value);
        }
        if (children) XFree(children);
    }
    XCloseDisplay(display);
    return shown;
}
