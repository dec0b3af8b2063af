// The built-in script commands and print items: files, text, options, settings, lexers,
// caret and selection, commands, keys, clipboard, bookmarks and printing.
#include "cli/script_parser.h"
#include "platform/codepage.h"
#include "text/command_ids.h"
#include "text/keys.h"

#include <cstdint>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

namespace kalvet::cli {
namespace {

// Two tables, registered during static initialisation, add commands that act on the editor and
// print items that return a string describing it. Print connects them: it looks up the item,
// checks its argument count and writes the result with a line end. The lambdas turn words into
// numbers, points or command data and work on the memo of the ScriptContext, which carries the
// state from one script line to the next. Bad words raise ScriptError, which the runner reports
// with the line number. kAny as a maximum means no upper limit, since CheckScriptArgCount ignores
// a negative one.
constexpr int kAny = -1;

const std::string& Text(const ScriptArgs& args, size_t i) {
    return args.at(i).text;
}

// Puts the words from first on back together with single blanks, whatever separated them in the
// script, so that the set conversion gets them as one text.
std::string Join(const ScriptArgs& args, size_t first) {
    std::string joined;
    for (size_t i = first; i < args.size(); ++i) {
        if (!joined.empty()) joined += ' ';
        joined += args[i].text;
    }
    return joined;
}

// Splits at the first comma: "3,5" gives X 3 and Y 5. Both halves must be complete numbers for
// ScriptInt, so "3,", "3, 5" and "1,2,3" all fail.
TPoint ParsePoint(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == text.npos) throw ScriptError("bad point \"" + text + "\"");
    return {ScriptInt({text.substr(0, comma)}), ScriptInt({text.substr(comma + 1)})};
}

// The data of a command: the character of 341, the string of 342, the point of 17 and 430.
TCommandData CommandData(int32_t command, const ScriptArgs& args, size_t index) {
    // A missing word gives default data for any command; the checks below apply only to a word
    // that is present.
    if (index >= args.size()) return {};
    const std::string& text = Text(args, index);
    switch (command) {
    case ecTypeChar:
        // The size counts bytes: a non-ASCII character in UTF-8 takes several and is refused,
        // while the escape "\xE4" makes one byte and passes.
        if (text.size() != 1) throw ScriptError("command 341 takes one character");
        return text[0];
    case ecInsertString:
        return text;
    case ecMoveToPoint:
    case ecDropMarker:
        return ParsePoint(text);
    default:
        // A surplus word is an error here rather than being dropped silently.
        throw ScriptError("command " + std::to_string(command) + " takes no argument");
    }
}

// The character that a key press types on the US layout, if any.
std::optional<char> KeyChar(uint16_t key) {
    // Ctrl and Alt combinations type nothing, so PressKeys sends only KeyDown for them.
    if (key & (kKeyCtrl | kKeyAlt)) return std::nullopt;
    const bool shift = (key & kKeyShift) != 0;
    const auto vk = uint8_t(key & 0xFF);
    // Letter key codes equal the capital letters: without Shift, 65 becomes 65 - 65 + 97 = 97,
    // which is 'a'.
    if (vk >= 'A' && vk <= 'Z') return char(shift ? vk : vk - 'A' + 'a');
    // The digit is the index into the shifted characters: Shift+2 picks '@' and Shift+0 picks ')'.
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : char(vk);
    struct Entry {
        uint8_t vk;
        char plain, shifted;
    };
    // Return, Tab, Back and Escape yield control characters, so they too can reach KeyPress. Keys
    // that ignore Shift list the same character twice.
    static constexpr Entry kChars[] = {
        {vkSpace, ' ', ' '},       {vkTab, '\t', '\t'},        {vkReturn, '\r', '\r'},
        {vkBack, '\b', '\b'},      {vkEscape, '\x1B', '\x1B'}, {vkSemicolon, ';', ':'},
        {vkEqual, '=', '+'},       {vkComma, ',', '<'},        {vkMinus, '-', '_'},
        {vkPeriod, '.', '>'},      {vkSlash, '/', '?'},        {vkBackquote, '`', '~'},
        {vkLeftBracket, '[', '{'}, {vkBackslash, '\\', '|'},   {vkRightBracket, ']', '}'},
        {vkQuote, '\'', '"'},
    };
    for (const Entry& e : kChars)
        if (e.vk == vk) return shift ? e.shifted : e.plain;
    return std::nullopt;
}

// The keys come as one word a key or together in one word ("Ctrl+O K").
void PressKeys(TCustomSyntaxMemo& memo, const ScriptArgs& args) {
    // The views point into the strings of args, which stay alive throughout this call.
    std::vector<std::string_view> words;
    for (const ScriptArg& arg : args) words.push_back(arg.text);
    std::string unknown;
    const auto parsed = TextToKeys(words, unknown);
    if (!parsed) throw ScriptError("unknown key \"" + unknown + "\"");
    const std::vector<uint16_t>& keys = *parsed;
    // The limit is tested again after parsing, because one quoted word may hold several keys:
    // "Ctrl+O K" is one argument but two presses.
    if (keys.empty() || keys.size() > 2) throw ScriptError("usage: key KEY [KEY2]");
    for (const uint16_t key : keys) {
        // KeyDown comes first and may ask to suppress the character; without that test a key
        // already dealt with there would also be typed.
        const bool suppress = memo.KeyDown(uint16_t(key & 0xFF), (key & kKeyShift) != 0,
                                           (key & kKeyCtrl) != 0, (key & kKeyAlt) != 0);
        if (!suppress)
            if (const auto c = KeyChar(key)) memo.KeyPress(*c);
    }
}

// Selects the lexer by name, or removes it for "-". The library is requested only after the "-"
// test, so merely detaching a lexer does not cause the standard lexers to be loaded.
void AttachLexer(ScriptContext& context, const std::string& name) {
    TSyntaxMemo& memo = context.Memo();
    if (name == "-") {
        memo.SetSyntaxAnalyzer(nullptr);
        return;
    }
    TSyntaxManager& library = context.Library();
    // The name is tried both as written and converted from UTF-8 to the ANSI code page, so a lexer
    // is found under either encoding. Unlike command names, the comparison respects case, and the
    // first match wins.
    const std::string ansi = Utf8ToAnsi(name);
    for (int32_t i = 0; i < library.LexerCount(); ++i) {
        TLibSyntAnalyzer& lexer = library.Lexers(i);
        if (lexer.LexerName() == name || lexer.LexerName() == ansi) {
            memo.SetSyntaxAnalyzer(&lexer);
            return;
        }
    }
    throw ScriptError("unknown lexer \"" + name + "\"");
}

// Settings of the editor that are not published properties, for "set".
struct MemoSetting {
    std::string_view name;
    // The lambdas in the table capture nothing, so they convert to this plain pointer and the
    // table can be constexpr.
    void (*set)(TCustomSyntaxMemo&, const ScriptArg&);
};
constexpr MemoSetting kMemoSettings[] = {
    {"Modified", [](TCustomSyntaxMemo& m, const ScriptArg& v) { m.SetModified(ScriptBool(v)); }},
};

// Entries of kMemoSettings are tried first and would win over a published property of the same
// name. Other names may be dotted paths, which ResolveScriptProp follows into nested objects.
void SetValue(TSyntaxMemo& memo, const ScriptArgs& args) {
    for (const MemoSetting& s : kMemoSettings)
        if (SameTextCI(s.name, Text(args, 0))) return s.set(memo, args[1]);
    SetScriptProp(ResolveScriptProp(memo, Text(args, 0)), Text(args, 1));
}

void Print(ScriptContext& context, const ScriptArgs& args) {
    const ScriptPrintItem* item = FindScriptPrintItem(Text(args, 0));
    if (!item) throw ScriptError("unknown print item \"" + Text(args, 0) + "\"");
    // The item gets only the words after its own name, and its limits count only those: "print
    // enabled 17" passes one argument.
    const ScriptArgs rest(args.begin() + 1, args.end());
    CheckScriptArgCount(item->usage, item->minArgs, item->maxArgs, rest.size());
    // If format throws, nothing of this item has been written yet.
    context.Out() << item->format(context, context.Memo(), rest) << '\n';
}

// The object matters for its constructor, which moves both tables into the shared registry. Lookup
// returns the first match, so if another source file registered one of these names too,
// initialisation order would decide between them.
const ScriptCommandRegistration builtinCommands{
    {
        {"open", "open PATH", 1, 1,
         [](ScriptContext& c, const ScriptArgs& a) { c.Memo().LoadFromFile(Text(a, 0)); }},
        {"save", "save PATH", 1, 1,
         [](ScriptContext& c, const ScriptArgs& a) { c.Memo().SaveToFile(Text(a, 0)); }},
        {"text", "text \"TEXT\"", 1, 1,
         [](ScriptContext& c, const ScriptArgs& a) { c.Memo().Lines().SetText(Text(a, 0)); }},
        {"options", "options N | options +soName -soName ...", 1, kAny,
         [](ScriptContext& c, const ScriptArgs& a) {
             // For a set property, signed words alter the present value member by member, while a
             // single number replaces it whole.
             SetScriptProp(ResolveScriptProp(c.Memo(), "Options"), Join(a, 0));
         }},
        {"set", "set NAME VALUE", 2, 2,
         [](ScriptContext& c, const ScriptArgs& a) { SetValue(c.Memo(), a); }},
        {"lexer", "lexer NAME|-", 1, 1,
         [](ScriptContext& c, const ScriptArgs& a) { AttachLexer(c, Text(a, 0)); }},
        {"caret", "caret X Y", 2, 2,
         [](ScriptContext& c, const ScriptArgs& a) {
             c.Memo().SetCaretPos({ScriptInt(a[0]), ScriptInt(a[1])});
         }},
        {"sel", "sel START LENGTH", 2, 2,
         [](ScriptContext& c, const ScriptArgs& a) {
             c.Memo().SetSelection(ScriptInt(a[0]), ScriptInt(a[1]));
         }},
        {"mode", "mode msNone|msNormal|msColumn|msLine", 1, 1,
         [](ScriptContext& c, const ScriptArgs& a) {
             // An unknown name gives a negative index and must be caught before the cast. The cast
             // relies on the names standing in the order of the enumeration values.
             const int mode = kSelectionModeInfo.IndexOf(Text(a, 0));
             if (mode < 0) throw ScriptError("unknown selection mode \"" + Text(a, 0) + "\"");
             c.Memo().SetSelectionMode(TSyntSelectionMode(mode));
         }},
        {"cmd", "cmd N [\"ARG\"]", 1, 2,
         [](ScriptContext& c, const ScriptArgs& a) {
             // The number serves twice: it selects the command and tells CommandData how to read
             // the optional word.
             const int32_t command = ScriptInt(a[0]);
             c.Memo().ExecCommand(command, CommandData(command, a, 1));
         }},
        {"type", "type \"TEXT\"", 1, 1,
         [](ScriptContext& c, const ScriptArgs& a) {
             // Sends one ecTypeChar per byte, so a two-byte UTF-8 character makes two commands;
             // "insert" passes the text as a whole instead.
             for (const char ch : Text(a, 0)) c.Memo().ExecCommand(ecTypeChar, ch);
         }},
        {"key", "key KEY [KEY2]", 1, 2,
         [](ScriptContext& c, const ScriptArgs& a) { PressKeys(c.Memo(), a); }},
        {"insert", "insert \"TEXT\"", 1, 1,
         [](ScriptContext& c, const ScriptArgs& a) { c.Memo().InsertText(Text(a, 0)); }},
        {"undo", "undo", 0, 0, [](ScriptContext& c, const ScriptArgs&) { c.Memo().Undo(); }},
        {"redo", "redo", 0, 0, [](ScriptContext& c, const ScriptArgs&) { c.Memo().Redo(); }},
        {"clipboard", "clipboard \"TEXT\" [BLOCKTYPE]", 1, 2,
         [](ScriptContext& c, const ScriptArgs& a) {
             // Without a second word the block type stays absent, which differs from an explicit
             // 0, although "print clipboard" shows 0 for both.
             std::optional<uint8_t> blockType;
             if (a.size() > 1) {
                 const int32_t value = ScriptInt(a[1]);
                 // Tested before narrowing, as 256 would otherwise turn into 0.
                 if (value < 0 || value > 255) throw ScriptError("bad block type " + a[1].text);
                 blockType = uint8_t(value);
             }
             c.Memo().Clipboard().SetData(Text(a, 0), blockType, std::nullopt);
         }},
        {"bookmark", "bookmark toggle|goto N", 2, 2,
         [](ScriptContext& c, const ScriptArgs& a) {
             // Parsed before the verb is examined, so a bad number is reported first even if the
             // verb is wrong too.
             const int32_t index = ScriptInt(a[1]);
             if (SameTextCI(Text(a, 0), "toggle"))
                 c.Memo().ToggleBookmark(index);
             else if (SameTextCI(Text(a, 0), "goto"))
                 c.Memo().GotoBookmark(index);
             else
                 throw ScriptError("usage: bookmark toggle|goto N");
         }},
        {"print", "print WHAT", 1, kAny, &Print},
    },
    {
        {"text", "print text", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             // Quoting keeps a text of several lines on one output line, in a form that a script
             // can read back as a string.
             return QuoteScriptText(m.Lines().Text());
         }},
        {"caret", "print caret", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             return std::to_string(m.CaretPos().X) + ' ' + std::to_string(m.CaretPos().Y);
         }},
        {"sel", "print sel", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             return std::to_string(m.SelStart()) + ' ' + std::to_string(m.SelLength());
         }},
        {"block", "print block", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             const TRect r = m.BlockRect();
             return std::to_string(r.Left) + ' ' + std::to_string(r.Top) + ' ' +
                    std::to_string(r.Right) + ' ' + std::to_string(r.Bottom);
         }},
        {"seltext", "print seltext", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             return QuoteScriptText(m.SelText());
         }},
        {"mode", "print mode", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             // at throws for a mode without a name instead of reading past the table.
             return std::string(kSelectionModeInfo.Names.at(m.SelectionMode()));
         }},
        {"modified", "print modified", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             return std::string(BoolText(m.Modified()));
         }},
        {"canundo", "print canundo", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             return std::string(BoolText(m.CanUndo()));
         }},
        {"canredo", "print canredo", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             return std::string(BoolText(m.CanRedo()));
         }},
        {"clipboard", "print clipboard", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             const IClipboard& clipboard = m.Clipboard();
             // value_or keeps the output at two fields even when there is no block type.
             return QuoteScriptText(clipboard.Text()) + ' ' +
                    std::to_string(clipboard.BlockType().value_or(0));
         }},
        {"bookmarks", "print bookmarks", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             std::string items;
             // Bookmarks come in the order of the memo's list as index:position; index 3 at
             // position 120 prints "3:120". Without bookmarks the output is an empty line.
             for (const auto& b : m.Bookmarks()) {
                 if (!items.empty()) items += ' ';
                 items += std::to_string(b->BookmarkIndex) + ':' + std::to_string(b->Position);
             }
             return items;
         }},
        {"enabled", "print enabled N [\"ARG\"]", 1, 2,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs& a) {
             // Uses the same conversion as "cmd", so the query carries the data that the command
             // would be run with. A word that the command does not take is therefore an error and
             // not "False".
             const int32_t command = ScriptInt(a[0]);
             return std::string(BoolText(m.CommandEnabled(command, CommandData(command, a, 1))));
         }},
        {"lines", "print lines", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             return std::to_string(m.Lines().Count());
         }},
    }};

} // namespace
} // namespace kalvet::cli
