// How the main window talks to the user: messages, questions, input boxes, file and colour
// choosers. The program shows Qt dialogs; tests answer from a script and read the log.
#pragma once

#include "platform/graphics.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kalvet {

enum class TMsgIcon : uint8_t { Information, Warning, Error, Question };
enum class TMsgButtons : uint8_t { Ok, YesNo, YesNoCancel };
enum class TMsgAnswer : uint8_t { Ok, Yes, No, Cancel };

// One entry of a file dialog's filter list as the forms write it: "Strony HTML" and
// "*.html;*.htm".
struct TFileFilter {
    std::string Description;
    std::string Patterns;
};

// The filter list in Qt's form, entries joined by ";;": "description (p1 p2)". Patterns are
// split at ';', empty ones dropped, and "*.*" becomes "*" so that files without a dot show.
[[nodiscard]] std::string QtFilterString(const std::vector<TFileFilter>& filters);

// All texts are UTF-8; paths are the system's file names.
class IUserDialogs {
public:
    virtual ~IUserDialogs() = default;
    virtual TMsgAnswer Message(const std::string& caption, const std::string& text, TMsgIcon icon,
                               TMsgButtons buttons) = 0;
    // The answer, or preset when the box is cancelled.
    virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& preset) = 0;
    // Existing files chosen, in the order the dialog returns them; empty when cancelled.
    virtual std::vector<std::string> OpenFiles(const std::vector<TFileFilter>& filters) = 0;
    // A file name to save to (the dialog asked before overwriting); nothing when cancelled.
    // defaultExtension (without the dot) is added to a name typed without an extension.
    virtual std::optional<std::string> SaveFile(const std::vector<TFileFilter>& filters,
                                                const std::string& defaultExtension = {}) = 0;
    // A colour (0x00BBGGRR); nothing when cancelled.
    virtual std::optional<TColor> ChooseColor(TColor initial) = 0;
    // One file named in an open dialog with this title; the name is not checked, so the file
    // need not exist. Nothing when cancelled.
    virtual std::optional<std::string> ChooseFile(const std::string& title,
                                                  const std::vector<TFileFilter>& filters) = 0;
};

// Scripted answers for tests. Every call is logged as one line ("Message: <text>",
// "InputBox: <prompt>", "OpenFiles", "SaveFile", "ChooseColor", "ChooseFile: <title>") and takes
// the next answer of its kind; a call without a prepared answer throws std::logic_error, so an
// unexpected question fails the test.
class TScriptedDialogs final : public IUserDialogs {
public:
    std::deque<TMsgAnswer> Answers;
    std::deque<std::string> Inputs;
    std::deque<std::vector<std::string>> OpenResults;
    std::deque<std::optional<std::string>> SaveResults;
    std::deque<std::optional<TColor>> ColorResults;
    // The colour each colour chooser opened on.
    std::vector<TColor> ColorInitials;
    std::deque<std::optional<std::string>> ChooseFileResults;
    std::vector<std::string> Log;
    // The icons and captions of the messages, in step with the "Message:" lines of Log.
    std::vector<TMsgIcon> Icons;
    std::vector<std::string> Captions;

    TMsgAnswer Message(const std::string& caption, const std::string& text, TMsgIcon icon,
                       TMsgButtons buttons) override;
    std::string InputBox(const std::string& caption, const std::string& prompt,
                         const std::string& preset) override;
    std::vector<std::string> OpenFiles(const std::vector<TFileFilter>& filters) override;
    std::optional<std::string> SaveFile(const std::vector<TFileFilter>& filters,
                                        const std::string& defaultExtension = {}) override;
    std::optional<TColor> ChooseColor(TColor initial) override;
    std::optional<std::string> ChooseFile(const std::string& title,
                                          const std::vector<TFileFilter>& filters) override;
};

// Cancel in a save question: unwinds the running command without any message.
class EAbort : public std::runtime_error {
public:
    EAbort() : std::runtime_error("Operation aborted") {}
};

// Runs one command: EAbort ends it silently; any other error is shown as
// "Wystapił błąd: " + message + "." with the caption "Kalvet Pro" and an error icon.
// Nothing escapes; true when the command ran to its end.
bool RunCommand(IUserDialogs& dialogs, const std::function<void()>& command);

} // namespace kalvet
