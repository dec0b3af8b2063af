// The search engine: TTextFinder (matching a plain text or an expression at a position and in a
// range), the find loop of TSyntFindDialog and the replace loop of TSyntReplaceDialog. The
// editor is reached through ISearchTarget; the dialog form, the replace question and the
// messages are callbacks, so a window only fills options and calls in.
#pragma once

#include "regex/regex.h"
#include "text/text_scan.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvet {

// Search options; the member's ordinal is its bit in TSearchOptions.
enum TSearchOption : uint8_t {
    ftCaseSensitive,
    ftWholeWordOnly,
    ftBackward,
    ftSelectedText,
    ftEntireScope,
    ftRegularExpr,
    ftPromtOnReplace,
    ftReplaceTemplate,
};
using TSearchOptions = uint8_t;
[[nodiscard]] constexpr TSearchOptions SearchOptionBit(TSearchOption o) {
    return TSearchOptions(1u << o);
}
// The members' names in ordinal order.
inline constexpr std::string_view kSearchOptionNames[] = {
    "ftCaseSensitive", "ftWholeWordOnly", "ftBackward",       "ftSelectedText",
    "ftEntireScope",   "ftRegularExpr",   "ftPromtOnReplace", "ftReplaceTemplate"};

// Texts of the engine and of the main window (UTF-8; the engine's own strings are in the code
// page, see Utf8ToAnsi).
inline constexpr std::string_view kDefaultNoSearchMsg = "Search string '%s' not found.";
inline constexpr std::string_view kTextNotFoundMsg = "Tekst '%s' nie został odnaleziony.";
inline constexpr std::string_view kDefaultReplacePrompt = "Replace this occurence of '%s'?";
inline constexpr std::string_view kBlankSearchMsg = "The search string can not be blanck.";

// Format with the first "%s" replaced by text; text is inserted as it is (a '%' in it is never
// read as a format) and the rest of format is copied literally.
[[nodiscard]] std::string FormatSearchMessage(std::string_view format, std::string_view text);

// What the OK button of a find or replace dialog checks: throws std::runtime_error with
// kBlankSearchMsg for an empty search text.
void CheckSearchText(std::string_view findText);

class TTextFinder;

// The editor a finder searches. Offsets are zero-based. A target that goes away clears the
// Control of every finder that searches it.
class ISearchTarget {
public:
    ISearchTarget() = default;
    ISearchTarget(const ISearchTarget&) = delete;
    ISearchTarget& operator=(const ISearchTarget&) = delete;
    virtual ~ISearchTarget();

    // The whole text; valid until the text changes.
    [[nodiscard]] virtual std::string_view Text() const = 0;
    [[nodiscard]] virtual int32_t CaretStrPos() const = 0;
    virtual void SetCaretStrPos(int32_t offset) = 0;
    [[nodiscard]] virtual int32_t SelStart() const = 0;
    [[nodiscard]] virtual int32_t SelLength() const = 0;
    virtual void SetSelection(int32_t start, int32_t length) = 0;
    // The word at the caret; empty when there is none.
    [[nodiscard]] virtual std::string WordAtCaret() const = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Whether count characters at offset may be replaced (count 0: whether text may be
    // inserted there).
    [[nodiscard]] virtual bool CanReplace(int32_t offset, int32_t count) = 0;
    // Replaces count characters at offset by text as one undo record; false when refused.
    virtual bool ReplaceRange(int32_t offset, int32_t count, std::string_view text) = 0;
    // Nothing when length <= 0; otherwise, unless keep, drops every mark first and repaints
    // after adding.
    virtual void AddSearchMark(int32_t offset, int32_t length, bool keep) = 0;
    virtual void Repaint() = 0;
    virtual void SetFocus() = 0;

private:
    friend class TTextFinder;
    std::vector<TTextFinder*> FFinders;
};

// Matching and ranges. Positions are one-based (position 1 = offset 0); the end of a match is
// the position just after it.
class TTextFinder {
public:
    TTextFinder() = default;
    TTextFinder(const TTextFinder&) = delete;
    TTextFinder& operator=(const TTextFinder&) = delete;
    virtual ~TTextFinder();

    std::string FindText;
    TSearchOptions Flags = 0;
    [[nodiscard]] bool HasFlag(TSearchOption o) const { return (Flags & SearchOptionBit(o)) != 0; }

    [[nodiscard]] ISearchTarget* Control() const { return FControl; }
    void SetControl(ISearchTarget* control);

    // Reports each match (StartPos, EndPos); Accept is passed by value, the event only reports.
    std::function<void(TTextFinder& Sender, int32_t StartPos, int32_t EndPos, bool Accept)> OnFind;

    // The finder's expression (default modifiers; i follows ftCaseSensitive while searching).
    [[nodiscard]] TecRegExpr& RegExpr() { return FRegExpr; }

    // The length of the match of FindText at Pos, or nothing (ftRegularExpr, ftCaseSensitive
    // and ftWholeWordOnly apply). Throws RegExprError for a bad expression.
    [[nodiscard]] std::optional<int32_t> MatchAt(std::string_view text, int32_t pos);
    // The first match trying positions Start..End upward (Backward: End..Start downward). On
    // success Start and End become the match's start and end. End < 1 or beyond the text means
    // the text's end; a plain match lies inside Start..End, a match of an expression may run
    // past End. Throws RegExprError for a bad expression.
    bool FindIn(std::string_view text, int32_t& start, bool backward, int32_t& end);
    // The range the dialog's settings give: the selection (ftSelectedText) or the whole text,
    // limited by the caret unless ftEntireScope. End is the last position inside the range.
    void SearchRange(int32_t& start, int32_t& end) const;
    // The find or replace loop over Start..End; true when something was found (replaced).
    virtual bool Search(int32_t start, int32_t end, bool backward, bool all) = 0;

protected:
    // FindIn where an expression sees the text only up to position limit (a scope's end).
    bool FindInScope(std::string_view text, int32_t& start, bool backward, int32_t& end,
                     int32_t limit);
    // The last position an expression may see in Search: the end of the selection when the
    // range is the selection ("Z&aznaczony tekst"), else -1 (the text's end).
    [[nodiscard]] int32_t ScopeEnd() const;
    // Set while FindNext runs: the range is the caret's, not the selection.
    bool FIgnoreScope = false;

private:
    void Prepare();
    [[nodiscard]] std::optional<int32_t> MatchIn(std::string_view text, int32_t pos, int32_t limit);
    [[nodiscard]] bool WholeWordAt(std::string_view text, int32_t pos, int32_t length) const;

    ISearchTarget* FControl = nullptr;
    TecRegExpr FRegExpr;
    TPlainScanner FScanner;
};

// The modal result of a find or replace dialog form.
enum TFindDialogResult : uint8_t { frCancel, frOk, frAll };

// What the dialog form shows and edits: the search text with its list, the options as
// TSearchOptions (check boxes and radio groups), and for the replace dialog the replace text.
struct TFindDialogData {
    std::string FindText;
    std::vector<std::string> History;
    TSearchOptions Flags = 0;
    bool Replace = false;
    std::string ReplaceText;
    std::vector<std::string> ReplaceHistory;
};

// The find dialog component: the find loop, Execute, FindNext and the result display.
class TSyntFindDialog : public TTextFinder {
public:
    TSyntFindDialog();

    std::vector<std::string> History; // most recent first
    bool AutoFill = true;
    bool SelectResult = false;
    std::string NoSearchMsg; // code page; one "%s"
    std::function<void(TSyntFindDialog& Sender)> AfterExecute;
    std::function<void(TSyntFindDialog& Sender)> OnNotFound;
    // The modal dialog form: shows Data, lets the user edit it and returns the button.
    std::function<TFindDialogResult(TSyntFindDialog& Sender, TFindDialogData& Data)> OnShowDialog;
    // An information message box with an OK button (code page text).
    std::function<void(TSyntFindDialog& Sender, const std::string& Message)> OnShowMessage;

    // Shows the dialog form and runs the search it asks for; false without Control or form.
    bool Execute();
    // Searches again from the caret in the direction of ftBackward, without the dialog.
    bool FindNext();
    bool Search(int32_t start, int32_t end, bool backward, bool all) override;

    void ShowResult(int32_t pos, int32_t length);
    static void AddToHistory(const std::string& text, std::vector<std::string>& list);
    void NotFound();

protected:
    virtual void FillDialog(TFindDialogData& data);
    virtual void ReadDialog(const TFindDialogData& data);
};

// The answers to the replace question.
enum TReplaceAnswer : uint8_t { raYes, raNo, raCancel, raAll };

// The replace dialog component: the replace loop. Replacing everything without questions
// collects the replacements and applies them as one change of the text.
class TSyntReplaceDialog final : public TSyntFindDialog {
public:
    TSyntReplaceDialog();

    std::vector<std::string> ReplaceHistory;
    std::string ReplaceText;
    std::string ReplacePrompt; // code page; one "%s"
    // The question with Yes, No, Cancel and All; without it every question is cancelled.
    std::function<TReplaceAnswer(TSyntReplaceDialog& Sender, const std::string& Message)> OnPrompt;

    bool Search(int32_t start, int32_t end, bool backward, bool all) override;

protected:
    void FillDialog(TFindDialogData& data) override;
    void ReadDialog(const TFindDialogData& data) override;
};

} // namespace kalvet
