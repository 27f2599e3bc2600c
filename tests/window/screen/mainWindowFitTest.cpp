#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "audio/audio.h"
#include "core/sysMemory.h"
#include "tests/window/packEditor.h"
#include "tests/window/recordingFrame.h"

namespace {

// The main window as the program shows it, with a game's pack, screens, audio rules and
// RAM loaded: it fits a 1366x768 screen with a title bar and a panel.
class mainWindowFit : public packEditorTest {
public:
    void SetUp() override {
        packEditorTest::SetUp();
        std::filesystem::create_directories(shots);
        const std::string rom = writeGame("game", false);
        writeScreens("game", {{screenName(1), "/", {sightingLine(true, 5, 1, 2, 3, 0, 0)}, {}},
                              {screenName(2), "/", {sightingLine(true, 6, 4, 5, 6, 8, 8)}, {}}});
        const std::string image = screenName(1) + ".png";
        writePack("game", {"<ver>2", "<img>" + image, "<tile>5,0,1,2,3,0,0,1,N"}, {{image, 64, 64, *wxRED}});
        std::ofstream rules(packFolder("game") + "/audio.txt");
        rules << "<mp3>theme.ogg\n";
        for (int i = 0; i < 7; ++i)
            rules << "<music>" << 10 * i << ",7f" << i << ",Y,3,Y,4," << i % 4 << "," << i % 3 - 2 << ",A1==$1,Y,\n";
        rules.close();
        loadPackData(rom);
        send(frame->loadAudioPackButton, wxEVT_BUTTON);
        // Every byte marked with the value it had before.
        for (int i = 0; i < 0x800; ++i) gSysMemory->ram[i] = static_cast<uint8_t>(i);
        frame->refreshRamViewer();
        for (int i = 0; i < 0x800; ++i) gSysMemory->ram[i] = static_cast<uint8_t>(i + 0x77);
        frame->refreshRamViewer();
    }

    void resizeTo(const wxSize& size) {
        frame->SetSize(size);
        frame->Centre();
        ASSERT_TRUE(settleAtSize(frame, size))
            << "asked for " << size.x << "x" << size.y << ", have " << frame->GetSize().x << "x" << frame->GetSize().y;
    }

    // Every column of a report list shows its heading and cells whole, and together the
    // columns take no more than the list's width.
    void checkColumns(wxListCtrl* list, const std::set<int>& freeText, const std::string& where) {
        int total = 0;
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT);
            list->GetColumn(c, column);
            std::vector<wxString> cells;
            if (!freeText.count(c))
                for (long row = 0; row < list->GetItemCount(); ++row) cells.push_back(list->GetItemText(row, c));
            EXPECT_GE(list->GetColumnWidth(c), neededColumnWidth(list->GetParent(), column.GetText(), cells))
                << "column " << c << " \"" << column.GetText() << "\" on " << where;
            total += list->GetColumnWidth(c);
        }
        EXPECT_LE(total, list->GetClientSize().x) << where;
    }

    const std::string shots = MIRVO_BINARY_DIR "/screenshots";
};

// At its minimum and at 1366x700 every page is whole: each label, each choice with its
// longest entry, the rule list's columns and the RAM viewer's marked bytes. Each page
// is saved as a screenshot for a person to look at.
TEST_F(mainWindowFit, everyPageIsWholeAtTheMinimumAndAt1366x700) {
    const wxSize minimum = frame->GetMinSize();
    EXPECT_LE(minimum.x, 1366);
    EXPECT_LE(minimum.y, 700);
    for (const wxSize& size : {minimum, wxSize(1366, 700)}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        const std::string at = std::to_string(size.x) + "x" + std::to_string(size.y);
        for (size_t index = 0; index < frame->notebook->GetPageCount(); ++index) {
            wxWindow* page = frame->notebook->GetPage(index);
            showPage(page);
            wxString title = frame->notebook->GetPageText(index);
            expectControlsWhole(page, title.utf8_string() + " at " + at);
            processEvents(10);
            title.Replace(" ", "");
            const std::string file = shots + "/main-" + at + "-" + std::to_string(index + 1) + title.utf8_string() + ".png";
            EXPECT_TRUE(saveScreenshot(frame, file)) << file;
        }
        // The conditions and the file names are free text, which may be longer.
        checkColumns(frame->ruleList, {4, 6}, "the rule list at " + at);
        checkColumns(frame->ramList, {}, "the RAM viewer at " + at);
    }
    EXPECT_EQ(toBytes(frame->ramList->GetItemText(0x7f, 16)), "76(ff)") << "the bytes are marked";
}

// The tile list and the rule list take the height the window gains.
TEST_F(mainWindowFit, theListsGrowWithTheWindow) {
    const wxSize minimum = frame->GetMinSize();
    struct listCase {
        wxWindow* page;
        wxWindow* list;
    };
    const listCase lists[] = {{frame->graphicsPackPage, frame->tileList}, {frame->audioPackPage, frame->ruleList}};
    for (const listCase& c : lists) {
        showPage(c.page);
        ASSERT_NO_FATAL_FAILURE(resizeTo(minimum));
        settle(c.page);
        const int before = c.list->GetSize().y;
        ASSERT_NO_FATAL_FAILURE(resizeTo(minimum + wxSize(0, 200)));
        settle(c.page);
        EXPECT_GE(c.list->GetSize().y, before + 100) << describe(c.list);
    }
}

// Forced below its minimum, as a window manager that ignores the size hints or
// `xdotool windowsize` forces it, the window shows part of its pages: every control
// keeps its size, and GTK is never given less room than it draws a control in (which
// under the build's G_DEBUG=fatal-criticals ends the run).
TEST_F(mainWindowFit, aWindowForcedBelowItsMinimumKeepsItsControlsWhole) {
    const wxSize forced(300, 300);
    for (size_t index = 0; index < frame->notebook->GetPageCount(); ++index) {
        wxWindow* page = frame->notebook->GetPage(index);
        showPage(page);
        // Straight to the X server, past the toolkit's own minimum.
        gdk_window_resize(gtk_widget_get_window(frame->GetHandle()), forced.x, forced.y);
        ASSERT_TRUE(settleAtSize(frame, forced)) << "the window was not forced to 300x300";
        const std::string where = frame->notebook->GetPageText(index).utf8_string() + " at 300x300";
        expectControlsWhole(page, where);
        EXPECT_GE(frame->notebook->GetSize().y, frame->notebook->GetMinSize().y) << where;
        frame->SetSize(frame->GetMinSize());
        ASSERT_TRUE(settleAtSize(frame, frame->GetMinSize()));
    }
}

}  // namespace
