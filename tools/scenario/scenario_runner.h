#pragma once
// Runs one scenario: builds its sandbox, plays its statements against the real program over
// the fault layer and the scripted dialogs, and collects what it prints.

#include "runtime/headless/transcript.h"
#include "scenario/scenario.h"

#include <vector>

namespace tavix::scenario {

using headless::OutputLine;

enum class RunStatus {
    Completed, // every statement ran, or the program ended
    Stopped,   // a dialog went unanswered or a statement could not be carried out: exit 1
};

struct RunResult {
    std::vector<OutputLine> lines;
    RunStatus status = RunStatus::Completed;
    int stoppedAtLine = 0;
};

RunResult RunScenario(const Scenario& scenario);

// The client area of Start at its design size: the window of 5100 x 7410 twips less its
// frame, title bar and menu bar.
inline constexpr float kStartClientHeight = 4395;
inline constexpr float kStartClientWidth = 7290;

} // namespace tavix::scenario
