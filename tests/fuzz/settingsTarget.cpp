/*
 * Fuzzes the settings file by reading it twice. The input is written as mirvo.ini and read into
 * objects holding their defaults. The file is then written back by destroying the reader and read
 * again, and the two snapshots must hold the same settings. settingsObjects points the program's
 * globals at shared objects for each reading and puts them back when destroyed. settingsSeeds
 * writes a file from the defaults alone and derives a CRLF and an odd variant from it.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/coreScope.h"
#include "tests/fuzz/fuzzTargets.h"
#include "tests/support/settingsSnapshot.h"

namespace {

// The objects the settings file writes into, made once (the video object is large) and
// given their defaults again before each reading, and the globals as they were, put
// back afterwards: the core's by its scope, the program's here.
class settingsObjects {
public:
    // The globals are saved at construction so the destructor can restore what the caller had.
    settingsObjects() : videoWas(gVideo), audioWas(gAudio), configWas(gConfig), foldersWere(gProgramFolders) {}
    ~settingsObjects() {
        // The reader is destroyed first, so its write-back runs while gVideo and gAudio still
        // point at the objects it read into.
        reader.reset();
        gProgramFolders = foldersWere;
        gConfig = configWas;
        gVideo = videoWas;
        gAudio = audioWas;
    }
    settingsObjects(const settingsObjects&) = delete;
    settingsObjects& operator=(const settingsObjects&) = delete;

    // Reads the settings file of the folder into objects holding the defaults; the
    // reader's destructor writes it back, as at exit.
    settingsSnapshot read(const std::string& folder) {
        // Any earlier reader is destroyed, writing its file, before a new one reads that file.
        reader.reset();
        // Static, so the large objects are built once per process and shared by every
        // settingsObjects; their defaults are captured as built.
        static const shared objects;
        gInput = objects.pads.get();
        gVideo = objects.picture.get();
        gAudio = objects.sound.get();
        // Reapplying the defaults keeps values from an earlier input out of this reading.
        objects.defaults.apply();
        reader = std::make_unique<config>(folder);
        gConfig = reader.get();
        return settingsSnapshot::take();
    }
    void writeBack() { reader.reset(); }

private:
    struct shared {
        std::unique_ptr<input> pads = std::make_unique<input>();
        std::unique_ptr<video> picture = std::make_unique<video>();
        std::unique_ptr<audio> sound = std::make_unique<audio>();
        // The defaults can be taken here because pads, picture and sound are declared, and so
        // built, before this member.
        settingsSnapshot defaults = settingsSnapshot::of(*pads, *picture, *sound);
    };

    coreScope core;
    video* videoWas;
    audio* audioWas;
    config* configWas;
    programFolders* foldersWere;
    std::unique_ptr<config> reader;
};

}  // namespace

std::string fuzzSettings(const uint8_t* data, size_t size) {
    const std::string folder = fuzzScratchFile("settings");
    std::filesystem::create_directories(folder);
    {
        std::ofstream file(folder + "/mirvo.ini", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    settingsObjects objects;
    const settingsSnapshot first = objects.read(folder);
    // Writing back makes the second reading see the program's own output rather than the raw
    // input.
    objects.writeBack();
    const settingsSnapshot second = objects.read(folder);
    objects.writeBack();
    if (!first.sameSettings(second)) return "the settings read back differ from the settings written";
    return "";
}

std::vector<std::vector<uint8_t>> settingsSeeds() {
    const std::string folder = fuzzScratchFile("seed-settings");
    std::filesystem::create_directories(folder);
    // The old file is removed so the seed is written from the defaults alone.
    std::filesystem::remove(folder + "/mirvo.ini");
    {
        settingsObjects objects;
        objects.read(folder);
        objects.writeBack();
    }
    std::ifstream file(folder + "/mirvo.ini", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string crlf;
    // Each \n becomes \r\n, keeping every other byte.
    for (char c : written) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Odd lines: extra fields, a number with a trailing x, a negative rate, a line without a
    // colon, a lone colon, y as a flag, and a last line with no newline.
    const std::string odd = "input:controller,0,0,30\nversion:2\ngamePath:a:b:c\r\nvideo:screensize,3,640,480x\n"
                            "video:caprate,-5\nno colon\n:\naudio:usepack,y\ninput:setting,7,511";
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& text : {written, crlf, odd}) seeds.emplace_back(text.begin(), text.end());
    return seeds;
}
