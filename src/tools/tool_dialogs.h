// What the text tools ask of the user: the main window passes its dialogs in through this
// interface (Qt dialogs in the program, scripted answers in tests and in kalvet-tool).
#pragma once

#include "platform/graphics.h"

#include <optional>
#include <string>
#include <string_view>

namespace kalvet {

// All texts are UTF-8; the boxes carry the caption "Kalvet Pro".
class IToolDialogs {
public:
    virtual ~IToolDialogs() = default;
    // An input box: the text entered, or no value when it is cancelled.
    [[nodiscard]] virtual std::optional<std::string> InputBox(std::string_view prompt,
                                                              std::string_view preset) = 0;
    // The colour chooser: the chosen colour (0x00BBGGRR), or no value when it is cancelled.
    // The chooser itself opens on the colour chosen last.
    [[nodiscard]] virtual std::optional<TColor> ChooseColor() = 0;
    // The file chooser with one filter; the path of the chosen file (which need not exist),
    // or no value when it is cancelled.
    [[nodiscard]] virtual std::optional<std::string> ChooseFile(std::string_view title,
                                                                std::string_view filterName,
                                                                std::string_view filterMask) = 0;
    // A message box with the information icon.
    virtual void ShowInformation(std::string_view text) = 0;
};

} // namespace kalvet
