// Script commands of the text tools ("tool VERB ..."): the re-encodings, the line and
// selection commands and the HTML insertions on the script's editor, with the user's answers
// given on the command line. An information message is printed as "message: TEXT".
#include "cli/script_parser.h"
#include "platform/codepage.h"
#include "tools/html_commands.h"
#include "tools/line_commands.h"
#include "tools/polish_encoding.h"

#include <iostream>
#include <iterator>
#include <optional>
#include <string>

namespace kalvet::cli {
namespace {

// The dialogs of one command: the answer given in the script, or Cancel when none is given.
// Script strings are bytes of the code page, dialog texts UTF-8.
class ScriptDialogs final : public IToolDialogs {
public:
    ScriptDialogs(std::ostream& out, std::optional<std::string> answer = {},
                  std::optional<TColor> color = {})
        : FOut(out), FAnswer(std::move(answer)), FColor(color) {}
    // The caption and prompt are ignored. The answer is converted because script words hold code
    // page bytes, while the tools expect UTF-8 from a dialog.
    std::optional<std::string> InputBox(std::string_view, std::string_view) override {
        if (!FAnswer) return std::nullopt;
        return AnsiToUtf8(*FAnswer);
    }
    std::optional<TColor> ChooseColor() override { return FColor; }
    std::optional<std::string> ChooseFile(std::string_view, std::string_view,
                                          std::string_view) override {
        return FAnswer;
    }
    void ShowInformation(std::string_view text) override { FOut << "message: " << text << '\n'; }

private:
    std::ostream& FOut;
    // No value stands for Cancel, while an empty string is an OK with nothing typed; the two must
    // not be merged.
    std::optional<std::string> FAnswer;
    std::optional<TColor> FColor;
};

// The option "Duże znaki wstawianego kodu HTML" for the length of a script (on by default).
struct HtmlOption {
    // Kept as a context extension, so a value set by html-upper holds for the later html commands
    // of the same script.
    bool upper = true;
};

// A missing word becomes no value, which the dialogs pass on as Cancel; a quoted empty word still
// counts as given.
std::optional<std::string> Answer(const ScriptArgs& args, size_t index) {
    if (index >= args.size()) return std::nullopt;
    return args[index].text;
}

// Both limits are inclusive and count the verb itself, so a bare "tool goto" has size 1.
void RequireArgs(const ScriptArgs& args, size_t minCount, size_t maxCount, std::string_view usage) {
    if (args.size() < minCount || args.size() > maxCount)
        throw ScriptError("usage: " + std::string(usage));
}

// The range check keeps each component within one byte, so the shifts in RunTool cannot spill into
// a neighbouring one.
int32_t ColorComponent(const ScriptArg& arg) {
    const int32_t value = ScriptInt(arg);
    if (value < 0 || value > 255) throw ScriptError("bad colour component " + arg.text);
    return value;
}

void RunHtml(ScriptContext& context, const ScriptArgs& args) {
    constexpr std::string_view usage = "tool html TAG|br|nbsp|align left|center|right|justify";
    // Makes sure that args[1] exists before it is read; the exact count depends on the word and is
    // checked again below.
    RequireArgs(args, 2, 3, usage);
    TSyntaxMemo& memo = context.Memo();
    const bool upper = context.Extension<HtmlOption>().upper;
    const std::string& what = args[1].text;
    if (SameTextCI(what, "align")) {
        RequireArgs(args, 3, 3, usage);
        // The position of the name in kHtmlAlignValues is itself the tag number passed on, so the
        // order of that table matters.
        for (int32_t tag = 0; tag < int32_t(std::size(kHtmlAlignValues)); ++tag)
            if (SameTextCI(args[2].text, kHtmlAlignValues[tag]))
                return InsertHtmlTagAlign(memo, tag, upper);
        throw ScriptError("unknown alignment \"" + args[2].text + "\"");
    }
    // Only align has a third word; for the others it is an error rather than ignored.
    RequireArgs(args, 2, 2, usage);
    // These two words are tested first, since any other word is passed on as the tag name without
    // being checked against a list.
    if (SameTextCI(what, "br"))
        InsertHtmlText(memo, "<BR>", upper);
    else if (SameTextCI(what, "nbsp"))
        InsertHtmlText(memo, "&nbsp;", upper);
    else
        InsertHtmlTagDouble(memo, what, upper);
}

void RunCase(TSyntaxMemo& memo, const ScriptArgs& args) {
    constexpr std::string_view usage = "tool case upper|lower|first-upper|first-lower";
    RequireArgs(args, 2, 2, usage);
    static constexpr std::pair<std::string_view, TSelectionCase> kKinds[] = {
        {"upper", scUpper},
        {"lower", scLower},
        {"first-upper", scFirstUpper},
        {"first-lower", scFirstLower}};
    // An unknown name falls out of the loop and is reported with the usage, which lists the valid
    // ones.
    for (const auto& [name, kind] : kKinds)
        if (SameTextCI(args[1].text, name)) return ChangeSelectionCase(memo, kind);
    throw ScriptError("usage: " + std::string(usage));
}

// Tries the verbs in turn, ignoring case, and ends at the first match. args[0] exists because the
// table entry asks for at least one word; as that entry sets no upper limit, each branch has to
// check its own count.
void RunTool(ScriptContext& context, const ScriptArgs& args) {
    TSyntaxMemo& memo = context.Memo();
    const std::string& verb = args[0].text;
    static constexpr std::pair<std::string_view, TPolishEncoding> kEncodings[] = {
        {"iso", peIso}, {"cp1250", peWindows}, {"ascii", peNonPolish}};
    for (const auto& [name, encoding] : kEncodings) {
        if (!SameTextCI(verb, name)) continue;
        RequireArgs(args, 1, 1, "tool iso|cp1250|ascii");
        return EncodePolishText(memo, encoding);
    }
    if (SameTextCI(verb, "case")) return RunCase(memo, args);
    if (SameTextCI(verb, "dupline") || SameTextCI(verb, "delline")) {
        RequireArgs(args, 1, 1, "tool dupline|delline");
        return SameTextCI(verb, "dupline") ? DuplicateLine(memo) : DeleteLine(memo);
    }
    if (SameTextCI(verb, "goto")) {
        RequireArgs(args, 1, 2, "tool goto [\"ANSWER\"] (none: Cancel)");
        ScriptDialogs dialogs(context.Out(), Answer(args, 1));
        return GoToLine(memo, dialogs);
    }
    if (SameTextCI(verb, "comment")) {
        RequireArgs(args, 1, 2, "tool comment [\"ANSWER\"] (none: Cancel)");
        ScriptDialogs dialogs(context.Out(), Answer(args, 1));
        return CommentSelection(memo, dialogs);
    }
    if (SameTextCI(verb, "html-upper")) {
        RequireArgs(args, 2, 2, "tool html-upper True|False");
        context.Extension<HtmlOption>().upper = ScriptBool(args[1]);
        return;
    }
    if (SameTextCI(verb, "html")) return RunHtml(context, args);
    if (SameTextCI(verb, "color")) {
        RequireArgs(args, 1, 4, "tool color [R G B] (none: Cancel)");
        std::optional<TColor> color;
        if (args.size() > 1) {
            // The first check lets one or two numbers through; this one demands all three, so
            // "tool color 255" fails instead of giving half a colour.
            RequireArgs(args, 4, 4, "tool color [R G B] (none: Cancel)");
            // Red goes into the lowest byte, then green, then blue: 255 128 0 gives 255 + 128 *
            // 256 = 33023, or 0x0080FF.
            color = ColorComponent(args[1]) | (ColorComponent(args[2]) << 8) |
                    (ColorComponent(args[3]) << 16);
        }
        ScriptDialogs dialogs(context.Out(), std::nullopt, color);
        return InsertHtmlColor(memo, dialogs);
    }
    if (SameTextCI(verb, "path")) {
        RequireArgs(args, 1, 3, "tool path [FILE [DOCUMENT]] (no FILE: Cancel)");
        // Only FILE is a dialog answer. DOCUMENT is handed straight to the tool, and being
        // positional it can be given only together with FILE.
        ScriptDialogs dialogs(context.Out(), Answer(args, 1));
        return InsertRelativePath(memo, Answer(args, 2).value_or(""), dialogs);
    }
    throw ScriptError("unknown tool \"" + verb + "\"");
}

const ScriptCommandRegistration toolCommands{{
    {"tool", "tool VERB [ARGS]", 1, -1, &RunTool},
}};

} // namespace
} // namespace kalvet::cli
