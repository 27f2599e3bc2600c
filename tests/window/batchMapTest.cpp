#include <algorithm>
#include <filesystem>

#include "tests/window/batchMapPack.h"

namespace {

// The pack of a CHR-ROM game, its groups made out of tile-id order: image a ("a.png")
// holds mappings of tiles 18, 19, 21, 22 and 40 in two or three palettes, tile 20's only
// mapping lies in image b, and tile 22's first mapping is its default.
class chrRomPack : public batchMapTest {
public:
    void SetUp() override {
        batchMapTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadGame(false));
        buildPack();
        addSighting(18, k1, 8, 16);
        addSighting(18, k3, 40, 48);
        addSighting(18, k2, 120, 200);
        addSighting(19, k2, 64, 8);
    }
    void buildPack() {
        gVideo->packGroups.clear();
        std::fill(gVideo->packGroupIndex.get(), gVideo->packGroupIndex.get() + gVideo->packTileIdCount, -1);
        setMappings(40, {{0, k1, 32, 32}});
        setMappings(18, {{0, k1, 0, 0}});
        setMappings(19, {{0, k1, 16, 0}, {0, k2, 16, 16}});
        setMappings(20, {{1, k1, 0, 48, 0.75f}});
        setMappings(21, {{0, k2, 0, 16}});
        setMappings(22, {{0, k1, 48, 0}, {0, k3, 48, 32}});
        packGroup(22).defaultIndex = 0;
    }
    const std::vector<int32_t> tiles = {18, 19, 20, 21, 22, 40};
};

struct listCase {
    int source, first;  // entries chosen; first -1 chooses none
    std::vector<std::string> firstTexts, lastTexts, paletteTexts;
};

// The lists follow the choices, and the panels show the images with the chosen tiles
// outlined; a click on the target image picks the tile under it.
TEST_F(chrRomPack, listsFollowTheChoicesAndThePanelsShowThem) {
    const std::vector<std::string> imageA = {"18,0f,16,30,100%", "19,0f,16,30,100%", "19,0f,12,22,100%",
                                             "21,0f,12,22,100%", "22,0f,16,30,100%", "22,0f,1a,2a,100%",
                                             "40,0f,16,30,100%"};
    const listCase cases[] = {
        {2, -1, {}, {}, {}},  // no mapping uses c.png
        {1, 0, {"20,0f,16,30,75%"}, {}, {}},
        {0, 0, imageA, {"19", "22", "40"}, {"0f,16,30", "0f,1a,2a", "0f,12,22"}},
        {0, 2, imageA, {"21"}, {"0f,12,22"}},
        {0, 6, imageA, {}, {}},  // the last entry, and a tile never recorded
    };
    gVideo->addPackImage("missing.png");  // an image whose file is gone: 0x0
    const int result = runDialog([&](batchMapImp& dialog) {
        EXPECT_EQ(frame->batchMapWindow, &dialog);
        EXPECT_EQ(dialog.GetParent(), nullptr);
        EXPECT_EQ(dialog.GetTitle(), "Batch mapping");
        for (long flag : {wxCAPTION, wxSYSTEM_MENU, wxCLOSE_BOX}) EXPECT_TRUE(dialog.HasFlag(flag)) << flag;
        EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
        const std::vector<std::string> images = {"a.png", "b.png", "c.png", "missing.png"};
        EXPECT_EQ(entries(dialog.sourceImageChoice), images);
        EXPECT_EQ(entries(dialog.targetImageChoice), images);
        EXPECT_EQ(dialog.sourceImageChoice->GetSelection(), wxNOT_FOUND);
        EXPECT_EQ(dialog.targetImageChoice->GetSelection(), wxNOT_FOUND);
        for (const listCase& c : cases) {
            SCOPED_TRACE("source " + std::to_string(c.source) + ", first " + std::to_string(c.first));
            choose(dialog.sourceImageChoice, c.source);
            EXPECT_EQ(entries(dialog.firstTileList), c.firstTexts);
            EXPECT_TRUE(dialog.lastTileList->IsEmpty());
            EXPECT_TRUE(dialog.paletteList->IsEmpty());
            if (c.first < 0) continue;
            choose(dialog.firstTileList, c.first);
            EXPECT_EQ(entries(dialog.lastTileList), c.lastTexts);
            EXPECT_EQ(entries(dialog.paletteList), c.paletteTexts);
        }

        // a.png (64x64) fitted into the source panel, square, with tiles 18 and 40
        // outlined: 16x16 image pixels at (0, 0) and (32, 32).
        choose(dialog.sourceImageChoice, 0);
        choose(dialog.firstTileList, 0);
        choose(dialog.lastTileList, 2);
        const wxSize panel = dialog.sourcePanel->GetSize();
        const int side = panel.x < panel.y ? panel.x : panel.y;
        ASSERT_TRUE(dialog.sourceBitmap.IsOk());
        wxImage shown = dialog.sourceBitmap.ConvertToImage();
        ASSERT_EQ(shown.GetSize(), wxSize(side, side));
        const int left = side * 32 / 64, width = side * 16 / 64;
        const auto colourAt = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= shown.GetWidth() || y >= shown.GetHeight()) {
                ADD_FAILURE() << x << "," << y << " outside " << shown.GetWidth() << "x" << shown.GetHeight();
                return wxColour();
            }
            return wxColour(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y));
        };
        EXPECT_EQ(colourAt(0, 0), *wxWHITE);
        EXPECT_EQ(colourAt(1, 1), *wxBLACK);
        EXPECT_EQ(colourAt(left, left), *wxWHITE);
        EXPECT_EQ(colourAt(left + width, left + width / 2), *wxWHITE);
        EXPECT_EQ(colourAt(left + width + 1, left + width / 2), *wxBLACK);
        EXPECT_EQ(colourAt(left - 2, left + width / 2), *wxGREEN);
        EXPECT_EQ(colourAt(width / 2, left), *wxGREEN);

        // A palette shows the recorded screen with the sighting outlined.
        choose(dialog.paletteList, 1);
        shown = dialog.sourceBitmap.ConvertToImage();
        const wxSize screen = shown.GetSize();
        EXPECT_EQ(colourAt(screen.x * 40 / 256, screen.y * 48 / 240), *wxWHITE);
        EXPECT_EQ(colourAt(screen.x * 40 / 256 + 1, screen.y * 48 / 240 + 1), *wxBLACK);
        EXPECT_EQ(colourAt(screen.x / 2, screen.y / 2), *wxLIGHT_GREY);
        EXPECT_EQ(colourAt(0, 0), *wxLIGHT_GREY) << "the first and last tiles are not shown on the screen";

        // The target image b.png (128x64) at pack scale 2: a click that lands on image
        // pixel (37, 21) picks the tile at (32, 16), which is then outlined.
        choose(dialog.targetImageChoice, 1);
        EXPECT_EQ(dialog.targetImageWidth, 128);
        EXPECT_EQ(dialog.targetImageHeight, 64);
        const wxSize target = dialog.targetPanel->GetSize();
        const float ratio = 128 / 64 > target.x / target.y ? 128.0f / target.x : 64.0f / target.y;
        wxPoint click(-1, -1);
        for (int p = 0; p < target.x && click.x < 0; ++p)
            if (int(p * ratio) == 37) click.x = p;
        for (int p = 0; p < target.y && click.y < 0; ++p)
            if (int(p * ratio) == 21) click.y = p;
        ASSERT_GE(click.x, 0);
        ASSERT_GE(click.y, 0);
        clickAt(dialog.targetPanel, click);
        EXPECT_EQ(dialog.locationXText->GetValue(), "32");
        EXPECT_EQ(dialog.locationYText->GetValue(), "16");
        shown = dialog.targetBitmap.ConvertToImage();
        const wxSize fitted = shown.GetSize();
        EXPECT_EQ(colourAt(fitted.x * 32 / 128, fitted.y * 16 / 64), *wxWHITE);
        EXPECT_EQ(colourAt(fitted.x * 32 / 128 + 1, fitted.y * 16 / 64 + 1), *wxBLACK);
        EXPECT_EQ(colourAt(fitted.x * 16 / 128, fitted.y * 16 / 64), *wxBLUE);
        // The far corner of the panel lies below or right of the picture.
        clickAt(dialog.targetPanel, wxPoint(target.x - 1, target.y - 1));
        EXPECT_EQ(dialog.locationXText->GetValue(), "32");
        EXPECT_EQ(dialog.locationYText->GetValue(), "16");

        // An image that cannot be read shows nothing, and clicks on it do nothing.
        choose(dialog.targetImageChoice, 3);
        EXPECT_FALSE(dialog.targetBitmap.IsOk());
        EXPECT_EQ(dialog.targetImageWidth, 0);
        clickAt(dialog.targetPanel, wxPoint(1, 1));
        EXPECT_EQ(dialog.locationXText->GetValue(), "32");
        press(dialog.cancelButton);
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(frame->graphicsPackModified);
}

struct addCase {
    const char* what;
    int first, last, palette, target;  // entries chosen
    const char *x, *y, *brightness;
    int result;  // 0: "Add mappings" did nothing, "Cancel" closed the dialog
    std::vector<std::pair<int32_t, std::vector<mappingRow>>> changed;  // every other tile stays as it was
    const char* pageEntry = nullptr;  // an entry of the refreshed page's tile list
};

TEST_F(chrRomPack, addMappingsCopiesTheRangeIntoTheNewPaletteImageAndPlace) {
    const addCase cases[] = {
        {"tiles 18 to 22 into palette 0f,1a,2a of b.png at (16, 32)", 0, 1, 1, 1, "16", "32", "100", 1,
         {{18, {{0, k1, 0, 0}, {1, k3, 16, 32}}},
          {19, {{0, k1, 16, 0}, {0, k2, 16, 16}, {1, k3, 32, 32}}},
          {20, {{1, k1, 0, 48, 0.75f}, {1, k3, 16, 80}}},  // its source mapping lies in b.png
          {22, {{0, k1, 48, 0}, {1, k3, 64, 32}}}},         // its mapping in that palette replaced
         "18,0f,1a,2a->b.png,16,32,100%"},
        {"the first's own palette, at the first's place, into c.png at 50%", 0, 1, 0, 2, "0", "0", "50", 1,
         {{18, {{2, k1, 0, 0, 0.5f}}},
          {19, {{2, k1, 16, 0, 0.5f}, {0, k2, 16, 16}}},
          {20, {{2, k1, 0, 48, 0.5f}}},
          {22, {{2, k1, 48, 0, 0.5f}, {0, k3, 48, 32}}}}},
        {"from tile 19 to (0, 200): tile 20 would be at x -16, tile 22 lies beyond a.png", 1, 0, 0, 0, "0", "200",
         "100", 1,
         {{19, {{0, k1, 16, 0}, {0, k2, 0, 200}}}, {22, {{0, k1, 48, 0}, {0, k3, 48, 32}, {0, k2, 32, 200}}}}},
        {"an empty brightness", 0, 1, 1, 1, "16", "32", "", 0, {}},
        {"a brightness that is no number", 0, 1, 1, 1, "16", "32", "abc", 0, {}},
        {"an empty X", 0, 1, 1, 1, "", "32", "100", 0, {}},
        {"a Y that is no number", 0, 1, 1, 1, "16", "y", "100", 0, {}},
    };
    for (const addCase& c : cases) {
        SCOPED_TRACE(c.what);
        buildPack();
        std::map<int32_t, std::vector<mappingRow>> expected;
        for (int32_t t : tiles) expected[t] = mappingsOf(t);
        for (const auto& change : c.changed) expected[change.first] = change.second;
        frame->graphicsPackModified = false;
        frame->tileList->Clear();
        frame->imageChoice->Clear();
        bool stayedOpen = false;
        const int result = runDialog([&](batchMapImp& dialog) {
            choose(dialog.sourceImageChoice, 0);
            choose(dialog.firstTileList, c.first);
            choose(dialog.lastTileList, c.last);
            choose(dialog.paletteList, c.palette);
            choose(dialog.targetImageChoice, c.target);
            dialog.locationXText->SetValue(c.x);
            dialog.locationYText->SetValue(c.y);
            dialog.brightnessPercentText->SetValue(c.brightness);
            press(dialog.addMappingsButton);
            stayedOpen = dialog.IsModal();
            if (stayedOpen) press(dialog.cancelButton);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(stayedOpen, c.result == 0);
        for (int32_t t : tiles) EXPECT_EQ(mappingsOf(t), expected[t]) << "tile " << t;
        EXPECT_EQ(packGroup(22).defaultIndex, 0);
        EXPECT_EQ(frame->graphicsPackModified, c.result == 1);
        // Only a result other than 0 refreshes the page.
        EXPECT_EQ(frame->imageChoice->GetCount(), c.result == 1 ? gVideo->packImages.size() : 0u);
        EXPECT_EQ(frame->tileList->IsEmpty(), c.result == 0);
        if (c.pageEntry) {
            const std::vector<std::string> page = entries(frame->tileList);
            EXPECT_NE(std::find(page.begin(), page.end(), c.pageEntry), page.end()) << ::testing::PrintToString(page);
        }
    }
}

struct pickCase {
    const char* what;
    std::string picked;  // the file chosen in the picker
    std::string added;   // the name it is added under; empty: not added
    wxSize size;         // of the added image
};

// Picked files join the pack under a name of the pack folder that no other file has,
// and the dialog's results: "Cancel" 0, the close box the toolkit's cancel identifier.
TEST_F(chrRomPack, pickedFilesJoinThePackWithoutReplacingAnyOtherFile) {
    const std::string picked = folder.file("picked");
    std::filesystem::create_directories(picked);
    writeImage(picked + "/new.png", wxSize(24, 16), *wxCYAN);
    writeImage(picked + "/b.png", wxSize(16, 16), *wxRED);
    writeImage(picked + "/c.png", wxSize(32, 32), *wxRED);
    writeFileBytes(picked + "/notes.png", {'n', 'o', 't', 'e', 's'});
    wxImage(4, 4).SaveFile(fromBytes(picked + "/bitmap.png"), wxBITMAP_TYPE_BMP);
    const std::string packB = readText(packFolder + "/b.png");
    const pickCase cases[] = {
        {"a new name", picked + "/new.png", "new.png", wxSize(24, 16)},
        {"the name of another picture of the pack", picked + "/b.png", "b_2.png", wxSize(16, 16)},
        {"that name again", picked + "/b.png", "b_3.png", wxSize(16, 16)},
        {"the pack's own file", packFolder + "/a.png", "a.png", wxSize(64, 64)},
        {"the same picture as the pack's file of that name", picked + "/c.png", "c.png", wxSize(32, 32)},
        {"a file that is no image", picked + "/notes.png", "", wxSize()},
        {"a picture of another format under a PNG's name", picked + "/bitmap.png", "", wxSize()},
    };
    const int result = runDialog([&](batchMapImp& dialog) {
        for (const pickCase& c : cases) {
            SCOPED_TRACE(c.what);
            const size_t images = gVideo->packImages.size();
            pick(dialog.targetFilePicker, c.picked);
            if (c.added.empty()) {
                EXPECT_EQ(gVideo->packImages.size(), images);
                EXPECT_EQ(dialog.targetImageChoice->GetCount(), images);
                continue;
            }
            ASSERT_EQ(gVideo->packImages.size(), images + 1);
            EXPECT_EQ(gVideo->packImages.back().fileName, c.added);
            EXPECT_EQ(wxSize(gVideo->packImages.back().width, gVideo->packImages.back().height), c.size);
            EXPECT_EQ(entries(dialog.targetImageChoice).back(), c.added);
            EXPECT_EQ(dialog.targetImageChoice->GetSelection(), int(images));
            EXPECT_EQ(dialog.sourceImageChoice->GetCount(), 3u);
            EXPECT_EQ(wxSize(dialog.targetImageWidth, dialog.targetImageHeight), c.size);
            EXPECT_TRUE(dialog.targetBitmap.IsOk());
        }
        press(dialog.cancelButton);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readText(packFolder + "/b.png"), packB) << "the pack's b.png was replaced";
    EXPECT_FALSE(std::filesystem::exists(packFolder + "/notes.png"));
    EXPECT_FALSE(std::filesystem::exists(packFolder + "/bitmap.png"));
    EXPECT_EQ(gVideo->packImages.size(), 8u) << "Cancel takes back no image";
    EXPECT_TRUE(frame->graphicsPackModified);
    EXPECT_EQ(frame->imageChoice->GetCount(), 0u) << "Cancel refreshed the page";

    const int closed = runDialog([&](batchMapImp& dialog) { dialog.Close(); });
    EXPECT_EQ(closed, wxID_CANCEL);
    EXPECT_NE(closed, 0);
    EXPECT_EQ(frame->imageChoice->GetCount(), 8u) << "the close box did not refresh the page";

    // Escape is "Cancel", from whichever control has the focus.
    for (bool inList : {false, true}) {
        frame->imageChoice->Clear();
        const int escaped = runDialog([&](batchMapImp& dialog) {
            wxWindow* focus = inList ? static_cast<wxWindow*>(dialog.paletteList) : dialog.locationXText;
            focus->SetFocus();
            pressEscape(focus);
            EXPECT_FALSE(dialog.IsModal()) << "Escape left the dialog open";
        });
        EXPECT_EQ(escaped, 0);
        EXPECT_EQ(frame->imageChoice->GetCount(), 0u) << "Escape refreshed the page as the close box does";
    }
}

// On a CHR-RAM game a new mapping takes the source mapping's tile data, and a mapping
// in the new palette for other tile data is kept.
TEST_F(batchMapTest, onACartridgeWithChrRamTheTileDataComesFromTheSourceMapping) {
    ASSERT_NO_FATAL_FAILURE(loadGame(true));
    setMappings(5, {{0, k1, 0, 0, 1.0f, 1}, {0, k2, 16, 0, 1.0f, 2}});
    setMappings(6, {{0, k1, 16, 0, 1.0f, 3}, {0, k3, 0, 32, 1.0f, 4}});
    addSighting(5, k3, 8, 8, 1);
    const int result = runDialog([&](batchMapImp& dialog) {
        choose(dialog.sourceImageChoice, 0);
        EXPECT_EQ(entries(dialog.firstTileList),
                  (std::vector<std::string>{"5,0f,16,30,100%", "5,0f,12,22,100%", "6,0f,16,30,100%",
                                            "6,0f,1a,2a,100%"}));
        choose(dialog.firstTileList, 0);
        choose(dialog.lastTileList, 0);
        choose(dialog.paletteList, 0);
        choose(dialog.targetImageChoice, 1);
        dialog.locationXText->SetValue("0");
        dialog.locationYText->SetValue("16");
        press(dialog.addMappingsButton);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(mappingsOf(5), (std::vector<mappingRow>{{0, k1, 0, 0, 1.0f, 1}, {0, k2, 16, 0, 1.0f, 2},
                                                      {1, k3, 0, 16, 1.0f, 1}}));
    EXPECT_EQ(mappingsOf(6), (std::vector<mappingRow>{{0, k1, 16, 0, 1.0f, 3}, {0, k3, 0, 32, 1.0f, 4},
                                                      {1, k3, 16, 16, 1.0f, 3}}));
}

}  // namespace
