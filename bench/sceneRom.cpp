#include "bench/sceneRom.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

enum opcode : uint8_t {
    ADC_IMM = 0x69, ADC_ZP = 0x65, AND_IMM = 0x29, BIT_ABS = 0x2C, BNE = 0xD0, BPL = 0x10, BVC = 0x50, BVS = 0x70,
    CLC = 0x18, CLD = 0xD8, CPX_IMM = 0xE0, DEC_ZP = 0xC6, DEX = 0xCA, DEY = 0x88, INC_ABSX = 0xFE,
    INC_ZP = 0xE6, INX = 0xE8, INY = 0xC8, JMP_ABS = 0x4C, LDA_ABS = 0xAD, LDA_ABSX = 0xBD, LDA_IMM = 0xA9,
    LDA_INDY = 0xB1, LDA_ZP = 0xA5, LDX_IMM = 0xA2, LDY_IMM = 0xA0, LSR_A = 0x4A,
    ROL_ZP = 0x26, RTI = 0x40, SEI = 0x78, STA_ABS = 0x8D, STA_ABSX = 0x9D, STA_ZP = 0x85, TXS = 0x9A,
    TYA = 0x98,
};

// Just enough of an assembler for the scene: labels may be used before they are
// placed; their uses are patched when the code is done.
class assembler {
public:
    explicit assembler(uint16_t start) : origin(start) {}

    void label(const std::string& name) { labels[name] = here(); }
    void op(uint8_t code) { bytes.push_back(code); }
    void op(uint8_t code, uint8_t operand) {
        bytes.push_back(code);
        bytes.push_back(operand);
    }
    void op(uint8_t code, uint16_t address) {
        bytes.push_back(code);
        bytes.push_back(static_cast<uint8_t>(address));
        bytes.push_back(static_cast<uint8_t>(address >> 8));
    }
    void op(uint8_t code, const std::string& name) {
        uses.push_back({bytes.size() + 1, name, use::absolute});
        op(code, uint16_t{0});
    }
    void branch(uint8_t code, const std::string& name) {
        uses.push_back({bytes.size() + 1, name, use::relative});
        op(code, uint8_t{0});
    }
    // Immediate loads of a label's low or high byte.
    void lowByte(uint8_t code, const std::string& name) {
        uses.push_back({bytes.size() + 1, name, use::low});
        op(code, uint8_t{0});
    }
    void highByte(uint8_t code, const std::string& name) {
        uses.push_back({bytes.size() + 1, name, use::high});
        op(code, uint8_t{0});
    }
    void word(const std::string& name) {
        uses.push_back({bytes.size(), name, use::absolute});
        bytes.insert(bytes.end(), 2, 0);
    }
    void data(const std::vector<uint8_t>& block) { bytes.insert(bytes.end(), block.begin(), block.end()); }
    void padTo(uint16_t address) { bytes.resize(address - origin, 0); }

    std::vector<uint8_t> code() const {
        std::vector<uint8_t> out = bytes;
        for (const use& u : uses) {
            const uint16_t target = labels.at(u.name);
            switch (u.kind) {
            case use::absolute:
                out[u.offset] = static_cast<uint8_t>(target);
                out[u.offset + 1] = static_cast<uint8_t>(target >> 8);
                break;
            case use::relative: out[u.offset] = static_cast<uint8_t>(target - (origin + u.offset + 1)); break;
            case use::low: out[u.offset] = static_cast<uint8_t>(target); break;
            case use::high: out[u.offset] = static_cast<uint8_t>(target >> 8); break;
            }
        }
        return out;
    }

private:
    struct use {
        size_t offset;
        std::string name;
        enum { absolute, relative, low, high } kind;
    };
    uint16_t here() const { return static_cast<uint16_t>(origin + bytes.size()); }

    uint16_t origin;
    std::vector<uint8_t> bytes;
    std::map<std::string, uint16_t> labels;
    std::vector<use> uses;
};

constexpr uint16_t ppuCtrl = 0x2000, ppuMask = 0x2001, ppuStatus = 0x2002, oamAddress = 0x2003,
                   ppuScroll = 0x2005, ppuAddress = 0x2006, ppuData = 0x2007, oamDma = 0x4014,
                   soundRegisters = 0x4000, pulse1Period = 0x4002, soundChannels = 0x4015, padPort1 = 0x4016,
                   padPort2 = 0x4017;
constexpr uint8_t scroll = 0x00, pointer = 0x02, pageCount = 0x04, seed = 0x05;
constexpr uint8_t control = 0x08;  // sprites from $1000, background from $0000
constexpr uint8_t showAll = 0x1E;  // background and sprites, left columns included
// Sprite 0 sits on the status bar's last rows: the hit comes on line 28 at dot 120.
constexpr uint8_t sprite0Y = 27, sprite0X = 120;
// The timed variant's delay (outer and inner counts of the loop) puts its scroll
// writes between dot 257 of line 27 and dot 257 of line 28, the middle of the counts
// that draw the polling variant's frames (inner counts 191-196 do).
constexpr uint8_t delayOuter = 4, delayInner = 194;

// 256 tiles whose every row has opaque first and last pixels.
std::vector<uint8_t> tileSet() {
    std::vector<uint8_t> tiles(4096);
    for (int t = 0; t < 256; ++t)
        for (int r = 0; r < 8; ++r) {
            tiles[t * 16 + r] = static_cast<uint8_t>(((t * 7 + r * 29) & 0xFF) | 0x81);
            tiles[t * 16 + 8 + r] = static_cast<uint8_t>(t * 13 + r * 3);
        }
    return tiles;
}

std::vector<uint8_t> spriteTable() {
    std::vector<uint8_t> oam(256);
    oam[0] = sprite0Y;
    oam[1] = 0x41;
    oam[2] = 0;
    oam[3] = sprite0X;
    for (int i = 1; i < 64; ++i) {
        oam[i * 4] = static_cast<uint8_t>(40 + (i * 13) % 190);
        oam[i * 4 + 1] = static_cast<uint8_t>(i * 5);
        oam[i * 4 + 2] = static_cast<uint8_t>((i & 3) | ((i & 4) << 4) | ((i & 8) << 4));
        oam[i * 4 + 3] = static_cast<uint8_t>(i * 37);
    }
    return oam;
}

// $4000-$400F: both pulses, the triangle and the noise sounding at constant volume,
// the sweeps off.
const std::vector<uint8_t> soundValues = {0xBF, 0x08, 0xFD, 0x08, 0x7A, 0x08, 0xA9, 0x09,
                                          0xFF, 0x00, 0x80, 0x08, 0x3C, 0x00, 0x05, 0x08};

const std::vector<uint8_t> palettes = {0x0F, 0x16, 0x2A, 0x12, 0x0F, 0x21, 0x31, 0x01, 0x0F, 0x27, 0x17, 0x07,
                                       0x0F, 0x19, 0x29, 0x39, 0x0F, 0x30, 0x27, 0x16, 0x0F, 0x11, 0x21, 0x31,
                                       0x0F, 0x14, 0x24, 0x34, 0x0F, 0x1A, 0x2A, 0x3A};

// Points the PPU's address at `address`; leaves its low byte in A.
void setVramAddress(assembler& a, uint16_t address) {
    a.op(LDA_IMM, static_cast<uint8_t>(address >> 8));
    a.op(STA_ABS, ppuAddress);
    a.op(LDA_IMM, static_cast<uint8_t>(address));
    a.op(STA_ABS, ppuAddress);
}

// The set-up with rendering off: CHR RAM, both name tables, palette, sprite page.
void writeSetUp(assembler& a) {
    a.label("reset");
    a.op(SEI);
    a.op(CLD);
    a.op(LDX_IMM, uint8_t{0xFF});
    a.op(TXS);
    a.op(LDA_IMM, uint8_t{0});
    a.op(STA_ABS, ppuCtrl);
    a.op(STA_ABS, ppuMask);
    a.op(BIT_ABS, ppuStatus);
    for (const char* wait : {"warm1", "warm2"}) {
        a.label(wait);
        a.op(BIT_ABS, ppuStatus);
        a.branch(BPL, wait);
    }

    // The tile set into both pattern tables.
    setVramAddress(a, 0x0000);
    a.op(LDX_IMM, uint8_t{2});
    a.label("table");
    a.lowByte(LDA_IMM, "tiles");
    a.op(STA_ZP, pointer);
    a.highByte(LDA_IMM, "tiles");
    a.op(STA_ZP, uint8_t{pointer + 1});
    a.op(LDA_IMM, uint8_t{16});
    a.op(STA_ZP, pageCount);
    a.op(LDY_IMM, uint8_t{0});
    a.label("chr");
    a.op(LDA_INDY, pointer);
    a.op(STA_ABS, ppuData);
    a.op(INY);
    a.branch(BNE, "chr");
    a.op(INC_ZP, uint8_t{pointer + 1});
    a.op(DEC_ZP, pageCount);
    a.branch(BNE, "chr");
    a.op(DEX);
    a.branch(BNE, "table");

    // Both name tables with their attributes: rows of ascending tiles, each page
    // starting 37 tiles on.
    setVramAddress(a, 0x2000);
    a.op(STA_ZP, seed);
    a.op(LDX_IMM, uint8_t{8});
    a.label("page");
    a.op(LDY_IMM, uint8_t{0});
    a.label("tile");
    a.op(TYA);
    a.op(CLC);
    a.op(ADC_ZP, seed);
    a.op(STA_ABS, ppuData);
    a.op(INY);
    a.branch(BNE, "tile");
    a.op(LDA_ZP, seed);
    a.op(CLC);
    a.op(ADC_IMM, uint8_t{37});
    a.op(STA_ZP, seed);
    a.op(DEX);
    a.branch(BNE, "page");

    // The status bar: the first four rows in tile 0.
    setVramAddress(a, 0x2000);
    a.op(LDY_IMM, uint8_t{128});
    a.label("bar");
    a.op(STA_ABS, ppuData);
    a.op(DEY);
    a.branch(BNE, "bar");

    setVramAddress(a, 0x3F00);
    a.op(LDX_IMM, uint8_t{0});
    a.label("palette");
    a.op(LDA_ABSX, "palettes");
    a.op(STA_ABS, ppuData);
    a.op(INX);
    a.op(CPX_IMM, uint8_t{32});
    a.branch(BNE, "palette");

    a.op(LDX_IMM, uint8_t{0});
    a.label("sprite");
    a.op(LDA_ABSX, "sprites");
    a.op(STA_ABSX, uint16_t{0x0200});
    a.op(INX);
    a.branch(BNE, "sprite");
    a.op(LDA_IMM, uint8_t{0});
    a.op(STA_ZP, scroll);
}

// The work of the top of each frame, in vblank: sprites, status-bar scroll, picture
// on, the sprites moved and the playfield scrolled for the next frame.
void writeFrameStart(assembler& a, uint8_t ctrl) {
    a.op(LDA_IMM, uint8_t{0});
    a.op(STA_ABS, oamAddress);
    a.op(LDA_IMM, uint8_t{0x02});
    a.op(STA_ABS, oamDma);
    a.op(LDA_IMM, ctrl);
    a.op(STA_ABS, ppuCtrl);
    a.op(LDA_IMM, uint8_t{0});
    a.op(STA_ABS, ppuScroll);
    a.op(STA_ABS, ppuScroll);
    a.op(LDA_IMM, showAll);
    a.op(STA_ABS, ppuMask);
    a.op(LDX_IMM, uint8_t{4});
    a.label("move");
    a.op(INC_ABSX, uint16_t{0x0203});
    a.op(INX);
    a.op(INX);
    a.op(INX);
    a.op(INX);
    a.branch(BNE, "move");
    a.op(INC_ZP, scroll);
}

// The playfield's scroll, in whole tiles so that the exact dot of the write within
// the split line does not show.
void writeSplit(assembler& a) {
    a.op(LDA_ZP, scroll);
    a.op(AND_IMM, uint8_t{0xF8});
    a.op(STA_ABS, ppuScroll);
    a.op(LDA_IMM, uint8_t{0});
    a.op(STA_ABS, ppuScroll);
}

// Both pads as a game reads them: the strobe, then eight bits from each port, into
// this read's two bytes.
void writePadRead(assembler& a, int read) {
    a.op(LDA_IMM, uint8_t{1});
    a.op(STA_ABS, padPort1);
    a.op(LSR_A);
    a.op(STA_ABS, padPort1);
    a.op(LDX_IMM, uint8_t{8});
    const std::string bits = "padBits" + std::to_string(read);
    a.label(bits);
    a.op(LDA_ABS, padPort1);
    a.op(LSR_A);
    a.op(ROL_ZP, static_cast<uint8_t>(padBytes + read));
    a.op(LDA_ABS, padPort2);
    a.op(LSR_A);
    a.op(ROL_ZP, static_cast<uint8_t>(padBytes + 3 + read));
    a.op(DEX);
    a.branch(BNE, bits);
}

// Some 79 lines spent, as the idle loop spends its time, mostly in JMPs: the waits cost
// what the idle time they take would have, so that the variant differs from timed by
// its reads and writes alone.
void writeWait(assembler& a, const std::string& name) {
    constexpr int jumps = 10;
    a.op(LDX_IMM, uint8_t{0});  // 256 rounds of 35 cycles
    a.label(name);
    for (int j = 0; j < jumps; ++j) {
        const std::string next = name + std::to_string(j);
        a.op(JMP_ABS, next);  // on to the next instruction
        a.label(next);
    }
    a.op(DEX);
    a.branch(BNE, name);
}

// The channels on, then every register of the four tone channels, the first pulse's
// pitch following the scroll.
void writeSound(assembler& a) {
    a.op(LDA_IMM, uint8_t{0x0F});
    a.op(STA_ABS, soundChannels);
    a.op(LDX_IMM, uint8_t{15});
    a.label("sound");
    a.op(LDA_ABSX, "soundValues");
    a.op(STA_ABSX, soundRegisters);
    a.op(DEX);
    a.branch(BPL, "sound");
    a.op(LDA_ZP, scroll);
    a.op(STA_ABS, pulse1Period);
}

// From the split on: the pads just below it, the sound and the pads again in the middle
// of the screen, the pads once more near its bottom.
void writeFrameWork(assembler& a) {
    writePadRead(a, 0);
    writeWait(a, "middle");
    writeSound(a);
    writePadRead(a, 1);
    writeWait(a, "bottom");
    writePadRead(a, 2);
}

void writeMainLoop(assembler& a, const sceneVariant& variant) {
    const bool frameWork = variant.padsAndSound;
    if (variant.wait == sceneWait::polling) {
        a.label("firstVblank");
        a.op(BIT_ABS, ppuStatus);
        a.branch(BPL, "firstVblank");
        a.label("frame");
        writeFrameStart(a, control);
        a.label("clear");
        a.op(BIT_ABS, ppuStatus);
        a.branch(BVS, "clear");
        a.label("hit");
        a.op(BIT_ABS, ppuStatus);
        a.branch(BVC, "hit");
        writeSplit(a);
        if (frameWork) writeFrameWork(a);
        a.label("vblank");
        a.op(BIT_ABS, ppuStatus);
        a.branch(BPL, "vblank");
        a.op(JMP_ABS, "frame");
        a.label("nmi");
        a.op(RTI);
        return;
    }
    a.op(LDA_IMM, uint8_t{control | 0x80});
    a.op(STA_ABS, ppuCtrl);
    a.label("idle");
    a.op(JMP_ABS, "idle");
    a.label("nmi");
    writeFrameStart(a, control | 0x80);
    a.op(LDX_IMM, delayOuter);
    a.label("outer");
    a.op(LDY_IMM, delayInner);
    a.label("inner");
    a.op(DEY);
    a.branch(BNE, "inner");
    a.op(DEX);
    a.branch(BNE, "outer");
    writeSplit(a);
    if (frameWork) writeFrameWork(a);
    a.op(RTI);
}

}  // namespace

std::vector<uint8_t> buildSceneRom(const sceneVariant& variant) {
    assembler a(0xC000);
    writeSetUp(a);
    writeMainLoop(a, variant);
    a.padTo(0xD000);
    a.label("tiles");
    a.data(tileSet());
    a.label("palettes");
    a.data(palettes);
    if (variant.padsAndSound) {
        a.label("soundValues");
        a.data(soundValues);
    }
    a.padTo(0xE100);
    a.label("sprites");
    a.data(spriteTable());
    a.padTo(0xFFFA);
    for (const char* vector : {"nmi", "reset", "reset"}) a.word(vector);
    const std::vector<uint8_t> prg = a.code();

    // One 16 KB PRG bank (seen at $8000 and $C000), vertical mirroring. CHR ROM holds the
    // tiles in both pattern tables, which the set-up's copy into CHR RAM would have put
    // there (on these boards its writes change nothing, and it keeps the frames' timing).
    // The boards stay as they power up: CNROM's bank 0, MMC1's 4 KB banks both 0, UxROM's
    // bank 0 (its only bank is also the fixed one).
    constexpr uint8_t mapperNumbers[] = {0, 3, 1, 1, 2};  // by board
    const bool chrRom = variant.board == sceneBoard::cnromChrRom || variant.board == sceneBoard::mmc1ChrRom;
    const uint8_t mapper = mapperNumbers[static_cast<int>(variant.board)];
    const uint8_t header[16] = {0x4E, 0x45, 0x53, 0x1A, 1, static_cast<uint8_t>(chrRom ? 1 : 0),
                                static_cast<uint8_t>(mapper << 4 | 0x01)};
    const std::vector<uint8_t> tiles = tileSet();
    std::vector<uint8_t> rom(16 + prg.size() + (chrRom ? 2 * tiles.size() : 0));
    std::copy(header, header + 16, rom.begin());
    std::copy(prg.begin(), prg.end(), rom.begin() + 16);
    if (chrRom)
        for (size_t table = 0; table < 2; ++table)
            std::copy(tiles.begin(), tiles.end(), rom.begin() + 16 + prg.size() + table * tiles.size());
    return rom;
}

const std::vector<namedScene> namedScenes = {
    {"polling", {sceneWait::polling, sceneBoard::nromChrRam, false}},
    {"timed", {sceneWait::timed, sceneBoard::nromChrRam, false}},
    {"pads", {sceneWait::timed, sceneBoard::cnromChrRom, true}},
    {"timed-cnrom", {sceneWait::timed, sceneBoard::cnromChrRom, false}},
    {"polling-mmc1", {sceneWait::polling, sceneBoard::mmc1ChrRom, false}},
    {"timed-mmc1", {sceneWait::timed, sceneBoard::mmc1ChrRom, false}},
    {"polling-cnrom", {sceneWait::polling, sceneBoard::cnromChrRom, false}},
    {"polling-uxrom", {sceneWait::polling, sceneBoard::uxromChrRam, false}},
    {"timed-uxrom", {sceneWait::timed, sceneBoard::uxromChrRam, false}},
    {"polling-mmc1-chrram", {sceneWait::polling, sceneBoard::mmc1ChrRam, false}},
    {"timed-mmc1-chrram", {sceneWait::timed, sceneBoard::mmc1ChrRam, false}},
};

bool findScene(const std::string& name, sceneVariant& variant) {
    for (const namedScene& scene : namedScenes) {
        if (name != scene.name) continue;
        variant = scene.variant;
        return true;
    }
    return false;
}
