// Printing a 10,000-line C++ file: the print preview (pagination, then the pages in view
// drawn) and all pages written to a PDF file, against the pagination alone (the per-line pass
// laying out every line for the paper) in the same run. The counter "x_pagination" of each is its
// time over the pagination's.
#include "app/print_preview.h"
#include "app/syntax_printer.h"
#include "cpp_text.h"
#include "editor/model/memo.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace kalvet;

// The three benchmarks share one Document, created on first use after main has made the
// application object. Each iteration renews the analysis with the timer paused, then times the
// printing work with its own clock as well as the library's. Order matters: BM_PaginateOnly is
// registered first and leaves its mean in paginateSeconds, the base for the ratios of the other
// two. If a filter skips it, the base stays 0 and they report no x_pagination.
struct Document {
    TSyntaxMemo memo;
    TSyntPrinter printer;
    QString pdf = QDir::temp().filePath(QStringLiteral("kalvet_print_bench.pdf"));
    double paginateSeconds = 0;

    Document() {
        memo.Lines().SetText(bench::CppLines(10000));
        memo.SetSyntaxAnalyzer(&bench::CppLexer());
        memo.Font().SetName("Courier New");
        memo.Font().SetHeight(-13);
    }
};

Document& TheDocument() {
    // Not deleted, so the printer and memo are not destroyed after the application object has
    // gone.
    static Document* d = new Document;
    return *d;
}

// A fresh analysis each time: printing a file that was just opened analyses it too.
void Reanalyse(Document& d) {
    // Detaching first makes the next call a change of lexer, not a repeat of the one already set.
    d.memo.SetSyntaxAnalyzer(nullptr);
    d.memo.SetSyntaxAnalyzer(&bench::CppLexer());
}

void Ratio(benchmark::State& state, double seconds) {
    const double base = TheDocument().paginateSeconds;
    // A base of 0.2 s and a time of 0.5 s give 2.5.
    if (base > 0) state.counters["x_pagination"] = seconds / base;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_PaginateOnly(benchmark::State& state) {
    Document& d = TheDocument();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reanalyse(d);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        TPrintJob job(d.printer.Printer(), d.memo, "bench.cpp", d.printer.Options);
        benchmark::DoNotOptimize(job.PageCount());
        // The job is destroyed after this point, so its cleanup counts in the library's time but
        // not in total.
        total += Seconds(start);
        state.counters["pages"] = job.PageCount();
    }
    // A total of 0.6 s over the 3 iterations stores 0.2.
    d.paginateSeconds = total / double(state.iterations());
}
BENCHMARK(BM_PaginateOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreviewFirstPageShown(benchmark::State& state) {
    Document& d = TheDocument();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reanalyse(d);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        TPrintJob job(d.printer.Printer(), d.memo, "bench.cpp", d.printer.Options);
        // The dialog is declared after the job it shows, so it is destroyed first.
        TPrintPreviewDialog preview(job, nullptr);
        preview.show();
        // show() alone leaves painting to the event loop, which does not run here. grab() renders
        // the viewport at once, so the drawing falls inside the timing.
        benchmark::DoNotOptimize(preview.Pages().viewport()->grab());
        total += Seconds(start);
        state.counters["pages"] = job.PageCount();
        state.counters["pages_drawn"] = preview.Pages().PagesDrawn();
    }
    Ratio(state, total / double(state.iterations()));
}
BENCHMARK(BM_PreviewFirstPageShown)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AllPagesToPdf(benchmark::State& state) {
    Document& d = TheDocument();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reanalyse(d);
        // A new printer for each iteration, configured while the timer is paused. Each one writes
        // to the same path, and the file is removed after the loop.
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(d.pdf);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        state.counters["pages"] = d.printer.PrintTo(pdf, d.memo, "bench.cpp");
        total += Seconds(start);
    }
    Ratio(state, total / double(state.iterations()));
    QFile::remove(d.pdf);
}
BENCHMARK(BM_AllPagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The preview is a widget, so this has to be a QApplication; a QGuiApplication would not do.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
