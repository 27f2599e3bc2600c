/*
 * Decodes the two-wire protocol from successive control-register writes. While the clock stays
 * high, a falling data line is a start and a rising one a stop. Otherwise a bit is taken on each
 * falling clock edge. After nine clocks, eight bits and the acknowledge, byteComplete acts on the
 * byte and moves the state through first byte, word address, write data or send data. The first
 * byte ever completed fixes the chip type, which sets the bit order and whether the address rides
 * in the first byte.
 */
#include "core/mappers/serialEeprom.h"

namespace {

constexpr uint8_t clockBit = 0x20;
constexpr uint8_t dataBit = 0x40;

uint8_t reversed(uint8_t v) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (v & (1 << i)) r |= static_cast<uint8_t>(0x80 >> i);
    return r;
}

}  // namespace

void serialEeprom::control(uint8_t value, uint8_t* storage, bool& dirty) {
    uint8_t previous = eepromLastControl;
    eepromLastControl = value;
    // Clock high on both the previous and this write: a data change now is a start or a stop, not
    // a bit.
    bool clockHigh = (previous & clockBit) && (value & clockBit);
    bool dataFell = (previous & dataBit) && !(value & dataBit);
    bool dataRose = !(previous & dataBit) && (value & dataBit);

    // A start restarts the byte from any state, even mid-byte.
    if (clockHigh && dataFell) {
        eepromState = startSeen;
        eepromBitCount = 0;
        eepromShift = 0;
    }
    if (eepromState == idle) return;
    if (clockHigh && dataRose) {
        eepromState = idle;
        return;
    }
    // Only a falling clock edge (high before, low now) goes on.
    if (!(previous & clockBit) || (value & clockBit)) return;

    // Bits are taken on the falling clock edge.
    if (eepromState == startSeen) {
        // The first falling edge after a start only ends the start condition and shifts no bit.
        eepromState = firstByte;
    } else if (eepromBitCount >= 8) {
        ++eepromBitCount;
    } else if (eepromState == sendData) {
        // The master releases the data line while it reads a bit.
        if (value & dataBit) ++eepromBitCount;
    } else {
        if (value & dataBit) {
            // While the type is unknown, bits fill from bit 7 down; byteComplete reverses the byte
            // if it turns out to be the low-bit-first kind.
            int bit = eepromType == typeAddressInFirstByte ? eepromBitCount : 7 - eepromBitCount;
            eepromShift = static_cast<uint8_t>(eepromShift | (1 << bit));
        }
        ++eepromBitCount;
    }
    // Nine is eight data bits plus the acknowledge clock.
    if (eepromBitCount == 9) byteComplete(storage, dirty);
}

void serialEeprom::byteComplete(uint8_t* storage, bool& dirty) {
    if (eepromType == typeUnknown) {
        // Decided only once: a first byte whose top four bits are $A is a device address; any
        // other is reversed into the first-byte-address layout.
        if ((eepromShift & 0xF0) == 0xA0) {
            eepromType = typeDeviceAddress;
        } else {
            eepromType = typeAddressInFirstByte;
            eepromShift = reversed(eepromShift);
        }
    }
    switch (eepromState) {
    case firstByte:
        if (eepromType == typeDeviceAddress) {
            // Bit 0 is the read flag; for a write, the word address follows in the next byte.
            eepromReading = eepromShift & 1;
            eepromState = eepromReading ? sendData : wordAddress;
        } else {
            // Bit 7 is the read flag and the low seven bits the address.
            eepromReading = eepromShift >> 7;
            eepromAddress = eepromShift & 0x7F;
            eepromState = eepromReading ? sendData : writeData;
        }
        // Loaded at once, so dataLine has the first bit ready.
        if (eepromReading) eepromOutput = storage[eepromAddress];
        break;
    case wordAddress:
        eepromAddress = eepromShift;
        eepromState = writeData;
        break;
    case writeData:
        storage[eepromAddress] = eepromShift;
        dirty = true;
        // Page writes wrap inside the aligned group of 8 bytes.
        eepromAddress = static_cast<uint8_t>((eepromAddress & 0xF8) | ((eepromAddress + 1) & 7));
        break;
    case sendData:
        // Sequential reads run on through the eight-bit address, $FF wrapping to $00.
        ++eepromAddress;
        eepromOutput = storage[eepromAddress];
        break;
    default:
        break;
    }
    eepromBitCount = 0;
    eepromShift = 0;
}
