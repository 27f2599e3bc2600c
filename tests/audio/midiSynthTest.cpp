// MIDI files, synthesised side by side with the mixer's soundfont and gain: the same
// bytes as the mixer's loader, at the notes' pitch; one that plays for longer than a
// synthesised file may is cut, with a line in the log.
#include <gtest/gtest.h>

#include "tests/audio/packLoadFixture.h"
#include "tests/audio/synthFiles.h"

namespace {

using midiSynthTest = packLoadTest;

TEST_F(midiSynthTest, melodiesSynthesiseAsTheMixersLoaderDoesAtTheirPitch) {
    struct melody {
        uint8_t program, key;
        double hz;
    };
    // Piano, organ, flute, strings: held notes of two seconds, then a short scale.
    const melody melodies[] = {{0, 69, 440}, {19, 64, 329.6}, {73, 72, 523.3}, {48, 57, 220}};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const melody& m : melodies)
        files.emplace_back(std::to_string(m.program) + ".mid",
                           midiMelody({{m.key, 384}, {60, 96}, {62, 96}, {64, 96}}, m.program));
    startWith(files);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].first);
        const Mix_Chunk* chunk = gAudio->chunks[i];
        ASSERT_NE(chunk, nullptr);
        // 3.5 s of notes, then the player ends once the last notes have rung out.
        EXPECT_GT(chunkSeconds(chunk), 3.5);
        EXPECT_LT(chunkSeconds(chunk), 3.5 + 6);
        EXPECT_NEAR(chunkPitch(chunk, 0.5, melodies[i].hz * 0.75, melodies[i].hz * 1.4), melodies[i].hz,
                    melodies[i].hz / 50);
        expectMixersBytes(files[i].first, chunk);
    }
    EXPECT_TRUE(logLines().empty());
}

TEST_F(midiSynthTest, aNoteOfAnHourIsCutAtTenMinutes) {
    // 3,600 s at 192 ticks a second, on an organ, which holds its note.
    startWith({{"hour.mid", midiMelody({{69, 3600 * 192}}, 19)}});
    ASSERT_NE(gAudio->chunks[0], nullptr);
    EXPECT_NEAR(chunkSeconds(gAudio->chunks[0]), 600, 0.1);
    EXPECT_NEAR(chunkPitch(gAudio->chunks[0], 300, 300, 600), 440, 9);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Audio pack file hour.mid: cut at 10 minutes"), std::string::npos) << lines[0];
}

}  // namespace
