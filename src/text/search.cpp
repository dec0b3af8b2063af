// The search engine: matching, ranges, the find loop and the replace loop.
#include "text/search.h"

#include "platform/codepage.h"

#include <algorithm>
#include <stdexcept>

namespace kalvet {

std::string FormatSearchMessage(std::string_view format, std::string_view text) {
    const size_t at = format.find("%s");
    if (at == std::string_view::npos) return std::string(format);
    std::string s(format.substr(0, at));
    s += text;
    s += format.substr(at + 2);
    return s;
}

void CheckSearchText(std::string_view findText) {
    if (findText.empty()) throw std::runtime_error(std::string(kBlankSearchMsg));
}

// ---- target and finder ----

ISearchTarget::~ISearchTarget() {
    // SetControl(nullptr) edits FFinders; work on a copy.
    const std::vector<TTextFinder*> finders = FFinders;
    for (TTextFinder* f : finders) f->SetControl(nullptr);
}

TTextFinder::~TTextFinder() {
    SetControl(nullptr);
}

void TTextFinder::SetControl(ISearchTarget* control) {
    if (control == FControl) return;
    if (FControl) std::erase(FControl->FFinders, this);
    FControl = control;
    if (FControl) FControl->FFinders.push_back(this);
}

void TTextFinder::Prepare() {
    if (HasFlag(ftRegularExpr)) {
        // Setting the expression discards the compiled form, so only a changed one is set.
        if (FRegExpr.Expression() != FindText) FRegExpr.SetExpression(FindText);
        const bool ignoreCase = !HasFlag(ftCaseSensitive);
        if (((FRegExpr.Modifiers() & rmIgnoreCase) != 0) != ignoreCase)
            FRegExpr.SetModifier(rmIgnoreCase, ignoreCase);
        // Compiled once per expression; the prefilter below needs the compiled form, and a bad
        // expression raises its error here.
        if (FRegExpr.CompiledProgram().nodes.empty()) FRegExpr.Compile();
    } else if (FScanner.Needle() != FindText ||
               FScanner.CaseSensitive() != HasFlag(ftCaseSensitive)) {
        FScanner.Setup(FindText, HasFlag(ftCaseSensitive));
    }
}

bool TTextFinder::WholeWordAt(std::string_view text, int32_t pos, int32_t length) const {
    // One-based pos: the match covers text[pos - 1, pos - 1 + length).
    const auto n = int32_t(text.size());
    const int32_t first = pos - 1;
    const int32_t last = pos + length - 2;
    const int32_t after = pos + length - 1;
    if (pos > 1 && first < n && IsWordChar(text[size_t(first - 1)]) &&
        IsWordChar(text[size_t(first)]))
        return false;
    if (after < n && last >= 0 && IsWordChar(text[size_t(after)]) && IsWordChar(text[size_t(last)]))
        return false;
    return true;
}

std::optional<int32_t> TTextFinder::MatchIn(std::string_view text, int32_t pos, int32_t limit) {
    int32_t length = 0;
    if (HasFlag(ftRegularExpr)) {
        int32_t end = pos;
        if (!FRegExpr.Match(text.substr(0, size_t(limit)), end)) return std::nullopt;
        length = end - pos;
    } else {
        length = int32_t(FindText.size());
        if (pos < 1 || length == 0 || int64_t(pos) - 1 + length > int64_t(text.size()) ||
            !FScanner.EqualAt(text, pos - 1))
            return std::nullopt;
    }
    if (HasFlag(ftWholeWordOnly) && !WholeWordAt(text, pos, length)) return std::nullopt;
    return length;
}

std::optional<int32_t> TTextFinder::MatchAt(std::string_view text, int32_t pos) {
    if (!FindText.empty()) Prepare();
    return MatchIn(text, pos, int32_t(text.size()));
}

bool TTextFinder::FindIn(std::string_view text, int32_t& start, bool backward, int32_t& end) {
    return FindInScope(text, start, backward, end, -1);
}

bool TTextFinder::FindInScope(std::string_view text, int32_t& start, bool backward, int32_t& end,
                              int32_t limit) {
    const auto length = int32_t(text.size());
    if (end < 1 || end > length) end = length;
    start = std::max(start, 1);
    if (start > length) return false;
    if (FindText.empty()) return false;
    if (limit < 0 || limit > length) limit = length;
    Prepare();
    if (HasFlag(ftRegularExpr)) {
        // Positions where the expression is sure to fail at its first character are skipped;
        // trying them would only leave the captures as they were.
        const regex_detail::CharBits& reject = FRegExpr.CompiledProgram().rootReject;
        const auto* s = reinterpret_cast<const uint8_t*>(text.data());
        auto tryAt = [&](int32_t pos) -> bool {
            const int c = pos <= limit ? s[pos - 1] : -1;
            if (reject.HasAt(c)) return false;
            const std::optional<int32_t> len = MatchIn(text, pos, limit);
            if (!len) return false;
            start = pos;
            end = pos + *len;
            return true;
        };
        if (backward) {
            for (int32_t pos = end; pos >= start; --pos)
                if (tryAt(pos)) return true;
        } else {
            for (int32_t pos = start; pos <= end; ++pos)
                if (tryAt(pos)) return true;
        }
        return false;
    }
    const auto p = int32_t(FindText.size());
    if (end - start + 1 < p) return false;
    const int32_t lastStart = end - (p - 1);
    const bool wholeWord = HasFlag(ftWholeWordOnly);
    // Zero-based candidate offsets from the scanner; each is a full match of the text.
    int32_t lo = start - 1;
    int32_t hi = lastStart - 1;
    while (lo <= hi) {
        const int32_t at =
            backward ? FScanner.FindBackward(text, lo, hi) : FScanner.FindForward(text, lo, hi);
        if (at < 0) return false;
        if (!wholeWord || WholeWordAt(text, at + 1, p)) {
            start = at + 1;
            end = at + 1 + p;
            return true;
        }
        if (backward)
            hi = at - 1;
        else
            lo = at + 1;
    }
    return false;
}

void TTextFinder::SearchRange(int32_t& start, int32_t& end) const {
    if (!FControl) {
        start = 1;
        end = 0;
        return;
    }
    const ISearchTarget& t = *FControl;
    if (HasFlag(ftSelectedText)) {
        start = t.SelStart() + 1;
        end = t.SelStart() + t.SelLength();
    } else {
        start = 1;
        end = int32_t(t.Text().size());
    }
    if (!HasFlag(ftEntireScope)) {
        const int32_t caret = t.CaretStrPos();
        if (!HasFlag(ftBackward)) {
            if (caret + 1 > start) start = caret + 1;
        } else if (caret < end) {
            end = caret + 1;
        }
    }
}

int32_t TTextFinder::ScopeEnd() const {
    if (!HasFlag(ftSelectedText) || FIgnoreScope || !FControl) return -1;
    return FControl->SelStart() + FControl->SelLength();
}

// ---- find dialog ----

TSyntFindDialog::TSyntFindDialog() : NoSearchMsg(Utf8ToAnsi(kDefaultNoSearchMsg)) {}

bool TSyntFindDialog::Search(int32_t start, int32_t end, bool backward, bool all) {
    if (FindText.empty() || !Control()) return false;
    ISearchTarget& t = *Control();
    const int32_t limit = ScopeEnd();
    int32_t count = 0;
    // Later matches of "find all" become marks in ascending order, so that the editor keeps its
    // marks sorted without moving them: at once forward, after the loop backward.
    std::vector<std::pair<int32_t, int32_t>> marks;
    while (end >= start) {
        int32_t s = start, e = end;
        if (!FindInScope(t.Text(), s, backward, e, limit)) break;
        const int32_t length = e - s;
        if (OnFind) OnFind(*this, s, e, true);
        if (count == 0)
            ShowResult(s, length);
        else if (!backward)
            t.AddSearchMark(s - 1, length, true);
        else
            marks.emplace_back(s - 1, length);
        ++count;
        if (!all) break;
        // After an empty match the search moves on by one character.
        if (!backward)
            start = e + (length == 0 ? 1 : 0);
        else
            end = s - 1;
    }
    for (auto it = marks.rbegin(); it != marks.rend(); ++it)
        t.AddSearchMark(it->first, it->second, true);
    if (count > 1) t.Repaint();
    if (count == 0) NotFound();
    return count > 0;
}

bool TSyntFindDialog::FindNext() {
    if (FindText.empty() || !Control()) return false;
    const int32_t caret = Control()->CaretStrPos();
    const bool backward = HasFlag(ftBackward);
    // Backward the range ends before the caret, so the match the caret stands on (at its
    // start) is not found again.
    const int32_t start = backward ? 1 : caret + 1;
    const int32_t end = backward ? caret : int32_t(Control()->Text().size());
    FIgnoreScope = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FIgnoreScope};
    return Search(start, end, backward, false);
}

void TSyntFindDialog::ShowResult(int32_t pos, int32_t length) {
    ISearchTarget& t = *Control();
    t.SetCaretStrPos(pos - 1);
    if (!HasFlag(ftBackward)) t.SetCaretStrPos(pos + length - 1);
    if (SelectResult)
        t.SetSelection(pos - 1, length);
    else
        t.AddSearchMark(pos - 1, length, false);
    t.SetFocus();
}

void TSyntFindDialog::AddToHistory(const std::string& text, std::vector<std::string>& list) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const std::string& s) { return SameTextCI(s, text); });
    if (it != list.end()) list.erase(it);
    list.insert(list.begin(), text);
}

void TSyntFindDialog::NotFound() {
    if (OnNotFound) {
        OnNotFound(*this);
        return;
    }
    if (NoSearchMsg.empty()) return;
    if (OnShowMessage) OnShowMessage(*this, FormatSearchMessage(NoSearchMsg, FindText));
    if (Control()) Control()->SetFocus();
}

void TSyntFindDialog::FillDialog(TFindDialogData& data) {
    const ISearchTarget& t = *Control();
    constexpr TSearchOptions kScope =
        SearchOptionBit(ftSelectedText) | SearchOptionBit(ftEntireScope);
    constexpr TSearchOptions kChecks = SearchOptionBit(ftCaseSensitive) |
                                       SearchOptionBit(ftWholeWordOnly) |
                                       SearchOptionBit(ftRegularExpr) | SearchOptionBit(ftBackward);
    data.History = History;
    data.Flags = Flags & kChecks;
    if (AutoFill) {
        data.FindText = t.WordAtCaret();
        if (t.SelLength() > 0) data.Flags |= kScope;
    } else {
        data.FindText = FindText;
        data.Flags |= Flags & kScope;
    }
}

void TSyntFindDialog::ReadDialog(const TFindDialogData& data) {
    FindText = data.FindText;
    AddToHistory(FindText, History);
    constexpr TSearchOptions kFindOptions =
        SearchOptionBit(ftCaseSensitive) | SearchOptionBit(ftWholeWordOnly) |
        SearchOptionBit(ftBackward) | SearchOptionBit(ftSelectedText) |
        SearchOptionBit(ftEntireScope) | SearchOptionBit(ftRegularExpr);
    Flags = (Flags & ~kFindOptions) | (data.Flags & kFindOptions);
}

bool TSyntFindDialog::Execute() {
    if (!Control() || !OnShowDialog) return false;
    TFindDialogData data;
    FillDialog(data);
    const TFindDialogResult result = OnShowDialog(*this, data);
    bool found = false;
    if (result != frCancel && Control()) {
        ReadDialog(data);
        if (AfterExecute) AfterExecute(*this);
        int32_t start = 0, end = 0;
        SearchRange(start, end);
        found = Search(start, end, HasFlag(ftBackward), result == frAll);
    }
    if (Control()) Control()->SetFocus();
    return found;
}

// ---- replace dialog ----

namespace {

// BeginUpdate on demand, EndUpdate when the loop ends (also by an exception).
class TLazyUpdate {
public:
    explicit TLazyUpdate(ISearchTarget& t) : FTarget(t) {}
    ~TLazyUpdate() {
        if (FBegun) FTarget.EndUpdate();
    }
    TLazyUpdate(const TLazyUpdate&) = delete;
    TLazyUpdate& operator=(const TLazyUpdate&) = delete;
    void Begin() {
        if (FBegun) return;
        FTarget.BeginUpdate();
        FBegun = true;
    }

private:
    ISearchTarget& FTarget;
    bool FBegun = false;
};

// The text the replace loop searches. Live, it is the editor's text and each replacement goes
// to the editor at once. In a batch the editor's text stays as it is while the loop goes on
// over the text as the replacements so far have made it; Finish applies them all as one
// replacement of the span they cover, so that many replacements cost one pass over the text
// and undo as one record.
//
// A forward batch searches the text from the first unscanned character on. When a match may
// look at the character before it (an expression, or whole words), it searches a private copy
// in which that character is set to the one the replacements left there. A backward batch
// (plain text only) searches up to the last replacement, for whole words in a copy with the
// character after it set likewise; an expression could run on into the replaced text, so a
// backward expression search stays live.
class TReplaceText {
public:
    explicit TReplaceText(ISearchTarget& t) : FTarget(t) {}

    [[nodiscard]] bool Batching() const { return FMode != Mode::Live; }

    // context: matches depend on the characters around them.
    void StartBatch(bool backward, bool context) {
        FMode = backward ? Mode::Backward : Mode::Forward;
        FOriginal = FTarget.Text();
        FContext = context;
        if (context) FWork.assign(FOriginal);
        if (!backward) FOutput.reserve(FOriginal.size() + FOriginal.size() / 8);
        FRest = 0;
        FSpanStart = -1;
        FSuffixStart = int32_t(FOriginal.size());
        FSuffixFirst = -1;
    }

    // The text to search at the resume position and the shift from its positions to the
    // positions of the text being replaced.
    std::string_view View(int32_t& shift) {
        switch (FMode) {
        case Mode::Live:
            shift = 0;
            return FTarget.Text();
        case Mode::Forward: {
            shift = Shift();
            if (!FContext) return FOriginal;
            const int before = CharBeforeRest();
            if (before < 0) {
                shift += FRest;
                return std::string_view(FWork).substr(size_t(FRest));
            }
            if (FRest > 0) FWork[size_t(FRest - 1)] = char(before);
            return FWork;
        }
        case Mode::Backward:
            shift = 0;
            if (!FContext) return FOriginal.substr(0, size_t(FSuffixStart));
            if (FSuffixFirst < 0) return std::string_view(FWork).substr(0, size_t(FSuffixStart));
            FWork[size_t(FSuffixStart)] = char(FSuffixFirst);
            return std::string_view(FWork).substr(0, size_t(FSuffixStart) + 1);
        }
        return {};
    }

    // Replaces count characters at the one-based pos of the text being replaced.
    bool Replace(int32_t pos, int32_t count, const std::string& with) {
        if (FMode == Mode::Live) return FTarget.ReplaceRange(pos - 1, count, with);
        if (FMode == Mode::Forward) {
            const int32_t offset = pos - 1 - Shift();
            if (!FTarget.CanReplace(offset, count)) return false;
            if (FSpanStart < 0) {
                FSpanStart = FRest = offset;
            }
            FOutput.append(FOriginal.substr(size_t(FRest), size_t(offset - FRest)));
            FOutput += with;
            FRest = offset + count;
            return true;
        }
        const int32_t offset = pos - 1;
        if (!FTarget.CanReplace(offset, count)) return false;
        if (!with.empty())
            FSuffixFirst = uint8_t(with.front());
        else if (offset + count < FSuffixStart)
            FSuffixFirst = uint8_t(FOriginal[size_t(offset + count)]);
        FSuffixStart = offset;
        FEdits.push_back({offset, count, with});
        return true;
    }

    // Applies a batch to the editor; false when the editor refused it.
    bool Finish() {
        const Mode mode = FMode;
        FMode = Mode::Live;
        if (mode == Mode::Forward) {
            if (FSpanStart < 0) return false;
            return FTarget.ReplaceRange(FSpanStart, FRest - FSpanStart, FOutput);
        }
        if (mode == Mode::Backward && !FEdits.empty()) {
            // FEdits run from the end of the text down; build the span upward.
            const int32_t spanStart = FEdits.back().Pos;
            const int32_t spanEnd = FEdits.front().Pos + FEdits.front().Count;
            std::string span;
            int32_t at = spanStart;
            for (auto it = FEdits.rbegin(); it != FEdits.rend(); ++it) {
                span.append(FOriginal.substr(size_t(at), size_t(it->Pos - at)));
                span += it->Text;
                at = it->Pos + it->Count;
            }
            return FTarget.ReplaceRange(spanStart, spanEnd - spanStart, span);
        }
        return false;
    }

private:
    enum class Mode : uint8_t { Live, Forward, Backward };
    struct Edit {
        int32_t Pos;
        int32_t Count;
        std::string Text;
    };

    // Positions at and after FRest are shifted by what the replacements so far added.
    [[nodiscard]] int32_t Shift() const {
        return FSpanStart < 0 ? 0 : FSpanStart + int32_t(FOutput.size()) - FRest;
    }
    // The character just before FRest in the text being replaced, or -1 at its start.
    [[nodiscard]] int CharBeforeRest() const {
        if (!FOutput.empty()) return uint8_t(FOutput.back());
        const int32_t before = FSpanStart < 0 ? FRest : FSpanStart;
        return before > 0 ? uint8_t(FOriginal[size_t(before - 1)]) : -1;
    }

    ISearchTarget& FTarget;
    Mode FMode = Mode::Live;
    std::string_view FOriginal; // the editor's text, unchanged while batching
    bool FContext = false;
    std::string FWork; // its copy, searched when FContext
    // Forward: FOutput replaces FOriginal[FSpanStart, FRest); FRest on is not yet scanned.
    int32_t FSpanStart = -1;
    int32_t FRest = 0;
    std::string FOutput;
    // Backward: the text from FSuffixStart on is replaced; FSuffixFirst is its first
    // character (-1: none). FEdits are the replacements from the end of the text down.
    int32_t FSuffixStart = 0;
    int FSuffixFirst = -1;
    std::vector<Edit> FEdits;
};

} // namespace

TSyntReplaceDialog::TSyntReplaceDialog() : ReplacePrompt(Utf8ToAnsi(kDefaultReplacePrompt)) {}

bool TSyntReplaceDialog::Search(int32_t start, int32_t end, bool backward, bool all) {
    if (FindText.empty() || !Control()) return false;
    ISearchTarget& t = *Control();
    bool prompting = HasFlag(ftPromtOnReplace);
    const bool useTemplate = HasFlag(ftRegularExpr) && HasFlag(ftReplaceTemplate);
    int32_t scopeEnd = ScopeEnd();
    TLazyUpdate update(t);
    TReplaceText text(t);
    auto startBatch = [&] {
        update.Begin();
        if (all && (!backward || !HasFlag(ftRegularExpr)))
            text.StartBatch(backward, HasFlag(ftRegularExpr) || HasFlag(ftWholeWordOnly));
    };
    if (!prompting) startBatch();
    int32_t count = 0;
    bool result = false;
    while (end >= start) {
        int32_t shift = 0;
        const std::string_view view = text.View(shift);
        int32_t s = start - shift, e = end - shift;
        if (!FindInScope(view, s, backward, e, scopeEnd < 0 ? -1 : scopeEnd - shift)) break;
        const int32_t length = e - s;
        s += shift;
        e += shift;
        if (OnFind) OnFind(*this, s, e, true);
        ++count;
        if (prompting) {
            ShowResult(s, length);
            const TReplaceAnswer answer =
                OnPrompt ? OnPrompt(*this, FormatSearchMessage(ReplacePrompt, ReplaceText))
                         : raCancel;
            if (answer == raCancel) break;
            if (answer == raNo) {
                if (!backward)
                    start = s + 1;
                else
                    end = s - 1;
                continue;
            }
            if (answer == raAll) {
                prompting = false;
                all = true;
                startBatch();
            }
        }
        // The template is expanded with this match's groups, on the text it was found in.
        const std::string substituted =
            useTemplate ? RegExpr().Substitute(view, ReplaceText) : std::string();
        const std::string& with = useTemplate ? substituted : ReplaceText;
        const auto added = int32_t(with.size());
        if (text.Replace(s, length, with)) {
            result = true;
            // Forward the search goes on after the new text, and one character further after an
            // empty match; the range's end moves with the text.
            if (!backward) {
                start = s + added + (length == 0 ? 1 : 0);
                end += added - length;
            } else {
                end = s - 1;
            }
            if (scopeEnd >= 0) scopeEnd += added - length;
        } else if (!backward) {
            start = s + 1;
        } else {
            end = s - 1;
        }
        if (!all) break;
    }
    if (text.Batching() && !text.Finish()) result = false;
    if (count == 0) NotFound();
    if (result) t.SetCaretStrPos(start - 1);
    return result;
}

void TSyntReplaceDialog::FillDialog(TFindDialogData& data) {
    TSyntFindDialog::FillDialog(data);
    data.Replace = true;
    data.ReplaceHistory = ReplaceHistory;
    data.ReplaceText = ReplaceText;
    data.Flags |= Flags & (SearchOptionBit(ftPromtOnReplace) | SearchOptionBit(ftReplaceTemplate));
}

void TSyntReplaceDialog::ReadDialog(const TFindDialogData& data) {
    TSyntFindDialog::ReadDialog(data);
    ReplaceText = data.ReplaceText;
    AddToHistory(ReplaceText, ReplaceHistory);
    constexpr TSearchOptions kReplaceOptions =
        SearchOptionBit(ftPromtOnReplace) | SearchOptionBit(ftReplaceTemplate);
    Flags = (Flags & ~kReplaceOptions) | (data.Flags & kReplaceOptions);
}

} // namespace kalvet
