#include <SDL_mixer.h>

#include "audio/audio.h"
#include "core/globals.h"
#include "core/sysMemory.h"

namespace {

uint16_t operandValue(uint8_t kind, uint16_t value, uint8_t written) {
    switch (kind) {
    case operandRam:
        return gSysMemory ? gSysMemory->ram[value & 0x7FF] : 0;
    case operandConstant:
        return value;
    case operandWritten:
        return written;
    default:
        return 0;
    }
}

// RAM still holds what it held before this write.
bool conditionsHold(const audioRule& rule, uint8_t written) {
    for (const ruleCondition& c : rule.conditions) {
        const uint16_t left = operandValue(c.leftKind, c.leftValue, written);
        const uint16_t right = operandValue(c.rightKind, c.rightValue, written);
        const bool holds = c.op == compareEqual     ? left == right
                           : c.op == compareAtLeast  ? left >= right
                           : c.op == compareAtMost   ? left <= right
                           : c.op == compareNotEqual ? left != right
                                                     : true;
        if (!holds) return false;
    }
    return true;
}

}  // namespace

uint8_t audio::onRamWrite(uint16_t address, uint8_t value) {
    if (!usePack) return value;
    for (const audioRule& rule : rules) {
        if (rule.address != address || (rule.checkValue && rule.value != value)) continue;
        if (conditionsHold(rule, value)) playback(rule);
        // A matching rule ends the scan, whether or not its conditions held.
        if (!rule.continueScan) return rule.replaceValue ? rule.replacement : value;
    }
    return value;
}

void audio::playback(const audioRule& rule) {
    int16_t f = rule.fileIndex;
    if (f < 0 && f != fileNoChange) f = fileSilence;
    if (f == currentTrack) return;
    const uint8_t type = rule.playType;
    if (currentTrack >= 0 && f != fileNoChange) {
        const int32_t channel = trackChannel();
        if (type == playRepeat || type == playOnceAndStop) {
            if (channel != -1) mixer.haltChannel(channel);
            currentChannel = -1;
            currentTrack = f;
        } else if (type == playOnceAndReturn && channel != -1) {
            mixer.pause(channel);
        }
    }
    if (f < 0) return;
    Mix_Chunk* chunk = chunkAt(f);
    switch (type) {
    case playRepeat:
        currentChannel = startChunk(chunk, -1);
        currentTrack = f;
        break;
    case playOnceAndStop:
        currentChannel = startChunk(chunk, 0);
        currentTrack = f;
        break;
    case playOnceAndReturn:
        playReturning(chunk);
        break;
    default:
        startChunk(chunk, 0);
        break;
    }
}

// A current channel of -1 is a track that never started; the mixer would take it as
// every channel. Once the track has ended, the mixer may have given its channel to
// another sound, which is not the track's to stop.
int32_t audio::trackChannel() const {
    if (currentChannel == -1 || currentTrack < 0) return -1;
    Mix_Chunk* chunk = chunkAt(currentTrack);
    return chunk && mixer.playing(currentChannel) && mixer.chunkOf(currentChannel) == chunk ? currentChannel : -1;
}

// A file index beyond the loaded chunks is a file that failed to load.
Mix_Chunk* audio::chunkAt(int16_t fileIndex) const {
    return static_cast<size_t>(fileIndex) < chunks.size() ? chunks[fileIndex] : nullptr;
}

int32_t audio::startChunk(Mix_Chunk* chunk, int loops, int channel) {
    if (!chunk) return -1;
    const int32_t used = mixer.playChannel(channel, chunk, loops, -1);
    if (used >= 0 && silenced) {
        mixer.pause(used);
        holdForSilence(used);
    }
    return used;
}

void audio::playReturning(Mix_Chunk* chunk) {
    // The channel is remembered before the effect starts, so even one that ends at once
    // is reported for it; channels only start on this thread, so it stays free until then.
    // The flag is cleared after, so an earlier effect's finish no longer counts.
    const int32_t channel = chunk ? mixer.freeChannel(-1) : -1;
    returningChannel = channel;
    channelFinished = false;
    if (channel < 0 || startChunk(chunk, 0, channel) < 0) {
        // Nothing to wait for: the paused track returns at the next sequencer point.
        returningChannel = -1;
        channelFinished = true;
    }
}

void audio::resumeTrack() {
    if (!channelFinished.exchange(false)) return;
    returningChannel = -1;
    const int32_t channel = trackChannel();
    if (channel == -1) return;
    if (silenced)
        holdForSilence(channel);
    else
        mixer.resume(channel);
}
