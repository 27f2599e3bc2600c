// The pack's audio files, decoded into chunks at a game start: measured from their
// headers first, so that a file that would pass the pack's budget, or has an absurd
// rate, is refused before its sound is decoded, then decoded on all cores at once.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "audio/audio.h"
#include "audio/audioMeasure.h"
#include "audio/decodeLimit.h"
#include "audio/vorbisDecode.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/apu.h"
#include "core/fileRead.h"

namespace {

// A file its headers cannot measure may take this part of the budget.
constexpr uint64_t unknownLengthPart = 8;

struct chunkJob {
    std::string path;  // empty when the file is not decoded
    audioMeasure measure;
    uint64_t reserved = 0;   // of the budget, in file order
    uint64_t fileBytes = 0;
    Mix_Chunk* chunk = nullptr;
    std::string refusal;
};

// The largest block a decode may take: its measured length with room for the decoder's
// last block and the rate converter, which also holds the file's own samples.
size_t blockBound(const chunkJob& job) {
    const uint64_t bound = job.reserved + job.reserved / 4 + job.fileBytes + (uint64_t(16) << 20);
    return static_cast<size_t>(std::min<uint64_t>(bound, SIZE_MAX));
}

std::string pastBound(const chunkJob& job) {
    return job.measure.lengthKnown ? "its sound is longer than its headers say"
                                   : "its sound passes the part of the budget a file of unknown length may take";
}

void decodeJob(chunkJob& job, std::mutex& decoderLock, std::array<std::atomic<bool>, audioKindCount>& opened) {
    readFile file = openRegularFile(job.path);
    if (!file) return;
    // The mixer's loader holds the audio device's lock while it decodes; Vorbis, the
    // packs' usual music, is decoded here instead, side by side.
    if (job.measure.kind == audioKind::vorbis) {
        const decodeLimit limit(blockBound(job));
        bool full = false;
        job.chunk = decodeVorbis(file.get(), static_cast<size_t>(job.reserved), blockBound(job), full);
        if (!job.chunk && (full || limit.reached())) job.refusal = pastBound(job);
        return;
    }
    SDL_RWops* stream = SDL_RWFromFP(file.get(), SDL_TRUE);
    if (!stream) return;
    file.release();  // the stream closes it
    // The other formats go through the mixer's loader, one at a time by its lock. Its
    // music decoders open at their first file, into tables all of them share, and the
    // MIDI synthesisers keep state of their own: those decodes also take turns here.
    const auto kind = static_cast<size_t>(job.measure.kind);
    const bool shared =
        job.measure.kind == audioKind::midi || job.measure.kind == audioKind::other || !opened[kind].load();
    std::unique_lock<std::mutex> turn(decoderLock, std::defer_lock);
    if (shared) turn.lock();
    const decodeLimit limit(blockBound(job));
    job.chunk = Mix_LoadWAV_RW(stream, 1);
    if (!job.chunk && limit.reached()) job.refusal = pastBound(job);
    // A decoder that did not open is tried again under the turn.
    if (job.chunk) opened[kind].store(true);
}

void decodeAll(std::vector<chunkJob>& jobs) {
    std::mutex decoderLock;
    std::array<std::atomic<bool>, audioKindCount> opened{};
    for (audioKind k : {audioKind::wave, audioKind::aiff, audioKind::voc}) opened[static_cast<size_t>(k)] = true;
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();)
            if (!jobs[i].path.empty()) decodeJob(jobs[i], decoderLock, opened);
    };
    const size_t decodes = std::count_if(jobs.begin(), jobs.end(), [](const chunkJob& j) { return !j.path.empty(); });
    const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), decodes);
    std::vector<std::thread> helpers;
    // SDL keeps an error message per thread, which only its own threads free at their end.
    const auto helperWork = [&] {
        work();
        SDL_TLSCleanup();
    };
    for (size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(helperWork);
        } catch (const std::system_error&) {
            break;  // fewer threads do the same work
        }
    }
    work();
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace

void audio::loadChunks(const std::string& folder) {
    freeChunks();
    const std::string budget = "the pack's budget of " + std::to_string(packAudioLimit) + " bytes";
    std::vector<chunkJob> jobs(audioFiles.size());
    uint64_t reserved = 0;
    for (size_t i = 0; i < audioFiles.size(); ++i) {
        chunkJob& job = jobs[i];
        const std::string path = packFilePath(folder, audioFiles[i]);
        const readFile file = path.empty() ? nullptr : openRegularFile(path);
        if (!file) continue;  // missing or unreadable: a null chunk, as the mixer's own failures
        job.fileBytes = fileSize(file.get());
        job.measure = measureAudioFile(file.get(), outputSampleRate);
        job.refusal = job.measure.refusal;
        const uint64_t need =
            job.measure.lengthKnown ? job.measure.decodedBytes : packAudioLimit / unknownLengthPart;
        if (job.refusal.empty() && need > packAudioLimit - reserved)
            job.refusal = "it would take the pack's decoded audio past " + budget;
        if (!job.refusal.empty()) continue;
        job.reserved = need;
        reserved += need;
        job.path = path;
    }
    decodeAll(jobs);
    // What the decodes really took is counted in file order, too.
    uint64_t held = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        chunkJob& job = jobs[i];
        if (job.chunk && job.chunk->alen > packAudioLimit - held) {
            Mix_FreeChunk(job.chunk);
            job.chunk = nullptr;
            job.refusal = "its sound takes the pack's decoded audio past " + budget;
        }
        if (job.chunk) held += job.chunk->alen;
        if (!job.refusal.empty()) writeLog("Audio pack file " + audioFiles[i] + " not loaded: " + job.refusal + ".");
        chunks.push_back(job.chunk);
    }
}

void audio::freeChunks() {
    for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
    chunks.clear();
}
