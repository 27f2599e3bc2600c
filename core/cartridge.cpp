#include "core/cartridge.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/coreLinks.h"
#include "core/fileRead.h"
#include "core/fileWrite.h"
#include "core/globals.h"
#include "core/mapper.h"
#include "core/mapperFactory.h"
#include "core/saveFailures.h"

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

// Why a ROM path did not open as a regular file; openError is what the open left in errno.
std::string unreadableReason(const std::string& path, int openError) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return systemReason(errno);
    if (S_ISDIR(info.st_mode)) return systemReason(EISDIR);
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    return systemReason(openError ? openError : EIO);
}

}  // namespace

void cartridge::loadRom(const std::string& path) {
    unload();
    romPath = path;
    if (gLinks.gamePath) *gLinks.gamePath = path;
    loadProblem.clear();
    readRom(path);
}

// Every way out without a game names its reason in loadProblem.
void cartridge::readRom(const std::string& path) {
    // Mapper constructors read the global cartridge and write the name-table map.
    if (gCartridge != this || !gSysMemory) {
        loadProblem = "no console to load it into";
        return;
    }

    errno = 0;
    const readFile file = openRegularFile(path);
    if (!file) {
        loadProblem = "cannot be read: " + unreadableReason(path, errno);
        return;
    }

    std::vector<uint8_t> header(headerSize);
    if (!readExactly(file.get(), header) || header[0] != 0x4E || header[1] != 0x45 || header[2] != 0x53 ||
        header[3] != 0x1A) {
        loadProblem = "not an iNES file";
        return;
    }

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
        loadProblem = "unsupported mapper " + std::to_string(fullNumber);
        return;
    }

    // A cartridge without PRG ROM has nothing for the CPU to run.
    if (prgBanks == 0) {
        loadProblem = "no PRG ROM";
        return;
    }
    // A file shorter than its header says is refused before any bank is allocated.
    const size_t dataStart = headerSize + (trainer ? trainerSize : 0);
    const size_t needed = dataStart + prgBanks * prgBankSize + chrBanks * chrBankSize;
    if (fileSize(file.get()) < needed) {
        loadProblem = "shorter than its header says";
        return;
    }

    // Everything is read into zero-filled staging buffers first, so a truncated
    // file leaves no half-loaded game behind.
    std::vector<uint8_t> prg(prgBanks * prgBankSize);
    std::vector<uint8_t> chr(chrBanks * chrBankSize);
    errno = 0;
    if (std::fseek(file.get(), long(dataStart), SEEK_SET) != 0 || !readExactly(file.get(), prg) ||
        (chrBanks > 0 && !readExactly(file.get(), chr))) {
        loadProblem = "cannot be read: " + systemReason(errno ? errno : EIO);
        return;
    }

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
        loadProblem = "unsupported mapper " + std::to_string(mapperNumber);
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
    std::string problem;
    if (!writeFileReplacing(batteryPath(), prgRam.data(), prgRamSize, problem))
        reportSaveFailure(saveFailure::batteryFile, batteryPath(), problem);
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
