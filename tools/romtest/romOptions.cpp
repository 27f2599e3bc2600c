/*
 * Turns the romtest command line into a romOptions record, then answers two questions about it
 * while a ROM runs. parseRomOptions walks argv once. Each option that takes a value consumes the
 * next argument, and the strict helpers parseNumber, splitPair and parseButtons check that value.
 * The first problem is returned as text, leaving options partly filled. heldButtons and
 * lastNamedFrame read only the parsed presses and save/load frames.
 */
#include "tools/romtest/romOptions.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Index i is the bit the name sets in buttonPress::buttons.
const char* const buttonNames[8] = {"A", "B", "Select", "Start", "Up", "Down", "Left", "Right"};

// Accepts a whole unsigned number in the given base, no larger than limit. A leading sign or space
// is refused first, because strtoull would skip the space and turn "-1" into a huge value.
// Example: "12a" in base 10 fails on *end, and "70000" against limit 0xFFFF fails on the range.
bool parseNumber(const std::string& text, int base, uint64_t limit, uint64_t& value) {
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, base);
    // errno catches overflow past unsigned long long; *end catches any trailing text.
    if (errno != 0 || *end != '\0' || parsed > limit) return false;
    value = parsed;
    return true;
}

// Names are joined by '+' and matched case-insensitively, and a repeated name just sets its bit
// again. An empty name, as in "A++B" or a trailing '+', matches nothing and fails. Example:
// "a+Right" sets bits 0 and 7, giving 0x81.
bool parseButtons(const std::string& text, uint8_t& buttons) {
    buttons = 0;
    size_t start = 0;
    while (true) {
        const size_t plus = text.find('+', start);
        const std::string name = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        int found = -1;
        for (int i = 0; i < 8; ++i)
            if (strcasecmp(name.c_str(), buttonNames[i]) == 0) found = i;
        if (found < 0) return false;
        buttons = static_cast<uint8_t>(buttons | 1 << found);
        if (plus == std::string::npos) return true;
        start = plus + 1;
    }
}

// Splits "LEFT:RIGHT" at its only colon.
bool splitPair(const std::string& text, std::string& left, std::string& right) {
    const size_t colon = text.find(':');
    // A second colon fails, so "1:2:3" is not split into an uneven pair.
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) return false;
    left = text.substr(0, colon);
    right = text.substr(colon + 1);
    return true;
}

}  // namespace

// Scalar options given twice keep their last value, while --press, --dump, --save-at and --load-at
// accumulate. Anything not starting with '-' is the ROM path, and only one is allowed.
std::string parseRomOptions(int argc, const char* const* argv, romOptions& options) {
    bool sizeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--frames" || arg == "--press" || arg == "--dump" || arg == "--png" ||
                                arg == "--wav" || arg == "--save-at" || arg == "--load-at" || arg == "--state" ||
                                arg == "--video" || arg == "--size";
        // Checked before any branch does argv[++i], so no value is read past argc.
        if (takesValue && i + 1 >= argc) return arg + " needs a value";
        if (arg == "--frames") {
            uint64_t n = 0;
            if (!parseNumber(argv[++i], 10, UINT32_MAX, n) || n == 0) return std::string("bad frame count: ") + argv[i];
            options.frames = static_cast<uint32_t>(n);
        } else if (arg == "--press") {
            const std::string value = argv[++i];
            std::string frame, buttons;
            uint64_t f = 0;
            buttonPress press;
            // The frame limit is UINT32_MAX - pressFrames, which keeps p.frame + pressFrames in
            // heldButtons from wrapping.
            if (!splitPair(value, frame, buttons) || !parseNumber(frame, 10, UINT32_MAX - pressFrames, f) ||
                !parseButtons(buttons, press.buttons))
                return "bad --press value (want F:BUTTONS, e.g. 30:A+Right): " + value;
            press.frame = static_cast<uint32_t>(f);
            options.presses.push_back(press);
        } else if (arg == "--dump") {
            const std::string value = argv[++i];
            std::string address, length;
            uint64_t a = 0, n = 0;
            // The address is hex and the length decimal, and the bytes must end by $FFFF. Example:
            // "FFFF:1" passes, but "FFFF:2" gives a + n = 0x10001 and fails.
            if (!splitPair(value, address, length) || !parseNumber(address, 16, 0xFFFF, a) ||
                !parseNumber(length, 10, 0x10000, n) || n == 0 || a + n > 0x10000)
                return "bad --dump value (want ADDR:LEN, ADDR hex, LEN decimal, inside $0000-$FFFF): " + value;
            options.dumps.push_back({static_cast<uint16_t>(a), static_cast<uint32_t>(n)});
        } else if (arg == "--png") {
            options.pngPath = argv[++i];
        } else if (arg == "--wav") {
            options.wavPath = argv[++i];
        } else if (arg == "--save-at" || arg == "--load-at") {
            uint64_t f = 0;
            if (!parseNumber(argv[++i], 10, UINT32_MAX, f) || f == 0)
                return "bad " + arg + " frame (want a frame end from 1 on): " + argv[i];
            (arg == "--save-at" ? options.saveFrames : options.loadFrames).push_back(static_cast<uint32_t>(f));
        } else if (arg == "--state") {
            options.statePath = argv[++i];
        } else if (arg == "--video") {
            const std::string kind = argv[++i];
            if (kind != "gl" && kind != "software") return "bad --video value (want gl or software): " + kind;
            options.glVideo = kind == "gl";
        } else if (arg == "--size") {
            const std::string value = argv[++i];
            const size_t x = value.find('x');
            uint64_t w = 0, h = 0;
            // The split is at the first 'x'. "256x240" gives 256 and 240, while "1x2x3" fails
            // because "2x3" has trailing text.
            if (x == std::string::npos || !parseNumber(value.substr(0, x), 10, maxVideoSize, w) ||
                !parseNumber(value.substr(x + 1), 10, maxVideoSize, h) || w == 0 || h == 0)
                return "bad --size value (want WxH, each 1-" + std::to_string(maxVideoSize) + "): " + value;
            options.videoWidth = static_cast<int32_t>(w);
            options.videoHeight = static_cast<int32_t>(h);
            sizeGiven = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option: " + arg;
        } else if (!options.romPath.empty()) {
            return "more than one ROM given: " + arg;
        } else {
            options.romPath = arg;
        }
    }
    if (options.romPath.empty()) return "no ROM given";
    // Checked after the loop, so --size and --video may come in either order.
    if (sizeGiven && !options.glVideo) return "--size needs --video gl";
    return "";
}

// A press covers frame ends p.frame through p.frame + 7, and overlapping presses OR together.
// Example: A at 30 and Right at 35 give 0x81 at frame 36, but only 0x80 at frame 38, since 38 is
// not below 30 + 8.
uint8_t heldButtons(const romOptions& options, uint32_t frame) {
    uint8_t held = 0;
    for (const buttonPress& p : options.presses)
        if (frame >= p.frame && frame < p.frame + pressFrames) held = static_cast<uint8_t>(held | p.buttons);
    return held;
}

// Returns 0 when no press, save or load is named; --frames and dumps do not count.
uint32_t lastNamedFrame(const romOptions& options) {
    uint32_t last = 0;
    for (const buttonPress& p : options.presses)
        if (p.frame > last) last = p.frame;
    for (const std::vector<uint32_t>* frames : {&options.saveFrames, &options.loadFrames})
        for (uint32_t f : *frames)
            if (f > last) last = f;
    return last;
}
