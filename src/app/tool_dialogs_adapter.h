// The text tools' questions asked through the window's dialogs: the input box, the colour
// chooser (opened on the colour chosen last) and the file chooser, all captioned "Kalvet Pro".
#pragma once

#include "app/user_dialogs.h"
#include "tools/tool_dialogs.h"

namespace kalvet {

class TToolDialogsAdapter final : public IToolDialogs {
public:
    explicit TToolDialogsAdapter(IUserDialogs& dialogs) : FDialogs(dialogs) {}

    // The window's input box gives its preset back when it is cancelled, so the answer is
    // never empty of a value: Cancel reads as the preset.
    std::optional<std::string> InputBox(std::string_view prompt, std::string_view preset) override;
    std::optional<TColor> ChooseColor() override;
    std::optional<std::string> ChooseFile(std::string_view title, std::string_view filterName,
                                          std::string_view filterMask) override;
    void ShowInformation(std::string_view text) override;

    // The colour the chooser opens on: the last one chosen (black at first).
    [[nodiscard]] TColor LastColor() const { return FLastColor; }

private:
    IUserDialogs& FDialogs;
    TColor FLastColor = clBlack;
};

} // namespace kalvet
