#pragma once
// Synthetic iNES images, for tests and the fuzz harnesses (so nothing here needs the
// test framework).
//
// Every 1 KB block of PRG ROM and of CHR ROM is tagged with its block number k
// (counted from the start of its ROM): byte 1 of the block holds k >> 8 and
// every other byte holds k & 0xFF. So any byte read through a window tells which
// 1 KB of the ROM the window points at; a 16 KB PRG bank b starts with tag 16 * b,
// an 8 KB CHR bank b with tag 8 * b.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The tag a tagged ROM holds at a byte offset.
inline uint8_t inesTag(uint32_t offset) {
    uint32_t block = offset >> 10;
    return (offset & 0x3FF) == 1 ? static_cast<uint8_t>(block >> 8) : static_cast<uint8_t>(block);
}

inline void fillTagged(std::vector<uint8_t>& rom) {
    for (uint32_t i = 0; i < rom.size(); ++i) rom[i] = inesTag(i);
}

struct inesBuilder {
    uint8_t header[16] = {0x4E, 0x45, 0x53, 0x1A};
    std::vector<uint8_t> trainer;  // written after the header when not empty
    std::vector<uint8_t> prg;
    std::vector<uint8_t> chr;

    // prgBanks in 16 KB units, chrBanks in 8 KB units (0: the cartridge has CHR RAM).
    inesBuilder(uint8_t prgBanks, uint8_t chrBanks, uint8_t flags6 = 0, uint8_t flags7 = 0)
        : prg(prgBanks * 16384u), chr(chrBanks * 8192u) {
        header[4] = prgBanks;
        header[5] = chrBanks;
        header[6] = flags6;
        header[7] = flags7;
        if (flags6 & 4) trainer.assign(512, 0xEE);
        fillTagged(prg);
        fillTagged(chr);
    }

    // Mapper number and flag bits of header bytes 6 and 7.
    static inesBuilder forMapper(uint8_t mapperNumber, uint8_t prgBanks, uint8_t chrBanks,
                                 uint8_t lowFlags = 0) {
        return inesBuilder(prgBanks, chrBanks,
                           static_cast<uint8_t>((mapperNumber << 4) | (lowFlags & 0x0F)),
                           static_cast<uint8_t>(mapperNumber & 0xF0));
    }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out(header, header + 16);
        out.insert(out.end(), trainer.begin(), trainer.end());
        out.insert(out.end(), prg.begin(), prg.end());
        out.insert(out.end(), chr.begin(), chr.end());
        return out;
    }
};

inline void writeFileBytes(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
