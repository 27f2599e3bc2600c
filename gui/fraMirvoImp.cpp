#include "gui/fraMirvoImp.h"

fraMirvoImp* gMainFrame = nullptr;

fraMirvoImp::fraMirvoImp() : wxFrame(nullptr, wxID_ANY, "", wxDefaultPosition, wxSize(700, 600)) {}

fraMirvoImp::~fraMirvoImp() {
    if (gMainFrame == this) gMainFrame = nullptr;
}
