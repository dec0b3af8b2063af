// Painting one full screen (60 rows of 120 columns of analysed C++ with the gutter) on the
// QPainter canvas into an offscreen image, against the same paint on the recording canvas
// (the pass and its style work without rasterising) in the same run. With KALVET_PAINT_PNG
// set, the painted screen is saved there as a picture to look at.
#include "editor/model/gutter_images.h"
#include "editor/model/memo.h"
#include "editor/model/memo_paint.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_text_metrics.h"
#include "platform/recording_canvas.h"
#include "syntax/syntax_manager.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using namespace kalvet;

// Both benchmarks share one Screen, built on first use before their timed loops start. It analyses
// real source text, sizes the layout to the rows and columns given here, and places a caret,
// bookmarks and a selection for the painter to deal with. Each benchmark then passes the same memo
// and clip to a TMemoPainter, and only the canvas differs. The Qt objects in Screen need the
// application object, so main creates that first.
constexpr int32_t kRows = 60, kCols = 120;

struct Screen {
    TSyntaxManager library;
    TSyntaxMemo memo;
    TQtTextMetrics metrics;
    QPalette palette;
    TRect clip;

    Screen() {
        library.LoadFromText(BuiltinLexerLibrary());
        // Our own editor sources: real C++ with long lines, comments and strings.
        std::string text;
        for (const char* file :
             {"/src/editor/model/memo_editing.cpp", "/src/editor/model/memo.h"}) {
            // A file that cannot be opened adds nothing to the text.
            std::ifstream in(std::string(KALVET_SOURCE_DIR) + file, std::ios::binary);
            text.append(std::istreambuf_iterator<char>(in), {});
        }
        memo.Lines().SetText(text);
        memo.SetSyntaxAnalyzer(library.FindLexerByFileName("a.cpp"));
        // Done here so that the whole text is analysed before any timing.
        memo.SyntObj()->AnalyzeAll();
        TFontData font;
        font.Name = "Courier New";
        font.Height = -13;
        memo.Font().SetData(font);
        memo.LineNumbers().Font.SetHeight(-11);
        memo.Gutter().Width = 44;
        memo.Gutter().Images = &GutterImages();
        memo.DefaultStyles().CurrentLine().SetBgColor(0xF2FAFF);
        // Assigned ahead of the SetBookmark calls below, so the handler is in place when they run.
        memo.OnSetBookmark = [](TCustomSyntaxMemo&, TBookmark& b, bool&) {
            b.ImageIndex = DefaultBookmarkImage(b.BookmarkIndex);
            b.Hint = "Znacznik " + std::to_string(b.BookmarkIndex);
        };
        TMemoLayout& layout = memo.Layout();
        layout.SetMetrics(&metrics);
        // The size is derived from the layout's own measures, so fonts, gutter width and metrics
        // are set before it. With a text area starting at 50 and characters of 8 by 15, it would
        // be 1010 by 900.
        layout.SetClientSize(layout.TextAreaLeft() + kCols * layout.AveCharWidth(),
                             kRows * layout.CharHeight());
        layout.SetTopLine(40);
        memo.SetCaretPos({8, 52});
        memo.SetBookmark(1, memo.Lines().LineStart(45));
        memo.SetBookmark(2, memo.Lines().LineStart(61));
        memo.SetSelection(memo.Lines().LineStart(70) + 4, 120);
        clip = {0, 0, layout.ClientWidth(), layout.ClientHeight()};
        palette.setColor(QPalette::Highlight, QColor(51, 102, 204));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        palette.setColor(QPalette::Button, QColor(236, 236, 236));
    }
    void PaintInto(QImage& image) {
        // The painter is set up anew on each call, so its setup is part of the measured time. It
        // ends on return, before the caller reads the image.
        QPainter p(&image);
        TQtCanvas canvas(p, palette);
        TMemoPainter(memo).Paint(canvas, clip);
    }
};

Screen& TheScreen() {
    // Not deleted, so the Qt members are not destroyed after the application object, a local of
    // main, has gone.
    static Screen* screen = new Screen;
    return *screen;
}

void BM_PaintRecordingCanvas(benchmark::State& state) {
    Screen& s = TheScreen();
    TRecordingCanvas canvas;
    TMemoPainter painter(s.memo);
    for (auto _ : state) {
        // Without this the recorded operations would pile up from one iteration to the next.
        canvas.Clear();
        painter.Paint(canvas, s.clip);
        benchmark::DoNotOptimize(canvas.Ops().size());
    }
}
BENCHMARK(BM_PaintRecordingCanvas)->Unit(benchmark::kMillisecond);

void BM_PaintQPainterImage(benchmark::State& state) {
    Screen& s = TheScreen();
    // The clip starts at 0, 0, so its right and bottom edges are the width and height. The image
    // is allocated once, outside the timing.
    QImage image(s.clip.Right, s.clip.Bottom, QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    for (auto _ : state) {
        s.PaintInto(image);
        benchmark::DoNotOptimize(image.constBits());
    }
    // Saving comes after the loop and is not timed. If the library calls this function several
    // times, the picture is overwritten.
    if (const char* png = std::getenv("KALVET_PAINT_PNG")) image.save(QString::fromLocal8Bit(png));
}
BENCHMARK(BM_PaintQPainterImage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must precede the application object, which picks its platform plugin when constructed. It
    // replaces a value set by the user.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
