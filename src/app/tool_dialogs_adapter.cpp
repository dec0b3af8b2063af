// The text tools' questions through the window's dialogs.
#include "app/tool_dialogs_adapter.h"

#include "app/messages.h"

namespace kalvet {

// Passes each question of the text tools on to the window's dialogs, turning the string views into
// the strings those dialogs take. The one state kept between calls is the last chosen colour. The
// dialogs are held by reference and must outlive the adapter.
std::optional<std::string> TToolDialogsAdapter::InputBox(std::string_view prompt,
                                                         std::string_view preset) {
    return FDialogs.InputBox(msg::kProductName, std::string(prompt), std::string(preset));
}

std::optional<TColor> TToolDialogsAdapter::ChooseColor() {
    const std::optional<TColor> chosen = FDialogs.ChooseColor(FLastColor);
    // A cancelled chooser leaves FLastColor alone, so the next one opens on the last colour really
    // chosen.
    if (chosen) FLastColor = *chosen;
    return chosen;
}

std::optional<std::string> TToolDialogsAdapter::ChooseFile(std::string_view title,
                                                           std::string_view filterName,
                                                           std::string_view filterMask) {
    // The single name and mask become a one-entry filter list; the mask may hold several patterns
    // separated by ';'.
    return FDialogs.ChooseFile(std::string(title),
                               {TFileFilter{std::string(filterName), std::string(filterMask)}});
}

void TToolDialogsAdapter::ShowInformation(std::string_view text) {
    FDialogs.Message(msg::kProductName, std::string(text), TMsgIcon::Information, TMsgButtons::Ok);
}

} // namespace kalvet
