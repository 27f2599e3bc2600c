#pragma once
#include <cstdint>

// The two-wire EEPROM of the Bandai boards, driven through one control register:
// bit 5 is the clock line, bit 6 the data line. Its bytes live in the caller's
// storage (the cartridge's PRG RAM), so the battery file keeps them.
class serialEeprom {
public:
    enum : uint8_t { idle, startSeen, firstByte, wordAddress, writeData, sendData };
    enum : uint8_t { typeUnknown, typeDeviceAddress, typeAddressInFirstByte };

    uint8_t eepromState = idle;
    uint8_t eepromLastControl = 0;
    uint8_t eepromAddress = 0;
    uint8_t eepromBitCount = 0;
    uint8_t eepromShift = 0;
    uint8_t eepromReading = 0;
    uint8_t eepromOutput = 0;
    uint8_t eepromType = typeUnknown;

    // A write of the control register; a stored byte sets dirty.
    void control(uint8_t value, uint8_t* storage, bool& dirty);
    // The data line as the CPU reads it at $6000-$7FFF ($10 for a 1 bit).
    uint8_t dataLine(uint8_t controlRegister) const {
        if (eepromState != sendData || eepromBitCount > 8 || (controlRegister & 0xE0) == 0) return 0;
        if (eepromBitCount == 8) return 0;  // the acknowledge clock
        int bit = eepromType == typeDeviceAddress ? 7 - eepromBitCount : eepromBitCount;
        return (eepromOutput >> bit) & 1 ? 0x10 : 0;
    }

    template <class Io> void stateFields(Io& io) {
        io.u8(eepromState);
        io.u8(eepromLastControl);
        io.u8(eepromAddress);
        io.u8(eepromBitCount);
        io.u8(eepromShift);
        io.flag(eepromReading);
        io.u8(eepromOutput);
        io.u8(eepromType);
        io.check(eepromState <= sendData && eepromBitCount <= 8 && eepromType <= typeAddressInFirstByte);
    }

private:
    void byteComplete(uint8_t* storage, bool& dirty);
};
