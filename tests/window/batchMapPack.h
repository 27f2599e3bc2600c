/*
 * Test fixture for the batch-mapping dialog, driven through the main window. loadGame builds a ROM
 * in memory, loads it, and writes an empty pack of three coloured PNGs plus one recorded screen
 * into the pack and editor folders. setMappings, mappingsOf and addSighting read and write
 * gVideo's index-plus-vector tables directly, so tests can set state and check it without the
 * dialog. runDialog presses the page button; the dialogScript hook, registered in SetUp, queues
 * the script into the dialog's modal loop and keeps the code the loop ended with. The choose,
 * press, pick and clickAt helpers send the same events a user's action would.
 */
#pragma once
#include <wx/modalhook.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/batchMapImp.h"
#include "gui/fieldText.h"
#include "tests/window/mainWindow.h"
#include "video/palettes.h"
#include "video/video.h"

// One mapping as a test states it.
struct mappingRow {
    int32_t image;
    paletteKey key;
    int32_t x, y;
    float brightness = 1.0f;
    uint8_t data = 0;  // every tile-data byte, on a CHR-RAM game

    // Brightness is compared exactly as a float, so expected rows must use the same value the code
    // stores.
    bool operator==(const mappingRow& o) const {
        return image == o.image && key == o.key && x == o.x && y == o.y && brightness == o.brightness &&
               data == o.data;
    }
};

inline std::ostream& operator<<(std::ostream& out, const mappingRow& m) {
    // Lets gtest print rows in failure messages; data goes out as int so the byte shows as a
    // number, not a character.
    return out << "{image " << m.image << ", " << formatPaletteKey(m.key) << ", " << m.x << "," << m.y << ", "
               << m.brightness << ", data " << int(m.data) << "}";
}

// Runs the batch-mapping dialog's modal loop with a script: the script gets the dialog
// once the loop runs, and the hook keeps the result the loop ended with.
class dialogScript : public wxModalDialogHook {
public:
    std::function<void(batchMapImp&)> script;
    // runDialog resets this before each run, so it stays -1000 unless a batchMapImp dialog ended
    // during that run.
    int result = -1000;
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override {
        auto* batch = dynamic_cast<batchMapImp*>(dialog);
        // Any return value other than wxID_NONE makes ShowModal return it at once without showing,
        // so unexpected dialogs close as cancelled.
        if (!batch) return wxID_CANCEL;  // no other question is expected
        ++shown;
        // CallAfter queues the script, so it runs once the modal loop starts handling events, with
        // the dialog already showing.
        batch->CallAfter([this, batch] {
            script(*batch);
            // A script that leaves the dialog modal would hang the test, so the run is failed and
            // ended with -1.
            if (batch->IsModal()) {
                ADD_FAILURE() << "the script left the dialog open";
                batch->EndModal(-1);
            }
        });
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        // Only the batch dialog's code is kept, so other dialogs closing cannot overwrite it.
        if (dynamic_cast<batchMapImp*>(dialog)) result = dialog->GetReturnCode();
    }
};

// A game with a graphics pack made in memory (scale 2) and one recorded screen.
class batchMapTest : public mainWindowTest {
public:
    const paletteKey k1 = makePaletteKey(0x0f, 0x16, 0x30);
    const paletteKey k2 = makePaletteKey(0x0f, 0x12, 0x22);
    const paletteKey k3 = makePaletteKey(0x0f, 0x1a, 0x2a);
    const std::string screenName = "20240101120000X0000000000001";

    // The hook is active only between the base class's setup and teardown, so it covers the whole
    // test body.
    void SetUp() override {
        mainWindowTest::SetUp();
        hook.Register();
    }
    void TearDown() override {
        hook.Unregister();
        mainWindowTest::TearDown();
    }

    // Loads a game of that kind with an empty pack of the three images "a.png" (64x64,
    // green), "b.png" (128x64, blue) and "c.png" (32x32, red), and a recorded screen.
    void loadGame(bool chrRam) {
        const std::string rom = folder.file(chrRam ? "ramGame.nes" : "game.nes");
        // The second builder argument is 0 for the CHR-RAM game and 1 otherwise, and the two games
        // use different file names.
        writeFileBytes(rom, inesBuilder(1, chrRam ? 0 : 1).bytes());
        gCartridge->loadRom(rom);
        ASSERT_TRUE(gCartridge->loaded);
        gVideo->tileIdCount = tileIdCountOf(*gCartridge);
        gVideo->clearPack();
        gVideo->loadPack();
        gVideo->packScale = 2;
        packFolder = gVideo->packFolder;
        std::filesystem::create_directories(packFolder);
        writeImage(packFolder + "/a.png", wxSize(64, 64), *wxGREEN);
        writeImage(packFolder + "/b.png", wxSize(128, 64), *wxBLUE);
        writeImage(packFolder + "/c.png", wxSize(32, 32), *wxRED);
        // Images are registered only after their files are written.
        for (const char* name : {"a.png", "b.png", "c.png"}) gVideo->addPackImage(name);
        gVideo->loadEditorData();
        std::filesystem::create_directories(gVideo->editFolder);
        // The screen image is 256x240 and is named after screenName; the name and label lists each
        // get exactly one entry.
        writeImage(gVideo->editFolder + screenName + ".png", wxSize(256, 240), *wxLIGHT_GREY);
        gVideo->screenNames = {screenName};
        gVideo->screenLabels = {"/"};
    }

    static void writeImage(const std::string& path, const wxSize& size, const wxColour& colour) {
        wxImage image(size);
        image.SetRGB(wxRect(size), colour.Red(), colour.Green(), colour.Blue());
        // A fatal assertion in this helper returns only from the helper, so a failed save does not
        // stop the caller.
        ASSERT_TRUE(image.SaveFile(fromBytes(path), wxBITMAP_TYPE_PNG)) << path;
    }

    tileGroup& packGroup(int32_t tileId) {
        // -1 marks a tile with no group. A new group is appended and its position recorded; with 3
        // groups present, tile 5 gets index 3.
        if (gVideo->packGroupIndex[tileId] == -1) {
            gVideo->packGroupIndex[tileId] = static_cast<int32_t>(gVideo->packGroups.size());
            gVideo->packGroups.emplace_back();
            gVideo->packGroups.back().tileId = tileId;
        }
        return gVideo->packGroups[gVideo->packGroupIndex[tileId]];
    }
    static tileMapping mappingOf(const mappingRow& row) {
        tileMapping m;
        m.sourceIndex = row.image;
        m.paletteKey = row.key;
        // Every tile-data byte gets the same value, which is why a row holds only one byte.
        std::fill(std::begin(m.tileData), std::end(m.tileData), row.data);
        m.x = row.x;
        m.y = row.y;
        m.brightness = row.brightness;
        return m;
    }
    void setMappings(int32_t tileId, const std::vector<mappingRow>& rows) {
        tileGroup& group = packGroup(tileId);
        // Replaces the tile's mappings rather than adding to them.
        group.mappings.clear();
        for (const mappingRow& row : rows) group.mappings.push_back(mappingOf(row));
    }
    std::vector<mappingRow> mappingsOf(int32_t tileId) const {
        std::vector<mappingRow> rows;
        // A tile without a group reads back as no rows. Only tileData[0] is read, so rows compare
        // equal even when later bytes differ.
        if (gVideo->packGroupIndex[tileId] == -1) return rows;
        for (const tileMapping& m : gVideo->packGroups[gVideo->packGroupIndex[tileId]].mappings)
            rows.push_back({m.sourceIndex, m.paletteKey, m.x, m.y, m.brightness, m.tileData[0]});
        return rows;
    }
    // A first sighting of a tile on the recorded screen.
    void addSighting(int32_t tileId, paletteKey key, int32_t x, int32_t y, uint8_t data = 0) {
        // The first call for a tile creates its entry with defaultIndex 0; later calls append more
        // mappings to the same entry.
        if (gVideo->firstSightingIndex[tileId] == -1) {
            gVideo->firstSightingIndex[tileId] = static_cast<int32_t>(gVideo->firstSightings.size());
            gVideo->firstSightings.emplace_back();
            gVideo->firstSightings.back().tileId = tileId;
            gVideo->firstSightings.back().defaultIndex = 0;
        }
        // Sightings always use image 0 and brightness 1 and are marked as background.
        tileMapping sighting = mappingOf({0, key, x, y, 1.0f, data});
        sighting.isBackground = 1;
        gVideo->firstSightings[gVideo->firstSightingIndex[tileId]].mappings.push_back(sighting);
    }

    // Presses the page's "Batch mapping" button; the script runs inside the dialog's
    // modal loop. Returns the dialog's result.
    int runDialog(std::function<void(batchMapImp&)> script) {
        hook.script = std::move(script);
        // Reset so that a code left from an earlier run cannot pass for this one.
        hook.result = -1000;
        const int shownBefore = hook.shown;
        send(frame->batchMappingButton, wxEVT_BUTTON);
        // These checks run after send returns, by which time the modal run has ended through the
        // hook.
        EXPECT_EQ(hook.shown, shownBefore + 1) << "no dialog was shown";
        EXPECT_EQ(frame->batchMapWindow, nullptr) << "the dialog outlived its modal run";
        return hook.result;
    }

    // A selection made as the user makes it: the control changes, then it tells.
    template <class control>
    void choose(control* list, int entry) {
        // SetSelection emits no event in wxWidgets, so the matching event is sent by hand:
        // wxEVT_LISTBOX for list boxes, wxEVT_CHOICE otherwise.
        list->SetSelection(entry);
        send(list, list->IsKindOf(wxCLASSINFO(wxListBox)) ? wxEVT_LISTBOX : wxEVT_CHOICE);
    }
    void press(wxButton* button) { send(button, wxEVT_BUTTON); }
    void pick(wxFilePickerCtrl* picker, const std::string& path) {
        picker->SetPath(fromBytes(path));
        // SetPath does not notify either, so a change event carrying the same path goes through
        // the picker's own handler.
        wxFileDirPickerEvent event(wxEVT_FILEPICKER_CHANGED, picker, picker->GetId(), fromBytes(path));
        picker->GetEventHandler()->ProcessEvent(event);
    }
    void clickAt(wxWindow* panel, const wxPoint& point) {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        // The point is in the panel's own coordinates.
        event.SetPosition(point);
        event.SetEventObject(panel);
        panel->GetEventHandler()->ProcessEvent(event);
    }
    static std::vector<std::string> entries(const wxItemContainerImmutable* list) {
        std::vector<std::string> texts;
        for (unsigned i = 0; i < list->GetCount(); ++i) texts.push_back(toBytes(list->GetString(i)));
        return texts;
    }

    dialogScript hook;
    std::string packFolder;
};
