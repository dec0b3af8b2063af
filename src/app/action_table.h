// One row of the main window's table of actions.
#pragma once

#include <cstdint>

namespace kalvet {

class TfrmMain;

struct TActionDef {
    const char* Name;     // the component name, e.g. "miNew"
    const char* Caption;  // with its accelerator "&"
    const char* Shortcut; // portable key text ("Ctrl+N"), or nullptr
    const char* Hint;     // status bar and tool tip
    const char* Icon;     // freedesktop icon name, or nullptr
    // The command; nullptr while the command is not part of the program yet (the action
    // then stays disabled).
    void (TfrmMain::*Handler)();
    // Whether the action can run now; nullptr: whenever it has a handler.
    bool (TfrmMain::*Enabled)() const;
    bool Checkable;
    int32_t Tag;
};

} // namespace kalvet
