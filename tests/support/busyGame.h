#pragma once
// A game for tests and the fuzz harnesses whose state keeps changing everywhere.

#include <cstdint>
#include <cstring>

#include "tests/support/inesImage.h"

// A busy little program that touches every part of the state: RAM, PRG RAM, the
// PPU (name tables, palette, CHR RAM, scroll, OAM DMA), the APU and the mapper
// registers, all driven by a counter. It sits in every 16 KB bank at $F000, so no
// bank switch can take it away.
inline const uint8_t busyProgram[] = {
    0x78, 0xD8, 0xA2, 0xFF, 0x9A,        // sei, cld, ldx #$ff, txs
    0xA9, 0x80, 0x8D, 0x00, 0x20,        // lda #$80, sta $2000
    0xA9, 0x1E, 0x8D, 0x01, 0x20,        // lda #$1e, sta $2001
    0xA9, 0x0F, 0x8D, 0x15, 0x40,        // lda #$0f, sta $4015
    0xE6, 0x10, 0xD0, 0x02, 0xE6, 0x11,  // loop ($f014): inc $10, bne +2, inc $11
    0xA5, 0x10, 0x65, 0x11, 0x85, 0x12,  // lda $10, adc $11, sta $12
    0xA6, 0x10,                          // ldx $10
    0x9D, 0x00, 0x02, 0x9D, 0x00, 0x60,  // sta $0200,x, sta $6000,x
    0x29, 0x3F, 0x8D, 0x06, 0x20,        // and #$3f, sta $2006
    0x8E, 0x06, 0x20, 0x8D, 0x07, 0x20,  // stx $2006, sta $2007
    0xA5, 0x10, 0x29, 0x0F, 0x85, 0x20,  // lda $10, and #$0f, sta $20
    0xA5, 0x10, 0x29, 0x70, 0x09, 0x80,  // lda $10, and #$70, ora #$80
    0x85, 0x21,                          // sta $21
    0xA0, 0x00, 0xA5, 0x12, 0x91, 0x20,  // ldy #0, lda $12, sta ($20),y
    0xA5, 0x10, 0x29, 0x1F, 0xA8,        // lda $10, and #$1f, tay
    0xA5, 0x12, 0x99, 0x00, 0x40,        // lda $12, sta $4000,y
    0x4C, 0x14, 0xF0,                    // jmp loop
    0x48, 0xE6, 0x13, 0xA5, 0x13,        // nmi ($f054): pha, inc $13, lda $13
    0x8D, 0x05, 0x20, 0x8D, 0x05, 0x20,  // sta $2005, sta $2005
    0xA9, 0x02, 0x8D, 0x14, 0x40,        // lda #$02, sta $4014
    0x68, 0x40,                          // pla, rti
    0x40,                                // irq ($f066): rti
};

inline inesBuilder busyImage(uint8_t mapperNumber, uint8_t chrBanks, uint8_t lowFlags = 0, uint8_t prgBanks = 8) {
    inesBuilder image = inesBuilder::forMapper(mapperNumber, prgBanks, chrBanks, lowFlags);
    const uint8_t vectors[] = {0x54, 0xF0, 0x00, 0xF0, 0x66, 0xF0};
    for (size_t bank = 0; bank < image.prg.size(); bank += 0x4000) {
        std::memcpy(&image.prg[bank + 0x3000], busyProgram, sizeof busyProgram);
        std::memcpy(&image.prg[bank + 0x3FFA], vectors, sizeof vectors);
    }
    return image;
}
