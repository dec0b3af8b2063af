// The lexer-properties dialog under offscreen Qt, driven through the main window: a keyword
// colour changed on the styles page colours the sample at once, reaches the open document on
// OK, is offered for saving at exit and is there after a restart; Cancel leaves the lexer as it
// was, with the expression tester and the question before deleting a used style on the way.
#include "app/lexer_dialog.h"
#include "app/main_window.h"
#include "app/messages.h"
#include "editor/view/syntax_memo_widget.h"
#include "window/window_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kalvet {
namespace {

namespace fs = std::filesystem;

constexpr TColor kOrange = 0x0080FF; // 0x00BBGGRR

// Pixels of the picture close to the orange above (text is drawn with smoothed edges).
int OrangePixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 200 && c.green() > 90 && c.green() < 170 && c.blue() < 70;
        }
    return n;
}

void Settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QListWidget* Items(QWidget* page) {
    return page->findChild<QListWidget*>("items");
}

void SelectRow(QListWidget* list, const QString& text) {
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->text() == text) list->setCurrentRow(r);
}

class LexerDialog : public test::TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        file = dir / "code.cpp";
        std::ofstream(file, std::ios::binary) << "int main() {\r\n    return 0;\r\n}\r\n";
    }

    // The window of the active document.
    static TSyntaxMemoWidget* DocumentView(TfrmMain& w) {
        QWidget* page = w.pcMain()->currentWidget();
        return page ? page->findChild<TSyntaxMemoWidget*>("editor") : nullptr;
    }
    static TSyntaxFormat* Keywords(TSyntAnalyzer& lexer) {
        return lexer.Formats().FindItemByName("Reserved word");
    }
    // Runs the dialog of the window's lexer command; drive runs while it is shown.
    static void RunDialog(TfrmMain& w, const std::function<void(TLexerPropertiesDialog&)>& drive) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<TLexerPropertiesDialog*>(QApplication::activeModalWidget());
            ran = d != nullptr;
            if (!d) return;
            Settle();
            drive(*d);
        });
        emit w.Menu("miSettings")->aboutToShow();
        ASSERT_TRUE(w.Action("ecCustomizeLexerPropertiesAction1")->isEnabled());
        w.Action("ecCustomizeLexerPropertiesAction1")->trigger();
        EXPECT_TRUE(ran);
    }

    fs::path file;
    TScriptedDialogs dialogs;
};

TEST_F(LexerDialog, KeywordColourReachesSampleAndDocumentAndSurvivesRestart) {
    {
        TfrmMain w((dir / "kalvet").string(), &dialogs);
        w.FirstShow(file.string());
        w.resize(700, 400);
        w.show();
        Settle();
        TSyntAnalyzer* lexer = w.Documents().Active()->Editor().SyntaxAnalyzer();
        ASSERT_NE(lexer, nullptr);
        ASSERT_EQ(lexer->LexerName().rfind("C++", 0), 0u) << lexer->LexerName();
        ASSERT_NE(DocumentView(w), nullptr);
        EXPECT_EQ(OrangePixels(DocumentView(w)->Render()), 0);

        dialogs.ColorResults = {kOrange};
        RunDialog(w, [&](TLexerPropertiesDialog& d) {
            d.resize(760, 640);
            EXPECT_EQ(OrangePixels(d.Sample()->Render()), 0);
            QWidget* styles = d.Pages()->widget(1);
            d.Pages()->setCurrentWidget(styles);
            SelectRow(Items(styles), "Reserved word");
            styles->findChild<QWidget*>("Font.Color")->findChild<QPushButton*>("color")->click();
            Settle();
            EXPECT_EQ(dialogs.Log.back(), "ChooseColor");
            // The sample shows the new colour; the lexer itself is not touched yet.
            EXPECT_GT(OrangePixels(d.Sample()->Render()), 0);
            EXPECT_NE(Keywords(*lexer)->Font().Color(), kOrange);
            EXPECT_EQ(OrangePixels(DocumentView(w)->Render()), 0);
            if (const char* shots = std::getenv("KALVET_SCREENSHOT_DIR"))
                for (int i = 0; i < d.Pages()->count(); ++i) {
                    d.Pages()->setCurrentIndex(i);
                    Settle();
                    d.grab().save(QString("%1/lexer_page_%2.png").arg(shots).arg(i));
                }
            d.accept();
        });
        EXPECT_EQ(Keywords(*lexer)->Font().Color(), kOrange);
        EXPECT_TRUE(w.LexerLibrary().Modified());
        Settle();
        EXPECT_GT(OrangePixels(DocumentView(w)->Render()), 0);

        dialogs.Log.clear();
        dialogs.Answers = {TMsgAnswer::Yes};
        EXPECT_TRUE(w.close());
        ASSERT_FALSE(dialogs.Log.empty());
        EXPECT_EQ(dialogs.Log[0], std::string("Message: ") + msg::kLexersChanged);
    }
    EXPECT_TRUE(fs::exists(dir / "data" / "Tobel Morvane" / "KalvetPro" / "kalvet.lxl"));

    // The next start reads the user's library: the colour is kept, nothing is asked at exit.
    TScriptedDialogs again;
    TfrmMain w((dir / "kalvet").string(), &again);
    w.FirstShow(file.string());
    w.resize(700, 400);
    w.show();
    Settle();
    TSyntAnalyzer* lexer = w.Documents().Active()->Editor().SyntaxAnalyzer();
    ASSERT_NE(lexer, nullptr);
    EXPECT_EQ(Keywords(*lexer)->Font().Color(), kOrange);
    EXPECT_GT(OrangePixels(DocumentView(w)->Render()), 0);
    EXPECT_FALSE(w.LexerLibrary().Modified());
    EXPECT_TRUE(w.close());
    EXPECT_EQ(again.Log, std::vector<std::string>{});
}

TEST_F(LexerDialog, CancelLeavesTheLexerTesterAndUsedStyleQuestion) {
    TfrmMain w((dir / "kalvet").string(), &dialogs);
    w.FirstShow(file.string());
    w.show();
    Settle();
    TSyntAnalyzer* lexer = w.Documents().Active()->Editor().SyntaxAnalyzer();
    ASSERT_NE(lexer, nullptr);
    const std::string before = SaveLexerToText(*lexer);

    RunDialog(w, [&](TLexerPropertiesDialog& d) {
        // The expression tester shows the match, or the engine's compile error.
        QWidget* tokens = d.Pages()->widget(2);
        d.Pages()->setCurrentWidget(tokens);
        Items(tokens)->setCurrentRow(0);
        auto* expression = tokens->findChild<QLineEdit*>("Expression");
        auto* text = tokens->findChild<QLineEdit*>("testText");
        auto* result = tokens->findChild<QLabel*>("testResult");
        expression->setText("\\d+");
        text->setText("ab 123 4");
        EXPECT_EQ(result->text(), QString::fromUtf8("Dopasowanie od znaku 4, długość 3: \"123\""));
        text->setText("abc");
        EXPECT_EQ(result->text(), "Brak dopasowania");
        expression->setText("[a-");
        EXPECT_TRUE(result->text().startsWith(QString::fromUtf8("Błąd wyrażenia: ")))
            << result->text().toStdString();
        EXPECT_EQ(Items(tokens)->item(0)->foreground().color(), QColor(Qt::red));

        // Deleting a style that rules use asks first; No keeps it, Yes deletes it.
        QWidget* styles = d.Pages()->widget(1);
        d.Pages()->setCurrentWidget(styles);
        QListWidget* list = Items(styles);
        const int count = list->count();
        SelectRow(list, "Reserved word");
        dialogs.Answers = {TMsgAnswer::No};
        styles->findChild<QPushButton*>("delete")->click();
        EXPECT_EQ(list->count(), count);
        ASSERT_FALSE(dialogs.Log.empty());
        EXPECT_EQ(
            dialogs.Log.back().rfind("Message: Styl \"Reserved word\" jest używany przez:", 0), 0u)
            << dialogs.Log.back();
        dialogs.Answers = {TMsgAnswer::Yes};
        styles->findChild<QPushButton*>("delete")->click();
        EXPECT_EQ(list->count(), count - 1);
        d.reject();
    });
    EXPECT_EQ(SaveLexerToText(*lexer), before);
    EXPECT_FALSE(w.LexerLibrary().Modified());
    dialogs.Log.clear();
    EXPECT_TRUE(w.close());
    EXPECT_EQ(dialogs.Log, std::vector<std::string>{});
}

} // namespace
} // namespace kalvet
