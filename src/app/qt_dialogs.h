// The user-dialogs interface on Qt: message boxes, the input box, file and colour choosers.
#pragma once

#include "app/user_dialogs.h"

// Implements the program's questions to the user with Qt, converting at the edge so that callers
// see only standard strings and the program's own types. A forward declaration is enough here,
// because the header only stores the pointer.
class QWidget;

namespace kalvet {

class TQtDialogs final : public IUserDialogs {
public:
    explicit TQtDialogs(QWidget* parent) : FParent(parent) {}
    TMsgAnswer Message(const std::string& caption, const std::string& text, TMsgIcon icon,
                       TMsgButtons buttons) override;
    std::string InputBox(const std::string& caption, const std::string& prompt,
                         const std::string& preset) override;
    std::vector<std::string> OpenFiles(const std::vector<TFileFilter>& filters) override;
    // The default argument follows the static type of the call, so it must agree with the one in
    // the interface.
    std::optional<std::string> SaveFile(const std::vector<TFileFilter>& filters,
                                        const std::string& defaultExtension = {}) override;
    std::optional<TColor> ChooseColor(TColor initial) override;
    std::optional<std::string> ChooseFile(const std::string& title,
                                          const std::vector<TFileFilter>& filters) override;

private:
    // Parent of each dialog shown; not owned, so it must outlive this object's use.
    QWidget* FParent;
};

} // namespace kalvet
