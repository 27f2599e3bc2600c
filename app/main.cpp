#include <wx/app.h>
#include <wx/init.h>

#include "app/mainApp.h"

namespace {

wxAppConsole* createApp() {
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "mirvo");
    return new mainApp;
}

// Installed before main runs, as the toolkit's application factory.
wxAppInitializer registerAppFactory(createApp);

}  // namespace

int main(int argc, char** argv) { return wxEntry(argc, argv); }
