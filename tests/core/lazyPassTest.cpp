// The pass leaves the PPU and the APU behind the CPU until something looks at them.
// Kept current after every instruction instead, real games and test ROMs must run the
// same: the same state (RAM, registers, line buffers, sound channels and samples), the
// same picture and the same sound at every frame end.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/sceneRom.h"
#include "core/apu.h"
#include "core/cartridge.h"
#include "core/emulation.h"
#include "core/gameSession.h"
#include "core/input.h"
#include "core/ppu.h"
#include "core/renderer.h"
#include "core/softwarePicture.h"
#include "tests/support/busyGame.h"
#include "tests/support/fixtureGame.h"
#include "tests/support/testRoms.h"

namespace {

uint64_t hashBytes(uint64_t hash, const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

// Pad 1 and pad 2 by frame, bit i for binding i: Start now and then (title screens,
// pauses), runs of directions and buttons in between, so that games move and the pads
// read changing bits.
uint8_t buttonsAt(int frame, int pad) {
    const int phase = (frame + pad * 13) % 96;
    if (phase >= 40 && phase < 44) return 0x08;         // Start
    if (phase >= 50 && phase < 70) return 0x80 | 0x01;  // Right, A
    if (phase >= 75 && phase < 90) return 0x40 | 0x02;  // Left, B
    return 0;
}

class lazyPass : public fixtureGame {
protected:
    void TearDown() override {
        gRenderer = nullptr;
        gInput = nullptr;
        fixtureGame::TearDown();
    }

    // Runs the game for `frames` frames from power-on; one hash per frame end of the
    // state, the picture and the sound of that frame. With `current`, the PPU and the
    // APU are synced after every pass.
    std::vector<uint64_t> run(const std::vector<uint8_t>& rom, int frames, bool current) {
        std::vector<uint64_t> hashes;
        std::memset(gSysMemory, 0, sizeof(sysMemory));
        EXPECT_TRUE(loadBytes(rom));
        if (!gCartridge->loaded) return hashes;
        std::fill(gCartridge->prgRam.begin(), gCartridge->prgRam.end(), 0);
        input pads;
        gInput = &pads;
        auto picture = std::make_unique<softwarePicture>();
        gRenderer = picture.get();
        std::vector<uint32_t> pixels(softwarePicture::width * softwarePicture::height);
        std::vector<uint8_t> sound;

        createGameObjects();
        resetGameObjects();
        prepareApuOutput(*gApu);
        uint32_t unplayed = gApu->ringCount();
        for (int frame = 0; frame < frames; ++frame) {
            for (int i = 0; i < input::padButtons; ++i)
                for (int pad = 0; pad < 2; ++pad)
                    pads.bindings[pad * input::padButtons + i].pressed = buttonsAt(frame, pad) >> i & 1;
            if (!runToFrameEnd(current)) {
                ADD_FAILURE() << "frame " << frame + 1 << " never ends";
                break;
            }
            picture->compose(pixels.data());
            gApu->sync();
            sound.assign(static_cast<size_t>(gApu->ringCount() - unplayed) * 4, 0);
            if (!sound.empty()) apuAudioHook(nullptr, sound.data(), static_cast<int>(sound.size()));
            unplayed = gApu->ringCount();
            frameEnd();
            const std::vector<uint8_t> state = captureGameState();
            uint64_t hash = 0xCBF29CE484222325ull;
            hash = hashBytes(hash, state.data(), state.size());
            hash = hashBytes(hash, pixels.data(), pixels.size() * sizeof pixels[0]);
            hash = hashBytes(hash, sound.data(), sound.size());
            hashes.push_back(hash);
            irqStep();
        }
        stop();
        gRenderer = nullptr;
        gInput = nullptr;
        return hashes;
    }

    // Passes up to the one that completes a frame, before its frame end.
    static bool runToFrameEnd(bool current) {
        for (int passes = 0; passes < 2000000; ++passes) {
            cpuStep();
            if (current) {
                gPpu->sync();
                gApu->sync();
            }
            if (gPpu->frameComplete) return true;
            irqStep();
        }
        return false;
    }

    void expectSameRuns(const std::vector<uint8_t>& rom, int frames) {
        const std::vector<uint64_t> lazy = run(rom, frames, false);
        const std::vector<uint64_t> current = run(rom, frames, true);
        ASSERT_EQ(lazy.size(), static_cast<size_t>(frames));
        ASSERT_EQ(current.size(), lazy.size());
        for (int frame = 0; frame < frames; ++frame)
            ASSERT_EQ(lazy[frame], current[frame]) << "first difference at the end of frame " << frame + 1;
    }
};

// The two homebrew games, with the pads pressed, and test ROMs of the sound unit's
// interrupts, the DMC and the mappers' banking.
TEST_F(lazyPass, realGamesRunAsWithTheUnitsKeptCurrent) {
    struct romCase {
        const char* path;
        int frames;
    };
    const romCase roms[] = {
        {"homebrew/thwaite/thwaite.nes", 180},
        {"homebrew/hello_mmc3/hello_mmc3.nes", 90},
        {"apu_test/rom_singles/3-irq_flag.nes", 60},
        {"apu_test/rom_singles/7-dmc_basics.nes", 60},
        {"MMC1_A12/mmc1_a12.nes", 60},
    };
    for (const romCase& r : roms) {
        SCOPED_TRACE(r.path);
        const std::string path = testRomPath(r.path);
        REQUIRE_TEST_ROM(path);
        expectSameRuns(readFileBytes(path), r.frames);
    }
}

// The benchmark scenes: polls of $2002 answered from the forecast, on CHR RAM, on
// CNROM and on MMC1; pad reads and sound writes in the middle of the screen.
TEST_F(lazyPass, benchmarkScenesRunAsWithTheUnitsKeptCurrent) {
    for (const namedScene& scene : namedScenes) {
        SCOPED_TRACE(scene.name);
        expectSameRuns(buildSceneRom(scene.variant), 30);
    }
}

// A program that writes every register from $4000 to $401F (the OAM DMA and the PPU's
// indexes among them), the PPU's and the cartridge's, on every board.
TEST_F(lazyPass, everyRegisterWrittenOnEveryBoardRunsAsWithTheUnitsKeptCurrent) {
    const uint8_t mappers[] = {0, 1, 2, 3, 4, 7, 9, 10, 16, 153, 159};
    for (uint8_t number : mappers) {
        for (uint8_t chrBanks : {0, 4}) {
            SCOPED_TRACE(testing::Message() << "mapper " << int(number) << ", CHR banks " << int(chrBanks));
            expectSameRuns(busyImage(number, chrBanks).bytes(), 12);
        }
    }
}

}  // namespace
