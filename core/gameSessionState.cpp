#include <array>
#include <cstdint>

#include "core/apu.h"
#include "core/cartridge.h"
#include "core/cpu.h"
#include "core/fileRead.h"
#include "core/fileWrite.h"
#include "core/gameSession.h"
#include "core/globals.h"
#include "core/input.h"
#include "core/mapper.h"
#include "core/ppu.h"
#include "core/saveFailures.h"
#include "core/stateIo.h"
#include "core/sysMemory.h"

namespace {

// The pads' part came last, after files had been written without it.
enum statePart {
    chrRamPart, prgRamPart, spareRamPart, memoryPart, mapperPart, cpuPart, ppuPart, apuPart, padPart, partCount
};

// Where each part ends in a captured state; an absent part is empty.
using partEnds = std::array<size_t, partCount>;

bool gameRunning() {
    return gCartridge && gCartridge->loaded && gSysMemory && gMapper && gCpu && gPpu && gApu;
}

std::vector<uint8_t> capture(partEnds& ends) {
    if (!gameRunning()) return {};
    cartridge& cart = *gCartridge;
    stateWriter out;
    if (cart.chrBanks == 0) out.bytes(cart.chrRam.data(), cart.chrRam.size());
    ends[chrRamPart] = out.data.size();
    out.bytes(cart.prgRam.data(), cart.prgRam.size());
    ends[prgRamPart] = out.data.size();
    out.bytes(cart.spareRam.data(), cart.spareRam.size());
    ends[spareRamPart] = out.data.size();
    gSysMemory->stateFields(out);
    ends[memoryPart] = out.data.size();
    gMapper->saveState(out);
    ends[mapperPart] = out.data.size();
    gCpu->saveState(out);
    ends[cpuPart] = out.data.size();
    gPpu->saveState(out);
    ends[ppuPart] = out.data.size();
    gApu->saveState(out);
    ends[apuPart] = out.data.size();
    if (gInput) gInput->savePads(out);
    ends[padPart] = out.data.size();
    return std::move(out.data);
}

// The reader copies all of a RAM or nothing, and the slice is exactly the RAM's size.
// The RAMs are copied in place: the mapper holds pointers into them.
bool loadRam(std::vector<uint8_t>& ram, stateReader& in) {
    in.bytes(ram.data(), ram.size());
    return in.valid();
}

bool loadMemory(stateReader& in) {
    sysMemory staging = *gSysMemory;
    staging.stateFields(in);
    for (uint8_t table : staging.nametableMap) in.check(table < 4);
    if (!in.valid()) return false;
    *gSysMemory = staging;
    return true;
}

// Each part commits only when it is valid; the APU takes the lock the sound hook
// holds while it replaces its fields.
bool loadPart(int part, stateReader& in) {
    cartridge& cart = *gCartridge;
    switch (part) {
        case chrRamPart: return cart.chrBanks != 0 || loadRam(cart.chrRam, in);
        case prgRamPart: return loadRam(cart.prgRam, in);
        case spareRamPart: return loadRam(cart.spareRam, in);
        case memoryPart: return loadMemory(in);
        case mapperPart: return gMapper->loadState(in);
        case cpuPart: return gCpu->loadState(in);
        case ppuPart: return gPpu->loadState(in);
        case apuPart: return gApu->loadState(in);
        // A file without the pads' part leaves them as they are.
        case padPart: return in.remaining() == 0 || (gInput && gInput->loadPads(in));
        default: return false;
    }
}

// A state is taken at a frame end, where the three counts agree: the PPU's dots within
// a frame of three per CPU cycle, the APU's cycles within a frame of the CPU's. Counts
// further apart would keep the PPU from ever ending a frame, or run hundreds of frames
// in one catch-up.
bool countersAgree() {
    constexpr int64_t dotsPerFrame = 341 * 262;
    constexpr int64_t cyclesPerFrame = (dotsPerFrame + 2) / 3;
    const int64_t cpuCycles = gCpu->cycles;
    const int64_t dotGap = static_cast<int64_t>(gPpu->dotCounter) - 3 * cpuCycles;
    const int64_t apuGap = static_cast<int64_t>(gApu->cycles) - cpuCycles;
    return dotGap >= -dotsPerFrame && dotGap <= dotsPerFrame && apuGap >= -cyclesPerFrame &&
           apuGap <= cyclesPerFrame;
}

// Where the parts of a file of this size end: those of the running game's own state,
// or of one written without the pads' part. False for any other size.
bool fileEnds(size_t size, const partEnds& ends, partEnds& fileParts) {
    fileParts = ends;
    if (size == ends[padPart]) return true;
    fileParts[padPart] = ends[apuPart];
    return size == ends[apuPart];
}

// Loads the parts in file order, then checks what no part can check alone. When a part
// or that check refuses, the parts already taken are loaded again from the snapshot (a
// valid state by construction). The order matters for the roll-back too: a mapper may
// set its mirroring from the restored memory.
bool loadParts(const uint8_t* data, size_t size, const partEnds& ends, const std::vector<uint8_t>& snapshot) {
    partEnds fileParts;
    if (snapshot.empty() || !fileEnds(size, ends, fileParts)) return false;
    size_t begin = 0;
    int loaded = 0;
    for (; loaded < partCount; ++loaded) {
        stateReader in(data + begin, fileParts[loaded] - begin);
        if (!loadPart(loaded, in)) break;
        begin = fileParts[loaded];
    }
    if (loaded == partCount && countersAgree()) {
        // The PRG RAM the state brought is the game's save now: it reaches the battery
        // file when the game ends, even if the game never writes PRG RAM again.
        if (gCartridge->battery) gCartridge->prgRamDirty = true;
        return true;
    }
    size_t undoBegin = 0;
    for (int undo = 0; undo < loaded; ++undo) {
        stateReader again(snapshot.data() + undoBegin, ends[undo] - undoBegin);
        loadPart(undo, again);
        undoBegin = ends[undo];
    }
    return false;
}

}  // namespace

std::vector<uint8_t> captureGameState() {
    partEnds ends;
    return capture(ends);
}

bool restoreGameState(const uint8_t* data, size_t size) {
    partEnds ends;
    const std::vector<uint8_t> snapshot = capture(ends);
    return loadParts(data, size, ends, snapshot);
}

bool stateSizeFits(size_t size) {
    partEnds ends, fileParts;
    return !capture(ends).empty() && fileEnds(size, ends, fileParts);
}

std::string gameSession::statePath() const {
    if (!stateFile.empty()) return stateFile;
    return gCartridge ? gCartridge->statePath() : std::string();
}

bool gameSession::saveState() {
    saveRequest = false;
    const std::vector<uint8_t> state = captureGameState();
    if (state.empty()) return false;
    std::string problem;
    if (writeFileReplacing(statePath(), state.data(), state.size(), problem)) return true;
    reportSaveFailure(saveFailure::stateFile, statePath(), problem);
    return false;
}

bool gameSession::loadState() {
    loadRequest = false;
    partEnds ends;
    const std::vector<uint8_t> snapshot = capture(ends);
    // A file of another mapper class, of the other CHR kind or a truncated one has
    // another size: refused before anything is read.
    std::vector<uint8_t> data;
    if (snapshot.empty() || !readRegularFile(statePath(), snapshot.size(), data)) return false;
    return loadParts(data.data(), data.size(), ends, snapshot);
}

void serveStateRequests() {
    gameSession* session = gGameSession;
    if (!session) return;
    if (session->loadRequest) session->loadState();
    if (session->saveRequest) session->saveState();
}
