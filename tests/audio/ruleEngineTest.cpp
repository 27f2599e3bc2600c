/*
 * Drives the audio rule engine against a fake mixer that records each play, halt, pause and resume
 * as a string and answers its queries from a few namespace-level variables or constants. Each test
 * sets gAudio's rules, current track and channel, then calls onRamWrite, onChannelFinished,
 * resumeTrack or setSilenced, and compares the recorded calls and the engine's fields with what it
 * expects. The fake's state is shared by all tests, so SetUp resets it and builds a fresh gAudio
 * whose chunks point at static Mix_Chunk objects.
 */
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "tests/support/inesBuilder.h"

namespace {

// The mixer as the engine sees it: every call is written down; a play returns the
// channel it was given, or 4 for "any free channel", and the channel then plays that
// chunk; the first free channel is 5.
std::vector<std::string> calls;
// Channels the fake reports as busy: a play adds its channel, a halt removes none, and only the
// tests clear it.
std::set<int> playingChannels;
// The chunk each channel reports holding, set by a play or by the tests; a channel may keep a
// chunk while not counted as playing.
std::map<int, Mix_Chunk*> channelChunks;
// Returned for every free-channel query whatever its argument; a test sets -1 to have no free
// channel.
int firstFreeChannel = 5;
Mix_Chunk fakeChunks[4];  // files 0, 1 and 3; file 2 failed to load
Mix_Chunk otherSound;     // of no file of the pack

// Gives the labels the expected call strings use: c0, c1 or c3 for the loaded fake chunks, and
// unknown chunk for anything else, otherSound included.
std::string chunkName(Mix_Chunk* chunk) {
    for (int i : {0, 1, 3})
        if (chunk == &fakeChunks[i]) return "c" + std::to_string(i);
    return "unknown chunk";
}

// The nine functions fill mixerCalls in its declared order; only play, halt, pause and resume are
// recorded, and the rest answer from the state above or with constants.
mixerCalls recordingMixer() {
    return {[](int channel, Mix_Chunk* chunk, int loops, int ticks) {
                // For example channel -1, fakeChunks[0], loops -1 and ticks -1 record play -1 c0
                // looping; any ticks other than -1 appends timed.
                calls.push_back("play " + std::to_string(channel) + " " + chunkName(chunk) +
                                (loops == -1 ? " looping" : loops == 0 ? " once" : " other") +
                                (ticks == -1 ? "" : " timed"));
                // Any negative channel lands on 4, which is why rows that play on -1 expect the
                // current channel to become 4.
                const int used = channel >= 0 ? channel : 4;
                playingChannels.insert(used);
                channelChunks[used] = chunk;
                return used;
            },
            [](int channel) {
                calls.push_back("halt " + std::to_string(channel));
                return 0;
            },
            [](int channel) { calls.push_back("pause " + std::to_string(channel)); },
            [](int channel) { calls.push_back("resume " + std::to_string(channel)); },
            [](int) { return firstFreeChannel; },
            [](int channel) { return static_cast<int>(playingChannels.count(channel)); },
            [](int) { return 0; },
            [](int) { return 8; },
            [](int channel) { return channelChunks.count(channel) ? channelChunks[channel] : nullptr; }};
}

// Every other field keeps audioRule's default.
audioRule on(uint16_t address, uint8_t playType, int16_t fileIndex) {
    audioRule r;
    r.address = address;
    r.playType = playType;
    r.fileIndex = fileIndex;
    return r;
}
// The modifiers take the rule by value and return the changed copy, so they nest, as in
// replacing(when(on(...), ...), 0x77).
audioRule replacing(audioRule r, uint8_t replacement) {
    r.replaceValue = true;
    r.replacement = replacement;
    return r;
}
audioRule onlyFor(audioRule r, uint8_t value) {
    r.checkValue = true;
    r.value = value;
    return r;
}
// Going by the rows below, A with a hex address reads RAM, W is the written byte, $ marks a hex
// constant, and each condition split by semicolons must hold.
audioRule when(audioRule r, const char* conditions) {
    r.conditionText = conditions;
    r.parseConditions();
    return r;
}
// A continuing rule lets the scan go on to later rules for the same address.
audioRule continuing(audioRule r) {
    r.continueScan = true;
    return r;
}

// Files 0, 1 and 3 are loaded, file 2 failed to load; RAM $0300 holds 5.
class ruleEngine : public coreFixture {
protected:
    // The fake mixer's globals outlive each test, so they are reset before a new gAudio is given
    // the recording mixer.
    void SetUp() override {
        coreFixture::SetUp();
        calls.clear();
        playingChannels.clear();
        channelChunks.clear();
        firstFreeChannel = 5;
        gAudio = new audio;
        gAudio->audioFiles = {"a.ogg", "b.ogg", "missing.ogg", "d.ogg"};
        gAudio->chunks = {&fakeChunks[0], &fakeChunks[1], nullptr, &fakeChunks[3]};
        gAudio->mixer = recordingMixer();
        // Gives conditions such as A300==$5 a known value to compare.
        gSysMemory->ram[0x300] = 5;
    }
    void TearDown() override {
        gAudio->chunks.clear();  // not the mixer's to free
        delete gAudio;
        gAudio = nullptr;
        coreFixture::TearDown();
    }
    // The track plays on its channel, when it has a loaded chunk and a channel.
    void setTrack(int16_t track, int32_t channel) {
        // With no chunk or no channel only the fields are set, so the track plays nowhere;
        // otherwise its channel is marked busy with its chunk, e.g. setTrack(1, 2) leaves channel
        // 2 playing c1.
        gAudio->currentTrack = track;
        gAudio->currentChannel = channel;
        if (track < 0 || static_cast<size_t>(track) >= gAudio->chunks.size() || !gAudio->chunks[track] || channel < 0)
            return;
        playingChannels.insert(channel);
        channelChunks[channel] = gAudio->chunks[track];
    }
};

TEST_F(ruleEngine, scenarios) {
    struct scenario {
        const char* name;
        std::vector<audioRule> rules;
        int16_t trackBefore;
        int32_t channelBefore;
        uint16_t address;
        uint8_t value;
        uint8_t stored;
        std::vector<std::string> calls;
        int16_t trackAfter;
        int32_t channelAfter;
    };
    // Trace of the fourth row: setTrack(1, 2) puts c1 on channel 2; writing 7 to $0300 halts 2 and
    // plays c0 looping on -1, the fake answers 4, so track 0 ends on channel 4 and 7 is stored.
    const scenario rows[] = {
        {"no rule for the address", {on(0x300, playRepeat, 0)}, -1, -1, 0x301, 7, 7, {}, -1, -1},
        {"a mirror is another address", {on(0x300, playRepeat, 0)}, -1, -1, 0xB00, 7, 7, {}, -1, -1},
        {"Repeat loops its file", {on(0x300, playRepeat, 0)}, -1, -1, 0x300, 7, 7, {"play -1 c0 looping"}, 0, 4},
        {"Repeat stops the current track first", {on(0x300, playRepeat, 0)}, 1, 2, 0x300, 7, 7,
         {"halt 2", "play -1 c0 looping"}, 0, 4},
        {"Repeat of the current track only replaces", {replacing(on(0x300, playRepeat, 0), 0x99)}, 0, 2, 0x300, 7,
         0x99, {}, 0, 2},
        {"Once and stop", {on(0x300, playOnceAndStop, 1)}, 0, 2, 0x300, 7, 7, {"halt 2", "play -1 c1 once"}, 1, 4},
        {"Once and stop of its ended track plays nothing", {on(0x300, playOnceAndStop, 1)}, 1, 4, 0x300, 7, 7, {}, 1,
         4},
        {"Repeat with silence stops the track", {on(0x300, playRepeat, fileSilence)}, 0, 2, 0x300, 7, 7, {"halt 2"},
         -1, -1},
        {"silence again does nothing", {on(0x300, playRepeat, fileSilence)}, -1, -1, 0x300, 7, 7, {}, -1, -1},
        {"Once and return pauses and plays on a free channel", {on(0x300, playOnceAndReturn, 1)}, 0, 2, 0x300, 7, 7,
         {"pause 2", "play 5 c1 once"}, 0, 2},
        {"Once and return with silence only pauses", {on(0x300, playOnceAndReturn, fileSilence)}, 0, 2, 0x300, 7, 7,
         {"pause 2"}, 0, 2},
        {"Once separately leaves the track alone", {on(0x300, playOnceSeparately, 1)}, 0, 2, 0x300, 7, 7,
         {"play -1 c1 once"}, 0, 2},
        {"a play type beyond 3 plays separately", {on(0x300, 7, 1)}, 0, 2, 0x300, 7, 7, {"play -1 c1 once"}, 0, 2},
        {"Once separately with silence does nothing", {on(0x300, playOnceSeparately, fileSilence)}, 0, 2, 0x300, 7, 7,
         {}, 0, 2},
        {"No change only replaces", {replacing(on(0x300, playRepeat, fileNoChange), 0x42)}, 0, 2, 0x300, 7, 0x42, {},
         0, 2},
        {"a missing file stops the track and starts nothing", {on(0x300, playRepeat, 2)}, 0, 2, 0x300, 7, 7,
         {"halt 2"}, 2, -1},
        {"an index beyond the chunks is a missing file", {on(0x300, playOnceAndStop, 9)}, 0, 2, 0x300, 7, 7,
         {"halt 2"}, 9, -1},
        {"other negative indexes are silence", {on(0x300, playRepeat, -3)}, 0, 2, 0x300, 7, 7, {"halt 2"}, -1, -1},
        {"a track that never started halts no channel", {on(0x300, playRepeat, 1)}, 0, -1, 0x300, 7, 7,
         {"play -1 c1 looping"}, 1, 4},
        {"nor pauses one", {on(0x300, playOnceAndReturn, 1)}, 0, -1, 0x300, 7, 7, {"play 5 c1 once"}, 0, -1},
        {"failing conditions play nothing, yet replace and end the scan",
         {replacing(when(on(0x300, playRepeat, 0), "A300==$6"), 0x77), on(0x300, playRepeat, 1)}, -1, -1, 0x300, 7,
         0x77, {}, -1, -1},
        {"conditions read RAM before the write", {when(on(0x300, playRepeat, 0), "A300==$5")}, -1, -1, 0x300, 9, 9,
         {"play -1 c0 looping"}, 0, 4},
        {"W is the byte written, not the replacement", {replacing(when(on(0x300, playRepeat, 0), "W==$9"), 0x10)}, -1,
         -1, 0x300, 9, 0x10, {"play -1 c0 looping"}, 0, 4},
        {"unsigned comparisons", {when(on(0x300, playRepeat, 0), "A300>=$5;A300<=$5;A300!=$4;$ffff>=A300;A301==$0")},
         -1, -1, 0x300, 7, 7, {"play -1 c0 looping"}, 0, 4},
        {"one failing condition of several", {when(on(0x300, playRepeat, 0), "A300>=$5;A300!=$5")}, -1, -1, 0x300, 7,
         7, {}, -1, -1},
        {"a continuing rule plays; only the later replacement counts",
         {replacing(continuing(on(0x300, playOnceSeparately, 0)), 0x11), replacing(on(0x300, playRepeat, 1), 0x22)},
         -1, -1, 0x300, 7, 0x22, {"play -1 c0 once", "play -1 c1 looping"}, 1, 4},
        {"a continuing rule never replaces", {replacing(continuing(on(0x300, playRepeat, 0)), 0x11)}, -1, -1, 0x300, 7,
         7, {"play -1 c0 looping"}, 0, 4},
        {"a value check skips other values", {onlyFor(on(0x300, playRepeat, 0), 3)}, -1, -1, 0x300, 4, 4, {}, -1, -1},
        {"and takes its own", {onlyFor(on(0x300, playRepeat, 0), 3)}, -1, -1, 0x300, 3, 3, {"play -1 c0 looping"}, 0,
         4},
        {"a skipped rule lets a later one match",
         {onlyFor(replacing(on(0x300, playRepeat, 0), 1), 3), replacing(on(0x300, playRepeat, 1), 2)}, -1, -1, 0x300,
         4, 2, {"play -1 c1 looping"}, 1, 4},
    };
    for (const scenario& s : rows) {
        SCOPED_TRACE(s.name);
        calls.clear();
        gAudio->rules = s.rules;
        setTrack(s.trackBefore, s.channelBefore);
        // onRamWrite returns the byte to store, which may be a rule's replacement, and it is
        // compared with the row's stored value.
        EXPECT_EQ(gAudio->onRamWrite(s.address, s.value), s.stored);
        EXPECT_EQ(calls, s.calls);
        EXPECT_EQ(gAudio->currentTrack, s.trackAfter);
        EXPECT_EQ(gAudio->currentChannel, s.channelAfter);
        EXPECT_EQ(gSysMemory->ram[0x300], 5) << "the engine stores nothing itself";
    }
}

// Once the track has ended the mixer may give its channel to another sound: the rules
// that would stop, pause or resume the track leave that sound alone.
TEST_F(ruleEngine, aChannelThatNoLongerPlaysTheTrackIsLeftAlone) {
    // channelPlays and channelChunk are set apart, so a row can leave the track's chunk on a
    // channel the fake reports as idle.
    struct row {
        const char* name;
        uint8_t playType;
        bool channelPlays;          // the channel is busy...
        Mix_Chunk* channelChunk;    // ...with this chunk
        std::vector<std::string> calls;
    } rows[] = {
        {"Repeat, the track still playing", playRepeat, true, &fakeChunks[1], {"halt 2", "play -1 c0 looping"}},
        {"Repeat, another sound on its channel", playRepeat, true, &otherSound, {"play -1 c0 looping"}},
        {"Repeat, the track ended", playRepeat, false, &fakeChunks[1], {"play -1 c0 looping"}},
        {"Once and stop, another sound on its channel", playOnceAndStop, true, &fakeChunks[0], {"play -1 c0 once"}},
        {"Once and return, the track still playing", playOnceAndReturn, true, &fakeChunks[1],
         {"pause 2", "play 5 c0 once"}},
        {"Once and return, another sound on its channel", playOnceAndReturn, true, &otherSound,
         {"play 5 c0 once"}},
        {"Once and return, the track ended", playOnceAndReturn, false, &fakeChunks[1], {"play 5 c0 once"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        gAudio->rules = {on(0x300, r.playType, 0)};
        playingChannels.clear();
        channelChunks.clear();
        gAudio->currentTrack = 1;
        gAudio->currentChannel = 2;
        if (r.channelPlays) playingChannels.insert(2);
        channelChunks[2] = r.channelChunk;
        calls.clear();
        // Track 1 sits on channel 2, so a halt or pause of 2 is expected only when channel 2 is
        // busy with fakeChunks[1]; fakeChunks[0] or otherSound there is another sound.
        gAudio->onRamWrite(0x300, 1);
        EXPECT_EQ(calls, r.calls);
    }
    // The return after the effect resumes only the track's own channel.
    for (bool trackStillThere : {true, false}) {
        SCOPED_TRACE(trackStillThere ? "the track waits on its channel" : "another sound has its channel");
        // setTrack puts c1 back on channel 2; the false case then swaps in otherSound before the
        // flag is raised.
        setTrack(1, 2);
        if (!trackStillThere) channelChunks[2] = &otherSound;
        gAudio->channelFinished = true;
        calls.clear();
        gAudio->resumeTrack();
        EXPECT_EQ(calls, trackStillThere ? std::vector<std::string>{"resume 2"} : std::vector<std::string>{});
    }
}

TEST_F(ruleEngine, withThePackOffWritesPassUntouched) {
    gAudio->rules = {replacing(on(0x300, playRepeat, 0), 0x99)};
    // A disabled pack and an empty rule list must both return the written 7, with no mixer call
    // and no track change.
    gAudio->usePack = false;
    EXPECT_EQ(gAudio->onRamWrite(0x300, 7), 7);
    gAudio->usePack = true;
    gAudio->rules.clear();
    EXPECT_EQ(gAudio->onRamWrite(0x300, 7), 7);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(gAudio->currentTrack, -1);
}

TEST_F(ruleEngine, onlyTheReturningEffectsFinishResumesThePausedTrack) {
    gAudio->rules = {on(0x300, playOnceAndReturn, 0), on(0x301, playOnceAndReturn, 1)};
    // Track 3 on channel 2; the first rule's effect plays c0 on 5, the fake's first free channel.
    setTrack(3, 2);
    gAudio->onRamWrite(0x300, 1);
    EXPECT_EQ(gAudio->returnChannel(), 5);
    EXPECT_FALSE(gAudio->channelFinished);
    // Channel 4 is not the effect's channel, so its finish leaves the flag down.
    onChannelFinished(4);
    EXPECT_FALSE(gAudio->channelFinished) << "another channel's finish";
    // A later such rule waits for its own effect, even when the first one has finished.
    onChannelFinished(5);
    EXPECT_TRUE(gAudio->channelFinished);
    // The second effect gets channel 6, after which the first effect's channel 5 no longer counts.
    firstFreeChannel = 6;
    gAudio->onRamWrite(0x301, 1);
    EXPECT_EQ(gAudio->returnChannel(), 6);
    EXPECT_FALSE(gAudio->channelFinished);
    onChannelFinished(5);
    EXPECT_FALSE(gAudio->channelFinished);
    onChannelFinished(6);
    EXPECT_TRUE(gAudio->channelFinished);

    calls.clear();
    gAudio->resumeTrack();
    EXPECT_EQ(calls, std::vector<std::string>{"resume 2"});
    EXPECT_FALSE(gAudio->channelFinished) << "consumed";
    EXPECT_EQ(gAudio->returnChannel(), -1);
    // With the flag already consumed, this resume and the late finish of 6 record nothing, so
    // calls keeps only resume 2.
    gAudio->resumeTrack();
    onChannelFinished(6);
    EXPECT_FALSE(gAudio->channelFinished) << "a finished effect is forgotten";
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ruleEngine, anEffectThatCannotStartLetsThePausedTrackReturn) {
    struct row {
        const char* name;
        int16_t file;
        int freeChannel;
    } rows[] = {{"missing file", 2, 5}, {"index beyond the chunks", 7, 5}, {"no free channel", 0, -1}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        gAudio->rules = {on(0x300, playOnceAndReturn, r.file)};
        firstFreeChannel = r.freeChannel;
        setTrack(1, 2);
        calls.clear();
        gAudio->onRamWrite(0x300, 1);
        EXPECT_EQ(calls, std::vector<std::string>{"pause 2"});
        // The effect never started, so the flag is raised at once and the paused track need not
        // wait for a finish.
        EXPECT_TRUE(gAudio->channelFinished);
        gAudio->resumeTrack();
        EXPECT_EQ(calls.back(), "resume 2");
    }
    // Without a current channel the flag is consumed and nothing is resumed.
    gAudio->channelFinished = true;
    setTrack(-1, -1);
    calls.clear();
    gAudio->resumeTrack();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(gAudio->channelFinished);
}

TEST_F(ruleEngine, whileSilencedNewTracksWaitAndTheResumeIsDeferred) {
    // Only channel 2 is busy, so the silence pauses just the track.
    playingChannels = {2};
    setTrack(1, 2);
    gAudio->setSilenced(true);
    EXPECT_EQ(calls, std::vector<std::string>{"pause 2"});
    gAudio->rules = {on(0x300, playOnceSeparately, 0)};
    calls.clear();
    gAudio->onRamWrite(0x300, 1);
    // A sound started while silenced is paused right after its play, on the 4 the fake returned;
    // the parentheses keep the list's commas from splitting the macro's arguments.
    EXPECT_EQ(calls, (std::vector<std::string>{"play -1 c0 once", "pause 4"}));
    // A return due while silenced happens when the silence ends.
    gAudio->channelFinished = true;
    calls.clear();
    gAudio->resumeTrack();
    EXPECT_TRUE(calls.empty());
    gAudio->setSilenced(false);
    // Leaving the silence resumes the track first, then the sound started during it; the deferred
    // return adds no second resume.
    EXPECT_EQ(calls, (std::vector<std::string>{"resume 2", "resume 4"}));
}

}  // namespace
