#pragma once
#include "gui/generated/fraMirvo.h"

// The main window.
class fraMirvoImp : public fraMirvo {
public:
    fraMirvoImp();
    ~fraMirvoImp() override;
};

extern fraMirvoImp* gMainFrame;
