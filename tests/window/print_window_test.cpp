// Printing, preview, export, hidden characters and the editor-options dialog of the main
// window under offscreen Qt, with scripted dialogs. Printed PDF files are read back with
// poppler's pdftotext and pdftoppm (started with argument lists).
#include "app/editor_options_dialog.h"
#include "app/main_window.h"
#include "app/syntax_printer.h"
#include "app/window_dialogs.h"
#include "editor/model/memo.h"
#include "window/window_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;

// Runs a program with arguments; its standard output.
std::string RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start, or that runs longer than 60 seconds, gives an empty string, so
    // the caller's text searches fail and the test does not hang. The exit code is not looked at.
    if (!process.waitForFinished(60000)) return {};
    return process.readAllStandardOutput().toStdString();
}

// Each dialog call writes its name to Log before it answers, so a test can compare the order of
// the dialogs over one or several commands. The answers come from the fields a test fills in
// beforehand.
struct ScriptedWindowDialogs final : IWindowDialogs {
    std::vector<std::string> Log;
    // Must be set before a command asks for the print dialog, since calling an empty std::function
    // throws std::bad_function_call. The same holds for OnEditorOptions.
    std::function<bool(QPrinter&)> OnPrintSetup;
    std::function<bool(TEditorOptionsDialog&)> OnEditorOptions;
    std::string PreviewFile;              // the preview renders into this PDF file
    QList<TPreviewChoice> PreviewChoices; // the user's choices in successive previews
    bool CanSelect = false;

    bool PageSetup(QPrinter&) override {
        Log.emplace_back("PageSetup");
        return true;
    }
    bool PrintSetup(QPrinter& printer, bool canSelect) override {
        Log.emplace_back("PrintSetup");
        CanSelect = canSelect;
        return OnPrintSetup(printer);
    }
    TPreviewChoice Preview(TPrintJob& job) override {
        Log.emplace_back("Preview");
        QPrinter target(QPrinter::HighResolution);
        target.setOutputFormat(QPrinter::PdfFormat);
        target.setOutputFileName(QString::fromStdString(PreviewFile));
        // The format and the file name are set above because they cannot change once painting has
        // begun. The painter is declared after the printer and so is destroyed first, which
        // finishes the PDF file before the caller gets the choice.
        QPainter painter(&target);
        for (int32_t page = 0; page < job.PageCount(); ++page) {
            // Only pages after the first need a break; one before page 0 would put an empty sheet
            // in front.
            if (page > 0) target.newPage();
            job.PaintPage(painter, page);
        }
        // A used-up list counts as Close, so a window that reopens the preview after each page
        // setup comes to an end.
        return PreviewChoices.empty() ? TPreviewChoice::Close : PreviewChoices.takeFirst();
    }
    bool EditorOptions(TEditorOptionsDialog& dialog) override {
        Log.emplace_back("EditorOptions");
        return OnEditorOptions(dialog);
    }
};

const char* const kSample = "#include <stdio.h>\n"
                            "// a comment\n"
                            "int main(void) {\n"
                            "    const char* s = \"text\";\n"
                            "    return 42;\n"
                            "}\n";

class PrintWindow : public test::TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        sample = dir / "sample.cpp";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a window reads it.
        std::ofstream(sample, std::ios::binary) << kSample;
    }
    // The window is handed pointers to the fixture's dialog objects. Tests keep it in a local
    // variable, which is destroyed before the fixture is.
    std::unique_ptr<TfrmMain> Open(const fs::path& file) {
        auto w = std::make_unique<TfrmMain>((dir / "kalvet").string(), &dialogs);
        w->SetWindowDialogs(&windowDialogs);
        w->FirstShow(file.string());
        return w;
    }
    // Prints nothing itself: it scripts the next print dialog, and the test then triggers the
    // command. The path and the range are captured by value because the lambda runs after this
    // method has returned.
    void PrintToPdf(const fs::path& pdf, QPrinter::PrintRange range = QPrinter::AllPages) {
        windowDialogs.OnPrintSetup = [pdf, range](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            printer.setPrintRange(range);
            return true;
        };
    }
    static std::string PdfText(const fs::path& pdf) {
        // The -layout option keeps words in their places on the page, and the final "-" sends the
        // text to standard output, where RunProgram collects it.
        return RunProgram("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
    }

    fs::path sample;
    TScriptedDialogs dialogs;
    ScriptedWindowDialogs windowDialogs;
};

TEST_F(PrintWindow, PrintsAColouredSampleToPdfWithHeaderAndPageNumber) {
    auto w = Open(sample);
    ASSERT_TRUE(w->Action("ecPrintAction1")->isEnabled());
    const fs::path pdf = dir / "out.pdf";
    PrintToPdf(pdf);
    w->Action("ecPrintAction1")->trigger();
    EXPECT_EQ(windowDialogs.Log, std::vector<std::string>{"PrintSetup"});
    EXPECT_FALSE(windowDialogs.CanSelect);
    // With position 0, rfind can match only at the very start, so this tests how the file begins.
    ASSERT_EQ(ReadAll(pdf).rfind("%PDF", 0), 0u);

    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find(sample.string()), std::string::npos) << text;
    EXPECT_NE(text.find("Strona 1 z 1"), std::string::npos) << text;
    EXPECT_NE(text.find("int main(void) {"), std::string::npos) << text;
    EXPECT_NE(text.find("return 42;"), std::string::npos) << text;

    // The page as a picture: the lexer's colours reach the paper.
    const fs::path png = dir / "page";
    // With -singlefile, pdftoppm adds just ".png" to the given name and no page number. The name
    // is therefore passed without an extension and the picture is read from page.png.
    RunProgram("pdftoppm", {"-png", "-r", "60", "-singlefile", QString::fromStdString(pdf.string()),
                            QString::fromStdString(png.string())});
    QImage page(QString::fromStdString(png.string() + ".png"));
    ASSERT_FALSE(page.isNull());
    if (const char* keep = std::getenv("KALVET_PRINT_PNG")) page.save(keep);
    int coloured = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // The spread between the strongest and the weakest channel is 0 for black, white and
            // greys, and 255 for pure blue (0, 0, 255). Only more than 80 counts as colour, which
            // leaves faint tints out.
            if (std::max({c.red(), c.green(), c.blue()}) -
                    std::min({c.red(), c.green(), c.blue()}) >
                80)
                ++coloured;
        }
    EXPECT_GT(coloured, 20);
}

TEST_F(PrintWindow, SelectionPreviewAndPageSetup) {
    auto w = Open(sample);
    TSyntaxMemo& editor = w->Documents().Active()->Editor();
    // The first line has 18 characters and a line break, so the second starts at 19; the comment
    // is 12 characters long.
    editor.SetSelection(19, 12); // "// a comment"
    w->Action("ecPageSetupAction1")->trigger();
    const fs::path pdf = dir / "selection.pdf";
    PrintToPdf(pdf, QPrinter::Selection);
    w->Action("ecPrintAction1")->trigger();
    EXPECT_TRUE(windowDialogs.CanSelect);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("// a comment"), std::string::npos) << text;
    EXPECT_EQ(text.find("main"), std::string::npos) << text;

    // The preview shows the whole text again; from it the page setup returns to it, and
    // printing leaves it for the print dialog.
    windowDialogs.PreviewFile = (dir / "preview.pdf").string();
    windowDialogs.PreviewChoices = {TPreviewChoice::PageSetup, TPreviewChoice::Print};
    const fs::path all = dir / "all.pdf";
    // Replaces the Selection script from above, so the print dialog reached through the preview
    // answers with all pages.
    PrintToPdf(all);
    w->Action("ecPreviewAction1")->trigger();
    // The first two entries come from the commands above. The preview command adds the other four:
    // the first preview answers PageSetup, which leads to that dialog and back to a second
    // preview, whose answer Print opens the print dialog.
    EXPECT_EQ(windowDialogs.Log, (std::vector<std::string>{"PageSetup", "PrintSetup", "Preview",
                                                           "PageSetup", "Preview", "PrintSetup"}));
    // Both previews write to the same file, so this reads what the second one painted.
    EXPECT_NE(PdfText(windowDialogs.PreviewFile).find("return 42;"), std::string::npos);
    EXPECT_NE(PdfText(all).find("return 42;"), std::string::npos);
}

TEST_F(PrintWindow, ExportsWriteTheFilesTheDialogNames) {
    auto w = Open(sample);
    dialogs.SaveResults = {(dir / "sample.html").string(), (dir / "sample.rtf").string()};
    w->Action("ecExportHTMLAction1")->trigger();
    w->Action("ecExportRTFAction1")->trigger();
    EXPECT_EQ(dialogs.Log, (std::vector<std::string>{"SaveFile", "SaveFile"}));
    const std::string html = ReadAll(dir / "sample.html");
    EXPECT_NE(html.find("<title>sample.cpp</title>"), std::string::npos);
    EXPECT_NE(html.find("main"), std::string::npos);
    EXPECT_EQ(ReadAll(dir / "sample.rtf").rfind("{\\rtf1", 0), 0u);
}

TEST_F(PrintWindow, HiddenCharactersFollowTheActiveEditor) {
    auto w = Open(sample);
    QAction* toggle = w->Action("ecToggleNonPrinted1");
    ASSERT_TRUE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_TRUE(w->Documents().Active()->Editor().NonPrinted().Visible);
    EXPECT_TRUE(toggle->isChecked());
    w->Action("miNew")->trigger();
    EXPECT_FALSE(w->Documents().Active()->Editor().NonPrinted().Visible);
    // The new document starts with hidden characters off, and the menu item must show that and not
    // the state of the first document.
    EXPECT_FALSE(toggle->isChecked());
    w->pcMain()->setCurrentIndex(0);
    EXPECT_TRUE(toggle->isChecked());
    toggle->trigger();
    EXPECT_FALSE(w->Documents().Documents(0).Editor().NonPrinted().Visible);
}

TEST_F(PrintWindow, EditorOptionsReachEveryEditorAndSurviveARestart) {
    {
        auto w = Open(sample);
        w->Action("miNew")->trigger();
        ASSERT_EQ(w->Documents().Count(), 2);

        // Cancel after changes: nothing changes.
        windowDialogs.OnEditorOptions = [](TEditorOptionsDialog& d) {
            d.findChild<QSpinBox*>("seUndoLimit")->setValue(5);
            return false;
        };
        w->Action("ecCustomizeEditorOptionsAction1")->trigger();
        EXPECT_EQ(w->Documents().Documents(0).Editor().UndoLimit(), 1000);

        windowDialogs.OnEditorOptions = [](TEditorOptionsDialog& d) {
            // What the dialog shows: the template's settings.
            EXPECT_TRUE(d.OptionBox(soSmartCaret)->isChecked());
            EXPECT_EQ(d.findChild<QLineEdit*>("edTabStops")->text(), "4");
            d.findChild<QSpinBox*>("seUndoLimit")->setValue(77);
            d.findChild<QLineEdit*>("edTabStops")->setText("8");
            d.OptionBox(soAutoIndentMode)->setChecked(false);
            d.findChild<QCheckBox*>("cbNonPrintedVisible")->setChecked(true);
            return true;
        };
        w->Action("ecCustomizeEditorOptionsAction1")->trigger();
        // The opened sample and the new document must both change, not just the active one.
        for (int32_t i = 0; i < 2; ++i) {
            TSyntaxMemo& e = w->Documents().Documents(i).Editor();
            EXPECT_EQ(e.UndoLimit(), 77);
            EXPECT_EQ(e.TabList().AsString(), "8");
            EXPECT_FALSE(e.HasOption(soAutoIndentMode));
            EXPECT_TRUE(e.HasOption(soSmartCaret));
            EXPECT_TRUE(e.NonPrinted().Visible);
        }
        EXPECT_EQ(windowDialogs.Log, (std::vector<std::string>{"EditorOptions", "EditorOptions"}));
        dialogs.Answers = {TMsgAnswer::No};
        EXPECT_TRUE(w->close());
    }
    // The first window was destroyed with the block above, so these values can only come from what
    // was stored outside it.
    auto again = Open({});
    TSyntaxMemo& e = again->Documents().Active()->Editor();
    EXPECT_EQ(e.UndoLimit(), 77);
    EXPECT_EQ(e.TabList().AsString(), "8");
    EXPECT_FALSE(e.HasOption(soAutoIndentMode));
}

} // namespace
} // namespace kalvet
