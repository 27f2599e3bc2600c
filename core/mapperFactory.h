#pragma once
#include <cstdint>

class mapper;

// The mapper class for an iNES mapper number, constructed from the current
// cartridge; null for a number no class supports.
mapper* createMapper(uint8_t number);
