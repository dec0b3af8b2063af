// The recording canvas: each drawing call becomes one line of text.
#include "platform/recording_canvas.h"

#include "platform/codepage.h"

#include <cstdio>

namespace kalvet {

// Turns drawing calls into lines of text that can be compared or printed. Pen, brush, font and
// clip go through SetState, which drops a setting equal to the one in force; the other drawing
// calls append a line each time. Colours, rectangles and strings have one fixed spelling, so equal
// drawing gives equal lines.
std::string ColorText(TColor color) {
    if (auto name = ColorToIdent(color)) return std::string(*name);
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<uint32_t>(color));
    return buf;
}

std::string RectText(const TRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) +
           "," + std::to_string(r.Bottom);
}

namespace {

std::string Quoted(std::string_view ansi) {
    std::string out = "\"";
    // Escaping after the conversion works byte by byte, because the bytes of a multi-byte UTF-8
    // character are never a quote, backslash or tab.
    for (char c : AnsiToUtf8(ansi)) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\t') {
            out += "\\t";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string_view LayoutName(TTextLayout layout) {
    switch (layout) {
    case TTextLayout::tlTop:
        return "top";
    case TTextLayout::tlBottom:
        return "bottom";
    default:
        return "center";
    }
}

// Letters come in a fixed order: bold and underline give "BU". No style gives "-", so the field is
// never empty.
std::string StyleText(TFontStyles style) {
    std::string s;
    if (style & fsBold) s += 'B';
    if (style & fsItalic) s += 'I';
    if (style & fsUnderline) s += 'U';
    if (style & fsStrikeOut) s += 'S';
    return s.empty() ? "-" : s;
}

} // namespace

void TRecordingCanvas::SetState(std::optional<std::string>& state, std::string op) {
    // An empty state equals no string, so the first setting after construction or Clear is
    // recorded, even "clip none".
    if (state == op) return;
    // Copied here because op is moved into the state on the next line; the order matters.
    FOps.push_back(op);
    state = std::move(op);
}

void TRecordingCanvas::SetPen(TColor color, int32_t width, TPenStyle style) {
    SetState(FPen, "pen " + ColorText(color) + " " + std::to_string(width) + " " +
                       std::to_string(int(style)));
}

// Not compared with earlier calls: moving twice to one point gives two lines.
void TRecordingCanvas::MoveTo(int32_t x, int32_t y) {
    FOps.push_back("move " + std::to_string(x) + "," + std::to_string(y));
}

void TRecordingCanvas::LineTo(int32_t x, int32_t y) {
    FOps.push_back("line " + std::to_string(x) + "," + std::to_string(y));
}

void TRecordingCanvas::SetBrush(TColor color) {
    SetState(FBrush, "brush " + ColorText(color));
}

void TRecordingCanvas::FillRect(const TRect& rect) {
    FOps.push_back("fill " + RectText(rect));
}

void TRecordingCanvas::Polygon(const std::vector<std::pair<int32_t, int32_t>>& points) {
    std::string op = "polygon";
    // Each point follows after a blank, as in "polygon 0,0 8,0 4,6"; no points leave the bare
    // word.
    for (auto [x, y] : points) op += " " + std::to_string(x) + "," + std::to_string(y);
    FOps.push_back(op);
}

void TRecordingCanvas::SetFont(const TFontData& font) {
    SetState(FFont, "font \"" + font.Name + "\" " + std::to_string(font.Height) + " " +
                        StyleText(font.Style) + " " + ColorText(font.Color));
}

int32_t TRecordingCanvas::TextWidth(std::string_view text) {
    // One byte is one character in the code page: "int" at a character width of 8 measures 24.
    return int32_t(text.size()) * FCharWidth;
}

void TRecordingCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
    FOps.push_back("textout " + std::to_string(x) + "," + std::to_string(y) + " " + Quoted(text));
}

void TRecordingCanvas::TextRect(const TRect& cell, int32_t x, std::string_view text,
                                TTextLayout layout) {
    FOps.push_back("text " + RectText(cell) + " " + std::to_string(x) + " " + Quoted(text) + " " +
                   std::string(LayoutName(layout)));
}

void TRecordingCanvas::SetClipRect(const std::optional<TRect>& rect) {
    SetState(FClip, rect ? "clip " + RectText(*rect) : std::string("clip none"));
}

void TRecordingCanvas::Draw(const TImageList& images, int32_t index, int32_t x, int32_t y) {
    // The image is named by its list and index; its pixels are not recorded.
    FOps.push_back("image " + images.Name() + " " + std::to_string(index) + " " +
                   std::to_string(x) + "," + std::to_string(y));
}

void TRecordingCanvas::DrawFocusRect(const TRect& rect) {
    FOps.push_back("focus " + RectText(rect));
}

} // namespace kalvet
