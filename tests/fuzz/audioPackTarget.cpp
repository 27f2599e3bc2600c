/*
 * Fuzzes the audio pack's text. The input is written as audio.txt in the scratch cartridge's pack
 * folder, then loaded, saved, loaded again and saved again, and each stage is compared through
 * rulesText or through the saved bytes. The second load's rules are then driven write by write
 * through onRamWrite, with a fake mixer swapped into the audio object's mixer calls. The mixer is
 * reached through gFake, which must point at a live fakeMixer whenever those calls can run. A
 * non-empty result names the first problem found.
 */
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/audioPack.h"
#include "core/cartridge.h"
#include "core/coreScope.h"
#include "core/globals.h"
#include "core/sysMemory.h"
#include "tests/fuzz/fuzzFiles.h"
#include "tests/fuzz/fuzzTargets.h"

namespace {

constexpr int fakeChannels = 8;

// A mixer of eight channels that plays nothing and notes a call that names no channel
// (a -1 would act on every channel).
struct fakeMixer {
    bool playing[fakeChannels] = {};
    bool paused[fakeChannels] = {};
    Mix_Chunk* chunks[fakeChannels] = {};
    std::string problem;
};
// The lambdas from fakeCalls capture nothing, so they reach their mixer through this pointer;
// runRules sets it only for the span in which they can be called.
fakeMixer* gFake = nullptr;

// Accepts channels 0 to 7 and refuses any other, -1 included. Only the first refusal is recorded,
// later ones leave it, and the caller then skips its state change.
bool known(int channel, const char* call) {
    if (channel >= 0 && channel < fakeChannels) return true;
    if (gFake->problem.empty()) gFake->problem = std::string(call) + " of channel " + std::to_string(channel);
    return false;
}

mixerCalls fakeCalls() {
    mixerCalls calls;
    // As with a mixer's own play, -1 picks the lowest channel not playing; with all eight busy it
    // returns -1 and records nothing. A chosen channel starts playing unpaused and keeps the chunk
    // for chunkOf.
    calls.playChannel = [](int channel, Mix_Chunk* chunk, int, int) {
        if (channel == -1)
            for (int c = 0; c < fakeChannels && channel == -1; ++c)
                if (!gFake->playing[c]) channel = c;
        if (channel == -1 || !known(channel, "play")) return -1;
        gFake->playing[channel] = true;
        gFake->paused[channel] = false;
        gFake->chunks[channel] = chunk;
        return channel;
    };
    calls.haltChannel = [](int channel) {
        if (known(channel, "halt")) gFake->playing[channel] = gFake->paused[channel] = false;
        return 0;
    };
    calls.pause = [](int channel) {
        if (known(channel, "pause")) gFake->paused[channel] = true;
    };
    calls.resume = [](int channel) {
        if (known(channel, "resume")) gFake->paused[channel] = false;
    };
    // Ignores its argument and returns the lowest idle channel, or -1 when all eight play.
    calls.freeChannel = [](int) {
        for (int c = 0; c < fakeChannels; ++c)
            if (!gFake->playing[c]) return c;
        return -1;
    };
    // known runs first, so an out-of-range channel never indexes the arrays and reads as 0.
    calls.playing = [](int channel) { return known(channel, "playing") && gFake->playing[channel] ? 1 : 0; };
    calls.paused = [](int channel) { return known(channel, "paused") && gFake->paused[channel] ? 1 : 0; };
    calls.channelCount = [](int) { return fakeChannels; };
    calls.chunkOf = [](int channel) { return known(channel, "chunk") ? gFake->chunks[channel] : nullptr; };
    return calls;
}

// Writes the loaded file names and every rule field, its condition text and its parsed conditions
// one line each, so two loads compare as plain strings.
std::string rulesText(const audio& a) {
    std::string text;
    for (const std::string& name : a.audioFiles) text += "file " + name + "\n";
    for (const audioRule& r : a.rules) {
        text += "rule " + std::to_string(r.priority) + " " + std::to_string(r.address) + " " +
                std::to_string(r.checkValue) + " " + std::to_string(r.value) + " " + std::to_string(r.replaceValue) +
                " " + std::to_string(r.replacement) + " " + std::to_string(r.playType) + " " +
                std::to_string(r.fileIndex) + " " + std::to_string(r.continueScan) + " [" + r.conditionText + "]";
        for (const ruleCondition& c : r.conditions)
            text += " " + std::to_string(c.leftKind) + ":" + std::to_string(c.leftValue) + std::to_string(c.op) +
                    std::to_string(c.rightKind) + ":" + std::to_string(c.rightValue);
        text += "\n";
    }
    return text;
}

// The byte a write stores by the rules' own terms: the first rule of its address (and
// value, when it checks one) that does not go on decides.
uint8_t expectedStore(const audio& a, uint16_t address, uint8_t value) {
    for (const audioRule& r : a.rules) {
        // A matching rule with continueScan leaves the decision to later rules; when every match
        // goes on, the written value stands.
        if (r.address != address || (r.checkValue && r.value != value)) continue;
        if (!r.continueScan) return r.replaceValue ? r.replacement : value;
    }
    return value;
}

// Every rule's own write and its neighbours through the engine, with chunks that the
// fake mixer only passes on.
std::string runRules(audio& a) {
    // The fake lives in this frame, and gFake is set back to null before returning, so no call
    // reaches it afterwards.
    fakeMixer fake;
    gFake = &fake;
    a.mixer = fakeCalls();
    // One static byte serves as every file's chunk, since the fake mixer only stores and hands
    // back the pointer.
    static char fakeChunk;
    a.chunks.assign(a.audioFiles.size(), reinterpret_cast<Mix_Chunk*>(&fakeChunk));
    std::string problem;
    for (const audioRule& rule : a.rules) {
        // Three writes per rule: the value it matches, one past it (255 wraps to 0) to miss a
        // checkValue rule, and its replacement.
        for (uint8_t value : {rule.value, static_cast<uint8_t>(rule.value + 1), rule.replacement}) {
            const uint8_t stored = a.onRamWrite(rule.address, value);
            if (stored != expectedStore(a, rule.address, value) && problem.empty())
                problem = "a write stored another byte than its rules say";
            // RAM keeps the byte as stored, at address & 0x7FF, so 0x17F0 lands at 0x7F0.
            gSysMemory->ram[rule.address & 0x7FF] = stored;
            if (a.currentChannel < -1 || a.currentChannel >= fakeChannels) problem = "the current channel is none";
            // Now and then the effect a rule is waiting for ends.
            const int32_t effect = a.returnChannel();
            // A rule's value and value + 1 differ in parity, so each rule sees one write that ends
            // the reported effect and one that leaves it playing before resumeTrack runs.
            if ((value & 1) && effect >= 0 && effect < fakeChannels) {
                fake.playing[effect] = false;
                a.channelFinished = true;
            }
            a.resumeTrack();
        }
    }
    // The chunk pointers are dropped and closedMixerCalls replaces the fake before gFake goes
    // null.
    a.chunks.clear();
    a.mixer = closedMixerCalls();
    gFake = nullptr;
    // A bad mixer call is reported ahead of a store mismatch.
    return !fake.problem.empty() ? "the engine called the mixer's " + fake.problem : problem;
}

}  // namespace

// Both loads read the same folder, so second sees exactly what first saved, and a second save must
// reproduce those bytes.
std::string fuzzAudioPack(const uint8_t* data, size_t size) {
    coreScope scope;
    gLinks = coreLinks();
    scope.cart.romPath = fuzzScratchFile("audio/game.nes");
    const std::string folder = scope.cart.getPackFolder();
    writeFuzzFiles(folder, {{"audio.txt", std::string(reinterpret_cast<const char*>(data), size)}});

    audio first;
    first.loadPack();
    const std::string model = rulesText(first);
    if (!first.savePack()) return "the audio pack was not saved";
    const std::string saved = readFuzzFile(folder + "/audio.txt");
    audio second;
    second.loadPack();
    if (rulesText(second) != model) return "the audio pack read back differs from the pack saved";
    if (!second.savePack() || readFuzzFile(folder + "/audio.txt") != saved) return "a second save wrote other bytes";
    return runRules(second);
}

// Two texts of <mp3> and <music> lines, with blank, short and comment lines, carriage returns and
// spaced conditions.
std::vector<std::vector<uint8_t>> audioPackSeeds() {
    const std::string texts[] = {
        "<mp3>title.ogg\n<mp3>sub\\boss.ogg\n<mp3>\n<music>50,7f0,Y,12,Y,0,0,1,A10==$1,N,\n"
        "<music>0,1,N,0,N,0,3,-2,,Y,\n<music>10,7f0,N,0,Y,42,2,0, A50 == $1 ; A60!=W,N,\n",
        "<mp3>a.ogg\r\r\n<mp3>b.ogg\r\n<music>1,10,N,0,N,0,1,0,,Y,\r\n<music>2,10,N,0,N,0,2,1,W12>=$3;A7ff<=A10,N,\r\n"
        "<music>300,17f0,Y,ff,Y,1,0,-1\n<music>short,line\n# other\n<music>0,10,N,0,Y,9,0,5,$ff!=A3,N\n",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& text : texts) seeds.emplace_back(text.begin(), text.end());
    return seeds;
}
