#pragma once
#include <wx/frame.h>

// The main window.
class fraMirvoImp : public wxFrame {
public:
    fraMirvoImp();
    ~fraMirvoImp() override;
};

extern fraMirvoImp* gMainFrame;
