#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The loaded game: header facts, ROM data, cartridge RAMs and the current mapper.
class cartridge {
public:
    std::string romPath;
    bool loaded = false;
    uint8_t mapperNumber = 0;
    uint8_t chrBanks = 0;           // 8 KB units; 0 means CHR RAM
    uint8_t prgBanks = 0;           // 16 KB units
    bool verticalMirroring = false;
    bool fourScreen = false;
    bool battery = false;
    bool trainer = false;
    bool prgRamDirty = false;
    std::vector<uint8_t> prgRom;
    std::vector<uint8_t> chrRom;
    std::vector<uint8_t> chrRam;            // 16 KB, only with CHR RAM
    std::vector<uint8_t> prgRam;            // 8 KB
    std::vector<uint8_t> spareRam;          // 4 KB, carried only by the state file
    std::vector<int32_t> chrRamTileSource;  // 1024 entries, only with CHR RAM
    // Why the last load left no game ("not an iNES file", "unsupported mapper 5",
    // "cannot be read: ..."); empty after a load that worked.
    std::string loadProblem;

    void loadRom(const std::string& path);
    void unload();
    void loadBatteryRam();
    // A file that cannot be written is logged and kept for the main window to tell.
    void saveBatteryRam();

    std::string getRomFolder() const;
    std::string getRomName() const;
    std::string getPackFolder() const;
    std::string getEditFolder() const;
    std::string batteryPath() const;
    std::string statePath() const;

private:
    void readRom(const std::string& path);
    void freeBuffers();
    std::string romFolderFile(const std::string& extension) const;
};
