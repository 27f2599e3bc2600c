/*
 * Reuses mapper9 with 16 KB PRG banks and range-wide latch 0 triggers.
 */
#include "core/mappers/mapper10.h"

mapper10::mapper10() : mapper9(0x4000, false) {}
