/*
 * Runs one ROM without a window or sound device and reports on it. runRom loads the cartridge in a
 * coreScope and picks a picture sink: the supplied framePicture for --video gl, or a
 * softwarePicture installed as gRenderer. It then steps the CPU frame by frame, serving sound
 * capture, state requests, the frame end and the next buttons at each completed frame. The run
 * ends after the requested frames, or earlier when PRG RAM reports a final status past the last
 * named frame, or when a frame stalls. formatReport and romTestMain turn the romRun into output,
 * files and an exit code.
 */
#include "tools/romtest/runner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>

#include "core/apu.h"
#include "core/cartridge.h"
#include "core/coreScope.h"
#include "core/emulation.h"
#include "core/gameSession.h"
#include "core/globals.h"
#include "core/input.h"
#include "core/mapper.h"
#include "core/ppu.h"
#include "core/renderer.h"
#include "core/softwarePicture.h"
#include "core/sysMemory.h"
#include "tools/romtest/pngFile.h"
#include "tools/romtest/wavFile.h"

namespace {

constexpr size_t maxTextLength = 8192;
// Every pass moves the CPU on, so a frame takes some 30,000 passes; the limit keeps a
// fault that stopped the CPU from hanging the run.
constexpr uint64_t maxPassesPerFrame = 20000000;

void holdButtons(input& pads, uint8_t buttons) {
    for (int i = 0; i < input::padButtons; ++i) pads.bindings[i].pressed = (buttons >> i) & 1;
}

// The status protocol: byte 0 holds the status, bytes 1 to 3 the signature, and the text starts at
// byte 4. At least 0x2000 bytes are required before any of these offsets is read.
bool signaturePresent(const std::vector<uint8_t>& prgRam) {
    return prgRam.size() >= 0x2000 && prgRam[1] == 0xDE && prgRam[2] == 0xB0 && prgRam[3] == 0x61;
}

// A status of 0x80 or above means the test is still running; 0x00 and 0x03 are both final.
bool finalStatus(const std::vector<uint8_t>& prgRam) { return signaturePresent(prgRam) && prgRam[0] < 0x80; }

std::string statusText(const std::vector<uint8_t>& prgRam) {
    std::string text;
    // Stops at the first zero, at the end of RAM or at maxTextLength. Line breaks and tabs become
    // spaces and other unprintable bytes become '?', so the report line stays whole.
    for (size_t i = 4; i < prgRam.size() && prgRam[i] != 0 && text.size() < maxTextLength; ++i) {
        const uint8_t c = prgRam[i];
        if (c == '\r' || c == '\n' || c == '\t') text += ' ';
        else if (c < 0x20 || c > 0x7E) text += '?';
        else text += static_cast<char>(c);
    }
    return text;
}

// The CPU's view of an address without the side effects of a read: I/O registers
// change state when read, so they show 0.
uint8_t peek(uint16_t address) {
    // The 2 KiB RAM repeats through $1FFF, so $0800 reads ram[0].
    if (address < 0x2000) return gSysMemory->ram[address & 0x7FF];
    if (address < 0x4020) return 0;
    return gMapper->cpuRead(address, false);
}

// Plays the samples one frame stored through the sound hook, as the mixer would.
void takeFrameSound(uint32_t& unplayed, std::vector<uint8_t>& block, std::vector<int16_t>& sound) {
    gApu->sync();  // the samples of the frame's last quiet cycles
    // unplayed holds the ring count left after the previous frame, so the difference is the
    // samples stored since then. Each sample takes four bytes, one 16-bit value per channel.
    const uint32_t stored = gApu->ringCount() - unplayed;
    block.assign(static_cast<size_t>(stored) * 4, 0);
    if (stored) apuAudioHook(nullptr, block.data(), static_cast<int>(block.size()));
    for (size_t i = 0; i + 1 < block.size(); i += 2)
        sound.push_back(static_cast<int16_t>((block[i] | block[i + 1] << 8) - 32768));
    unplayed = gApu->ringCount();
}

bool namesFrame(const std::vector<uint32_t>& frames, uint32_t frame) {
    return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

// Whether a file of this game's state size is there; the frame end refuses any other.
bool stateFileFits(const std::string& path) {
    std::error_code ec;
    // The error_code overload turns a missing file into false instead of throwing.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    return !ec && stateSizeFits(static_cast<size_t>(size));
}

// Raises the requests the options name for frame end `frame`; the frame end serves
// them, the load first. Returns a problem the load will meet, or an empty string.
std::string raiseStateRequests(const romOptions& options, uint32_t frame, gameSession& session) {
    // Both flags are set afresh at every frame end, so no request carries over to a later one.
    session.loadRequest = namesFrame(options.loadFrames, frame);
    session.saveRequest = namesFrame(options.saveFrames, frame);
    if (session.loadRequest && !stateFileFits(session.statePath()))
        return "no state file of this game to load at frame end " + std::to_string(frame) + ": " + session.statePath();
    return "";
}

}  // namespace

romRun runRom(const romOptions& options, framePictureMaker makeWindow) {
    romRun run;
    coreScope scope;
    // Checked before the ROM loads, so a build without the GUI fails at once.
    if (options.glVideo && !makeWindow) {
        run.error = "this mirvo-romtest has no OpenGL video (built without the GUI)";
        return run;
    }
    if (!scope.load(options.romPath)) {
        run.error = options.romPath + ": " + scope.cart.loadProblem;
        return run;
    }

    std::unique_ptr<framePicture> window;
    std::unique_ptr<softwarePicture> picture;
    if (options.glVideo) {
        window = makeWindow(options.videoWidth, options.videoHeight);
        run.error = window->begin();
        if (!run.error.empty()) return run;
    } else if (options.keepPicture || !options.pngPath.empty()) {
        picture = std::make_unique<softwarePicture>();
        gRenderer = picture.get();
    }
    const bool withSound = !options.wavPath.empty();

    createGameObjects();
    resetGameObjects();
    prepareApuOutput(*gApu);
    // The buttons for frame 0 are held before the first CPU step, and each later frame gets those
    // named for the count of completed frames.
    holdButtons(scope.pads, heldButtons(options, 0));
    scope.session.stateFile = options.statePath;

    // Keeps a ROM that already shows a final status running until every press, save and load it
    // was given has happened.
    const uint32_t earliestStop = lastNamedFrame(options);
    uint32_t unplayed = gApu->ringCount();
    std::vector<uint8_t> block;
    uint64_t passes = 0;
    while (run.frames < options.frames) {
        cpuStep();
        bool stop = false;
        if (gPpu->frameComplete) {
            if (window) window->frameDone();
            if (withSound) takeFrameSound(unplayed, block, run.sound);
            // run.frames + 1 is the number of the frame end about to happen, which is the
            // numbering --save-at and --load-at use.
            const std::string loadProblem = raiseStateRequests(options, run.frames + 1, scope.session);
            if (!loadProblem.empty()) run.stateProblems.push_back(loadProblem);
            // Read before frameEnd, which serves the request.
            const bool saving = scope.session.saveRequest;
            frameEnd();
            // A save that left no file of the game's state size is reported after the fact.
            if (saving && !stateFileFits(scope.session.statePath()))
                run.stateProblems.push_back("cannot write the state file at frame end " +
                                            std::to_string(run.frames + 1) + ": " + scope.session.statePath());
            ++run.frames;
            // The stall limit counts passes since the last completed frame.
            passes = 0;
            holdButtons(scope.pads, heldButtons(options, run.frames));
            stop = run.frames >= earliestStop && finalStatus(scope.cart.prgRam);
        } else if (++passes > maxPassesPerFrame) {
            run.error = "the CPU stopped advancing at frame " + std::to_string(run.frames + 1);
            stop = true;
        }
        irqStep();
        if (stop) break;
    }

    const std::vector<uint8_t>& prgRam = scope.cart.prgRam;
    run.signature = signaturePresent(prgRam);
    if (run.signature) {
        run.status = prgRam[0];
        run.text = statusText(prgRam);
    }
    // Exit code 2 means there is no signature or the status is still 0x80 or above, 0 means status
    // 0, and 1 means any other final status. A stalled CPU still gets one of these, since only
    // exit code 3 means the ROM did not run.
    run.exitCode = !finalStatus(prgRam) ? 2 : run.status == 0 ? 0 : 1;
    for (const memoryDump& d : options.dumps) {
        std::vector<uint8_t> bytes(d.length);
        // The dump parsing keeps address + i within $FFFF, so the 16-bit cast never wraps.
        for (uint32_t i = 0; i < d.length; ++i) bytes[i] = peek(static_cast<uint16_t>(d.address + i));
        run.dumps.push_back(std::move(bytes));
    }
    // The window reports its own size; the software picture keeps the default size in run.
    if (window) window->read(run.picture, run.pictureWidth, run.pictureHeight);
    if (picture) {
        run.picture.assign(softwarePicture::width * softwarePicture::height, 0);
        picture->compose(run.picture.data());
    }
    return run;
}

std::string formatReport(const romOptions& options, const romRun& run) {
    std::string out = "frames=" + std::to_string(run.frames) + "\n";
    // Eight bytes fit the longest piece, "%04X:", plus its terminator.
    char hex[8];
    if (run.signature) {
        std::snprintf(hex, sizeof hex, "%02X", run.status);
        out += std::string("status=") + hex + " text=" + run.text + "\n";
    }
    for (size_t i = 0; i < run.dumps.size() && i < options.dumps.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%04X:", options.dumps[i].address);
        out += hex;
        for (uint8_t b : run.dumps[i]) {
            std::snprintf(hex, sizeof hex, " %02X", b);
            out += hex;
        }
        out += "\n";
    }
    return out;
}

int romTestMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                framePictureMaker makeWindow) {
    romOptions options;
    const std::string problem = parseRomOptions(argc, argv, options);
    if (!problem.empty()) {
        err << "mirvo-romtest: " << problem << "\n";
        return 3;
    }
    const romRun run = runRom(options, makeWindow);
    // Exit code 3 is left only when runRom returned before the run began, so nothing goes to out.
    if (run.exitCode == 3) {
        err << "mirvo-romtest: " << run.error << "\n";
        return 3;
    }
    // An error here, such as a stalled CPU, is only a note: the report and files still follow.
    if (!run.error.empty()) err << "mirvo-romtest: " << run.error << "\n";
    for (const std::string& note : run.stateProblems) err << "mirvo-romtest: " << note << "\n";
    out << formatReport(options, run);
    if (!options.pngPath.empty() &&
        !writePng(options.pngPath, run.picture.data(), run.pictureWidth, run.pictureHeight))
        err << "mirvo-romtest: cannot write " << options.pngPath << "\n";
    if (!options.wavPath.empty() && !writeWav(options.wavPath, run.sound, soundRate))
        err << "mirvo-romtest: cannot write " << options.wavPath << "\n";
    out.flush();
    return run.exitCode;
}
