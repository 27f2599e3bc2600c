#include "core/apu.h"

void apu::run(uint32_t) {}
void apu::writeRegister(uint8_t, uint8_t) {}
uint8_t apu::readStatus() { return 0; }
