// The editor window, offscreen: time from an input event to the end of the repaint it causes,
// opening a large file to its first painted screen, and peak memory. Each figure is given with
// a baseline measured in the same run (reading the file, a bare line-store insertion).
// Reads cpp_100mb.cpp and cpp_10mb.cpp from $KALVET_CORPUS (default /tmp/corpus).
#include "corpus.h"
#include "editor/view/syntax_memo_widget.h"
#include "syntax/syntax_manager.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The floating-point representation keeps fractions: 250 microseconds become 0.25 ms, where an
// integer count of milliseconds would give 0.
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts its own copy, so the caller's samples keep their order. With an even count the upper of
// the two middle values is taken: 200 samples give v[100], the 101st smallest. No samples give 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double TimeMs(const std::function<void()>& f) {
    const auto t0 = Clock::now();
    f();
    return Ms(Clock::now() - t0);
}

// Goes through a string stream, so the baseline includes copying the bytes in memory as well as
// reading them.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Paints the editor's client area completely, as the window system would after the event.
void Paint(kalvet::TSyntaxMemoWidget& w) {
    (void)w.viewport()->grab();
}

// sendEvent returns only after the widget has handled the key, and the paint follows in the same
// call, so timing Key covers the whole way from input to picture. The event goes straight to the
// widget, whether or not it has the focus.
void Key(kalvet::TSyntaxMemoWidget& w, int key, Qt::KeyboardModifiers mods,
         const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&w, &press);
    Paint(w);
}

// Linux reports ru_maxrss in KiB, hence the division. It is the highest value the process has
// reached so far and never falls, so work done before the call counts even if its memory has been
// released.
long PeakRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv) {
    // Must precede the QApplication, which chooses its platform plugin when constructed. A value
    // already set in the environment wins, so the run can also use a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kalvet::TSyntaxManager library;
    kalvet::LoadStandardLexers(library);
    kalvet::TSyntAnalyzer* cpp = library.FindLexerByFileName("x.cpp");
    const std::string big = kalvet::bench::CorpusFile("cpp_100mb.cpp");
    const std::string mid = kalvet::bench::CorpusFile("cpp_10mb.cpp");
    // Both files are tried before anything is measured, so a missing one ends the run early with
    // status 1.
    if (!std::ifstream(big) || !std::ifstream(mid)) {
        std::fprintf(stderr, "corpus missing: run scripts/bench_corpus.sh\n");
        return 1;
    }

    {
        // Reading first usually leaves the file in the page cache, so the load timed below is
        // mostly the editor's own work and not the disk's.
        const double readMs = TimeMs([&] { (void)ReadAll(big).size(); });
        kalvet::TSyntaxMemoWidget w;
        w.resize(1000, 900);
        w.show();
        // Handles the events caused by showing the window now, so that they do not fall into the
        // opening time.
        QApplication::processEvents();
        // The event loop does not run inside this measurement; analysis left to idle time is
        // therefore not part of it.
        const double openMs = TimeMs([&] {
            w.Memo().LoadFromFile(big);
            w.Memo().SetSyntaxAnalyzer(cpp);
            Paint(w);
        });
        std::printf("open 100 MB C++ to first painted screen: %.0f ms (reading the file: %.0f ms, "
                    "ratio %.1f)\n",
                    openMs, readMs, openMs / readMs);
        // Both figures below count from this moment, so the time to the coloured screen includes
        // the time to the first one.
        const auto t0 = Clock::now();
        Key(w, Qt::Key_End, Qt::ControlModifier);
        const double endMs = Ms(Clock::now() - t0);
        // The idle analysis colours it: the event loop runs until it is finished.
        kalvet::TClientSyntAnalyzer* analysis = w.Memo().SyntObj();
        while (!analysis->IsFinished()) QApplication::processEvents(QEventLoop::AllEvents, 50);
        Paint(w);
        const double colourMs = Ms(Clock::now() - t0);
        std::printf("Ctrl+End on the fresh file: last screen painted after %.0f ms, painted in "
                    "colour after %.0f ms (whole-text analysis in idle time)\n",
                    endMs, colourMs);
        std::vector<double> keys, bare;
        // The caret is still at the end of the text after Ctrl+End, so each key appends one
        // character.
        for (int i = 0; i < 200; ++i) keys.push_back(TimeMs([&] { Key(w, Qt::Key_X, {}, "x"); }));
        kalvet::TSyntMemoStrings store;
        // The bare store gets a copy of the text as it stands after the typing, so both insertions
        // work at practically the same size.
        store.SetText(std::string(w.Memo().Lines().Text()));
        for (int i = 0; i < 200; ++i)
            bare.push_back(TimeMs([&] { store.InsertAt(store.TextLength(), "x"); }));
        std::printf("keystroke at the end of 100 MB C++, analysed, to the end of its repaint: "
                    "median %.2f ms (bare line-store insertion %.3f ms)\n",
                    Median(keys), Median(bare));
        std::printf("peak memory with the 100 MB C++ file open and analysed: %ld MiB\n",
                    PeakRssMiB());
    }
    {
        kalvet::TSyntaxMemoWidget w;
        w.resize(1000, 900);
        w.show();
        QApplication::processEvents();
        w.Memo().LoadFromFile(mid);
        w.Memo().SetSyntaxAnalyzer(cpp);
        // Finishing the analysis up front keeps it from adding to the page times.
        w.Memo().SyntObj()->AnalyzeAll();
        QApplication::processEvents();
        Paint(w);
        std::vector<double> pages, paints;
        for (int i = 0; i < 300; ++i)
            pages.push_back(TimeMs([&] { Key(w, Qt::Key_PageDown, {}); }));
        // Repaints the last page reached without moving; the difference from the page median is
        // the cost of handling the key and scrolling.
        for (int i = 0; i < 100; ++i) paints.push_back(TimeMs([&] { Paint(w); }));
        std::printf("Page Down through 10 MB C++: median %.2f ms per page (repaint alone %.2f "
                    "ms)\n",
                    Median(pages), Median(paints));
    }
    // Builds a new window for each case and sets no lexer on it. The caret goes to the middle of
    // the text, so half of the long line lies behind every inserted character.
    const auto typing = [&](const std::string& text, bool wrap, const char* what) {
        kalvet::TSyntaxMemoWidget w;
        w.resize(1000, 900);
        w.show();
        QApplication::processEvents();
        w.Memo().Lines().SetText(text);
        w.Memo().SetWordWrap(wrap);
        w.Memo().SetCaretStrPos(int32_t(text.size() / 2));
        QApplication::processEvents();
        Paint(w);
        std::vector<double> keys;
        for (int i = 0; i < 100; ++i) keys.push_back(TimeMs([&] { Key(w, Qt::Key_X, {}, "x"); }));
        std::printf("typing in %s: median %.2f ms per key\n", what, Median(keys));
    };
    std::string line;
    // No line break is ever added, so the text stays a single line; the spaces between the
    // numbered words give wrapping places to break.
    for (int i = 0; line.size() < 10'000'000; ++i) line += "word" + std::to_string(i) + " ";
    typing(line, false, "a 10 MB single line, wrap off");
    line.resize(1'000'000);
    typing(line, true, "a 1 MB single line, wrap on");
    return 0;
}
