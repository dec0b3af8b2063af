// TCustomSyntaxMemo: the editor's model without pixels — text, caret, the three kinds of
// selection, the text-change pipeline, editing with undo, commands, bookmarks, markers and
// incremental search. The window class draws it and feeds it keys and mouse events.
#pragma once

#include "editor/model/clipboard.h"
#include "editor/model/collapse.h"
#include "editor/model/gutter.h"
#include "editor/model/layout.h"
#include "editor/model/memo_types.h"
#include "editor/model/paint_styles.h"
#include "platform/scheduler.h"
#include "settings/component.h"
#include "settings/font.h"
#include "syntax/analysis.h"
#include "syntax/text_source.h"
#include "text/key_dispatch.h"
#include "text/line_store.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvet {

// Optional contracts of components attached with AddClient.
// An input client is offered every key-down shortcut first (TakeKey; true claims it).
using IMemoInputClient = IKeyInputClient;
class TGutterObjectList;
class IMemoCaretClient {
public:
    virtual ~IMemoCaretClient() = default;
    virtual void CaretPosChanged() = 0;
};
// IMemoTextClient and IMemoAnalysisClient come from the syntax layer.

class TCustomSyntaxMemo : public TComponent, private IMemoTextClient, private IMemoAnalysisClient {
public:
    // scheduler drives idle analysis and may be nullptr (analysis on demand only).
    explicit TCustomSyntaxMemo(TComponent* owner = nullptr, IScheduler* scheduler = nullptr);
    ~TCustomSyntaxMemo() override;
    // The painter reads the style entries at a line break.
    friend class TMemoPainter;

    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // ---- text, lexer and text source ----
    // The editor always edits through a text source: its own, or a shared one once set.
    [[nodiscard]] TSyntMemoStrings& Lines() const { return FSource->Lines(); }
    // The shared text source, nullptr while the editor shows its own text.
    [[nodiscard]] TSyntTextSource* TextSource() const {
        return FSource == FOwnSource.get() ? nullptr : FSource;
    }
    void SetTextSource(TSyntTextSource* source);
    [[nodiscard]] TSyntAnalyzer* SyntaxAnalyzer() const;
    void SetSyntaxAnalyzer(TSyntAnalyzer* lexer);
    // The analysis of the text; may be nullptr.
    [[nodiscard]] TClientSyntAnalyzer* SyntObj() const;
    // How far beyond the analysis's scan position a style query may make it scan at once
    // (see TClientSyntAnalyzer::QueryScanLimit); kept for analyses made later too.
    void SetAnalysisWaitLimit(int64_t characters);

    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);
    void ResetText();

    // ---- update nesting ----
    void BeginUpdate();
    void EndUpdate();
    [[nodiscard]] int32_t UpdateCount() const { return FUpdateCount; }

    // ---- positions ----
    [[nodiscard]] TPoint CaretPos() const { return FCaretPos; }
    void SetCaretPos(TPoint pos);
    [[nodiscard]] int32_t CaretStrPos() const { return Lines().PosToOffset(FCaretPos); }
    void SetCaretStrPos(int32_t offset) { SetCaretPos(Lines().OffsetToPos(offset)); }
    [[nodiscard]] int32_t CaretToVisual(TPoint pos) const;
    [[nodiscard]] int32_t VisualToCaret(TPoint visual) const;

    // ---- selection ----
    [[nodiscard]] int32_t SelStart() const { return FSelStart; }
    [[nodiscard]] int32_t SelLength() const { return FSelLength; }
    void SetSelStart(int32_t v) { SetSelection(v, 0); }
    void SetSelLength(int32_t v) { SetSelection(FSelStart, v); }
    void SetSelection(int32_t start, int32_t length);
    void SetSelectionRaw(int32_t start, int32_t length);
    [[nodiscard]] TSyntSelectionMode SelectionMode() const { return FSelectionMode; }
    void SetSelectionMode(TSyntSelectionMode mode);
    [[nodiscard]] TRect BlockRect() const { return FBlockRect; }
    [[nodiscard]] bool HasSelection() const;
    void ClearSelection();
    void SelectAll();
    void SelectWord();
    [[nodiscard]] bool IsInSelection(int32_t offset) const;
    [[nodiscard]] bool IsInSelection(TPoint pos) const;
    [[nodiscard]] std::string SelText() const;
    void SetSelText(std::string_view text) { InsertText(text); }
    // Offsets [start, end) of the word at the caret; false when there is none.
    [[nodiscard]] bool WordAtCaret(int32_t& start, int32_t& end) const;
    [[nodiscard]] int32_t SelAnchor() const { return FSelAnchor; }
    [[nodiscard]] TPoint SelAnchorPos() const { return FSelAnchorPos; }
    bool KeySelecting = false;
    bool MouseSelecting = false;
    bool DragPending = false;

    // ---- editing ----
    [[nodiscard]] virtual bool CanInsertText(int32_t pos);
    [[nodiscard]] virtual bool CanDeleteText(int32_t pos, int32_t count);
    [[nodiscard]] bool CanDeleteSelection();
    void InsertText(std::string_view text);
    void DeleteText(int32_t count);
    bool ReplaceRange(int32_t pos, int32_t count, std::string_view text);
    void DeleteSelection();
    int32_t InsertBlock(const std::vector<std::string>& lines, TPoint pos);
    void MoveSelectionTo(TPoint pos, bool copy);
    void IndentLines(int32_t firstLine, int32_t lastLine, int32_t delta);
    void ConvertTabsToSpaces(int32_t first, int32_t last);
    void ChangeCase(int32_t pos, int32_t count, int32_t kind);
    void RemoveTrailingBlanks(bool recordUndo);
    // Applies a batch of edits (see TSyntMemoStrings::ApplyEdits) with one undo record each.
    void ApplyEditsWithUndo(const std::vector<TTextEdit>& edits);

    // ---- clipboard ----
    // The clipboard used by copy and paste, set by the owner (the window shares the system's);
    // nullptr or never set: an in-memory clipboard of this editor alone.
    void SetClipboard(IClipboard* clipboard);
    [[nodiscard]] IClipboard& Clipboard() const { return *FClipboard; }
    void CopyToClipboard(bool asRtf = false);
    void CutToClipboard();
    void PasteFromClipboard();
    [[nodiscard]] bool CanPaste();

    // ---- undo ----
    void Undo();
    void Redo();
    // The history belongs to the text: editors sharing a text share it.
    [[nodiscard]] bool CanUndo() const { return History().CanUndo(); }
    [[nodiscard]] bool CanRedo() const { return History().CanRedo(); }
    void ClearUndo() { History().Clear(); }
    [[nodiscard]] bool Modified() const { return History().Modified(); }
    void SetModified(bool value);
    [[nodiscard]] int32_t UndoLimit() const { return History().Limit(); }
    void SetUndoLimit(int32_t value) { History().SetLimit(value); }

    // ---- commands ----
    // Returns false when the command was not carried out (unknown, disabled by its own test,
    // or a marker command with no marker).
    virtual bool ExecCommand(int32_t command, const TCommandData& data = {});
    [[nodiscard]] virtual bool CommandEnabled(int32_t command, const TCommandData& data = {});

    // ---- keyboard ----
    // One key-down (virtual key and modifiers): the key dispatch, then the command. Returns
    // true when the character the key would type must not be typed.
    bool KeyDown(uint16_t virtualKey, bool shift, bool ctrl, bool alt);
    // Character input (command 341), or the incremental search string while it runs.
    void KeyPress(char c);
    [[nodiscard]] TKeyDispatcher& KeyDispatcher() { return FKeys; }

    // ---- bookmarks ----
    [[nodiscard]] TBookmark* FindBookmark(int32_t index) const;
    [[nodiscard]] int32_t BookmarkPos(int32_t index) const;
    void SetBookmark(int32_t index, int32_t position);
    void ToggleBookmark(int32_t index);
    void GotoBookmark(int32_t index);
    void ClearBookmarks();
    [[nodiscard]] const std::vector<std::unique_ptr<TBookmark>>& Bookmarks() const {
        return FBookmarks;
    }

    // ---- markers ----
    void DropMarker(std::optional<TPoint> pos = {});
    bool CollectMarker();
    bool SwapMarker();
    [[nodiscard]] const std::vector<TMarker>& Markers() const { return FMarkers; }

    // ---- incremental search ----
    void IncSearchStart(std::optional<int32_t> fromOffset = {});
    void IncSearchStop();
    [[nodiscard]] bool IncSearchActive() const { return FIncSearch; }
    [[nodiscard]] const std::string& IncSearchString() const { return FIncSearchString; }
    bool IncSearchBack = false;
    bool IncSearchIgnoreCase = true;

    // ---- search marks ----
    // In ascending order of StartPos (marks added in that order are appended).
    [[nodiscard]] const std::vector<TSearchMark>& SearchMarks() const { return FSearchMarks; }
    void AddSearchMark(TSearchMark mark);
    void ClearSearchMarks();
    // The first mark containing offset, or nullptr; found by bisection for painting.
    [[nodiscard]] const TSearchMark* SearchMarkAt(int32_t offset) const;

    // ---- layout and folding ----
    [[nodiscard]] TMemoLayout& Layout() { return FLayout; }
    [[nodiscard]] const TMemoLayout& Layout() const { return FLayout; }
    [[nodiscard]] const TCollapsedRanges& CollapsedRanges() const { return FCollapsed; }
    // Removes a collapsed range at the line, or collapses the analysis range that begins
    // there; false when there is neither.
    bool ToggleCollapse(int32_t line);
    // Collapses the innermost analysis range holding the caret.
    bool CollapseAtCaret();
    void CollapseAll();
    void ExpandAll();
    // A Manual range over the lines of a stream selection of at least two lines.
    bool CollapseSelection();
    [[nodiscard]] bool CanCollapseSelection() const;
    // -3 outside the text or nothing, 1 collapsed here, else the analysis's fold state.
    [[nodiscard]] int32_t CollapseState(int32_t line) const;
    // Expands every collapsed range that hides the line.
    void ExpandLine(int32_t line);
    // Whether any style of the lexer hides text (only then must positions skip characters).
    [[nodiscard]] bool HasHiddenStyles() const;

    // ---- attached clients ----
    void AddClient(TComponent* client);
    void RemoveClient(TComponent* client);

    // ---- published settings ----
    [[nodiscard]] TSyntaxMemoOptions Options() const { return FOptions; }
    void SetOptions(TSyntaxMemoOptions value);
    [[nodiscard]] bool HasOption(TSyntaxMemoOption o) const {
        return (FOptions & OptionBit(o)) != 0;
    }
    [[nodiscard]] bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    [[nodiscard]] bool ReplaceMode() const { return FReplaceMode; }
    void SetReplaceMode(bool value);
    [[nodiscard]] TTabMode TabMode() const { return FTabMode; }
    void SetTabMode(TTabMode value) { FTabMode = value; }
    [[nodiscard]] TTabList& TabList() { return FTabList; }
    [[nodiscard]] const TTabList& TabList() const { return FTabList; }
    [[nodiscard]] int32_t BlockIndent() const { return FBlockIndent; }
    void SetBlockIndent(int32_t value) { FBlockIndent = value; }
    [[nodiscard]] bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    int32_t RightMargin = 80;
    bool ShowRightMargin = true;
    TColor RightMarginColor = clBtnFace;
    int32_t TextMargin = 2;
    int32_t LineSpacing = 0;
    int32_t CollapseLevel = -1;
    TCollapseStyle CollapseStyle = csRegionName;
    TScrollStyle ScrollBars = ssBoth;
    TColor CollapseBreakColor = clSilver;
    int32_t StapleOffset = 2;
    bool DefaultPopup = true;
    TColor Color = clWindow;
    [[nodiscard]] TFont& Font() { return FFont; }
    [[nodiscard]] TGutter& Gutter() { return FGutter; }
    [[nodiscard]] TLineNumbers& LineNumbers() { return FLineNumbers; }
    [[nodiscard]] TLineStateDisplay& LineStateDisplay() { return FLineStateDisplay; }
    [[nodiscard]] TDefaultStyles& DefaultStyles() { return FDefaultStyles; }
    [[nodiscard]] TNonPrinted& NonPrinted() { return FNonPrinted; }
    TEditCharCase CharCase = ecNormal; // display only
    TColor StaplePenColor = clGray;
    int32_t StaplePenWidth = 1;
    [[nodiscard]] TSyntKeyMapping* KeyMapping() const { return FKeys.KeyMapping(); }
    void SetKeyMapping(TSyntKeyMapping* mapping) { FKeys.SetKeyMapping(mapping); }

    // ---- events ----
    std::function<void(TCustomSyntaxMemo&)> OnCaretPosChanged;
    std::function<void(TCustomSyntaxMemo&, int32_t pos, int32_t count, int32_t lineChange)>
        OnTextChanged;
    std::function<void(TCustomSyntaxMemo&)> OnChange;
    std::function<void(TCustomSyntaxMemo&, int32_t command, const TCommandData&, bool& handled)>
        OnExecuteCommand;
    std::function<void(TCustomSyntaxMemo&, TIncSearchState)> OnIncSearchChange;
    std::function<void(TCustomSyntaxMemo&, char c, int32_t pos)> OnInsertChar;
    std::function<void(TCustomSyntaxMemo&, TBookmark&, bool& accept)> OnSetBookmark;
    std::function<void(TCustomSyntaxMemo&)> OnFinishAnalysis;
    // Extra style entries at an offset (user-defined protection or colouring).
    std::function<void(TCustomSyntaxMemo&, int32_t pos, std::vector<TStyleEntry>&)> OnGetStyleEntry;
    // Gutter: extra objects of a line, clicks no object took, and the number text of a line.
    std::function<void(TCustomSyntaxMemo&, int32_t line, TGutterObjectList& list)> OnGetGutterImage;
    std::function<void(TCustomSyntaxMemo&, int32_t line, TMouseButton button, TShiftState shift,
                       TPoint xy)>
        OnGutterClick;
    std::function<void(TLineNumbers& sender, int32_t line, std::string& numberStr)>
        OnGetLineNumberStr;
    // Painting: each drawn segment (character index in the line and line index, characters),
    // each line before and after drawing, and the line colours of a line.
    std::function<void(TCustomSyntaxMemo&, const TRect&, TPoint textPos, int32_t charCount)>
        OnDrawToken;
    std::function<void(TCustomSyntaxMemo&, const TRect&, int32_t line)> OnBeforeLineDraw;
    std::function<void(TCustomSyntaxMemo&, const TRect&, int32_t line)> OnAfterLineDraw;
    std::function<void(TCustomSyntaxMemo&, int32_t line, bool& selected, TColor& bgColor,
                       TColor& frColor)>
        OnLineHighLight;

    // Structural invariants (selection inside the text, bookmarks on their lines, undo
    // position within the history); tests call it after every step.
    [[nodiscard]] bool CheckInvariants(std::string* why = nullptr) const;

protected:
    void Notification(TComponent* component) override;

private:
    friend class TMemoLayout;
    friend class TLinePass;
    struct TUpdateGuard;

    // IMemoTextClient / IMemoAnalysisClient.
    void TextChanged(TSyntMemoStrings& sender, int32_t pos, int32_t count,
                     int32_t lineChange) override;
    void TextBatch(bool starting) override;
    void AnalysisRestarted() override;
    void AnalysisFinished() override;
    void AnalysisLexerDestroyed() override;

    void LinesChanged(int32_t pos, int32_t count, int32_t lineChange);
    void CaretMoved();
    void ApplyLineSelection(int32_t anchor, int32_t caret);
    [[nodiscard]] TRect NormalBlock(TPoint a, TPoint b) const;
    // Character range [from, to) of the column block on a line.
    void BlockPartOfLine(int32_t line, int32_t& from, int32_t& to) const;
    void PlaceCaretQuietly(int32_t offset);
    // Style entries at pos from the sources in mask (2 ranges, 4 tokens, 8 dynamic
    // highlights, 0x20 OnGetStyleEntry); *next: the next offset where they may change.
    void CollectStyles(int32_t pos, std::vector<TStyleEntry>& list, int32_t* next,
                       uint32_t mask = 255);
    [[nodiscard]] bool HasReadOnlyStyle(const std::vector<TStyleEntry>& list) const;
    [[nodiscard]] bool MayHaveReadOnlyStyles() const;
    [[nodiscard]] TUndoHistory& History() const { return Lines().UndoHistory(); }
    // InsertBlock, reporting where each inserted text stands afterwards, top to bottom.
    void InsertBlockPieces(const std::vector<std::string>& blockLines, TPoint pos,
                           std::vector<std::pair<int32_t, int32_t>>& pieces);
    // Replaces count characters at pos exactly, for undo and redo.
    void RestoreText(int32_t pos, int32_t count, const std::string& text);
    // Replays history edits (each in the text the earlier ones left) with as few passes over
    // the text as the order of their places allows.
    struct THistoryEdit {
        int32_t Pos;
        int32_t Count;
        const std::string* Text;
    };
    void ReplayText(const std::vector<THistoryEdit>& edits);
    // The line store's batch of edits; the layouts of all editors of the text follow all of
    // them at once.
    void ApplyBatch(const std::vector<TTextEdit>& edits);
    // The command table (memo_commands.cpp): the entry of a command number, the selection
    // variants of a movement sharing the movement's entry; nullptr for an unknown number.
    struct TCommandEntry;
    [[nodiscard]] static const TCommandEntry* FindCommandEntry(int32_t command);
    // A movement command or one of its selection variants, with the entry of its movement.
    bool MoveCaret(int32_t command, const TCommandData& data, const TCommandEntry& entry);
    void MoveCaretValid(TPoint pos, bool forward);
    [[nodiscard]] int32_t PageRows();
    bool SmartCaretMove(int32_t move);
    void TypeChar(char c);
    void TabKey();
    void NewLine(bool keepCaret);
    void BackspaceKey();
    void DeleteCharKey();
    void DeleteWordRun(bool forward);
    void CaseCommand(int32_t kind, bool wordOnly);
    void IndentSelection(int32_t delta);
    void GoToMarker(const TMarker& m);
    void JumpToMatchingBracket();
    void IncSearchKey(uint16_t virtualKey);
    void IncSearchType(std::string text);
    bool IncSearchFind(const std::string& text);
    void UpdateBookmarkLines();
    // Folding: collapses an analysis range (a text-range handle); false when it spans fewer
    // than two lines. The caller recounts.
    bool CollapseRange(int32_t handle);
    [[nodiscard]] bool LastLineOf(int32_t startPos, int32_t endPos, int32_t& first,
                                  int32_t& last) const;
    void CollapsedChanged(int32_t line, bool moveCaret);
    void ResyncCollapsed();

    // This editor's own text and analysis; FSource is it or a shared source, never nullptr.
    std::unique_ptr<TSyntTextSource> FOwnSource;
    TSyntTextSource* FSource;
    TCollapsedRanges FCollapsed;
    int64_t FAnalysisWaitLimit = INT64_MAX;
    TMemoLayout FLayout{*this};
    TMemoryClipboard FOwnClipboard;
    IClipboard* FClipboard = &FOwnClipboard;
    TKeyDispatcher FKeys;

    TPoint FCaretPos;
    int32_t FSelStart = 0;
    int32_t FSelLength = 0;
    TSyntSelectionMode FSelectionMode = msNone;
    TRect FBlockRect;
    int32_t FSelAnchor = 0;
    TPoint FSelAnchorPos;
    int32_t FUpdateCount = 0;
    bool FCaretMovedByHandler = false;
    bool FDestroying = false;

    TSyntaxMemoOptions FOptions = kDefaultMemoOptions;
    bool FReadOnly = false;
    bool FReplaceMode = false;
    TTabMode FTabMode = tmSpaces;
    TTabList FTabList;
    int32_t FBlockIndent = 2;
    bool FWordWrap = false;
    TFont FFont{TFontData{}};
    TGutter FGutter;
    TLineNumbers FLineNumbers;
    TLineStateDisplay FLineStateDisplay;
    TDefaultStyles FDefaultStyles;
    TNonPrinted FNonPrinted;

    std::vector<std::unique_ptr<TBookmark>> FBookmarks;
    std::vector<TMarker> FMarkers;
    std::vector<TSearchMark> FSearchMarks;
    int32_t FLongestSearchMark = 0; // bounds the walk back in SearchMarkAt
    bool FIncSearch = false;
    std::string FIncSearchString;
    int32_t FIncSearchStart = 0;
    std::vector<TComponent*> FClients;
    std::vector<std::pair<TComponent*, IMemoInputClient*>> FInputClients;
};

// The editor settings the main window keeps in its property store, in its order.
[[nodiscard]] const std::vector<std::string>& EditorSettingsProperties();

// The form-level class: the same editor with its properties published.
class TSyntaxMemo final : public TCustomSyntaxMemo {
public:
    using TCustomSyntaxMemo::TCustomSyntaxMemo;
    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

} // namespace kalvet
