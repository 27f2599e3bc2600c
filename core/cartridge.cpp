#include "core/cartridge.h"

#include "core/coreLinks.h"
#include "core/fileRead.h"
#include "core/fileWrite.h"
#include "core/globals.h"
#include "core/mapper.h"
#include "core/mapperFactory.h"

namespace {

constexpr size_t headerSize = 16;
constexpr size_t trainerSize = 512;
constexpr size_t prgBankSize = 16384;
constexpr size_t chrBankSize = 8192;
constexpr size_t chrRamSize = 16384;
constexpr size_t prgRamSize = 8192;
constexpr size_t spareRamSize = 4096;
constexpr size_t tileSourceCount = 1024;

bool readExactly(std::FILE* file, std::vector<uint8_t>& buffer) {
    return std::fread(buffer.data(), 1, buffer.size(), file) == buffer.size();
}

// Start of the last path element; the folder part never counts for the extension.
size_t nameStart(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

size_t extensionStart(const std::string& path) {
    size_t dot = path.rfind('.');
    return dot == std::string::npos || dot < nameStart(path) ? path.size() : dot;
}

void freeBuffer(std::vector<uint8_t>& v) { std::vector<uint8_t>().swap(v); }

}  // namespace

void cartridge::loadRom(const std::string& path) {
    unload();
    romPath = path;
    if (gLinks.gamePath) *gLinks.gamePath = path;

    // Mapper constructors read the global cartridge and write the name-table map.
    if (gCartridge != this || !gSysMemory) return;

    const readFile file = openRegularFile(path);
    if (!file) return;

    std::vector<uint8_t> header(headerSize);
    if (!readExactly(file.get(), header)) return;
    if (header[0] != 0x4E || header[1] != 0x45 || header[2] != 0x53 || header[3] != 0x1A) return;

    prgBanks = header[4];
    chrBanks = header[5];
    verticalMirroring = (header[6] & 1) != 0;
    battery = (header[6] & 2) != 0;
    trainer = (header[6] & 4) != 0;
    fourScreen = (header[6] & 8) != 0;
    mapperNumber = static_cast<uint8_t>((header[6] >> 4) | (header[7] & 0xF0));
    // A NES 2.0 header (byte 7 bits 2-3 = 2) holds mapper bits 8-11 in byte 8; no such
    // board is supported, and it must not run as the mapper of its low bits.
    if ((header[7] & 0x0C) == 0x08 && (header[8] & 0x0F) != 0) {
        const int fullNumber = mapperNumber | (header[8] & 0x0F) << 8;
        if (gLinks.writeLog) gLinks.writeLog("Unsupported mapper:" + std::to_string(fullNumber));
        return;
    }

    // A cartridge without PRG ROM has nothing for the CPU to run.
    if (prgBanks == 0) return;
    // A file shorter than its header says is refused before any bank is allocated.
    const size_t dataStart = headerSize + (trainer ? trainerSize : 0);
    const size_t needed = dataStart + prgBanks * prgBankSize + chrBanks * chrBankSize;
    if (fileSize(file.get()) < needed || std::fseek(file.get(), long(dataStart), SEEK_SET) != 0) return;

    // Everything is read into zero-filled staging buffers first, so a truncated
    // file leaves no half-loaded game behind.
    std::vector<uint8_t> prg(prgBanks * prgBankSize);
    if (!readExactly(file.get(), prg)) return;
    std::vector<uint8_t> chr(chrBanks * chrBankSize);
    if (chrBanks > 0 && !readExactly(file.get(), chr)) return;

    prgRom.swap(prg);
    if (chrBanks > 0) {
        chrRom.swap(chr);
    } else {
        chrRam.assign(chrRamSize, 0);
        chrRamTileSource.assign(tileSourceCount, -1);
    }
    prgRam.assign(prgRamSize, 0);
    loadBatteryRam();
    prgRamDirty = false;
    spareRam.assign(spareRamSize, 0);
    loaded = true;

    gMapper = createMapper(mapperNumber);
    if (!gMapper) {
        if (gLinks.writeLog) gLinks.writeLog("Unsupported mapper:" + std::to_string(mapperNumber));
        freeBuffers();
        loaded = false;
    }
}

void cartridge::freeBuffers() {
    freeBuffer(prgRom);
    freeBuffer(chrRom);
    freeBuffer(chrRam);
    std::vector<int32_t>().swap(chrRamTileSource);
    freeBuffer(prgRam);
    freeBuffer(spareRam);
}

void cartridge::unload() {
    if (!loaded) return;
    saveBatteryRam();
    freeBuffers();
    delete gMapper;
    gMapper = nullptr;
    loaded = false;
}

void cartridge::loadBatteryRam() {
    if (prgRam.size() < prgRamSize) return;
    const readFile file = openRegularFile(batteryPath());
    if (file) std::fread(prgRam.data(), 1, prgRamSize, file.get());
}

void cartridge::saveBatteryRam() {
    if (!prgRamDirty || prgRam.size() < prgRamSize) return;
    writeFileReplacing(batteryPath(), prgRam.data(), prgRamSize);
}

std::string cartridge::getRomFolder() const {
    size_t start = nameStart(romPath);
    if (start == 0) return ".";
    if (start == 1) return "/";
    return romPath.substr(0, start - 1);
}

std::string cartridge::getRomName() const {
    size_t start = nameStart(romPath);
    return romPath.substr(start, extensionStart(romPath) - start);
}

std::string cartridge::getPackFolder() const { return romPath.substr(0, extensionStart(romPath)); }

std::string cartridge::getEditFolder() const {
    return gLinks.programFolder + "/edit/" + getRomName() + "/";
}

std::string cartridge::romFolderFile(const std::string& extension) const {
    std::string folder = getRomFolder();
    if (folder != "/") folder += "/";
    return folder + getRomName() + extension;
}

std::string cartridge::batteryPath() const { return romFolderFile(".sav"); }

std::string cartridge::statePath() const { return romFolderFile(".sta"); }
