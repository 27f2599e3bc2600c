#pragma once
#include <string>
#include <vector>

#include <wx/infobar.h>

#include "core/saveFailures.h"

class fraMirvo;

// The main window's message about the last "Start game": why the ROM did not load, or
// which of the player's saves the game could not write. A bar above the pages, shown
// once the game has ended (a dialog during the game would stall it) and whether or not
// the log could be written.
// It shows within the window's size: the pages give up its room, and the window grows
// only by what they cannot give, which it gives back when the bar closes.
class gameMessageBar : public wxInfoBar {
public:
    explicit gameMessageBar(fraMirvo* frame);
    void show(const std::string& text);
    void Dismiss() override;

    std::string message;  // what the bar shows, empty while hidden

private:
    fraMirvo* frame;
    int heightBefore = 0;  // the window's height before the bar showed
};

// The frame's bar, or null before it has shown a message.
gameMessageBar* findGameMessageBar(wxWindow& frame);
// Before a start: the last start's message goes.
void dismissGameMessage(wxWindow& frame);
// After the game (or the load that started none): the ROM's load problem, which is
// logged here, and the saves that failed since the last message, each logged when it
// failed.
void tellGameOutcome(fraMirvo& frame);

// The log's line for a ROM that did not load.
std::string gameNotStartedLine(const std::string& romPath, const std::string& loadProblem);
// The bar's message: one line for a ROM that did not load and one per save that
// failed, the battery file first; empty when there is nothing to tell.
std::string gameOutcomeText(const std::string& romPath, const std::string& loadProblem,
                            const std::vector<saveFailure>& failures);
