#include "gui/fraMirvoImp.h"

fraMirvoImp* gMainFrame = nullptr;

fraMirvoImp::fraMirvoImp() : fraMirvo(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(700, 600)) {}

fraMirvoImp::~fraMirvoImp() {
    if (gMainFrame == this) gMainFrame = nullptr;
}
