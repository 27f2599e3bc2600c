// The command-line interface of mirvo-romtest, driven through its library on small
// synthetic ROMs that speak the status protocol.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/apu.h"
#include "tests/support/inesBuilder.h"
#include "tests/support/namedPipe.h"
#include "tests/support/testRoms.h"
#include "tools/romtest/pngFile.h"
#include "tools/romtest/runner.h"

namespace {

// Writes the signature and a text, then strobes and reads pad 1 into $10-$17 forever;
// once the zero-page byte `waitFor` is non-zero, $6000 gets `result`.
inesBuilder statusRom(uint8_t waitFor, uint8_t result, const std::string& text, uint8_t flags6 = 0) {
    // Both tests that build on this image pass their flag byte through to the builder; the battery
    // test passes 0x02, the iNES battery bit.
    inesBuilder image(1, 1, flags6);
    // Every byte the program and text leave alone is $EA, the 6502 NOP. It also shows in dumps:
    // FFFC:4 reads 00 80 EA EA in the pad test.
    std::fill(image.prg.begin(), image.prg.end(), 0xEA);
    // The bytes run from $8000 in the order of their trailing comments. waitFor and result are
    // patched into the wait's zero-page operand and the final store's immediate, so one image
    // serves every row of a test.
    const uint8_t program[] = {
        0xA9, 0x80, 0x8D, 0x00, 0x60, 0xA9, 0xDE, 0x8D, 0x01, 0x60, 0xA9, 0xB0, 0x8D, 0x02, 0x60,
        0xA9, 0x61, 0x8D, 0x03, 0x60,
        0xA2, 0x00, 0xBD, 0x00, 0x81, 0x9D, 0x04, 0x60, 0xF0, 0x03, 0xE8, 0xD0, 0xF5,  // copy the text
        0xA9, 0x01, 0x8D, 0x16, 0x40, 0xA9, 0x00, 0x8D, 0x16, 0x40,                    // strobe
        0xA2, 0x00, 0xAD, 0x16, 0x40, 0x95, 0x10, 0xE8, 0xE0, 0x08, 0xD0, 0xF6,        // eight reads
        0xA5, waitFor, 0xF0, 0xE6,                                                     // wait
        0xA9, result, 0x8D, 0x00, 0x60, 0x4C, 0x21, 0x80,                              // final
    };
    // The program sits at the very start of the bank, which is where the reset vector below
    // points.
    std::copy(std::begin(program), std::end(program), image.prg.begin());
    // The text starts 0x100 bytes in, and the zero written after it marks its end for the copy
    // loop.
    std::copy(text.begin(), text.end(), image.prg.begin() + 0x100);
    image.prg[0x100 + text.size()] = 0;
    // The reset vector goes in the bank's last bytes, and a dump of $FFFC reads 00 80, so the CPU
    // starts at $8000.
    image.prg[0x3FFC] = 0x00;
    image.prg[0x3FFD] = 0x80;
    return image;
}

// The eight reads store the buttons in the controller's shift order (A, B, Select, Start, Up,
// Down, Left, Right) at $10-$17. Waiting on $13 therefore holds the final result back until Start
// is held; the A+Right dump below, with 01 at $10 and $17, bears out that order.
constexpr uint8_t waitStart = 0x13;   // pad 1's Start as read by the program
// This byte is non-zero from reset, so the wait passes at once and the final result lands within
// the first frame, which is why these rows report frames=1.
constexpr uint8_t noWait = 0x08;      // RAM $0008 is $F7 after reset

class romRunner : public ::testing::Test {
protected:
    // Puts the image under the test's temporary folder and returns its path, ready for the
    // argument list.
    std::string write(const inesBuilder& image, const std::string& name = "test.nes") {
        const std::string path = folder.file(name);
        writeFileBytes(path, image.bytes());
        return path;
    }
    // args is taken by value and lives through the call, so the c_str pointers in argv stay valid.
    // argv[0] is the program name, as a shell would give it.
    int run(std::vector<std::string> args) {
        std::vector<const char*> argv = {"mirvo-romtest"};
        for (const std::string& a : args) argv.push_back(a.c_str());
        // Both streams are emptied first, so every check sees only this run's output.
        out.str("");
        err.str("");
        return romTestMain(static_cast<int>(argv.size()), argv.data(), out, err);
    }
    tempFolder folder;
    std::ostringstream out, err;
};

TEST_F(romRunner, badArgumentsAndUnloadableRomsExitWith3AndOneLine) {
    const std::string rom = write(statusRom(noWait, 0, "x"));
    const std::string badHeader = folder.file("bad.nes");
    writeFileBytes(badHeader, {'N', 'E', 'Z', 0x1A, 1, 1});
    const std::string mapper5 = write(inesBuilder::forMapper(5, 1, 1), "mmc5.nes");
    namedPipe pipe(folder.file("pipe.nes"));
    ASSERT_TRUE(pipe.made);
    // Each case must be refused. They cover bad numbers or button names in --frames, --press and
    // --dump; a dump past $FFFF or of zero bytes; an unknown option; two ROMs; an option missing
    // its value; --size without --video gl; sizes out of range; and ROMs that are missing,
    // malformed, on mapper 5 or a named pipe rather than a regular file.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--frames", "0", rom},
        {"--frames", "12x", rom},
        {"--press", "5:Jump", rom},
        {"--press", "5", rom},
        {"--press", "-1:A", rom},
        {"--dump", "10000:1", rom},
        {"--dump", "FFFF:2", rom},
        {"--dump", "10:0", rom},
        {"--bogus", rom},
        {rom, rom},
        {rom, "--png"},
        {"--video", "vulkan", rom},
        {"--size", "512x480", rom},
        {"--video", "gl", "--size", "512", rom},
        {"--video", "gl", "--size", "0x240", rom},
        {"--video", "gl", "--size", "4097x240", rom},
        {"--video", "gl", rom},  // the runner library alone has no game window
        {folder.file("missing.nes")},
        {badHeader},
        {mapper5},
        {folder.file("pipe.nes")},
    };
    for (const auto& args : cases) {
        // Labels a failure by its first and last argument, which between them tell the cases
        // apart.
        SCOPED_TRACE(args.empty() ? std::string("(none)") : args.front() + " " + args.back());
        EXPECT_EQ(run(args), 3);
        EXPECT_EQ(out.str(), "");
        const std::string message = err.str();
        ASSERT_FALSE(message.empty());
        // The first newline must be the message's last character, so the message is exactly one
        // newline-terminated line.
        EXPECT_EQ(message.find('\n'), message.size() - 1);
    }
    EXPECT_FALSE(pipe.readerWaited());
}

TEST(romOptions, videoGlTakesAWindowSize) {
    const char* plain[] = {"mirvo-romtest", "game.nes"};
    const char* sized[] = {"mirvo-romtest", "--video", "gl", "--size", "300x200", "game.nes"};
    romOptions a, b;
    // An empty string from parseRomOptions means the arguments parsed; without --video gl, glVideo
    // stays false.
    EXPECT_EQ(parseRomOptions(2, plain, a), "");
    EXPECT_FALSE(a.glVideo);
    EXPECT_EQ(parseRomOptions(6, sized, b), "");
    EXPECT_TRUE(b.glVideo);
    EXPECT_EQ(b.videoWidth, 300);
    EXPECT_EQ(b.videoHeight, 200);
}

TEST_F(romRunner, reportsFramesStatusAndTextAndExitsByTheStatus) {
    struct row {
        uint8_t waitFor, result;
        std::vector<std::string> options;
        std::string expected;
        int exitCode;
    };
    // Exit codes work as the rows show: 0 for a final status of 00, 1 for any other final status,
    // and 2 when the budget ends with the status still at $80. A run goes on past its final status
    // up to its last press, even when presses are given out of order (20 frames in the fourth
    // row), but never beyond --frames (the fifth row stops at 10). With Start pressed at frame end
    // 5, the program sees it during frame 6 and stops there.
    const row rows[] = {
        {waitStart, 0, {"--frames", "12"}, "frames=12\nstatus=80 text=ok\n", 2},
        {waitStart, 0, {"--press", "5:Start"}, "frames=6\nstatus=00 text=ok\n", 0},
        {noWait, 0x2A, {}, "frames=1\nstatus=2A text=ok\n", 1},
        {noWait, 0x00, {"--press", "20:A", "--press", "3:B"}, "frames=20\nstatus=00 text=ok\n", 0},
        {noWait, 0x00, {"--frames", "10", "--press", "20:A"}, "frames=10\nstatus=00 text=ok\n", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.expected);
        std::vector<std::string> args = r.options;
        args.push_back(write(statusRom(r.waitFor, r.result, "ok")));
        EXPECT_EQ(run(args), r.exitCode);
        EXPECT_EQ(out.str(), r.expected);
    }
}

TEST_F(romRunner, textKeepsPrintableCharactersOnly) {
    // The string literal is split after \x01 so that the d is not read as another hex digit of
    // that escape. CR, LF and tab come out as spaces; other control bytes and DEL come out as ?.
    run({write(statusRom(noWait, 0, "a\r\nb\tc\x01" "d\x7F"))});
    EXPECT_EQ(out.str(), "frames=1\nstatus=00 text=a  b c?d?\n");
}

TEST_F(romRunner, romsWithoutTheSignatureHaveNoStatus) {
    // This is the same NOP image and reset vector as statusRom, but nothing is ever written to
    // $6000. The runner therefore prints only the frame count and exits 2, as it does for a status
    // that never finishes.
    inesBuilder image(1, 1);
    std::fill(image.prg.begin(), image.prg.end(), 0xEA);
    image.prg[0x3FFC] = 0x00;
    image.prg[0x3FFD] = 0x80;
    EXPECT_EQ(run({"--frames", "2", write(image)}), 2);
    EXPECT_EQ(out.str(), "frames=2\n");
}

TEST_F(romRunner, pressesHoldPad1ForEightFramesAndDumpsFollowInOrder) {
    const std::string rom = write(statusRom(waitStart, 0, "ok"));
    // A+Right sets $10 and $17. Dumps print in the order given, $0010 before $0008, each as a hex
    // address, a colon, then the bytes.
    EXPECT_EQ(run({"--frames", "3", "--press", "0:A+Right", "--dump", "10:8", "--dump", "8:2", rom}), 2);
    EXPECT_EQ(out.str(), "frames=3\nstatus=80 text=ok\n0010: 01 00 00 00 00 00 00 01\n0008: F7 EF\n");
    // Held from frame end 0 until frame end 8.
    run({"--frames", "8", "--press", "0:Select+up", "--dump", "10:8", rom});
    // The lowercase button name up is accepted. Select lands at $12 and Up at $14, both still held
    // at frame end 8.
    EXPECT_NE(out.str().find("0010: 00 00 01 00 01 00 00 00\n"), std::string::npos) << out.str();
    // Two frames after the release, the program's latest read shows A up again.
    run({"--frames", "10", "--press", "0:A", "--dump", "10:1", rom});
    EXPECT_NE(out.str().find("0010: 00\n"), std::string::npos) << out.str();
    // I/O registers read as 0 in a dump; ROM reads through the mapper.
    run({"--frames", "1", "--dump", "2000:2", "--dump", "FFFC:4", rom});
    EXPECT_NE(out.str().find("2000: 00 00\nFFFC: 00 80 EA EA\n"), std::string::npos) << out.str();
}

TEST_F(romRunner, neitherReadsNorWritesABatteryFile) {
    // $6100 lies past the status bytes and the short text the program writes from $6000. It
    // therefore reads 00 only if the save file's $5A bytes were never loaded.
    const std::string rom = write(statusRom(noWait, 0, "ok", 0x02), "battery.nes");
    const std::string save = folder.file("battery.sav");
    std::vector<uint8_t> saved(8192, 0x5A);
    writeFileBytes(save, saved);
    EXPECT_EQ(run({"--dump", "6100:1", rom}), 0);
    EXPECT_NE(out.str().find("6100: 00\n"), std::string::npos) << out.str();
    EXPECT_EQ(readFileBytes(save), saved);
    // With the save removed, a full run must not create one either; the folder then holds only the
    // ROM.
    std::filesystem::remove(save);
    run({rom});
    EXPECT_FALSE(std::filesystem::exists(save));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST_F(romRunner, writesThePictureAndTheSoundOfTheRun) {
    const std::string rom = write(statusRom(waitStart, 0, "ok"));
    const std::string png = folder.file("shot.png"), wav = folder.file("sound.wav");
    EXPECT_EQ(run({"--frames", "10", "--png", png, "--wav", wav, rom}), 2);
    const std::vector<uint8_t> image = readFileBytes(png);
    ASSERT_GT(image.size(), 33u);
    // IHDR follows the 8-byte signature and its 4-byte length. Bytes 12-23 are therefore its type,
    // then the big-endian width 256 and height 240.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 12, image.begin() + 24),
              (std::vector<uint8_t>{'I', 'H', 'D', 'R', 0, 0, 1, 0, 0, 0, 0, 240}));

    const std::vector<uint8_t> sound = readFileBytes(wav);
    ASSERT_GE(sound.size(), 44u);
    // Reads a little-endian 32-bit field. The offsets below are those of the canonical 44-byte
    // header: channels at 22, rate at 24, bits per sample at 34, data size at 40.
    auto u32 = [&](size_t at) { return sound[at] | sound[at + 1] << 8 | sound[at + 2] << 16 | uint32_t(sound[at + 3]) << 24; };
    EXPECT_EQ(std::string(sound.begin(), sound.begin() + 4), "RIFF");
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(sound[22], 2);   // channels
    EXPECT_EQ(sound[34], 16);  // bits
    const uint32_t dataSize = u32(40);
    EXPECT_EQ(dataSize + 44, sound.size());
    // Ten frames of 29,780.5 cycles at 44,100 Hz: about 7,338 stereo frames.
    EXPECT_NEAR(dataSize / 4.0, 10 * 29780.5 * 44100 / 1789773.0, 40);
    // A silent console: the hook's silence, minus 32768.
    uint8_t silence[4];
    // Asks the hook for one 16-bit stereo frame of a console at rest. The first and last samples
    // of the WAV data must both equal it in signed form.
    apuAudioHook(nullptr, silence, 4);
    const int expected = (silence[0] | silence[1] << 8) - 32768;
    EXPECT_EQ(static_cast<int16_t>(sound[44] | sound[45] << 8), expected);
    EXPECT_EQ(static_cast<int16_t>(sound[sound.size() - 2] | sound[sound.size() - 1] << 8), expected);
}

// Thwaite's title holds the DMC at one level while nothing else sounds. Each sample
// period holds 20 or 21 DMC clocks: summed as if it held a fixed number, the level came
// out as two or three values in turn, a whine at some 13 kHz. Averaged, it is one level,
// which the output stage takes off to silence.
TEST_F(romRunner, thwaitesTitleHoldsItsDmcLevelWithoutAWhine) {
    const std::string rom = testRomPath("homebrew/thwaite/thwaite.nes");
    REQUIRE_TEST_ROM(rom);
    const std::string wav = folder.file("title.wav");
    EXPECT_EQ(run({"--frames", "300", "--wav", wav, rom}), 2);
    const std::vector<uint8_t> sound = readFileBytes(wav);
    // The last half second, left channel.
    const size_t frames = (sound.size() - 44) / 4;
    ASSERT_GT(frames, 22050u);
    std::vector<int16_t> left;
    for (size_t f = frames - 22050; f < frames; ++f)
        left.push_back(static_cast<int16_t>(sound[44 + 4 * f] | sound[45 + 4 * f] << 8));
    const auto [low, high] = std::minmax_element(left.begin(), left.end());
    // Both extremes at 0 means the held DMC level is taken off completely, with no ripple left.
    EXPECT_EQ(*low, 0);
    EXPECT_EQ(*high, 0);
}

// A bitwise CRC-32 and a stored-block reader, independent of the encoder's own.
uint32_t slowCrc(const uint8_t* p, size_t n) {
    // This is the reflected CRC-32 with polynomial 0xEDB88320, starting from all ones and
    // complemented at the end. 0u - (c & 1) is all ones when the low bit is set and zero
    // otherwise, so the polynomial is XORed in without a branch. Over the ASCII text 123456789 it
    // gives 0xCBF43926.
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

TEST(pngFile, chunksCarryTheirCrcAndTheStoredBlocksHoldTheRows) {
    // A row is 1 + 4 x 300 = 1,201 bytes, so 250 rows make 300,250 bytes, far more than the 65,535
    // that one stored block can hold.
    const int width = 300, height = 250;  // more than one 64 KB stored block
    std::vector<uint32_t> pixels(width * height);
    // The multiplier spreads the index over all the colour bytes, and OR-ing 0xFF sets the low
    // byte, the alpha, so every pixel is opaque.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) | 0xFF;
    const std::vector<uint8_t> png = encodePng(pixels.data(), width, height);
    ASSERT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    auto be32 = [&](size_t at) { return uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
    std::vector<uint8_t> zlib;
    std::vector<std::string> types;
    // A chunk is length, type, data and CRC, so the next chunk starts 12 + length bytes on. The
    // CRC covers type and data, length + 4 bytes from at + 4. All IDAT data is gathered into one
    // zlib stream.
    for (size_t at = 8; at < png.size();) {
        const uint32_t length = be32(at);
        types.emplace_back(png.begin() + at + 4, png.begin() + at + 8);
        EXPECT_EQ(be32(at + 8 + length), slowCrc(png.data() + at + 4, length + 4)) << types.back();
        if (types.back() == "IDAT") zlib.insert(zlib.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

    std::vector<uint8_t> raw;
    // Skips the two-byte zlib header. Each stored block starts with one header byte whose bit 0
    // marks the last block, then LEN and its complement NLEN, both little-endian, then LEN raw
    // bytes.
    size_t at = 2;
    bool last = false;
    while (!last) {
        last = zlib[at] & 1;
        const size_t length = zlib[at + 1] | zlib[at + 2] << 8;
        EXPECT_EQ((zlib[at + 3] | zlib[at + 4] << 8), (~length & 0xFFFF));
        raw.insert(raw.end(), zlib.begin() + at + 5, zlib.begin() + at + 5 + length);
        at += 5 + length;
    }
    // Computes Adler-32 of the raw data: a starts at 1, both sums are taken modulo 65521, and the
    // stream ends with b and then a, big-endian.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(uint32_t(zlib[at]) << 24 | zlib[at + 1] << 16 | zlib[at + 2] << 8 | zlib[at + 3], b << 16 | a);
    ASSERT_EQ(raw.size(), static_cast<size_t>(height) * (1 + 4 * width));
    // Byte 0 of each row is its filter type. The pixel's four bytes follow at 1 + 4 x column and
    // must read back as its 32-bit value, high byte first.
    const size_t row = 7, column = 123;
    const uint8_t* px = raw.data() + row * (1 + 4 * width) + 1 + 4 * column;
    EXPECT_EQ(raw[row * (1 + 4 * width)], 0);  // filter: none
    EXPECT_EQ(uint32_t(px[0]) << 24 | px[1] << 16 | px[2] << 8 | px[3], pixels[row * width + column]);
}

}  // namespace
