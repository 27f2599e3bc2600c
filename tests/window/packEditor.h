#pragma once
#include <wx/evtloop.h>
#include <wx/filepicker.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "gui/fieldText.h"
#include "tests/window/mainWindow.h"
#include "video/video.h"

// Every tile of the test games has the pattern whose columns read 3, 3, 1, 1, 2, 2,
// 0, 0 on every row: low plane 0xF0, high plane 0xCC.
constexpr uint8_t testLowPlane = 0xF0;
constexpr uint8_t testHighPlane = 0xCC;
constexpr int testColumnValues[8] = {3, 3, 1, 1, 2, 2, 0, 0};

// One recorded screen: its name, label and the lines of its ".dat" and "_a.dat".
struct recordedScreen {
    std::string name;
    std::string label;
    std::vector<std::string> firstLines;
    std::vector<std::string> allLines;
};

// A screen name as recording makes them, numbered n.
inline std::string screenName(int n) {
    std::string number = std::to_string(n);
    return "20240101120000X" + std::string(13 - number.size(), '0') + number;
}

// A line of a screen's data file; tileData only for CHR-RAM games.
inline std::string sightingLine(bool background, int tileId, int colour1, int colour2, int colour3, int x, int y,
                                const std::vector<int>& tileData = {}) {
    std::string line = std::string(background ? "Y" : "N");
    for (int n : {tileId, colour1, colour2, colour3, x, y}) line += ", " + std::to_string(n);
    for (int n : tileData) line += ", " + std::to_string(n);
    return line;
}

// Tile data of the test pattern, or another pattern with its first byte changed.
inline std::vector<int> patternData(int firstByte = testLowPlane) {
    std::vector<int> data(8, testLowPlane);
    data.insert(data.end(), 8, testHighPlane);
    data[0] = firstByte;
    return data;
}

// Answers the window's message boxes, with their default unless told otherwise,
// counts them and keeps the messages.
class countingHook : public wxModalDialogHook {
public:
    int shown = 0;
    int answer = wxID_OK;
    std::vector<std::string> messages;

protected:
    int Enter(wxDialog* dialog) override {
        ++shown;
        const auto* message = dynamic_cast<wxMessageDialog*>(dialog);
        messages.push_back(message ? toBytes(message->GetMessage()) : std::string());
        return answer;
    }
    void Exit(wxDialog*) override {}
};

// The Graphics Pack Editor page with games of the test's folder whose pack and editor
// data the test writes, loaded through "Load pack data".
class packEditorTest : public mainWindowTest {
public:
    void SetUp() override {
        mainWindowTest::SetUp();
        frame->notebook->SetSelection(frame->notebook->FindPage(frame->graphicsPackPage));
        hook.Register();
    }
    void TearDown() override {
        hook.Unregister();
        mainWindowTest::TearDown();
    }

    // A game with one CHR-ROM bank (512 tile ids) or with CHR RAM (1024 ids): its ROM path.
    std::string writeGame(const std::string& name, bool chrRam) {
        inesBuilder image = chrRam ? inesBuilder(1, 0) : drawingBatteryGame();
        for (size_t i = 0; i < image.chr.size(); ++i) image.chr[i] = i % 16 < 8 ? testLowPlane : testHighPlane;
        const std::string path = folder.file(name + ".nes");
        writeFileBytes(path, image.bytes());
        return path;
    }
    std::string packFolder(const std::string& game) { return folder.file(game); }
    std::string editFolder(const std::string& game) { return folder.file("edit/" + game); }

    // The screens' "screen.dat", data files and 256x240 pictures of one grey.
    void writeScreens(const std::string& game, const std::vector<recordedScreen>& screens) {
        const std::string edit = editFolder(game);
        std::filesystem::create_directories(edit);
        std::string list;
        for (const recordedScreen& s : screens) {
            list += s.name + ";" + s.label + "\n";
            writeLines(edit + "/" + s.name + ".dat", s.firstLines);
            writeLines(edit + "/" + s.name + "_a.dat", s.allLines);
            screenPicture(s.firstLines).SaveFile(fromBytes(edit + "/" + s.name + ".png"), wxBITMAP_TYPE_PNG);
        }
        writeFileBytes(edit + "/screen.dat", std::vector<uint8_t>(list.begin(), list.end()));
    }
    // A grey screen with the tiles of the data lines drawn where they were seen.
    static wxImage screenPicture(const std::vector<std::string>& lines) {
        wxImage picture(256, 240);
        picture.SetRGB(wxRect(0, 0, 256, 240), 128, 128, 128);
        for (const std::string& line : lines) {
            std::vector<int> fields;
            for (size_t at = line.find(", "); at != std::string::npos; at = line.find(", ", at + 2))
                fields.push_back(std::stoi(line.substr(at + 2)));
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) {
                    const int x = fields[4] + c, y = fields[5] + r, v = testColumnValues[c];
                    if (v && x >= 0 && y >= 0 && x < 256 && y < 240) {
                        const wxColour colour = nesColour(fields[v]);
                        picture.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
                    }
                }
        }
        return picture;
    }
    // "hires.txt" and images of one colour each.
    struct imageFile {
        std::string name;
        int width, height;
        wxColour colour;
    };
    void writePack(const std::string& game, const std::vector<std::string>& lines,
                   const std::vector<imageFile>& images) {
        std::filesystem::create_directories(packFolder(game));
        writeLines(packFolder(game) + "/hires.txt", lines);
        for (const imageFile& i : images) writePicture(packFolder(game) + "/" + i.name, i.width, i.height, i.colour);
    }
    static void writePicture(const std::string& path, int width, int height, const wxColour& colour) {
        wxImage picture(width, height);
        picture.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
        picture.SaveFile(fromBytes(path), wxBITMAP_TYPE_PNG);
    }
    static void writeLines(const std::string& path, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    }

    void loadPackData(const std::string& romPath) {
        frame->romFilePicker->SetPath(fromBytes(romPath));
        press(frame->loadPackDataButton);
    }
    void press(wxButton* button) { send(button, wxEVT_BUTTON); }
    void chooseScreen(int index) {
        frame->screenShotChoice->SetSelection(index);
        send(frame->screenShotChoice, wxEVT_CHOICE);
    }
    void pickImageFile(const std::string& path) {
        frame->imageFilePicker->SetPath(fromBytes(path));
        wxFileDirPickerEvent picked(wxEVT_FILEPICKER_CHANGED, frame->imageFilePicker, frame->imageFilePicker->GetId(),
                                    fromBytes(path));
        frame->imageFilePicker->GetEventHandler()->ProcessEvent(picked);
    }
    void chooseImage(int index) {
        frame->imageChoice->SetSelection(index);
        send(frame->imageChoice, wxEVT_CHOICE);
    }
    void selectEntries(const std::vector<int>& entries) {
        frame->tileList->DeselectAll();
        for (int entry : entries) frame->tileList->SetSelection(entry);
        send(frame->tileList, wxEVT_LISTBOX);
    }
    void setLocation(const wxString& x, const wxString& y, const wxString& brightness) {
        frame->tileXText->ChangeValue(x);
        frame->tileYText->ChangeValue(y);
        frame->brightnessText->ChangeValue(brightness);
    }
    std::vector<std::string> entryTexts() const {
        std::vector<std::string> texts;
        for (unsigned i = 0; i < frame->tileList->GetCount(); ++i) texts.push_back(toBytes(frame->tileList->GetString(i)));
        return texts;
    }
    std::vector<std::string> choiceTexts(wxChoice* choice) const {
        std::vector<std::string> texts;
        for (unsigned i = 0; i < choice->GetCount(); ++i) texts.push_back(toBytes(choice->GetString(i)));
        return texts;
    }
    // The entry whose text begins with the given one, or -1.
    int entryStartingWith(const std::string& start) const {
        const std::vector<std::string> texts = entryTexts();
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i].compare(0, start.size(), start) == 0) return static_cast<int>(i);
        return -1;
    }

    // The pack's mappings of a tile, empty without a group.
    static std::vector<tileMapping> mappingsOf(int32_t tileId) {
        if (!gVideo->packGroupIndex || gVideo->packGroupIndex[tileId] < 0) return {};
        return gVideo->packGroups[size_t(gVideo->packGroupIndex[tileId])].mappings;
    }
    static int32_t defaultOf(int32_t tileId) {
        if (!gVideo->packGroupIndex || gVideo->packGroupIndex[tileId] < 0) return -2;
        return gVideo->packGroups[size_t(gVideo->packGroupIndex[tileId])].defaultIndex;
    }

    // The colour NES colour n shows in.
    static wxColour nesColour(int n) {
        const uint32_t entry = gVideo->palette[n & 63];
        return wxColour(entry >> 24, entry >> 16 & 0xFF, entry >> 8 & 0xFF);
    }
    static wxImage readImageOf(const std::string& path) {
        wxImage image;
        image.LoadFile(fromBytes(path), wxBITMAP_TYPE_PNG);
        return image;
    }
    static wxColour colourAt(const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    // Runs the call inside a game with a scripted game window, served by the window as
    // the game goes; the game ends after it.
    void duringGame(const std::function<void()>& call) {
        scriptedVideo video;
        sessionVideo* const realVideo = gSessionLinks.video;
        gSessionLinks.video = &video;
        video.actions[3] = [&] {
            frame->CallAfter([&] {
                call();
                if (gGameSession) gGameSession->running = false;
            });
        };
        wxGUIEventLoop loop;
        frame->CallAfter([&] {
            send(frame->startGameButton, wxEVT_BUTTON);
            loop.Exit();
        });
        loop.Run();
        gSessionLinks.video = realVideo;
    }

    countingHook hook;
};
