#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <wx/display.h>

#include "gui/gameMessages.h"
#include "tests/window/packEditor.h"
#include "tests/window/recordingFrame.h"

namespace {

std::string sizeText(const wxSize& size) { return std::to_string(size.x) + "x" + std::to_string(size.y); }

// The message bar on the screen the test runs on: the build runs it under X servers of
// 1366x768, 1366x700 and 1280x720 too. The main window opens as the program opens it,
// with a game's pack, screens and rules loaded.
class messageBarFit : public packEditorTest {
public:
    void SetUp() override {
        packEditorTest::SetUp();
        std::filesystem::create_directories(shots);
        const wxRect screen = wxDisplay().GetGeometry();
        screenSize = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        if (const char* asked = std::getenv("MIRVO_TEST_SCREEN")) {
            ASSERT_EQ(screenSize, asked) << "the X server is not the one asked for";
        }
        const std::string rom = writeGame("game", false);
        writeScreens("game", {{screenName(1), "/", {sightingLine(true, 5, 1, 2, 3, 0, 0)}, {}}});
        const std::string image = screenName(1) + ".png";
        writePack("game", {"<ver>2", "<img>" + image, "<tile>5,0,1,2,3,0,0,1,N"}, {{image, 64, 64, *wxRED}});
        std::ofstream rules(packFolder("game") + "/audio.txt");
        for (int i = 0; i < 9; ++i) rules << "<music>" << 10 * i << ",7f" << i << ",N,0,N,0,0,-1,,N,\n";
        rules.close();
        loadPackData(rom);
        press(frame->loadAudioPackButton);
        // The screen shot shown, with a tile outlined on it.
        chooseScreen(0);
        selectEntries({0});
        settle(frame);
    }

    // Each page shown in turn: its controls whole, at their places on the screen, and a
    // screenshot of it. The pages' sizes, by page.
    std::map<std::string, std::string> checkPages(const std::string& when) {
        const wxRect screen = wxDisplay(frame).GetGeometry();
        std::map<std::string, std::string> sizes;
        for (size_t index = 0; index < frame->notebook->GetPageCount(); ++index) {
            wxWindow* page = frame->notebook->GetPage(index);
            showPage(page);
            wxString title = frame->notebook->GetPageText(index);
            const std::string where = title.utf8_string() + " " + when + " on " + screenSize;
            expectControlsWhole(page, where);
            for (wxWindow* control : page->GetChildren())
                EXPECT_TRUE(screen.Contains(control->GetScreenRect())) << describe(control) << " on " << where;
            sizes[title.utf8_string()] = sizeText(page->GetSize());
            processEvents(10);
            title.Replace(" ", "");
            const std::string file =
                shots + "/bar-" + screenSize + "-" + when + "-" + std::to_string(index + 1) + title.utf8_string() + ".png";
            EXPECT_TRUE(saveScreenshot(frame, file)) << file;
        }
        return sizes;
    }

    // The bar's Close button, pressed as a click presses it.
    static void pressClose(gameMessageBar* bar) {
        GtkWidget* button = findButton(bar->GetHandle());
        ASSERT_NE(button, nullptr) << "no Close button in the bar";
        gtk_button_clicked(GTK_BUTTON(button));
    }
    static GtkWidget* findButton(GtkWidget* widget) {
        if (GTK_IS_BUTTON(widget)) return widget;
        if (!GTK_IS_CONTAINER(widget)) return nullptr;
        GtkWidget* found = nullptr;
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child && !found; child = child->next) found = findButton(GTK_WIDGET(child->data));
        g_list_free(children);
        return found;
    }

    const std::string shots = MIRVO_BINARY_DIR "/screenshots";
    std::string screenSize;
};

// "Start game" with a file that is no ROM: the bar shows within the window's size, the
// pages give up its room and every control stays whole on the screen; Close gives the
// pages their room back, the window still the size it was.
TEST_F(messageBarFit, theBarShowsWithinTheWindowAndClosingGivesThePagesTheirRoomBack) {
    const wxRect screen = wxDisplay(frame).GetGeometry();
    const std::string opened = sizeText(frame->GetSize());
    EXPECT_TRUE(screen.Contains(frame->GetScreenRect())) << "the window leaves the screen";
    const std::map<std::string, std::string> before = checkPages("before");
    const wxSize page = frame->generalPage->GetSize();

    const std::string notRom = folder.file("notnes.nes");
    writeFileBytes(notRom, {'h', 'i', '\n'});
    frame->romFilePicker->SetPath(fromBytes(notRom));
    press(frame->startGameButton);
    gameMessageBar* bar = findGameMessageBar(*frame);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->message, "Game not started: notnes.nes: not an iNES file");
    settle(frame);
    EXPECT_EQ(sizeText(frame->GetSize()), opened) << "the bar changed the window's size";
    EXPECT_TRUE(screen.Contains(frame->GetScreenRect())) << "the window leaves the screen";
    EXPECT_TRUE(bar->IsShownOnScreen());
    EXPECT_TRUE(frame->GetClientRect().Contains(bar->GetRect()));
    EXPECT_FALSE(bar->GetRect().Intersects(frame->notebook->GetRect())) << "the bar covers the pages";
    checkPages("shown");
    EXPECT_EQ(sizeText(frame->generalPage->GetSize()), sizeText(page - wxSize(0, bar->GetSize().y)))
        << "the pages give the bar its room";

    ASSERT_NO_FATAL_FAILURE(pressClose(bar));
    settle(frame);
    EXPECT_FALSE(bar->IsShown());
    EXPECT_EQ(sizeText(frame->GetSize()), opened);
    const std::map<std::string, std::string> after = checkPages("closed");
    EXPECT_EQ(after, before) << "the pages have their room back";
}

// A bar taller than the lists can give grows the window by the rest only, and Close
// takes that back.
TEST_F(messageBarFit, aBarTallerThanTheListsCanGiveGrowsTheWindowUntilItCloses) {
    const wxSize opened = frame->GetSize();
    const int page = frame->audioPackPage->GetSize().y;
    std::string lines = "Save state not written: game.sta: Is a directory";
    for (int i = 0; i < 4; ++i) lines += "\nSave state not written: game.sta: Is a directory";
    auto* bar = new gameMessageBar(frame);
    bar->show(lines);
    settle(frame);
    ASSERT_GT(bar->GetSize().y, frame->ruleListHeight - frame->ruleList->GetMinSize().y)
        << "the bar is not taller than the lists give";
    EXPECT_GT(frame->GetSize().y, opened.y);
    EXPECT_LT(frame->GetSize().y, opened.y + bar->GetSize().y) << "the lists gave nothing";
    for (size_t index = 0; index < frame->notebook->GetPageCount(); ++index) {
        wxWindow* shown = frame->notebook->GetPage(index);
        showPage(shown);
        expectControlsWhole(shown, frame->notebook->GetPageText(index).utf8_string() + " under a tall bar");
    }
    ASSERT_NO_FATAL_FAILURE(pressClose(bar));
    settle(frame);
    EXPECT_EQ(bar->message, "");
    EXPECT_EQ(sizeText(frame->GetSize()), sizeText(opened));
    EXPECT_EQ(frame->audioPackPage->GetSize().y, page);
}

}  // namespace
