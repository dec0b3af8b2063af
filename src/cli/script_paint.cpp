// Print items of painting: the drawing operations of lines on the recording canvas and the
// gutter of a line.
#include "cli/script_parser.h"
#include "editor/model/gutter_paint.h"
#include "editor/model/memo_paint.h"
#include "platform/recording_canvas.h"

#include <climits>
#include <string>

namespace kalvet::cli {
namespace {

// The recording canvas measures in the layout's fixed cells.
TRecordingCanvas CellCanvas(TCustomSyntaxMemo& m) {
    // Read anew for each print, so an earlier "font" command counts here too.
    const TFixedCellMetrics& cells = m.Layout().FixedCells();
    return TRecordingCanvas(cells.CellWidth(), cells.CellHeight());
}

// Each line from FIRST to LAST inclusive gives a heading "line N" and then its drawing operations,
// one per output line. Hidden lines are left out together with their heading.
std::string Paint(TCustomSyntaxMemo& m, const ScriptArgs& a) {
    const int32_t first = ScriptInt(a[0]), last = ScriptInt(a[1]);
    TMemoLayout& layout = m.Layout();
    TRecordingCanvas canvas = CellCanvas(m);
    TMemoPainter painter(m);
    // Practically unlimited in height, so lines outside the window are painted too. Halving the
    // limits keeps bottom minus top at exactly INT32_MAX, without overflow.
    const TRect clip{0, INT32_MIN / 2, layout.ClientWidth(), INT32_MAX / 2};
    std::string out;
    // A range reaching beyond the text is cut to the existing lines.
    for (int32_t line = std::max(first, 0); line <= last && line < m.Lines().Count(); ++line) {
        if (layout.IsLineHidden(line)) continue;
        // One canvas serves all lines; without clearing, earlier operations would be printed
        // again.
        canvas.Clear();
        painter.PaintLine(canvas, line, layout.LineTop(line), clip, TPaintTarget{});
        if (!out.empty()) out += '\n';
        out += "line " + std::to_string(line);
        for (const std::string& op : canvas.Ops()) out += '\n' + op;
    }
    return out;
}

std::string Gutter(TCustomSyntaxMemo& m, const ScriptArgs& a) {
    const int32_t line = ScriptInt(a[0]);
    TMemoLayout& layout = m.Layout();
    TGutterLine gl;
    gl.Line = line;
    gl.Top = layout.LineTop(line);
    gl.Bottom = layout.LineBottom(line);
    gl.State = m.CollapseState(line);
    if (gl.State == -2 && line == m.Lines().Count() - 1) gl.State = -1;
    gl.LineState = uint8_t(layout.LineState(line));
    TGutterObjectList list;
    // Fills list, which GutterNumber and the loop below read, so it must run first.
    LayoutGutterLine(m, line, gl.Top, gl.Bottom, list);
    const std::string number = GutterNumber(m, gl, list);
    // Tabs separate the fields, as the object descriptions contain blanks; a tab within the number
    // text is escaped.
    std::string out = QuoteScriptText(number) + '\t' + std::to_string(gl.LineState) + '\t' +
                      std::to_string(gl.State);
    for (size_t k = 0; k < list.Count(); ++k) {
        const TCustomGutterObject& o = list[k];
        const auto* b = dynamic_cast<const TBookmark*>(&o);
        out += '\t';
        out += b ? "bookmark " + std::to_string(b->BookmarkIndex) : std::string("object");
        out += " image " + std::to_string(o.ImageIndex) + " rect " + RectText(o.ImageRect);
    }
    return out;
}

const ScriptCommandRegistration paintCommands{
    {},
    {
        {"paint", "print paint FIRST LAST", 2, 2,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs& a) { return Paint(m, a); }},
        {"gutter", "print gutter LINE", 1, 1,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs& a) { return Gutter(m, a); }},
    }};

} // namespace
} // namespace kalvet::cli
