#pragma once
#include "core/mappers/mapper9.h"

// MMC4: a 16 KB PRG bank at $8000 with the last 16 KB fixed; every latch
// trigger is a range of eight bytes.
class mapper10 : public mapper9 {
public:
    mapper10();
};
