// File-filter conversion, scripted dialogs and the command wrapper.
#include "app/user_dialogs.h"

#include "app/messages.h"

namespace kalvet {

// Builds Qt's filter string, answers dialog calls from queues filled beforehand, and runs commands
// so that no exception leaves them. A scripted call writes its log line before taking an answer,
// so a question with an empty queue is still in the log when it throws. RunCommand reports errors
// through the same dialog interface, so a scripted run logs them as messages.
std::string QtFilterString(const std::vector<TFileFilter>& filters) {
    std::string out;
    for (const TFileFilter& f : filters) {
        std::string patterns;
        size_t start = 0;
        while (start <= f.Patterns.size()) {
            size_t end = f.Patterns.find(';', start);
            // npos has to become the size before 1 is added below: npos + 1 wraps to 0 and the
            // loop would start over forever. For "*.html;*.htm" (12 characters) start goes 0, 7,
            // 13 and the loop ends.
            if (end == std::string::npos) end = f.Patterns.size();
            std::string p = f.Patterns.substr(start, end - start);
            if (p == "*.*") p = "*";
            if (!p.empty()) {
                if (!patterns.empty()) patterns += ' ';
                patterns += p;
            }
            start = end + 1;
        }
        // An entry left without patterns is dropped whole, before the separator is added, so no
        // stray ";;" appears.
        if (patterns.empty()) continue;
        if (!out.empty()) out += ";;";
        out += f.Description + " (" + patterns + ")";
    }
    return out;
}

namespace {
// Takes the front answer off its queue. An empty queue throws, whereas a queued empty optional is
// a real answer: the user cancelled.
template <class T>
T Next(std::deque<T>& queue, const std::string& what) {
    if (queue.empty()) throw std::logic_error("No scripted answer for " + what);
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
} // namespace

TMsgAnswer TScriptedDialogs::Message(const std::string& caption, const std::string& text,
                                     TMsgIcon icon, TMsgButtons buttons) {
    Log.push_back("Message: " + text);
    Icons.push_back(icon);
    Captions.push_back(caption);
    // A message with just an OK button uses up no scripted answer, so Answers holds entries for
    // real questions alone.
    if (buttons == TMsgButtons::Ok) return TMsgAnswer::Ok;
    const TMsgAnswer answer = Next(Answers, text);
    if (answer == TMsgAnswer::Cancel && buttons != TMsgButtons::YesNoCancel)
        throw std::logic_error("Cancel scripted for a question without Cancel: " + text);
    return answer;
}

std::string TScriptedDialogs::InputBox(const std::string&, const std::string& prompt,
                                       const std::string&) {
    Log.push_back("InputBox: " + prompt);
    return Next(Inputs, prompt);
}

std::vector<std::string> TScriptedDialogs::OpenFiles(const std::vector<TFileFilter>&) {
    Log.emplace_back("OpenFiles");
    return Next(OpenResults, "OpenFiles");
}

std::optional<std::string> TScriptedDialogs::SaveFile(const std::vector<TFileFilter>&,
                                                      const std::string&) {
    Log.emplace_back("SaveFile");
    return Next(SaveResults, "SaveFile");
}

std::optional<TColor> TScriptedDialogs::ChooseColor(TColor initial) {
    Log.emplace_back("ChooseColor");
    ColorInitials.push_back(initial);
    return Next(ColorResults, "ChooseColor");
}

std::optional<std::string> TScriptedDialogs::ChooseFile(const std::string& title,
                                                        const std::vector<TFileFilter>&) {
    Log.push_back("ChooseFile: " + title);
    return Next(ChooseFileResults, "ChooseFile");
}

// EAbort derives from std::runtime_error, so its handler must stay ahead of the std::exception
// one, or a cancelled command would show an error box.
bool RunCommand(IUserDialogs& dialogs, const std::function<void()>& command) {
    std::string text;
    try {
        command();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "Unknown error";
    }
    try {
        dialogs.Message(msg::kProductName, msg::kErrorPrefix + text + ".", TMsgIcon::Error,
                        TMsgButtons::Ok);
    } catch (...) {
        // Showing the error failed as well; the command still ends here.
    }
    return false;
}

} // namespace kalvet
