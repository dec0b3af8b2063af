// Editing scripts: line reading, argument conversions, the command tables and the runner.
#include "cli/script_parser.h"
#include "cli/numbers.h"
#include "cli/subcommand.h"

#include "platform/codepage.h"
#include "platform/graphics.h"

#include <climits>
#include <ostream>

namespace kalvet::cli {
namespace {

// Takes a script apart and runs it: RunScript fetches lines from the ScriptContext, splits them
// into words, finds the command in the registry and calls it with the remaining words. The first
// exception ends the run with status 2 and a message naming the line. All contexts share the
// registry, which static ScriptCommandRegistration objects fill, while the read position belongs
// to the context, so that a command can take a following line through TakeNextLine. Property
// changes go through ResolveScriptProp, which finds the target, and then SetScriptProp, which
// converts the text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The '\r' counts as blank because lines are cut at '\n' only; with CR LF line ends it would
// otherwise stick to the last word.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Reads a quoted string starting after its opening quote; i ends after the closing quote.
std::string ReadString(std::string_view line, size_t& i) {
    std::string text;
    while (true) {
        // Only the current line is visible here, so a string cannot span lines; a line break in it
        // is written as \n.
        if (i >= line.size()) throw ScriptError("unterminated string");
        const char c = line[i++];
        if (c == '"') return text;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (i >= line.size()) throw ScriptError("unterminated string");
        const char e = line[i++];
        switch (e) {
        case 'r':
            text += '\r';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case '\\':
        case '"':
            text += e;
            break;
        case 'x': {
            // Takes exactly two digits: "\x41" gives 4 * 16 + 1 = 65, 'A', and in "\x412" the '2'
            // is ordinary text. Bounds are tested before each read, so a line that ends too early
            // gives -1 and a bad escape.
            const int hi = i < line.size() ? HexDigit(line[i]) : -1;
            const int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
            if (hi < 0 || lo < 0)
                throw ScriptError("bad escape \"\\x" + std::string(line.substr(i, hi < 0 ? 0 : 1)) +
                                  "\"");
            text += char(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            throw ScriptError("bad escape \"\\" + std::string(1, e) + "\"");
        }
    }
}

struct Registry {
    std::vector<ScriptCommand> commands;
    std::vector<ScriptPrintItem> printItems;
};

Registry& TheRegistry() {
    // Created on the first call, because registrations run during the static initialisation of
    // several source files, in no fixed order between them.
    static Registry registry;
    return registry;
}

// Applies "+name -name" words, or one number, to a set value.
int64_t SetFromWords(const TEnumInfo& members, int64_t value, std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    // Blank text leaves the set as it is; emptying it takes the number 0.
    if (first == text.npos) return value;
    // Only a number that fills the whole trimmed text counts, and it replaces the set: "5" leaves
    // just bits 0 and 2 set. "-1" is a number too, not the removal of a member.
    if (const auto number =
            ParseInt64(text.substr(first, text.find_last_not_of(" \t") + 1 - first)))
        return *number;
    for (size_t i = first; i < text.size();) {
        // For the last word the search gives npos, which min turns into the end of the text, so
        // that the loop stops.
        const size_t end = std::min(text.find_first_of(" \t", i), text.size());
        const std::string_view word = text.substr(i, end - i);
        i = std::min(text.find_first_not_of(" \t", end), text.size());
        // A word without a sign, or a sign alone, is treated like an unknown name.
        const int index = word.size() > 1 && (word[0] == '+' || word[0] == '-')
                              ? members.IndexOf(word.substr(1))
                              : -1;
        if (index < 0)
            throw ScriptError("unknown member \"" + std::string(word) + "\" of " +
                              std::string(members.TypeName));
        // The index is the bit number: from 5, adding index 1 gives 7, and removing index 0 then
        // gives 6. The 64-bit one allows indexes above 31.
        const int64_t bit = int64_t(1) << index;
        value = word[0] == '+' ? (value | bit) : (value & ~bit);
    }
    return value;
}

} // namespace

// Splits at blanks, and a '#' outside a string starts a comment, even right after a word. Empty
// and comment-only lines give no words, which the callers skip. The flag records whether a word
// was quoted; its text comes without the quotes.
std::vector<ScriptArg> SplitScriptLine(std::string_view line) {
    std::vector<ScriptArg> args;
    size_t i = 0;
    while (true) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') return args;
        if (line[i] == '"') {
            ++i;
            args.push_back({ReadString(line, i), true});
            // Refuses "a"b, whereas a"b" gives two words, because an opening quote ends a plain
            // word.
            if (i < line.size() && !IsBlank(line[i]) && line[i] != '#')
                throw ScriptError("blank expected after string");
        } else {
            const size_t start = i;
            while (i < line.size() && !IsBlank(line[i]) && line[i] != '"' && line[i] != '#') ++i;
            args.push_back({std::string(line.substr(start, i - start)), false});
        }
    }
}

// Without scriptString, quotes and bytes above 0x7F pass unchanged, so UTF-8 stays readable. With
// it they are escaped as well, and the result is printable ASCII that ReadString turns back into
// the same bytes.
std::string EscapeControls(std::string_view bytes, bool scriptString) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // Unsigned, the byte 0xE4 splits into 14 and 4 and prints as "E4"; a negative char would
        // fall below 0x20 and index outside the digits.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c == '"' && scriptString) {
                out += "\\\"";
            } else if (c < 0x20 || c == 0x7F || (scriptString && c > 0x7F)) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    return out;
}

std::string QuoteScriptText(std::string_view text) {
    return '"' + EscapeControls(text, true) + '"';
}

int32_t ScriptInt(const ScriptArg& arg) {
    const auto value = ParseInt64(arg.text);
    // The limits are tested on the 64-bit value, so 2147483648 is an error and does not wrap to a
    // negative number.
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
        throw ScriptError("bad number \"" + arg.text + "\"");
    return int32_t(*value);
}

bool ScriptBool(const ScriptArg& arg) {
    if (SameTextCI(arg.text, "True")) return true;
    if (SameTextCI(arg.text, "False")) return false;
    throw ScriptError("bad Boolean \"" + arg.text + "\"");
}

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

// Walks a path such as "A.B": A must be an object property, and B is then looked up in that
// object. The result names the object owning the last property, not root, because Get and Set need
// that one. An unknown name or a dot after a plain value throws.
ScriptProp ResolveScriptProp(TPersistent& root, std::string_view path) {
    TPersistent* object = &root;
    std::string_view rest = path;
    while (true) {
        const size_t dot = rest.find('.');
        const TPropInfo* info = object->ClassInfo().FindProp(rest.substr(0, dot));
        if (!info) break;
        if (dot == rest.npos) return {object, info};
        if (info->Kind != TPropKind::Object) break;
        object = info->GetObject(*object);
        // A path without a further dot has already returned, so dot is a real position here and
        // not npos.
        rest.remove_prefix(dot + 1);
    }
    throw ScriptError("unknown property \"" + std::string(path) + "\"");
}

// Converts the text by the property's kind and calls Set only at the end, so a failed conversion
// leaves the property unchanged.
void SetScriptProp(const ScriptProp& prop, const std::string& text) {
    const TPropInfo& info = *prop.info;
    const ScriptArg arg{text, false};
    TPropValue value;
    switch (info.Kind) {
    case TPropKind::Integer:
    case TPropKind::Cardinal:
    case TPropKind::Charset: {
        // Unlike ScriptInt this accepts the full 64 bits, so a Cardinal above 2147483647 gets
        // through.
        const auto number = ParseInt64(text);
        if (!number) throw ScriptError("bad number \"" + text + "\"");
        value = *number;
        break;
    }
    case TPropKind::Boolean:
        value = int64_t(ScriptBool(arg));
        break;
    case TPropKind::Enumeration: {
        // The member name goes first, and a number serves as the fallback.
        const int index = info.Enum->IndexOf(text);
        if (index >= 0) {
            value = int64_t(index);
        } else if (const auto number = ParseInt64(text)) {
            value = *number;
        } else {
            throw ScriptError("unknown member \"" + text + "\" of " +
                              std::string(info.Enum->TypeName));
        }
        break;
    }
    case TPropKind::Set:
        // Starts from the present value, so members that the words do not mention keep their
        // state.
        value = SetFromWords(*info.Enum, PropInt(info.Get(*prop.object)), text);
        break;
    case TPropKind::Color:
        if (const auto color = IdentToColor(text)) {
            value = int64_t(*color);
        } else if (const auto number = ParseInt64(text)) {
            value = *number;
        } else {
            throw ScriptError("bad colour \"" + text + "\"");
        }
        break;
    case TPropKind::String:
    case TPropKind::Component:
        value = text;
        break;
    default:
        // Object properties end up here; a script sets their parts through a dotted path instead.
        throw ScriptError("property \"" + std::string(info.Name) + "\" is not a value");
    }
    info.Set(*prop.object, value);
}

ScriptContext::ScriptContext(std::ostream& out) : FOut(out) {
    // Only this constructor attaches the context's clipboard; a memo passed in by the caller keeps
    // its own.
    FMemo.SetClipboard(&FClipboard);
}

ScriptContext::ScriptContext(std::ostream& out, TSyntaxMemo& memo, TSyntaxManager& library)
    : FOut(out), FLibraryRef(&library), FMemoRef(&memo) {}

// A library passed in by the caller takes precedence. Otherwise one is created and loaded at the
// first request and then kept, so scripts that need no lexer skip the loading.
TSyntaxManager& ScriptContext::Library() {
    if (FLibraryRef) return *FLibraryRef;
    if (!FLibrary) {
        FLibrary = std::make_unique<TSyntaxManager>();
        LoadStandardLexers(*FLibrary);
    }
    return *FLibrary;
}

ScriptCommandRegistration::ScriptCommandRegistration(std::vector<ScriptCommand> commands,
                                                     std::vector<ScriptPrintItem> printItems) {
    Registry& registry = TheRegistry();
    for (ScriptCommand& c : commands) registry.commands.push_back(std::move(c));
    for (ScriptPrintItem& p : printItems) registry.printItems.push_back(std::move(p));
}

// Returns the first match regardless of case, or null. The pointer leads into a vector that
// further registrations may move, so it holds only while nothing more is registered.
const ScriptCommand* FindScriptCommand(std::string_view name) {
    for (const ScriptCommand& c : TheRegistry().commands)
        if (SameTextCI(c.name, name)) return &c;
    return nullptr;
}

const ScriptPrintItem* FindScriptPrintItem(std::string_view name) {
    for (const ScriptPrintItem& p : TheRegistry().printItems)
        if (SameTextCI(p.name, name)) return &p;
    return nullptr;
}

void CheckScriptArgCount(std::string_view usage, int minArgs, int maxArgs, size_t count) {
    // A negative maxArgs means no upper limit. The count is made signed first, since a negative
    // limit compared with size_t would turn into a huge number.
    if (int64_t(count) < minArgs || (maxArgs >= 0 && int64_t(count) > maxArgs))
        throw ScriptError("usage: " + std::string(usage));
}

std::optional<std::string_view> ScriptContext::NextLine() {
    if (FNext >= FScript.size()) return std::nullopt;
    // A last line without '\n' gives npos, which min cuts to the script's size; FNext then lies
    // one past it, hence the >= above. "a\nb\n" gives two lines and no empty third.
    const size_t end = std::min(FScript.find('\n', FNext), FScript.size());
    const std::string_view line = FScript.substr(FNext, end - FNext);
    FNext = end + 1;
    ++FLineNumber;
    return line;
}

// Lets a running command take the next line if that starts with the given command; blank and
// comment lines in between are skipped. The command word is removed, so an empty vector means a
// match without arguments, unlike nullopt.
std::optional<std::vector<ScriptArg>> ScriptContext::TakeNextLine(std::string_view command) {
    const size_t next = FNext;
    const int32_t lineNumber = FLineNumber;
    while (const std::optional<std::string_view> line = NextLine()) {
        std::vector<ScriptArg> words = SplitScriptLine(*line);
        if (words.empty()) continue;
        if (SameTextCI(words[0].text, command)) {
            words.erase(words.begin());
            return words;
        }
        break;
    }
    // Without a match both values go back together, so that the main loop reads those lines again
    // and errors carry the right number.
    FNext = next;
    FLineNumber = lineNumber;
    return std::nullopt;
}

int RunScript(std::string_view script, std::ostream& out, std::ostream& err) {
    // A new context for each call, so nothing carries over from an earlier script.
    ScriptContext context(out);
    return RunScript(script, context, err);
}

int RunScript(std::string_view script, ScriptContext& context, std::ostream& err) {
    // Only the read position is reset: a context may run several scripts in turn, and its memo
    // keeps its state between them.
    context.FScript = script;
    context.FNext = 0;
    context.FLineNumber = 0;
    while (const std::optional<std::string_view> line = context.NextLine()) {
        try {
            const std::vector<ScriptArg> words = SplitScriptLine(*line);
            if (words.empty()) continue;
            // Commands see the text completely analysed, as an idle editor would have it.
            if (TClientSyntAnalyzer* analysis = context.Memo().SyntObj()) analysis->AnalyzeAll();
            const ScriptCommand* command = FindScriptCommand(words[0].text);
            if (!command) throw ScriptError("unknown command \"" + words[0].text + "\"");
            const ScriptArgs args(words.begin() + 1, words.end());
            CheckScriptArgCount(command->usage, command->minArgs, command->maxArgs, args.size());
            command->run(context, args);
        } catch (const std::exception& e) {
            // Flushed first, so that results of earlier lines appear before the message when both
            // streams share a terminal. Changes made by those lines stay in the memo.
            context.Out().flush();
            err << "error: line " << context.FLineNumber << ": " << e.what() << '\n';
            return 2;
        }
    }
    context.Out().flush();
    return 0;
}

} // namespace kalvet::cli
