// Script commands of find and replace: find, findnext, replace with its answers line, and the
// print items marks and found. They drive the main window's two dialog components, with the
// dialog form filled from the command's words and the replace question answered from the
// line below.
#include "cli/script_parser.h"
#include "editor/model/memo_search.h"
#include "platform/codepage.h"
#include "text/search.h"

#include <memory>
#include <string>
#include <vector>

namespace kalvet::cli {
namespace {

// The two components, set up as the main window has them, and what the last search did.
struct SearchState {
    std::unique_ptr<TMemoSearchTarget> target; // destroyed after the finders below
    TSyntFindDialog find;
    TSyntReplaceDialog replace;
    bool result = false;
    // Matches reported through OnFind since the last StartSearch.
    int32_t found = 0;
    // Messages and replace questions in the order they came, still in the ANSI code page;
    // MessageText converts them for printing.
    std::vector<std::string> messages;
    std::vector<TReplaceAnswer> answers;
    // Index of the next answer to give; equal to answers.size() once all are used up.
    size_t nextAnswer = 0;
};

// Builds the components on the first call and hands back the same ones later, with target serving
// as the sign that the setup is done. The callbacks capture the state by reference, which works
// because the context keeps it at one address.
SearchState& State(ScriptContext& context) {
    SearchState& state = context.Extension<SearchState>();
    if (state.target) return state;
    state.target = std::make_unique<TMemoSearchTarget>(context.Memo());
    // The cast gives both list entries the same pointer type. Find and replace are separate
    // components, but they share one target and report into the same counters and messages.
    for (TSyntFindDialog* dialog : {&state.find, static_cast<TSyntFindDialog*>(&state.replace)}) {
        dialog->SetControl(state.target.get());
        dialog->NoSearchMsg = Utf8ToAnsi(kTextNotFoundMsg);
        dialog->OnFind = [&state](TTextFinder&, int32_t, int32_t, bool) { ++state.found; };
        dialog->OnShowMessage = [&state](TSyntFindDialog&, const std::string& message) {
            state.messages.push_back(message);
        };
    }
    state.replace.OnPrompt = [&state](TSyntReplaceDialog&, const std::string& message) {
        // The question is recorded before the answers are checked, so it is kept even when the
        // missing answer stops the script.
        state.messages.push_back(message);
        if (state.nextAnswer >= state.answers.size())
            throw ScriptError("no answer left for \"" + AnsiToUtf8(message) + "\"");
        return state.answers[state.nextAnswer++];
    };
    return state;
}

// Leaves the answers alone, because Replace has already read them when RunDialog calls this.
void StartSearch(SearchState& state) {
    state.result = false;
    state.found = 0;
    state.messages.clear();
}

// The words after the texts: option names joined by commas ("-" for none) and "all" for the
// dialog's third button.
struct DialogChoice {
    TSearchOptions flags = 0;
    bool all = false;
};

// Reads the words from index first on; options from several words add up, and their order does not
// matter. "all" counts only as a whole word: inside a comma list it is looked up as an option
// name.
DialogChoice ParseChoice(const ScriptArgs& args, size_t first) {
    DialogChoice choice;
    for (size_t i = first; i < args.size(); ++i) {
        const std::string& word = args[i].text;
        if (SameTextCI(word, "all")) {
            choice.all = true;
            continue;
        }
        if (word == "-") continue;
        // For "a,b" the first pass takes "a" and moves to 2, the second finds no comma, takes "b"
        // and moves to 4, past the size 3. The <= lets an empty name after a final comma be looked
        // up as well, instead of being dropped.
        for (size_t at = 0; at <= word.size();) {
            const size_t comma = std::min(word.find(',', at), word.size());
            const std::string_view name = std::string_view(word).substr(at, comma - at);
            bool known = false;
            for (size_t bit = 0; bit < std::size(kSearchOptionNames); ++bit)
                if (SameTextCI(kSearchOptionNames[bit], name)) {
                    // The index in the name table is used as the option's number, so the table
                    // must keep the order of TSearchOption.
                    choice.flags |= SearchOptionBit(TSearchOption(bit));
                    known = true;
                }
            if (!known) throw ScriptError("unknown search option \"" + std::string(name) + "\"");
            at = comma + 1;
        }
    }
    return choice;
}

// Runs the dialog component with a form that takes the command's choices; OK with an empty
// search text fails as the dialog's OK button does.
void RunDialog(SearchState& state, TSyntFindDialog& dialog, const std::string& findText,
               const std::string* replaceText, const DialogChoice& choice) {
    dialog.OnShowDialog = [&](TSyntFindDialog&, TFindDialogData& data) {
        data.FindText = findText;
        data.Flags = choice.flags;
        if (replaceText) data.ReplaceText = *replaceText;
        // Only OK checks the text; "all" lets an empty one through, as the form's AllClicked does.
        if (!choice.all) CheckSearchText(findText);
        return choice.all ? frAll : frOk;
    };
    // The handler refers to this call's arguments by reference, so it has to be removed on every
    // way out, including an exception from Execute.
    struct Reset {
        TSyntFindDialog& dialog;
        ~Reset() { dialog.OnShowDialog = nullptr; }
    } reset{dialog};
    // Resetting first means that after an exception the result reads false and the count covers
    // only the matches reported before it.
    StartSearch(state);
    state.result = dialog.Execute();
}

// Takes one letter in either case. An empty word is an error, so "Y,,N" is refused.
TReplaceAnswer ParseAnswer(std::string_view word) {
    if (SameTextCI(word, "Y")) return raYes;
    if (SameTextCI(word, "N")) return raNo;
    if (SameTextCI(word, "A")) return raAll;
    if (SameTextCI(word, "C")) return raCancel;
    throw ScriptError("unknown answer \"" + std::string(word) + "\" (Y, N, A or C)");
}

void Replace(ScriptContext& context, const ScriptArgs& args) {
    SearchState& state = State(context);
    const DialogChoice choice = ParseChoice(args, 2);
    state.answers.clear();
    state.nextAnswer = 0;
    // The answers line is taken from the script before the search starts, so the runner does not
    // execute it as a command. Without such a line the list stays empty and the first question
    // fails.
    if (const std::optional<ScriptArgs> answers = context.TakeNextLine("answers"))
        for (const ScriptArg& arg : *answers)
            for (size_t at = 0; at <= arg.text.size();) {
                // Spaces and commas both separate answers: "Y,N A" gives Y, N and A.
                const size_t comma = std::min(arg.text.find(',', at), arg.text.size());
                state.answers.push_back(
                    ParseAnswer(std::string_view(arg.text).substr(at, comma - at)));
                at = comma + 1;
            }
    RunDialog(state, state.replace, args[0].text, &args[1].text, choice);
    // Checked after the run, so replacements already made stay in the text when this fails. Three
    // answers for one question report 2 left unused.
    if (state.nextAnswer < state.answers.size())
        throw ScriptError(std::to_string(state.answers.size() - state.nextAnswer) +
                          " answers left unused");
}

// A message as one line of UTF-8: control characters as \xHH.
std::string MessageText(const std::string& message) {
    std::string out;
    for (const char c : AnsiToUtf8(message)) {
        // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
        // negative there and be taken for control characters.
        if (uint8_t(c) >= 0x20) {
            out += c;
            continue;
        }
        static constexpr char kHex[] = "0123456789ABCDEF";
        out += "\\x";
        // A line feed is 10: the high half gives '0' and the low half 'A', so it prints as \x0A.
        out += kHex[uint8_t(c) >> 4];
        out += kHex[uint8_t(c) & 15];
    }
    return out;
}

const ScriptCommandRegistration searchCommands{
    {
        {"find", "find \"TEXT\" [ftOption,...|-] [all]", 1, 3,
         [](ScriptContext& c, const ScriptArgs& a) {
             SearchState& state = State(c);
             RunDialog(state, state.find, a[0].text, nullptr, ParseChoice(a, 1));
         }},
        {"findnext", "findnext", 0, 0,
         [](ScriptContext& c, const ScriptArgs&) {
             SearchState& state = State(c);
             StartSearch(state);
             // Goes on with the find component, never the replace one. The form handler of an
             // earlier find has been cleared by now.
             state.result = state.find.FindNext();
         }},
        {"replace", "replace \"TEXT\" \"WITH\" [ftOption,...|-] [all]", 2, 4, &Replace},
        {"answers", "answers Y,N,A,C (on the line after a replace)", 0, -1,
         [](ScriptContext&, const ScriptArgs&) {
             // Reached only when no replace has taken the line, for example after a find or for a
             // second answers line.
             throw ScriptError("answers must follow a replace");
         }},
    },
    {
        {"marks", "print marks", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             std::string items;
             for (const TSearchMark& mark : m.SearchMarks()) {
                 // Marks are separated by tabs, position and size by a space; an editor without
                 // marks gives an empty line.
                 if (!items.empty()) items += '\t';
                 items += std::to_string(mark.StartPos) + ' ' + std::to_string(mark.Size);
             }
             return items;
         }},
        {"found", "print found", 0, 0,
         [](ScriptContext& c, TCustomSyntaxMemo&, const ScriptArgs&) {
             // Reads the script's search state and ignores the editor passed in, so print2 shows
             // the same line as print. Before any search it reports a false result and a count of
             // 0.
             const SearchState& state = State(c);
             std::string line =
                 std::string(BoolText(state.result)) + '\t' + std::to_string(state.found);
             for (const std::string& message : state.messages) line += '\t' + MessageText(message);
             return line;
         }},
    }};

} // namespace
} // namespace kalvet::cli
