// The pack's audio files, decoded into chunks at a game start: measured from their
// headers first, so that a file that would pass the pack's budget, or has an absurd
// rate, is refused before its sound is decoded, then decoded on all cores at once.
// Each decode holds its chunk and no more than a piece of its source at a time where
// its decoder allows, so that the peak stays near the sound the pack holds.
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
#include "audio/flacDecode.h"
#include "audio/midiSynth.h"
#include "audio/moduleDecode.h"
#include "audio/synthesisBound.h"
#include "audio/vorbisDecode.h"
#include "audio/waveFile.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/apu.h"
#include "core/fileRead.h"

namespace {

// A file its headers cannot measure may take this part of the budget.
constexpr uint64_t unknownLengthPart = 8;
// Long Vorbis files are decoded in parts, so that a pack of a few long tracks keeps
// every core busy to the end: some eight parts a core, none shorter than this.
constexpr uint64_t shortestPartFrames = 5 * outputSampleRate;
constexpr uint64_t partsPerCore = 8;
// A synthesised file is cut at its longest, whatever its events say.
constexpr uint64_t synthesisedBytes = uint64_t(mostSynthesisedSeconds) * outputSampleRate * outputFrameBytes;

struct chunkJob {
    std::string path;  // empty when the file is not decoded
    audioMeasure measure;
    waveLayout wave;  // for a wave file
    uint64_t reserved = 0;   // of the budget, in file order
    uint64_t fileBytes = 0;
    Mix_Chunk* chunk = nullptr;
    std::string refusal;
    // What the log says of a file that loads but not whole: the measure's, or the decoder's.
    std::string note;
    // Decoded in parts straight into partBuffer: its frames, else 0.
    uint64_t partFrames = 0;
    uint8_t* partBuffer = nullptr;
    std::atomic<bool> partFailed{false};
};

// One piece of the decoding: a whole file, or frames [from, to) of a file in parts.
struct decodeTask {
    size_t job;
    uint64_t from = 0, to = 0;
};

// The largest block a decode may take: its measured length with room for the decoder's
// last block and the mixer's rate converter, which also holds the file's own samples.
size_t blockBound(const chunkJob& job) {
    const uint64_t bound =
        job.reserved + job.reserved / 4 + job.fileBytes + job.measure.converterBytes + (uint64_t(16) << 20);
    return static_cast<size_t>(std::min<uint64_t>(bound, SIZE_MAX));
}

// What a decode may hold in all: the file's own bytes and the decoded sound at once,
// with the block bound's room for both.
size_t heldBound(const chunkJob& job) {
    const size_t block = blockBound(job);
    return block > SIZE_MAX / 2 ? SIZE_MAX : 2 * block;
}

std::string pastBound(const chunkJob& job) {
    return job.measure.lengthKnown ? "its sound is longer than its headers say"
                                   : "its sound passes the part of the budget a file of unknown length may take";
}

// A decoder of this program's own: the chunk from the open file, with the expected
// size and the largest block the output may take; null on failure, reached set when
// the output passed that block. A refusal or a note for the log goes into the job.
using ownDecoder = Mix_Chunk* (*)(std::FILE* file, chunkJob& job, size_t expected, size_t largest, bool& reached);

Mix_Chunk* vorbisDecoder(std::FILE* file, chunkJob&, size_t expected, size_t largest, bool& reached) {
    return decodeVorbis(file, expected, largest, reached);
}

Mix_Chunk* waveDecoder(std::FILE* file, chunkJob& job, size_t expected, size_t largest, bool& reached) {
    return decodeWave(file, job.wave, expected, largest, reached);
}

Mix_Chunk* flacDecoder(std::FILE* file, chunkJob& job, size_t expected, size_t largest, bool& reached) {
    return decodeFlac(file, expected, largest, reached, job.refusal, job.note);
}

Mix_Chunk* midiDecoder(std::FILE* file, chunkJob& job, size_t expected, size_t largest, bool& reached) {
    return synthesiseMidi(file, expected, largest, reached, job.refusal, job.note);
}

Mix_Chunk* moduleDecoder(std::FILE* file, chunkJob& job, size_t expected, size_t largest, bool& reached) {
    return decodeModule(file, expected, largest, reached, job.refusal, job.note);
}

// The formats decoded here rather than by the mixer's loader, which holds the audio
// device's lock while it decodes: these decode side by side. FLAC, whose reader in the
// mixer crashes on damaged metadata it need not read; modules, rendered once through;
// MIDI, each file with a synthesiser of its own. Null for the others.
ownDecoder ownDecoderOf(const chunkJob& job, std::FILE* file) {
    switch (job.measure.kind) {
    case audioKind::vorbis: return vorbisDecoder;
    case audioKind::wave: return job.wave.streamable() ? waveDecoder : nullptr;
    case audioKind::flac: return flacDecoder;
    case audioKind::midi: return midiDecoder;
    case audioKind::other: return mayBeModule(file) ? moduleDecoder : nullptr;
    default: return nullptr;
    }
}

void decodeJob(chunkJob& job, std::mutex& decoderLock, std::array<std::atomic<bool>, audioKindCount>& opened) {
    readFile file = openRegularFile(job.path);
    if (!file) return;
    if (const ownDecoder decode = ownDecoderOf(job, file.get())) {
        const decodeLimit limit(blockBound(job), heldBound(job));
        bool full = false;
        job.chunk = decode(file.get(), job, static_cast<size_t>(job.reserved), blockBound(job), full);
        if (!job.chunk && (full || limit.reached())) job.refusal = pastBound(job);
        return;
    }
    // The mixer's loader leaves a file shorter than its first read of 12 bytes open;
    // nothing so short is sound.
    if (job.fileBytes < 12) return;
    SDL_RWops* stream = SDL_RWFromFP(file.get(), SDL_TRUE);
    if (!stream) return;
    file.release();  // the stream closes it
    // The other formats go through the mixer's loader, one at a time by its lock. Its
    // music decoders open at their first file, into tables all of them share: those
    // decodes also take turns here.
    const auto kind = static_cast<size_t>(job.measure.kind);
    const bool shared = job.measure.kind == audioKind::other || !opened[kind].load();
    std::unique_lock<std::mutex> turn(decoderLock, std::defer_lock);
    if (shared) turn.lock();
    const decodeLimit limit(blockBound(job), heldBound(job));
    job.chunk = Mix_LoadWAV_RW(stream, 1);
    if (!job.chunk && limit.reached()) job.refusal = pastBound(job);
    // A decoder that did not open is tried again under the turn.
    if (job.chunk) opened[kind].store(true);
}

void decodePart(chunkJob& job, const decodeTask& task) {
    readFile file = openRegularFile(job.path);
    if (!file || !decodeVorbisPart(file.get(), task.from, task.to, job.partBuffer)) job.partFailed = true;
}

// The Vorbis files whose headers and measure agree are split into parts, each with a
// buffer of its exact length; every other file is one task.
std::vector<decodeTask> planTasks(std::vector<chunkJob>& jobs, size_t cores) {
    uint64_t partFramesInAll = 0;
    for (chunkJob& job : jobs) {
        if (job.path.empty() || job.measure.kind != audioKind::vorbis) continue;
        const readFile file = openRegularFile(job.path);
        const uint64_t frames = file ? vorbisPartFrames(file.get()) : 0;
        if (frames < 2 * shortestPartFrames || frames * outputFrameBytes > job.reserved) continue;
        job.partBuffer = static_cast<uint8_t*>(SDL_malloc(static_cast<size_t>(frames * outputFrameBytes)));
        if (!job.partBuffer) continue;
        job.partFrames = frames;
        partFramesInAll += frames;
    }
    const uint64_t partLength = std::max(shortestPartFrames, partFramesInAll / (cores * partsPerCore));
    std::vector<decodeTask> tasks;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const chunkJob& job = jobs[i];
        if (job.path.empty()) continue;
        if (job.partFrames == 0) {
            tasks.push_back({i});
            continue;
        }
        const uint64_t parts = (job.partFrames + partLength - 1) / partLength;
        for (uint64_t p = 0; p < parts; ++p) tasks.push_back({i, job.partFrames * p / parts, job.partFrames * (p + 1) / parts});
    }
    return tasks;
}

// A file decoded in parts becomes its chunk; one whose part failed is decoded again
// whole, as any other file, so that a damaged file comes out as it always did.
void finishParts(std::vector<chunkJob>& jobs, std::vector<decodeTask>& retries) {
    for (size_t i = 0; i < jobs.size(); ++i) {
        chunkJob& job = jobs[i];
        if (job.partFrames == 0) continue;
        job.chunk = job.partFailed ? nullptr : takeIntoChunk(job.partBuffer, job.partFrames * outputFrameBytes);
        if (!job.chunk) {
            SDL_free(job.partBuffer);
            retries.push_back({i});
        }
        job.partBuffer = nullptr;
        job.partFrames = 0;
    }
}

void runTasks(std::vector<chunkJob>& jobs, const std::vector<decodeTask>& tasks, size_t cores) {
    std::mutex decoderLock;
    std::array<std::atomic<bool>, audioKindCount> opened{};
    for (audioKind k : {audioKind::wave, audioKind::aiff, audioKind::voc}) opened[static_cast<size_t>(k)] = true;
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < tasks.size();) {
            chunkJob& job = jobs[tasks[i].job];
            if (job.partFrames) decodePart(job, tasks[i]);
            else decodeJob(job, decoderLock, opened);
        }
    };
    const size_t threads = std::min(cores, tasks.size());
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

// SDL picks its sample converters at their first use, and a thread that comes while
// another is picking them finds none: they are picked here, before the decodes start.
void chooseConverters() {
    SDL_AudioCVT cvt;
    SDL_BuildAudioCVT(&cvt, AUDIO_S16LSB, 1, 22050, AUDIO_U16LSB, 2, outputSampleRate);
}

void decodeAll(std::vector<chunkJob>& jobs) {
    chooseConverters();
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    runTasks(jobs, planTasks(jobs, cores), cores);
    std::vector<decodeTask> retries;
    finishParts(jobs, retries);
    runTasks(jobs, retries, cores);
}

}  // namespace

void audio::loadChunks(const std::string& folder) {
    freeChunks();
    // Without the mixer nothing plays: no file is decoded.
    if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) {
        chunks.assign(audioFiles.size(), nullptr);
        return;
    }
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
        if (job.measure.kind == audioKind::wave) job.wave = readWaveLayout(file.get());
        job.refusal = job.measure.refusal;
        job.note = job.measure.note;
        uint64_t need = job.measure.lengthKnown ? job.measure.decodedBytes : packAudioLimit / unknownLengthPart;
        if (job.measure.kind == audioKind::midi) need = std::min(need, synthesisedBytes);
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
        else if (job.chunk && !job.note.empty()) writeLog("Audio pack file " + audioFiles[i] + ": " + job.note + ".");
        chunks.push_back(job.chunk);
    }
}

void audio::freeChunks() {
    for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
    chunks.clear();
}
