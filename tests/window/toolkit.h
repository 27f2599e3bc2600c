#pragma once
#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/window.h>

#include <string>
#include <vector>

// The toolkit runs once per test process (GTK does not survive being started
// twice), with a plain application object, started before the first test.
void addToolkitEnvironment();

// A test's own application object becomes the current one when it is made; this
// puts the toolkit's back at once (GTK's idle handling belongs to it) and again
// when the test's object is gone.
class keepToolkitApp {
public:
    keepToolkitApp() : app(wxApp::GetInstance()) {}
    ~keepToolkitApp() { restore(); }
    void restore() { wxApp::SetInstance(app); }

private:
    wxAppConsole* app;
};

// Handles the toolkit's events, idle time included, for a while: GTK applies
// sizes, lays out and paints asynchronously.
void processEvents(int rounds = 5);
// Handles events until the window has the given size and kept it for a few rounds;
// false if it never took it.
bool settleAtSize(wxWindow* window, const wxSize& size);
// Handles events until the window's size has stopped changing.
void settle(wxWindow* window);

// The width a report list of the parent's font needs to show a column's heading and
// cells whole, as the list itself measures it.
int neededColumnWidth(wxWindow* parent, const wxString& heading, const std::vector<wxString>& cells = {});

// What the X server shows of an area of the screen (the part on the screen); an
// empty image when the server cannot be reached.
wxImage screenImage(const wxRect& area);
// What the X server shows of the window, as a PNG file.
bool saveScreenshot(wxWindow* window, const std::string& path);
// Whether the X server shows a top-level window of the process with this id.
bool showsWindowOf(long pid);
