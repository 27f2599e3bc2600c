#include <gtk/gtk.h>

#include <wx/display.h>
#include <wx/filepicker.h>

#include <filesystem>

#include "core/gameSession.h"
#include "gui/packEditorDrawing.h"
#include "tests/window/packEditor.h"
#include "tests/window/recordingFrame.h"

namespace {

TEST(packEditorDrawing, theFitComparesWholeQuotientsAndAClickMapsBackByTheSameTest) {
    struct fitCase {
        wxSize panel, image, fitted;
    };
    const fitCase fits[] = {
        {{310, 300}, {256, 240}, {320, 300}},  // both quotients 1: fitted to the height, cut on the right
        {{256, 256}, {512, 512}, {256, 256}},
        {{300, 100}, {256, 240}, {106, 100}},
        {{100, 300}, {256, 240}, {100, 93}},
        {{0, 300}, {256, 240}, {0, 0}},
        {{310, 0}, {256, 240}, {0, 0}},
        {{310, 300}, {0, 240}, {0, 0}},
        {{310, 300}, {256, 0}, {0, 0}},
        {{300, 200}, {16384, 1}, {0, 0}},  // a fitted height of nothing
    };
    for (const fitCase& c : fits) {
        EXPECT_EQ(fittedSize(c.panel, c.image), c.fitted) << c.panel.x << "x" << c.panel.y << " " << c.image.x << "x"
                                                          << c.image.y;
        const wxImage fitted = fitImage(wxImage(c.image.x > 0 ? c.image.x : 1, c.image.y > 0 ? c.image.y : 1), c.panel);
        if (c.image.x > 0 && c.image.y > 0) {
            EXPECT_EQ(fitted.IsOk(), c.fitted.x > 0);
        }
    }

    struct clickCase {
        wxSize panel, image;
        int scale;
        wxPoint click;
        bool taken;
        wxPoint at;
    };
    const clickCase clicks[] = {
        {{256, 256}, {512, 512}, 2, {100, 50}, true, {192, 96}},
        {{256, 256}, {512, 512}, 4, {100, 50}, true, {192, 96}},
        {{256, 256}, {512, 512}, 1, {100, 50}, true, {200, 96}},
        {{300, 256}, {512, 512}, 2, {280, 10}, false, {}},  // beyond the image drawn 256 wide
        {{256, 256}, {512, 256}, 2, {100, 200}, false, {}},  // below the image drawn 128 high
        {{0, 256}, {512, 512}, 2, {10, 10}, false, {}},
        {{256, 256}, {0, 0}, 2, {10, 10}, false, {}},
    };
    for (const clickCase& c : clicks) {
        wxPoint at(-1, -1);
        EXPECT_EQ(snapImageClick(c.panel, c.image, c.scale, c.click, at), c.taken) << c.click.x << "," << c.click.y;
        if (c.taken) {
            EXPECT_EQ(at, c.at);
        }
    }
}

class graphicsPackPage : public packEditorTest {};

// The screen choice and the entry texts of both list modes, on a CHR-ROM and a CHR-RAM game.
TEST_F(graphicsPackPage, theScreenChoiceAndTheEntriesShowTheScreensTheirTilesAndTheirMappings) {
    const std::string rom = writeGame("game", false);
    writeScreens("game", {{screenName(1),
                           "/",
                           {sightingLine(true, 37, 22, 39, 15, 120, 48), sightingLine(true, 5, 1, 2, 3, 0, 0),
                            sightingLine(false, 6, 1, 2, 3, 8, 8), sightingLine(true, 7, 4, 5, 6, 16, 16)},
                           {sightingLine(true, 37, 22, 39, 15, 120, 48), sightingLine(true, 5, 1, 2, 3, 0, 0),
                            sightingLine(false, 6, 1, 2, 3, 8, 8), sightingLine(true, 7, 4, 5, 6, 16, 16)}},
                          {screenName(2),
                           "title",
                           {sightingLine(true, 8, 1, 2, 3, 0, 8)},
                           {sightingLine(true, 8, 1, 2, 3, 0, 8), sightingLine(true, 37, 22, 39, 15, 40, 40),
                            sightingLine(false, 5, 1, 2, 3, 64, 64)}}});
    writePack("game",
              {"<ver>2", "<scale>4", "<img>a.png", "<img>b.png", "<tile>5,0,1,2,3,0,0,1,N",
               "<tile>5,1,1,2,3,16,0,0.5,N", "<tile>6,0,9,9,9,32,32,1,Y", "<tile>7,1,9,9,9,0,16,1,N"},
              {{"a.png", 64, 64, *wxRED}, {"b.png", 64, 64, *wxBLUE}});
    const std::vector<int> dataA = patternData(), dataB = patternData(0x0F);
    const std::string ramRom = writeGame("ramgame", true);
    writeScreens("ramgame", {{screenName(3),
                              "/",
                              {sightingLine(true, 9, 1, 2, 3, 0, 0, dataA), sightingLine(true, 10, 1, 2, 3, 8, 0, dataA)},
                              {}}});
    auto tileLine = [](const std::string& start, const std::vector<int>& data) {
        std::string line = start;
        for (int n : data) line += ", " + std::to_string(n);
        return line;
    };
    writePack("ramgame",
              {"<ver>2", "<img>a.png", tileLine("<tile>9,0,1,2,3,24,8,1,N", dataB),
               tileLine("<tile>10,0,1,2,3,40,8,1,N", dataA), tileLine("<tile>10,0,1,2,3,24,16,1,N", dataB)},
              {{"a.png", 64, 64, *wxRED}});

    const std::string mapped5 = "5,01,02,03->a.png,0,0,100%->b.png,16,0,50%";
    struct listCase {
        const char* what;
        std::string rom;
        int screen;  // -1: "All"
        bool showAll;
        std::vector<std::string> entries;
    };
    const listCase cases[] = {
        {"first sightings of a screen", rom, 0, false,
         {mapped5, "6,01,02,03-> Using default", "7,04,05,06", "37,16,27,0f"}},
        {"first sightings of another", rom, 1, false, {"8,01,02,03"}},
        {"every tile seen on it", rom, 1, true, {mapped5, "8,01,02,03", "37,16,27,0f"}},
        {"All: the names of the screens, never the labels", rom, -1, false,
         {mapped5, "6,01,02,03-> Using default", "7,04,05,06 @ " + screenName(1), "8,01,02,03 @ " + screenName(2),
          "37,16,27,0f @ " + screenName(1)}},
        {"All is the same with every tile", rom, -1, true,
         {mapped5, "6,01,02,03-> Using default", "7,04,05,06 @ " + screenName(1), "8,01,02,03 @ " + screenName(2),
          "37,16,27,0f @ " + screenName(1)}},
        {"CHR RAM: a mapping of other tile data is not shown", ramRom, 0, false,
         {"9,01,02,03", "10,01,02,03->a.png,40,8,100%"}},
    };
    for (const listCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (gCartridge->romPath != c.rom) {
            loadPackData(c.rom);
            ASSERT_TRUE(gCartridge->loaded);
            EXPECT_EQ(frame->screenShotChoice->GetSelection(), 0) << "a refresh selects the first entry";
            EXPECT_EQ(choiceTexts(frame->imageChoice).size(), gVideo->packImages.size());
            EXPECT_EQ(frame->imageChoice->GetSelection(), wxNOT_FOUND);
        }
        frame->showAllTilesCheck->SetValue(c.showAll);
        send(frame->showAllTilesCheck, wxEVT_CHECKBOX);
        chooseScreen(c.screen < 0 ? static_cast<int>(frame->screenShotChoice->GetCount()) - 1 : c.screen);
        EXPECT_EQ(entryTexts(), c.entries);
        for (unsigned i = 0; i < frame->tileList->GetCount(); ++i)
            EXPECT_EQ(frame->tileList->GetClientData(i), &frame->tileListItems[i]);
    }
    // CHR RAM: selecting an entry shows its own mapping, as its text does, never another
    // of its palette for other tile data; "Confirm selection" then keeps both where they are.
    struct selectionCase {
        int entry;
        wxString x, y;
        int image;
    };
    const selectionCase selections[] = {
        {0, "", "", wxNOT_FOUND},  // tile 9: its palette's only mapping is for other tile data
        {1, "40", "8", 0},         // tile 10: its own mapping, then one for other tile data
    };
    for (const selectionCase& c : selections) {
        SCOPED_TRACE(c.entry);
        setLocation("7", "7", "100");
        selectEntries({c.entry});
        EXPECT_EQ(frame->tileXText->GetValue(), c.x);
        EXPECT_EQ(frame->tileYText->GetValue(), c.y);
        EXPECT_EQ(frame->imageChoice->GetSelection(), c.image);
    }
    press(frame->confirmSelectionButton);
    const std::vector<tileMapping> tile10 = mappingsOf(10);
    ASSERT_EQ(tile10.size(), 2u);
    EXPECT_EQ(wxPoint(tile10[0].x, tile10[0].y), wxPoint(40, 8));
    EXPECT_EQ(wxPoint(tile10[1].x, tile10[1].y), wxPoint(24, 16));
    EXPECT_EQ(tile10[0].tileData[0], dataA[0]);
    frame->graphicsPackModified = false;  // nothing moved: the next load asks nothing
    EXPECT_EQ(choiceTexts(frame->screenShotChoice), (std::vector<std::string>{screenName(3), "All"}));

    loadPackData(rom);
    EXPECT_EQ(choiceTexts(frame->screenShotChoice), (std::vector<std::string>{screenName(1), "title", "All"}));
    EXPECT_TRUE(frame->scale4xRadio->GetValue()) << "the pack's scale is shown";
    EXPECT_EQ(choiceTexts(frame->imageChoice), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_FALSE(frame->graphicsPackModified);
    // The radios only set the scale, which the next save writes.
    frame->scale1xRadio->SetValue(true);
    send(frame->scale1xRadio, wxEVT_RADIOBUTTON);
    EXPECT_EQ(gVideo->packScale, 1);
    EXPECT_TRUE(frame->graphicsPackModified);
    press(frame->savePackDataButton);
    EXPECT_FALSE(frame->graphicsPackModified);
    EXPECT_EQ(hook.shown, 0);
    EXPECT_NE(readText(packFolder("game") + "/hires.txt").find("<scale>1\n"), std::string::npos);
}

// The screen shot with the outlines of the selected tiles, the tile enlarged, the chosen
// image with the tiles where "Confirm selection" would put them, and clicks on it.
TEST_F(graphicsPackPage, selectedTilesAreOutlinedPreviewedAndPlacedOnTheImageByClicks) {
    const std::string rom = writeGame("game", false);
    writeScreens("game", {{screenName(1),
                           "/",
                           {sightingLine(true, 20, 1, 2, 3, 16, 32), sightingLine(true, 21, 1, 2, 3, 40, 48),
                            sightingLine(true, 22, 1, 2, 3, -4, 0)},
                           {}},
                          {screenName(2), "/", {sightingLine(true, 23, 1, 2, 3, 0, 0)}, {}}});
    writePack("game", {"<ver>2", "<img>a.png", "<tile>21,0,1,2,3,64,32,0.75,Y"}, {{"a.png", 512, 512, *wxRED}});
    loadPackData(rom);
    ASSERT_EQ(frame->tileList->GetCount(), 3u);
    // Panels of known sizes: the screen shot at twice its size, the preview ten times.
    frame->screenShotPanel->SetSize(512, 480);
    frame->tilePreviewPanel->SetSize(80, 80);
    frame->imagePanel->SetSize(256, 256);

    selectEntries({0, 1, 2});
    wxImage shot = frame->screenShotBitmap.ConvertToImage();
    ASSERT_EQ(shot.GetSize(), wxSize(512, 480));
    const wxColour orange(255, 127, 0), blue(0, 127, 255), grey(128, 128, 128);
    struct pixelCase {
        int x, y;
        wxColour colour;
    };
    const pixelCase outlines[] = {
        // tile 20 at (16, 32): the first, orange over a blue shadow
        {40, 64, orange}, {40, 65, blue}, {32, 70, orange}, {33, 70, blue}, {48, 70, orange}, {49, 70, blue},
        {40, 80, orange}, {40, 81, blue}, {48, 80, grey}, {31, 70, grey}, {40, 63, grey},
        // tile 21 at (40, 48): white over black
        {88, 96, *wxWHITE}, {88, 97, *wxBLACK}, {96, 100, *wxWHITE}, {97, 100, *wxBLACK}, {96, 112, grey},
        // tile 22 at (-4, 0): the part inside the picture
        {4, 0, *wxWHITE}, {4, 1, *wxBLACK}, {8, 8, *wxWHITE}, {9, 8, *wxBLACK},
    };
    for (const pixelCase& p : outlines) EXPECT_EQ(colourAt(shot, p.x, p.y), p.colour) << p.x << "," << p.y;

    // The first tile enlarged: columns of values 3, 3, 1, 1, 2, 2, 0, 0 in the key's colours.
    wxImage preview = frame->tilePreviewBitmap.ConvertToImage();
    ASSERT_EQ(preview.GetSize(), wxSize(80, 80));
    for (int c = 0; c < 8; ++c) {
        const int v = testColumnValues[c];
        const int x = c * 10 + 5, y = 75;
        ASSERT_TRUE(preview.HasAlpha());
        EXPECT_EQ(preview.GetAlpha(x, y), v == 0 ? 0 : 255) << "column " << c;
        if (v != 0) {
            EXPECT_EQ(colourAt(preview, x, y), nesColour(v)) << "column " << c;
        }
    }
    // Tile 20 has no mapping: the image is cleared and the location texts stay.
    EXPECT_TRUE(frame->imagePanelCleared);
    EXPECT_EQ(frame->imageChoice->GetSelection(), wxNOT_FOUND);

    // Tile 21's mapping comes into the controls, and the image shows it outlined at its place.
    selectEntries({1});
    EXPECT_EQ(frame->tileXText->GetValue(), "64");
    EXPECT_EQ(frame->tileYText->GetValue(), "32");
    EXPECT_EQ(frame->brightnessText->GetValue(), "75");
    EXPECT_TRUE(frame->defaultForTileCheck->GetValue());
    EXPECT_EQ(frame->imageChoice->GetSelection(), 0);
    EXPECT_FALSE(frame->imagePanelCleared);
    wxImage image = frame->selectedImageBitmap.ConvertToImage();
    ASSERT_EQ(image.GetSize(), wxSize(256, 256));
    EXPECT_EQ(colourAt(image, 36, 16), orange);
    EXPECT_EQ(colourAt(image, 36, 17), blue);
    EXPECT_EQ(colourAt(image, 36, 20), *wxRED);

    // Two tiles at the typed location: the second keeps its screen offset times the scale.
    selectEntries({0, 1});
    EXPECT_EQ(frame->tileXText->GetValue(), "64") << "a tile without mappings leaves the texts";
    EXPECT_FALSE(frame->defaultForTileCheck->GetValue());
    chooseImage(0);
    image = frame->selectedImageBitmap.ConvertToImage();
    EXPECT_EQ(colourAt(image, 36, 16), orange);  // (64, 32) in the image
    EXPECT_EQ(colourAt(image, 60, 32), *wxWHITE);  // (64 + 24 x 2, 32 + 16 x 2)
    EXPECT_EQ(colourAt(image, 60, 33), *wxBLACK);

    // A click picks the tile-grid location under it, and the outlines follow.
    auto click = [this](int x, int y) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(wxPoint(x, y));
        down.SetEventObject(frame->imagePanel);
        frame->imagePanel->GetEventHandler()->ProcessEvent(down);
    };
    click(100, 50);
    EXPECT_EQ(frame->tileXText->GetValue(), "192");
    EXPECT_EQ(frame->tileYText->GetValue(), "96");
    image = frame->selectedImageBitmap.ConvertToImage();
    EXPECT_EQ(colourAt(image, 100, 48), orange);
    EXPECT_EQ(colourAt(image, 36, 16), *wxRED) << "the old outline is gone";
    frame->imagePanel->SetSize(300, 256);
    click(280, 10);
    EXPECT_EQ(frame->tileXText->GetValue(), "192") << "a click beyond the image changes nothing";

    // In All mode only the first selected tile stays selected.
    chooseScreen(2);
    ASSERT_EQ(frame->tileList->GetCount(), 4u);
    selectEntries({0, 1, 3});
    EXPECT_EQ(frame->selectedTileEntries(), std::vector<int>{0});
    shot = frame->screenShotBitmap.ConvertToImage();
    EXPECT_EQ(colourAt(shot, 40, 64), orange);
    EXPECT_EQ(colourAt(shot, 88, 96), nesColour(2)) << "the second tile's own pixel, not outlined";
}

// "Remove" renumbers the mappings and keeps the defaults; added images never overwrite
// another file of their name; "Load pack data" is refused during a game, and one that
// fails keeps the page without reading the unloaded game, and its pack to be saved.
TEST_F(graphicsPackPage, imagesAreRemovedAndAddedAndAFailedLoadKeepsThePage) {
    const std::string rom = writeGame("game", false);
    writeScreens("game", {{screenName(1), "/", {sightingLine(true, 10, 1, 2, 3, 0, 0)}, {}}});
    writePack("game",
              {"<ver>2", "<img>i0.png", "<img>i1.png", "<img>i2.png", "<tile>10,1,1,2,3,0,0,1,N",
               "<tile>10,2,4,5,6,8,0,1,Y", "<tile>11,2,1,2,3,8,0,1,N", "<tile>12,0,1,2,3,0,8,1,N",
               "<tile>13,1,1,2,3,0,0,1,Y"},
              {{"i0.png", 16, 16, *wxBLUE}, {"i1.png", 16, 16, *wxGREEN}, {"i2.png", 16, 16, *wxRED}});
    loadPackData(rom);
    EXPECT_NE(gVideo->packEditorRefresh, nullptr);

    chooseImage(1);
    press(frame->removeImageButton);
    EXPECT_EQ(choiceTexts(frame->imageChoice), (std::vector<std::string>{"i0.png", "i2.png"}));
    ASSERT_EQ(gVideo->packPixels.size(), 2u);
    EXPECT_EQ(gVideo->packPixels[1][0], 0xFF0000FFu) << "image 2's pixels moved with it";
    ASSERT_EQ(mappingsOf(10).size(), 1u);
    EXPECT_EQ(mappingsOf(10)[0].sourceIndex, 1);
    EXPECT_EQ(defaultOf(10), 0) << "the default names the same mapping";
    EXPECT_EQ(mappingsOf(11)[0].sourceIndex, 1);
    EXPECT_EQ(mappingsOf(12)[0].sourceIndex, 0);
    EXPECT_TRUE(mappingsOf(13).empty());
    EXPECT_EQ(defaultOf(13), -1);
    EXPECT_TRUE(std::filesystem::exists(packFolder("game") + "/i1.png"));
    EXPECT_TRUE(frame->graphicsPackModified);
    EXPECT_EQ(entryTexts(), std::vector<std::string>{"10,01,02,03-> Using default"});
    press(frame->savePackDataButton);
    EXPECT_FALSE(frame->graphicsPackModified);

    // Two different files named a.png: the second takes a free name; the same picture
    // again, or the pack's own file, is not copied again.
    std::filesystem::create_directories(folder.file("art1"));
    std::filesystem::create_directories(folder.file("art2"));
    writePicture(folder.file("art1/a.png"), 32, 32, *wxRED);
    writePicture(folder.file("art2/a.png"), 32, 32, *wxGREEN);
    writeFileBytes(folder.file("art2/notes.png"), {'h', 'i'});
    wxImage(4, 4).SaveFile(fromBytes(folder.file("art2/bitmap.png")), wxBITMAP_TYPE_BMP);
    struct addCase {
        std::string path;
        std::string added;  // empty: nothing added
    };
    const addCase adds[] = {
        {folder.file("art1/a.png"), "a.png"},     {folder.file("art2/a.png"), "a_2.png"},
        {folder.file("art1/a.png"), "a.png"},     {packFolder("game") + "/a_2.png", "a_2.png"},
        {folder.file("art2/notes.png"), ""},      {folder.file("art2/missing.png"), ""},
        {folder.file("art2/bitmap.png"), ""},  // pack images are PNG files, whatever their names
    };
    for (const addCase& a : adds) {
        SCOPED_TRACE(a.path);
        const size_t images = gVideo->packImages.size();
        pickImageFile(a.path);
        if (a.added.empty()) {
            EXPECT_EQ(gVideo->packImages.size(), images);
            continue;
        }
        ASSERT_EQ(gVideo->packImages.size(), images + 1);
        EXPECT_EQ(gVideo->packImages.back().fileName, a.added);
        EXPECT_EQ(gVideo->packImages.back().width, 32);
        EXPECT_EQ(frame->imageChoice->GetSelection(), static_cast<int>(images));
        EXPECT_EQ(toBytes(frame->imageChoice->GetStringSelection()), a.added);
        EXPECT_EQ(frame->selectedImage.GetSize(), wxSize(32, 32));
    }
    EXPECT_EQ(colourAt(readImageOf(packFolder("game") + "/a.png"), 0, 0), *wxRED) << "the first a.png is untouched";
    EXPECT_EQ(colourAt(readImageOf(packFolder("game") + "/a_2.png"), 0, 0), *wxGREEN);
    EXPECT_FALSE(std::filesystem::exists(packFolder("game") + "/a_3.png"));
    EXPECT_FALSE(std::filesystem::exists(packFolder("game") + "/notes.png"));
    EXPECT_FALSE(std::filesystem::exists(packFolder("game") + "/bitmap.png"));
    press(frame->savePackDataButton);

    // During a game the cartridge belongs to the game's loop.
    bool refusedInGame = false;
    const std::string other = writeGame("other", false);
    duringGame([&] {
        ASSERT_NE(gGameSession, nullptr);
        loadPackData(other);
        refusedInGame = gCartridge->romPath == rom && gVideo->packFolder == packFolder("game");
    });
    EXPECT_TRUE(refusedInGame);

    // A ROM that does not load: the pack and the screens stay, nothing reads the game.
    const std::vector<std::string> entries = entryTexts();
    const size_t images = gVideo->packImages.size();
    loadPackData(folder.file("missing.nes"));
    EXPECT_FALSE(gCartridge->loaded);
    EXPECT_EQ(entryTexts(), entries);
    EXPECT_EQ(choiceTexts(frame->screenShotChoice), (std::vector<std::string>{screenName(1), "All"}));
    EXPECT_EQ(gVideo->packImages.size(), images);
    selectEntries({0});
    EXPECT_FALSE(frame->tilePreviewBitmap.IsOk()) << "a preview from the unloaded game";
    press(frame->autoGenerateButton);
    EXPECT_EQ(gVideo->packImages.size(), images);
    // The pack still is the game's: it is saved where it was loaded, without a word.
    frame->scale4xRadio->SetValue(true);
    send(frame->scale4xRadio, wxEVT_RADIOBUTTON);
    ASSERT_TRUE(frame->graphicsPackModified);
    press(frame->savePackDataButton);
    EXPECT_EQ(hook.shown, 0);
    EXPECT_FALSE(frame->graphicsPackModified);
    EXPECT_NE(readText(packFolder("game") + "/hires.txt").find("<scale>4\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing"))) << "saved for the ROM that did not load";
    // And the question before the next load can save it there too.
    frame->scale1xRadio->SetValue(true);
    send(frame->scale1xRadio, wxEVT_RADIOBUTTON);
    hook.answer = wxID_YES;
    loadPackData(other);
    EXPECT_EQ(hook.shown, 1);
    EXPECT_EQ(gVideo->packFolder, packFolder("other"));
    EXPECT_NE(readText(packFolder("game") + "/hires.txt").find("<scale>1\n"), std::string::npos);
    EXPECT_FALSE(frame->graphicsPackModified);

    closeWindow();
    EXPECT_EQ(gVideo->packEditorRefresh, nullptr) << "the window's link outlived it";
}

// A save that fails says what failed: the game's pack is loaded, but its folder or
// file cannot be written.
TEST_F(graphicsPackPage, aFailedSaveSaysWhatFailed) {
    const std::string rom = writeGame("game", false);
    writePack("game", {"<ver>2", "<img>a.png"}, {{"a.png", 16, 16, *wxBLUE}});
    loadPackData(rom);
    ASSERT_TRUE(gVideo->packMatchesCartridge());
    const std::string pack = packFolder("game");
    std::filesystem::create_directories(pack + "/hires.txt.tmp");
    press(frame->savePackDataButton);
    std::filesystem::remove(pack + "/hires.txt.tmp");
    std::filesystem::remove_all(pack);
    writeFileBytes(pack, {'x'});
    press(frame->savePackDataButton);
    const std::string failed = "The graphics pack could not be saved: ";
    EXPECT_EQ(hook.messages, (std::vector<std::string>{failed + pack + "/hires.txt cannot be written.",
                                                        failed + "the folder " + pack + " cannot be made."}));
}

// The name GTK's button shows of a picked file, and whether it is shown cut.
bool pickerLabelCut(wxFilePickerCtrl* picker, std::string& shown) {
    std::vector<GtkWidget*> open = {picker->GetPickerCtrl()->GetHandle()};
    while (!open.empty()) {
        GtkWidget* widget = open.back();
        open.pop_back();
        if (GTK_IS_LABEL(widget)) {
            shown = gtk_label_get_text(GTK_LABEL(widget));
            return pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(widget)));
        }
        if (!GTK_IS_CONTAINER(widget)) continue;
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = g_list_last(children); child; child = child->prev) open.push_back(GTK_WIDGET(child->data));
        g_list_free(children);
    }
    shown = "(no label)";
    return true;
}

// The image picker's button takes the width of the name it shows, and a name of 240
// characters is cut, in the button and in the image choice, rather than widen the main
// window past the screen.
TEST_F(packEditorTest, pickedNamesFitTheirControlsAndLongOnesAreCut) {
    const std::string rom = writeGame("game", false);
    writePack("game", {"<ver>2"}, {});
    loadPackData(rom);
    const int screenWidth = wxDisplay(frame.get()).GetClientArea().width;
    const std::string longName = std::string(240, 'n') + ".png";
    for (const std::string& name : {std::string("retro.png"), longName}) {
        SCOPED_TRACE(name.size());
        writePicture(folder.file(name), 16, 16, *wxGREEN);
        pickImageFile(folder.file(name));
        settle(frame);
        processEvents(10);
        std::string shown;
        const bool cut = pickerLabelCut(frame->imageFilePicker, shown);
        if (name == longName) {
            EXPECT_LE(frame->GetSize().x, screenWidth) << "the name widened the window past the screen";
            EXPECT_EQ(frame->imageChoice->GetString(frame->imageChoice->GetSelection()), fromBytes(longName));
        } else {
            EXPECT_EQ(shown, name);
            EXPECT_FALSE(cut) << "the button shows its name cut";
        }
        settle(frame->graphicsPackPage);
        expectControlsWhole(frame->graphicsPackPage, "the page");
    }
}

}  // namespace

namespace {

// A long image name leaves the image panel its width: the choice and the picker's button
// take what the row has left and show the name cut, "Remove" stays beside them, and the
// picture is drawn at the panel's size. Short names are still shown whole.
TEST_F(packEditorTest, aLongImageNameLeavesTheImagePanelItsWidth) {
    const std::string rom = writeGame("game", false);
    writePack("game", {"<ver>2"}, {});
    loadPackData(rom);
    settle(frame->graphicsPackPage);
    const wxSize window = frame->GetSize();
    const int panelWidth = frame->imagePanel->GetSize().x;
    ASSERT_GT(panelWidth, 200);
    const struct {
        std::string name;
        bool cut;
    } names[] = {{"retro.png", false}, {std::string(71, 'n') + ".png", true}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.name.size());
        writePicture(folder.file(n.name), 64, 64, *wxGREEN);
        pickImageFile(folder.file(n.name));
        settle(frame);
        processEvents(10);
        settle(frame->graphicsPackPage);
        EXPECT_EQ(frame->GetSize(), window);
        EXPECT_EQ(frame->imagePanel->GetSize().x, panelWidth) << "the name took the picture's room";
        expectControlsWhole(frame->graphicsPackPage, "the page");
        EXPECT_LT(frame->removeImageButton->GetRect().GetRight(), frame->imagePanel->GetRect().GetLeft());
        std::string shown;
        EXPECT_EQ(pickerLabelCut(frame->imageFilePicker, shown), n.cut) << shown;
        EXPECT_EQ(frame->imageChoice->GetStringSelection(), fromBytes(n.name));
        const int side = std::min(frame->imagePanel->GetClientSize().x, frame->imagePanel->GetClientSize().y);
        EXPECT_EQ(frame->selectedImageBitmap.GetSize(), wxSize(side, side)) << "the picture fits its panel";
    }
    // The ROM picker's button is fitted the same way; its path field keeps the row's room.
    EXPECT_GT(frame->romFilePicker->GetTextCtrl()->GetSize().x, frame->romFilePicker->GetPickerCtrl()->GetSize().x);
}

}  // namespace
