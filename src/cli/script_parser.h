// Editing scripts for kalvet-tool script: one command a line, run against one headless
// editor. Holds the line reader, the command and print-item tables (open to commands added in
// other files) and the runner.
#pragma once

#include "editor/model/clipboard.h"
#include "editor/model/memo.h"
#include "settings/properties.h"
#include "syntax/syntax_manager.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace kalvet::cli {

// A fault of a script line; the runner reports it with the line number.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One word of a line: a bare word or a double-quoted string with its escapes resolved.
struct ScriptArg {
    std::string text;
    bool quoted = false;
};

// Splits a line into words; '#' outside a string ends the line. Strings know \r \n \t \\ \"
// and \xHH. Throws ScriptError for an unterminated string or an unknown escape.
[[nodiscard]] std::vector<ScriptArg> SplitScriptLine(std::string_view line);

// The text in double quotes, written so that SplitScriptLine reads it back: \r \n \t \\ \"
// and every byte below 0x20 or from 0x7F up as \xHH.
[[nodiscard]] std::string QuoteScriptText(std::string_view text);

// Numbers and Booleans of script arguments; throw ScriptError naming the bad word.
[[nodiscard]] int32_t ScriptInt(const ScriptArg& arg);
[[nodiscard]] bool ScriptBool(const ScriptArg& arg);
[[nodiscard]] const char* BoolText(bool value);

// A published property reached by a path of names ("TabMode", "TabList.AsString"): the
// object that holds it and its description. Throws ScriptError for an unknown name.
struct ScriptProp {
    TPersistent* object = nullptr;
    const TPropInfo* info = nullptr;
};
[[nodiscard]] ScriptProp ResolveScriptProp(TPersistent& root, std::string_view path);
// Sets a value property from script text by its kind: numbers, True/False, member names of
// enumerations, "+name -name" or a number for sets, colour names or numbers, plain text.
void SetScriptProp(const ScriptProp& prop, const std::string& text);

// Everything one script works on. Members are declared so that the lexer library outlives
// the editor, whose analysis belongs to one of its lexers.
class ScriptContext {
public:
    explicit ScriptContext(std::ostream& out);
    // Works on an editor and a lexer library of the caller's (a window's), which outlive it.
    ScriptContext(std::ostream& out, TSyntaxMemo& memo, TSyntaxManager& library);
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;

    // The built-in lexer library, read on first use.
    [[nodiscard]] TSyntaxManager& Library();
    [[nodiscard]] TSyntaxMemo& Memo() { return *FMemoRef; }
    [[nodiscard]] TMemoryClipboard& Clipboard() { return FClipboard; }
    [[nodiscard]] std::ostream& Out() { return FOut; }

    // The words of the next line with a word, when its command is the given one; that line is
    // then taken from the script (for commands whose data follows on the next line).
    [[nodiscard]] std::optional<std::vector<ScriptArg>> TakeNextLine(std::string_view command);

    // State that commands registered elsewhere keep for the length of one script (a second
    // editor, a property store), made on first use.
    template <class T>
    [[nodiscard]] T& Extension() {
        std::shared_ptr<void>& slot = FExtensions[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    friend int RunScript(std::string_view script, ScriptContext& context, std::ostream& err);
    // The next line of the script to read, from offset FNext; FLineNumber lines are read.
    [[nodiscard]] std::optional<std::string_view> NextLine();

    std::ostream& FOut;
    std::string_view FScript;
    size_t FNext = 0;
    int32_t FLineNumber = 0;
    std::unique_ptr<TSyntaxManager> FLibrary;
    TSyntaxManager* FLibraryRef = nullptr;
    TMemoryClipboard FClipboard;
    TSyntaxMemo FMemo;
    TSyntaxMemo* FMemoRef = &FMemo;
    std::map<std::type_index, std::shared_ptr<void>> FExtensions;
};

using ScriptArgs = std::vector<ScriptArg>;

// A script command: name (case-insensitive), usage shown for a wrong argument count, the
// argument count range (maxArgs -1: any) and the action. Actions throw on failure.
struct ScriptCommand {
    std::string_view name;
    std::string_view usage;
    int minArgs = 0;
    int maxArgs = 0;
    std::function<void(ScriptContext&, const ScriptArgs&)> run;
};

// An item of "print WHAT": its words after WHAT go to format, which returns the line to
// print for one editor (so that commands on a second editor can reuse the items).
struct ScriptPrintItem {
    std::string_view name;
    std::string_view usage;
    int minArgs = 0;
    int maxArgs = 0;
    std::function<std::string(ScriptContext&, TCustomSyntaxMemo&, const ScriptArgs&)> format;
};

// Adds commands or print items to the tables; a file defines a static registration object.
struct ScriptCommandRegistration {
    explicit ScriptCommandRegistration(std::vector<ScriptCommand> commands,
                                       std::vector<ScriptPrintItem> printItems = {});
};

[[nodiscard]] const ScriptCommand* FindScriptCommand(std::string_view name);
[[nodiscard]] const ScriptPrintItem* FindScriptPrintItem(std::string_view name);
// Checks the argument count against the entry's range; throws ScriptError with its usage.
void CheckScriptArgCount(std::string_view usage, int minArgs, int maxArgs, size_t count);

// Runs a whole script. Output goes to out; the first failing line stops the script with
// "error: line N: message" on err and the result 2; otherwise the result is 0.
int RunScript(std::string_view script, std::ostream& out, std::ostream& err);
// The same on a context the caller made.
int RunScript(std::string_view script, ScriptContext& context, std::ostream& err);

} // namespace kalvet::cli
