#include "gui/gameMessages.h"

#include <wx/sizer.h>

#include "base/log.h"
#include "core/cartridge.h"
#include "core/globals.h"
#include "gui/fieldText.h"
#include "gui/generated/fraMirvo.h"

namespace {

const char* const barName = "gameMessageBar";

const char* failureHeading(saveFailure::kind what) {
    return what == saveFailure::batteryFile ? "Battery save not written: " : "Save state not written: ";
}

// The bar names files without their folders, which the log has: a line of the bar does
// not wrap, and the files are the picked ROM and its neighbours.
std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

gameMessageBar::gameMessageBar(fraMirvo* owner) : wxInfoBar(owner), frame(owner) {
    SetName(barName);
    frame->GetSizer()->Insert(0, this, 0, wxEXPAND);
    // The toolkit's Close hides the bar without a dismissal of its own.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Dismiss(); });
}

// A long line is cut rather than the window widened past the screen.
void gameMessageBar::show(const std::string& text) {
    if (!IsShown()) heightBefore = frame->GetSize().y;
    message = text;
    ShowMessage(fromBytes(text), wxICON_WARNING);
    frame->fitToPages();
}

void gameMessageBar::Dismiss() {
    message.clear();
    const bool grew = frame->GetMinSize().y > heightBefore;
    wxInfoBar::Dismiss();
    frame->fitToPages();
    if (grew) frame->SetSize(wxSize(frame->GetSize().x, heightBefore));
}

gameMessageBar* findGameMessageBar(wxWindow& frame) {
    return dynamic_cast<gameMessageBar*>(frame.FindWindow(barName));
}

void dismissGameMessage(wxWindow& frame) {
    gameMessageBar* bar = findGameMessageBar(frame);
    if (bar && bar->IsShown()) bar->Dismiss();
}

std::string gameNotStartedLine(const std::string& romPath, const std::string& loadProblem) {
    return "Game not started: " + romPath + ": " + loadProblem;
}

std::string gameOutcomeText(const std::string& romPath, const std::string& loadProblem,
                            const std::vector<saveFailure>& failures) {
    std::string text;
    if (!loadProblem.empty()) text = gameNotStartedLine(fileName(romPath), loadProblem);
    // The battery file first: it holds the game's own progress.
    for (saveFailure::kind what : {saveFailure::batteryFile, saveFailure::stateFile}) {
        for (const saveFailure& failure : failures) {
            if (failure.what != what) continue;
            if (!text.empty()) text += "\n";
            text += failureHeading(failure.what) + fileName(failure.path) + ": " + failure.problem;
        }
    }
    return text;
}

void tellGameOutcome(fraMirvo& frame) {
    const std::string loadProblem = gCartridge && !gCartridge->loaded ? gCartridge->loadProblem : "";
    const std::string romPath = gCartridge ? gCartridge->romPath : "";
    if (!loadProblem.empty()) writeLog(gameNotStartedLine(romPath, loadProblem));
    const std::string text = gameOutcomeText(romPath, loadProblem, takeSaveFailures());
    if (text.empty()) return;
    gameMessageBar* bar = findGameMessageBar(frame);
    if (!bar) bar = new gameMessageBar(&frame);
    bar->show(text);
}
