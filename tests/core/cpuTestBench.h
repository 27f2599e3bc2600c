#pragma once
// A CPU on the real bus with a flat, logging cartridge: $4020-$FFFF is 60 KB of
// writable memory whose every access is logged, RAM writes are logged through the
// audio hook, and the reset vector points at $8000.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/coreLinks.h"
#include "core/cpu.h"
#include "core/globals.h"
#include "core/mapper.h"
#include "../support/inesBuilder.h"

struct busAccess {
    char kind;  // 'r' or 'w'
    uint16_t address;
    uint8_t value;
    bool dataRead;
    bool operator==(const busAccess& o) const {
        return kind == o.kind && address == o.address && value == o.value && dataRead == o.dataRead;
    }
};

inline std::ostream& operator<<(std::ostream& os, const busAccess& b) {
    char text[32];
    std::snprintf(text, sizeof text, "%c $%04X=%02X%s", b.kind, b.address, b.value, b.dataRead ? " data" : "");
    return os << text;
}

class probeMapper : public mapper {
public:
    uint8_t memory[0x10000] = {};
    std::vector<busAccess> log;

    void cpuWrite(uint16_t address, uint8_t value) override {
        log.push_back({'w', address, value, false});
        memory[address] = value;
    }
    uint8_t cpuRead(uint16_t address, bool dataRead) override {
        log.push_back({'r', address, memory[address], dataRead});
        return memory[address];
    }
    void ppuWrite(uint16_t, uint8_t) override {}
    uint8_t ppuRead(uint16_t) override { return 0; }
    void fetchPattern(uint16_t, uint8_t, bool, uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) override {
        pattern = 0;
        tileId = 0;
        chrAddress = 0;
    }
};

class cpuBench : public coreFixture {
protected:
    void SetUp() override {
        coreFixture::SetUp();
        probe = std::make_unique<probeMapper>();
        gMapper = probe.get();
        current() = probe.get();
        gLinks.onRamWrite = logRamWrite;
        gCpu = &c;
        probe->memory[0xFFFC] = 0x00;
        probe->memory[0xFFFD] = 0x80;
        c.reset();
        probe->log.clear();
    }
    void TearDown() override {
        gCpu = nullptr;
        gMapper = nullptr;
        current() = nullptr;
        coreFixture::TearDown();
    }

    // Writes bytes anywhere in the address space without logging.
    void poke(uint16_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) {
            if (address < 0x2000)
                gSysMemory->ram[address & 0x7FF] = b;
            else
                probe->memory[address] = b;
            ++address;
        }
    }
    uint8_t peek(uint16_t address) const {
        return address < 0x2000 ? gSysMemory->ram[address & 0x7FF] : probe->memory[address];
    }

    // One pass of the main loop without PPU, APU and mapper clock; returns the
    // instruction's duration.
    uint32_t step() {
        uint32_t start = c.cycles;
        c.fetchOpcode();
        c.executeOpcode();
        return c.cycles - start;
    }

    // Places the instruction at pc and runs it with a fresh access log.
    uint32_t run(std::initializer_list<uint8_t> instruction) {
        poke(c.pc, instruction);
        probe->log.clear();
        return step();
    }

    cpu c;
    std::unique_ptr<probeMapper> probe;

private:
    static probeMapper*& current() {
        static probeMapper* p = nullptr;
        return p;
    }
    static uint8_t logRamWrite(uint16_t address, uint8_t value) {
        current()->log.push_back({'w', address, value, false});
        return value;
    }
};
