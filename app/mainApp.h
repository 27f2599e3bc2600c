#pragma once
#include <string>

#include <wx/app.h>

class fraMirvoImp;

// The application object: creates the long-lived objects in their fixed order at
// start-up and destroys them at exit.
class mainApp : public wxApp {
public:
    // An empty folder means the folder of the running executable.
    explicit mainApp(const std::string& programFolder = "");
    ~mainApp() override;
    bool OnInit() override;

    fraMirvoImp* mainFrame = nullptr;
    bool sdlOk = false;
};
