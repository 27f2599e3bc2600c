#include <filesystem>

#include "tests/window/packEditor.h"

namespace {

class tileMapping : public packEditorTest {
public:
    // Selects the entries, then chooses the image and types the location, as a user
    // does: a selection loads the first tile's mapping into those controls.
    void confirm(const std::vector<int>& entries, int image, const wxString& x, const wxString& y,
                 const wxString& brightness, bool asDefault = false) {
        selectEntries(entries);
        if (image >= 0) chooseImage(image);
        else frame->imageChoice->SetSelection(wxNOT_FOUND);
        setLocation(x, y, brightness);
        frame->defaultForTileCheck->SetValue(asDefault);
        press(frame->confirmSelectionButton);
    }
    void cancel(const std::vector<int>& entries) {
        selectEntries(entries);
        press(frame->cancelSelectionButton);
    }
    std::string entry(int index) const { return toBytes(frame->tileList->GetString(index)); }
    static wxPoint placeOf(const ::tileMapping& m) { return wxPoint(m.x, m.y); }
};

// The image first, then the tiles, as a user may go: the image stays chosen and drawn
// with the selection, so a location clicked on it after the selection is what "Confirm
// selection" maps to. A tile with a mapping of its own brings that mapping's image.
TEST_F(tileMapping, anImageChosenBeforeTheTilesStaysChosenForConfirmSelection) {
    const std::string rom = writeGame("game", false);
    writeScreens("game", {{screenName(1),
                           "/",
                           {sightingLine(true, 20, 1, 2, 3, 16, 32), sightingLine(true, 21, 1, 2, 3, 24, 40),
                            sightingLine(true, 23, 1, 2, 3, 0, 8)},
                           {}}});
    writePack("game", {"<ver>2", "<img>a.png", "<img>b.png", "<tile>23,1,1,2,3,8,8,1,N"},
              {{"a.png", 256, 256, *wxRED}, {"b.png", 64, 64, *wxBLUE}});
    loadPackData(rom);
    chooseImage(0);
    for (const std::vector<int>& entries : std::vector<std::vector<int>>{{0}, {0, 1}}) {
        selectEntries(entries);
        EXPECT_EQ(frame->imageChoice->GetSelection(), 0);
        EXPECT_FALSE(frame->imagePanelCleared) << "the chosen image is no longer drawn";
    }
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(0, 0));
    down.SetEventObject(frame->imagePanel);
    frame->imagePanel->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(frame->tileXText->GetValue(), "0");
    press(frame->confirmSelectionButton);
    ASSERT_EQ(mappingsOf(20).size(), 1u) << "Confirm selection did nothing";
    EXPECT_EQ(mappingsOf(20)[0].sourceIndex, 0);
    EXPECT_EQ(placeOf(mappingsOf(20)[0]), wxPoint(0, 0));
    ASSERT_EQ(mappingsOf(21).size(), 1u);
    EXPECT_EQ(placeOf(mappingsOf(21)[0]), wxPoint(16, 16));

    selectEntries({2});
    EXPECT_EQ(frame->imageChoice->GetSelection(), 1) << "tile 23's own image";
    EXPECT_EQ(frame->tileXText->GetValue(), "8");
}

// "Confirm selection" places the tiles as they lay on the screen, updates rather than
// duplicates, and sets or clears the default; "Cancel selection" keeps the defaults
// naming the same mapping. On CHR RAM the tile data tell mappings apart.
TEST_F(tileMapping, confirmAndCancelEditTheSelectedTilesMappings) {
    const std::string rom = writeGame("game", false);
    writeScreens("game", {{screenName(1),
                           "/",
                           {sightingLine(true, 20, 1, 2, 3, 16, 32), sightingLine(true, 21, 1, 2, 3, 24, 40),
                            sightingLine(true, 22, 4, 5, 6, 0, 0), sightingLine(true, 22, 7, 8, 9, 8, 0),
                            sightingLine(true, 23, 1, 2, 3, 0, 8), sightingLine(true, 24, 1, 2, 3, 16, 0)},
                           {}}});
    writePack("game", {"<ver>2", "<img>a.png", "<img>b.png", "<tile>23,1,9,9,9,8,8,1,N"},
              {{"a.png", 256, 256, *wxRED}, {"b.png", 64, 64, *wxBLUE}});
    loadPackData(rom);
    ASSERT_EQ(entryTexts(), (std::vector<std::string>{"20,01,02,03", "21,01,02,03", "22,04,05,06", "22,07,08,09",
                                                      "23,01,02,03", "24,01,02,03"}));
    ASSERT_EQ(gVideo->packScale, 2);

    // Each tile keeps its offset from the first on the screen, times the scale.
    confirm({0, 1}, 0, "64", "128", "100");
    ASSERT_EQ(mappingsOf(20).size(), 1u);
    ASSERT_EQ(mappingsOf(21).size(), 1u);
    EXPECT_EQ(placeOf(mappingsOf(20)[0]), wxPoint(64, 128));
    EXPECT_EQ(placeOf(mappingsOf(21)[0]), wxPoint(80, 144));
    EXPECT_EQ(mappingsOf(21)[0].sourceIndex, 0);
    EXPECT_EQ(mappingsOf(21)[0].paletteKey, 0x03020001u);
    EXPECT_EQ(entry(0), "20,01,02,03->a.png,64,128,100%");
    EXPECT_EQ(entry(1), "21,01,02,03->a.png,80,144,100%");
    EXPECT_TRUE(frame->graphicsPackModified);

    // One tile confirmed again and again: its one mapping follows.
    struct confirmCase {
        const char* what;
        int image;  // -1: none chosen
        const char *x, *y, *brightness;
        wxPoint place;
        float brightnessAfter;
        std::string text;
    };
    const confirmCase cases[] = {
        {"a 16-pixel tile ends at the image's edge", 0, "240", "0", "100", {240, 0}, 1.0f,
         "24,01,02,03->a.png,240,0,100%"},
        {"one pixel further it would leave the image", 0, "248", "0", "100", {240, 0}, 1.0f,
         "24,01,02,03->a.png,240,0,100%"},
        {"nor may it start above", 0, "0", "-16", "100", {240, 0}, 1.0f, "24,01,02,03->a.png,240,0,100%"},
        {"brightness in percent", 0, "32", "16", "50", {32, 16}, 0.5f, "24,01,02,03->a.png,32,16,50%"},
        {"an empty brightness keeps the mapping's", 1, "48", "48", "", {48, 48}, 0.5f,
         "24,01,02,03->b.png,48,48,50%"},
        {"a location that is no number", 0, "x1", "0", "100", {48, 48}, 0.5f, "24,01,02,03->b.png,48,48,50%"},
        {"an empty location", 0, "", "0", "100", {48, 48}, 0.5f, "24,01,02,03->b.png,48,48,50%"},
        {"a brightness that is no number", 0, "0", "0", "dim", {48, 48}, 0.5f, "24,01,02,03->b.png,48,48,50%"},
        {"no image chosen", -1, "0", "0", "100", {48, 48}, 0.5f, "24,01,02,03->b.png,48,48,50%"},
        {"leading numbers count", 0, "8px", " 24", "75%", {8, 24}, 0.75f, "24,01,02,03->a.png,8,24,75%"},
        {"a fraction, read as in C whatever the locale", 0, "8", "24", "62.5", {8, 24}, 0.625f,
         "24,01,02,03->a.png,8,24,62.5%"},
    };
    for (const confirmCase& c : cases) {
        SCOPED_TRACE(c.what);
        confirm({5}, c.image, c.x, c.y, c.brightness);
        ASSERT_EQ(mappingsOf(24).size(), 1u);
        EXPECT_EQ(placeOf(mappingsOf(24)[0]), c.place);
        EXPECT_FLOAT_EQ(mappingsOf(24)[0].brightness, c.brightnessAfter);
        EXPECT_EQ(entry(5), c.text);
    }

    // The default: set, cleared by a confirm without the box, kept when another
    // palette of the tile is confirmed without it.
    confirm({2}, 0, "0", "0", "100", true);
    EXPECT_EQ(defaultOf(22), 0);
    confirm({2}, 0, "0", "0", "100", false);
    EXPECT_EQ(defaultOf(22), -1);
    confirm({2}, 0, "0", "0", "100", true);
    confirm({3}, 1, "16", "0", "100", false);
    EXPECT_EQ(mappingsOf(22).size(), 2u);
    EXPECT_EQ(defaultOf(22), 0);
    // A tile mapped for another palette gains a mapping for this one.
    confirm({4}, 0, "16", "16", "100");
    ASSERT_EQ(mappingsOf(23).size(), 2u);
    EXPECT_EQ(mappingsOf(23)[0].paletteKey, 0x09090009u);
    EXPECT_EQ(placeOf(mappingsOf(23)[0]), wxPoint(8, 8));
    EXPECT_EQ(mappingsOf(23)[1].paletteKey, 0x03020001u);
    EXPECT_EQ(entry(4), "23,01,02,03->a.png,16,16,100%");

    // Cancelling a mapping before the default keeps the default on its mapping; an
    // entry without a mapping of its palette keeps its text.
    confirm({3}, 1, "16", "0", "100", true);
    EXPECT_EQ(defaultOf(22), 1);
    cancel({2});
    EXPECT_EQ(mappingsOf(22).size(), 1u);
    EXPECT_EQ(defaultOf(22), 0);
    EXPECT_EQ(entry(2), "22,04,05,06-> Using default");
    const std::string before = entry(2);
    cancel({2});
    EXPECT_EQ(entry(2), before);
    cancel({3});
    EXPECT_TRUE(mappingsOf(22).empty());
    EXPECT_EQ(defaultOf(22), -1);
    EXPECT_EQ(entry(3), "22,07,08,09");
    cancel({0, 1});
    EXPECT_EQ(entry(0), "20,01,02,03");
    EXPECT_EQ(entry(1), "21,01,02,03");
    EXPECT_TRUE(mappingsOf(20).empty());

    // CHR RAM: two contents of one tile in one palette get a mapping each, and a second
    // confirm moves them.
    press(frame->savePackDataButton);
    const std::string ramRom = writeGame("ramgame", true);
    writeScreens("ramgame", {{screenName(2),
                              "/",
                              {sightingLine(true, 9, 1, 2, 3, 0, 0, patternData()),
                               sightingLine(true, 9, 1, 2, 3, 8, 0, patternData(0x0F))},
                              {}}});
    writePack("ramgame", {"<ver>2", "<img>a.png"}, {{"a.png", 64, 64, *wxRED}});
    loadPackData(ramRom);
    ASSERT_EQ(frame->tileList->GetCount(), 2u);
    confirm({0, 1}, 0, "0", "0", "100");
    confirm({0, 1}, 0, "16", "32", "100");
    ASSERT_EQ(mappingsOf(9).size(), 2u);
    EXPECT_EQ(placeOf(mappingsOf(9)[0]), wxPoint(16, 32));
    EXPECT_EQ(placeOf(mappingsOf(9)[1]), wxPoint(32, 32));
    EXPECT_EQ(mappingsOf(9)[0].tileData[0], testLowPlane);
    EXPECT_EQ(mappingsOf(9)[1].tileData[0], 0x0F);
    EXPECT_EQ(hook.shown, 0);
}

// "Auto generate" in screen mode: the screen's unmapped background tiles drawn where
// they were seen, into an image that takes a free name; in All mode: numbered sheets.
TEST_F(tileMapping, autoGenerateDrawsTheUnmappedTilesIntoNewImages) {
    const std::string rom = writeGame("game", false);
    writeScreens("game", {{screenName(1),
                           "/",
                           {sightingLine(true, 30, 1, 2, 3, 0, 0), sightingLine(true, 31, 4, 5, 6, 8, 16),
                            sightingLine(false, 32, 1, 2, 3, 32, 32), sightingLine(true, 33, 1, 2, 3, 40, 40),
                            sightingLine(true, 34, 1, 2, 3, 48, 48), sightingLine(true, 35, 1, 2, 3, -4, 64),
                            sightingLine(true, 36, 1, 2, 3, 252, 232)},
                           {}},
                          {screenName(2), "/", {sightingLine(true, 37, 1, 2, 3, 64, 64)}, {}}});
    writePack("game", {"<ver>2", "<img>p.png", "<tile>33,0,7,7,7,0,0,1,Y", "<tile>34,0,1,2,3,0,0,1,N"},
              {{"p.png", 16, 16, *wxBLUE}});
    loadPackData(rom);
    chooseScreen(0);

    press(frame->autoGenerateButton);
    const std::string image = screenName(1) + ".png";
    ASSERT_EQ(gVideo->packImages.size(), 2u);
    EXPECT_EQ(gVideo->packImages[1].fileName, image);
    EXPECT_EQ(gVideo->packImages[1].width, 512);
    EXPECT_EQ(gVideo->packImages[1].height, 480);
    EXPECT_EQ(choiceTexts(frame->imageChoice), (std::vector<std::string>{"p.png", image}));
    EXPECT_TRUE(frame->graphicsPackModified);
    struct mappedCase {
        int tileId;
        size_t mappings;
        wxPoint place;  // of the last mapping
    };
    const mappedCase mapped[] = {
        {30, 1, {0, 0}}, {31, 1, {16, 32}},
        {32, 0, {}},  // first seen as a sprite
        {33, 1, {0, 0}},  // its default stands for every palette
        {34, 1, {0, 0}},  // already mapped in its palette
        {35, 0, {}},  {36, 0, {}},  // partly off the screen
        {37, 0, {}},  // another screen's
    };
    for (const mappedCase& m : mapped) {
        SCOPED_TRACE(m.tileId);
        const std::vector<::tileMapping> mappings = mappingsOf(m.tileId);
        ASSERT_EQ(mappings.size(), m.mappings);
        if (m.mappings == 0) continue;
        EXPECT_EQ(placeOf(mappings.back()), m.place);
        if (m.tileId == 30 || m.tileId == 31) {
            EXPECT_EQ(mappings.back().sourceIndex, 1);
            EXPECT_FLOAT_EQ(mappings.back().brightness, 1.0f);
        }
    }
    // Columns of values 3, 3, 1, 1, 2, 2, 0, 0, each two pixels wide at scale 2.
    const wxImage drawn = readImageOf(packFolder("game") + "/" + image);
    ASSERT_EQ(drawn.GetSize(), wxSize(512, 480));
    ASSERT_TRUE(drawn.HasAlpha());
    EXPECT_EQ(colourAt(drawn, 1, 1), nesColour(3));
    EXPECT_EQ(colourAt(drawn, 5, 15), nesColour(1));
    EXPECT_EQ(colourAt(drawn, 9, 0), nesColour(2));
    EXPECT_EQ(drawn.GetAlpha(9, 0), 255);
    EXPECT_EQ(drawn.GetAlpha(13, 0), 0);
    EXPECT_EQ(colourAt(drawn, 16, 32), nesColour(6));
    for (const wxPoint& empty : {wxPoint(64, 64), wxPoint(80, 80), wxPoint(96, 96), wxPoint(0, 128), wxPoint(128, 128)})
        EXPECT_EQ(drawn.GetAlpha(empty.x, empty.y), 0) << empty.x << "," << empty.y;

    // Nothing left to map: an empty image is still made, and the earlier one is kept.
    press(frame->autoGenerateButton);
    ASSERT_EQ(gVideo->packImages.size(), 3u);
    EXPECT_EQ(gVideo->packImages[2].fileName, screenName(1) + "_2.png");
    EXPECT_EQ(colourAt(readImageOf(packFolder("game") + "/" + image), 1, 1), nesColour(3));
    EXPECT_EQ(mappingsOf(30).size(), 1u);

    // All mode: 300 variants fill sheet 1 and 44 cells of sheet 2, the rest black.
    press(frame->savePackDataButton);
    const std::string sheetRom = writeGame("sheets", false);
    std::vector<std::string> variants;
    for (int n = 0; n < 300; ++n) variants.push_back(sightingLine(n % 2 == 0, n / 2, n % 2 + 1, 2, 3, 0, 0));
    writeScreens("sheets", {{screenName(3), "/", variants, {}}});
    loadPackData(sheetRom);
    chooseScreen(1);
    ASSERT_TRUE(frame->packEditorAllMode());
    press(frame->autoGenerateButton);
    ASSERT_EQ(choiceTexts(frame->imageChoice), (std::vector<std::string>{"1.png", "2.png"}));
    EXPECT_EQ(gVideo->packImages[0].width, 256);
    struct cellCase {
        int tileId, variant;
        int image;
        wxPoint place;
    };
    const cellCase cells[] = {
        {0, 0, 0, {0, 0}}, {0, 1, 0, {16, 0}}, {7, 1, 0, {240, 0}}, {8, 0, 0, {0, 16}},
        {127, 1, 0, {240, 240}}, {128, 0, 1, {0, 0}}, {149, 1, 1, {176, 32}},
    };
    for (const cellCase& c : cells) {
        SCOPED_TRACE(c.tileId);
        const std::vector<::tileMapping> mappings = mappingsOf(c.tileId);
        ASSERT_EQ(mappings.size(), 2u);
        EXPECT_EQ(mappings[size_t(c.variant)].sourceIndex, c.image);
        EXPECT_EQ(placeOf(mappings[size_t(c.variant)]), c.place);
    }
    const wxImage second = readImageOf(packFolder("sheets") + "/2.png");
    ASSERT_EQ(second.GetSize(), wxSize(256, 256));
    EXPECT_EQ(colourAt(second, 177, 33), nesColour(3)) << "cell 43";
    for (const wxPoint& black : {wxPoint(193, 33), wxPoint(255, 255)}) {
        EXPECT_EQ(colourAt(second, black.x, black.y), *wxBLACK) << black.x << "," << black.y;
        EXPECT_TRUE(!second.HasAlpha() || second.GetAlpha(black.x, black.y) == 255);
    }
    // Nothing left to map: no sheet. The refresh chose the first screen again.
    chooseScreen(1);
    press(frame->autoGenerateButton);
    EXPECT_EQ(gVideo->packImages.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(packFolder("sheets") + "/3.png"));

    // With 1.png in the folder the sheets are 2.png and 3.png. The run's edits are
    // dropped, as "Discard" would.
    frame->graphicsPackModified = false;
    std::filesystem::remove(packFolder("sheets") + "/2.png");
    loadPackData(sheetRom);
    chooseScreen(1);
    press(frame->autoGenerateButton);
    EXPECT_EQ(choiceTexts(frame->imageChoice), (std::vector<std::string>{"2.png", "3.png"}));
    EXPECT_TRUE(std::filesystem::exists(packFolder("sheets") + "/3.png"));
    EXPECT_EQ(hook.shown, 0);
}

}  // namespace
