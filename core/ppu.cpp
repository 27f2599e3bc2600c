#include "core/ppu.h"

uint8_t ppu::readRegister(uint8_t) { return 0; }
void ppu::writeRegister(uint8_t, uint8_t) {}
