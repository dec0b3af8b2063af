// Script commands and print items of the layout: window size and fixed-cell font, screen
// rows, scrolling, pixel conversions, the wheel and folding.
#include "cli/script_parser.h"

#include <string>

namespace kalvet::cli {
namespace {

// Registers commands that size, scroll and fold the editor view, and print items that report the
// result as fields separated by blanks. The commands work on the layout or the folding of the
// context's memo, and later print items read that same memo, so the order of script lines matters.
// Rows and Folds walk the document and the fold list and give one output line per entry; Pair and
// Bar format recurring groups of fields.
std::string Pair(int32_t a, int32_t b) {
    return std::to_string(a) + ' ' + std::to_string(b);
}

std::string Bar(const TScrollBarModel& bar) {
    return std::string(BoolText(bar.Visible)) + ' ' + BoolText(bar.Enabled) + ' ' +
           std::to_string(bar.Min) + ' ' + std::to_string(bar.Max) + ' ' +
           std::to_string(bar.Page) + ' ' + std::to_string(bar.Position) + ' ' +
           std::to_string(bar.Scale);
}

// "view COLS ROWS": a text area of that many cells of the editor's font; "view W H px": a
// client area of W x H pixels.
void View(ScriptContext& c, const ScriptArgs& a) {
    TMemoLayout& layout = c.Memo().Layout();
    const int32_t w = ScriptInt(a[0]), h = ScriptInt(a[1]);
    // The table admits two or three words, so a third one marks pixels and must be exactly "px" in
    // lower case.
    if (a.size() == 3) {
        if (a[2].text != "px") throw ScriptError("usage: view COLS ROWS | view W H px");
        layout.SetClientSize(w, h);
    } else {
        // TextAreaLeft is added so that the columns count from where the text starts: with the
        // text at 30 and cells 8 wide, 80 columns need 30 + 640 = 670 pixels. The cell size is the
        // current one, so "font" belongs before "view".
        layout.SetClientSize(layout.TextAreaLeft() + w * layout.AveCharWidth(),
                             h * layout.CharHeight());
    }
}

// Each output line holds a document line, a row within it and the position where that row starts.
// Row 0 starts at 0 and row r at break r - 1, so breaks at 40 and 75 start rows 1 and 2.
std::string Rows(TCustomSyntaxMemo& m) {
    TMemoLayout& layout = m.Layout();
    std::string out;
    const int32_t n = m.Lines().Count();
    // The search may return the very line it is given, so it must resume at l + 1 to advance. A
    // result of n or more ends the loop.
    for (int32_t l = layout.NextVisibleLine(0, true); l < n;
         l = layout.NextVisibleLine(l + 1, true)) {
        const TLineInfo& info = layout.LineLayout(l);
        // A line without height fills no screen row and prints nothing.
        if (info.ZeroHeight) continue;
        for (int32_t r = 0; r < info.RowCount(); ++r) {
            if (!out.empty()) out += '\n';
            out += std::to_string(l) + ' ' + Pair(r, r == 0 ? 0 : info.Breaks[size_t(r - 1)]);
        }
    }
    return out;
}

// Each range gives its line and line count, start and end positions, two flags and the caption.
// The caption is quoted, so a line end in it cannot break the one-line-per-range form.
std::string Folds(TCustomSyntaxMemo& m) {
    const TCollapsedRanges& folds = m.CollapsedRanges();
    std::string out;
    for (int32_t i = 0; i < folds.Count(); ++i) {
        const TCollapsedRange& r = folds.Items(i);
        // The break goes before each further entry because Print adds the final one; without folds
        // an empty line appears.
        if (!out.empty()) out += '\n';
        out += Pair(r.Line, r.LineCount) + ' ' + Pair(r.StartPos, r.EndPos) + ' ' +
               BoolText(r.Valid) + ' ' + BoolText(r.Manual) + ' ' + QuoteScriptText(r.Caption);
    }
    return out;
}

const ScriptCommandRegistration layoutCommands{
    {
        {"view", "view COLS ROWS | view W H px", 2, 3, &View},
        {"font", "font W H", 2, 2,
         [](ScriptContext& c, const ScriptArgs& a) {
             TMemoLayout& layout = c.Memo().Layout();
             // Must precede SetMetrics, which would otherwise measure with the old cells.
             layout.FixedCells().SetCell(ScriptInt(a[0]), ScriptInt(a[1]));
             layout.SetMetrics(nullptr); // measured again in the new cells
         }},
        {"wheel", "wheel DELTA", 1, 1,
         [](ScriptContext& c, const ScriptArgs& a) { c.Memo().Layout().Wheel(ScriptInt(a[0])); }},
        {"fold", "fold LINE", 1, 1,
         [](ScriptContext& c, const ScriptArgs& a) { c.Memo().ToggleCollapse(ScriptInt(a[0])); }},
    },
    {
        {"rows", "print rows", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) { return Rows(m); }},
        {"top", "print top", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             const TMemoLayout& l = m.Layout();
             // Gives the top line, the row within it and the horizontal scroll position.
             return Pair(l.TopLine(), l.TopSubRow()) + ' ' + std::to_string(l.ScrollPosX());
         }},
        {"totalrows", "print totalrows", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             return std::to_string(m.Layout().TotalRows());
         }},
        {"visible", "print visible", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             return Pair(m.Layout().VisibleRows(), m.Layout().VisibleCols());
         }},
        {"pixel", "print pixel X Y", 2, 2,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs& a) {
             const TPoint p = m.Layout().PosToPixel({ScriptInt(a[0]), ScriptInt(a[1])});
             return Pair(p.X, p.Y);
         }},
        {"pos", "print pos PX PY", 2, 2,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs& a) {
             const TPoint p = m.Layout().PixelToPos(ScriptInt(a[0]), ScriptInt(a[1]));
             return Pair(p.X, p.Y);
         }},
        {"folds", "print folds", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) { return Folds(m); }},
        {"state", "print state LINE", 1, 1,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs& a) {
             return std::to_string(m.CollapseState(ScriptInt(a[0])));
         }},
        {"vbar", "print vbar", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             return Bar(m.Layout().VertScrollBar());
         }},
        {"hbar", "print hbar", 0, 0,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs&) {
             return Bar(m.Layout().HorzScrollBar());
         }},
    }};

} // namespace
} // namespace kalvet::cli
