/*
 * Fuzzes restoring saved game state. The first byte picks one of stateGameCount busy games, each
 * built once and kept. Bit 0 of the second byte picks whether the rest is a whole state or records
 * patched onto that game's baseline. A refused state must leave the game exactly at the baseline.
 * An accepted state must reach a frame end, and the state captured there must restore. runningGame
 * owns each game's memory and cartridge, and activate points the core globals back at it.
 */
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/apu.h"
#include "core/cartridge.h"
#include "core/coreScope.h"
#include "core/gameSession.h"
#include "core/input.h"
#include "core/mapper.h"
#include "core/sysMemory.h"
#include "tests/fuzz/fuzzPass.h"
#include "tests/fuzz/fuzzTargets.h"
#include "tests/support/busyGame.h"

namespace {

// Every mapper number the core runs, each with CHR ROM and with CHR RAM.
const uint8_t gameMappers[stateGameCount / 2] = {0, 1, 2, 3, 4, 7, 9, 10, 16, 153, 159};
// The baseline is captured only after these frames have run.
constexpr int warmUpFrames = 3;
// A loaded state is taken at a frame end: the next must come within this many frames.
constexpr uint64_t framesToNextEnd = 3;

// One game of the list, running, with the state it had after its warm-up.
class runningGame {
public:
    explicit runningGame(int index) : memory(std::make_unique<sysMemory>()) {
        std::memset(memory.get(), 0, sizeof(sysMemory));
        const std::string path = fuzzScratchFile("game" + std::to_string(index) + ".nes");
        // index / 2 picks the mapper, so indices 2k and 2k+1 share one. Even indices get 4 CHR
        // banks, odd ones none, which gives CHR RAM.
        writeFileBytes(path, busyImage(gameMappers[index / 2], index & 1 ? 0 : 4).bytes());
        gSysMemory = memory.get();
        gCartridge = &cart;
        gMapper = nullptr;
        gRenderer = &fuzzPicture();
        cart.loadRom(path);
        createGameObjects();
        resetGameObjects();
        prepareApuOutput(*gApu);
        for (int frame = 0; frame < warmUpFrames; ++frame) runToFrameEnd(2);
        // The objects built for this game are kept so activate can point the globals back at them
        // after another game has run.
        board = gMapper;
        c = gCpu;
        p = gPpu;
        a = gApu;
        baseline = captureGameState();
    }
    // At exit the shared picture may be gone already: nothing draws any more.
    ~runningGame() {
        // Activating first makes destroyGameObjects tear down this game's objects, not those of
        // whichever game ran last.
        activate();
        gRenderer = nullptr;
        destroyGameObjects();
        cart.prgRamDirty = false;
        cart.unload();
    }
    runningGame(const runningGame&) = delete;
    runningGame& operator=(const runningGame&) = delete;

    void activate() {
        gSysMemory = memory.get();
        gCartridge = &cart;
        gMapper = board;
        gCpu = c;
        gPpu = p;
        gApu = a;
        gRenderer = &fuzzPicture();
    }

    std::vector<uint8_t> baseline;

private:
    std::unique_ptr<sysMemory> memory;
    cartridge cart;
    mapper* board = nullptr;
    cpu* c = nullptr;
    ppu* p = nullptr;
    apu* a = nullptr;
};

runningGame& gameAt(int index) {
    // Each game is built on first use and kept until exit, so inputs reuse it.
    static std::unique_ptr<runningGame> games[stateGameCount];
    if (!games[index]) games[index] = std::make_unique<runningGame>(index);
    return *games[index];
}

// Each record is a little-endian offset in two bytes, a length byte, then data; the offset wraps
// modulo the state's size, so the state must not be empty. On a 100-byte state, {0x10, 0, 4, a, b,
// c, d} writes abcd at offsets 16 to 19. A length is clipped to the input left and to the state's
// end, and fewer than three leftover bytes are ignored.
void layRecords(std::vector<uint8_t>& state, const uint8_t* p, size_t n) {
    while (n >= 3) {
        const size_t offset = static_cast<size_t>(p[0] | p[1] << 8) % state.size();
        const size_t length = std::min({static_cast<size_t>(p[2]), n - 3, state.size() - offset});
        std::memcpy(&state[offset], p + 3, length);
        p += 3 + length;
        n -= 3 + length;
    }
}

}  // namespace

std::string fuzzStateLoader(const uint8_t* data, size_t size) {
    // An input needs the game byte and the mode byte.
    if (size < 2) return "";
    coreScope scope;
    gLinks = coreLinks();
    runningGame& game = gameAt(data[0] % stateGameCount);
    game.activate();
    // Restoring the baseline first makes every input start from the same state, whatever earlier
    // inputs did to this game.
    if (!restoreGameState(game.baseline.data(), game.baseline.size())) return "the game's own state was refused";

    std::vector<uint8_t> candidate;
    if (data[1] & 1) {
        candidate = game.baseline;
        layRecords(candidate, data + 2, size - 2);
    } else {
        candidate.assign(data + 2, data + size);
    }
    if (!restoreGameState(candidate.data(), candidate.size())) {
        // A refused restore must leave every byte of the state untouched.
        if (captureGameState() != game.baseline) return "a refused state changed the game";
        return "";
    }
    if (!runToFrameEnd(framesToNextEnd)) return "an accepted state ends no frame within three frames' worth of CPU cycles";
    const std::vector<uint8_t> next = captureGameState();
    // The state an accepted input leads to must itself be accepted.
    if (!restoreGameState(next.data(), next.size())) return "the game's own save after an accepted state was refused";
    return "";
}

// Per game: its whole state, and records that leave each part's first bytes as they
// are, for the mutations to start from.
std::vector<std::vector<uint8_t>> stateSeeds() {
    coreScope scope;
    gLinks = coreLinks();
    std::vector<std::vector<uint8_t>> seeds;
    for (int index = 0; index < stateGameCount; ++index) {
        const std::vector<uint8_t>& state = gameAt(index).baseline;
        std::vector<uint8_t> whole = {static_cast<uint8_t>(index), 0};
        whole.insert(whole.end(), state.begin(), state.end());
        seeds.push_back(whole);

        // The starts of the parts are found from the state's end, back through the pad, APU, PPU
        // and CPU sizes.
        const size_t memoryStart = (index & 1 ? 16384 : 0) + 8192 + 4096;
        const size_t padStart = state.size() - input::stateSize;
        const size_t apuStart = padStart - apuStateSize;
        const size_t ppuStart = apuStart - ppuStateSize;
        const size_t cpuStart = ppuStart - 24;
        std::vector<uint8_t> records = {static_cast<uint8_t>(index), 1};
        for (size_t start : {size_t(0), memoryStart, memoryStart + 6469, cpuStart, ppuStart, apuStart, padStart}) {
            // Each record copies four bytes of the state onto themselves, so the seed restores the
            // baseline while marking where each part begins.
            records.insert(records.end(), {static_cast<uint8_t>(start), static_cast<uint8_t>(start >> 8), 4});
            records.insert(records.end(), state.begin() + static_cast<long>(start),
                           state.begin() + static_cast<long>(start) + 4);
        }
        seeds.push_back(records);
    }
    return seeds;
}
