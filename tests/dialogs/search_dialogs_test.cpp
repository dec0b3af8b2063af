// The "Znajdź" and "Zamień" forms: every control maps to its option both ways, OK refuses an
// empty search text and keeps the form open, the replace question's buttons give the engine's
// answers, and a replace runs through the forms on an editor.
#include "dialogs/search_dialogs.h"
#include "editor/model/memo_search.h"
#include "platform/codepage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace kalvet {
namespace {

// Widgets need an application object before they are made, so every test calls this first,
// directly or through its fixture. The statics make one application for the whole process and keep
// argc and argv alive as long as it, since QApplication holds on to them by reference.
QApplication& App() {
    static int argc = 1;
    static char name[] = "kalvet_tests_dialogs";
    static char* argv[] = {name, nullptr};
    // Has to happen before the application is constructed, which is when the platform is chosen. A
    // platform already set in the environment wins, so the forms can also be watched on a real
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// Runs action on the next modal window of type W once it is shown (from the event loop of the
// exec that shows it).
template <class W>
void OnModal(std::function<void(W*)> action) {
    // exec() blocks its caller, so the action must be arranged beforehand and started by a timer
    // from within that event loop. Calls can be nested: a handler may arm the next one before it
    // clicks something that opens another window.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        W* w = qobject_cast<W*>(QApplication::activeModalWidget());
        // The wrong type of window counts as no window, so a handler waiting for a message box
        // lets the form pass and goes on polling.
        if (!w || !w->isVisible()) return;
        // Stopped before the action runs, because the action may open another modal window whose
        // event loop would fire this timer again. The timer is emitting its signal at this moment,
        // so it is deleted later and not here.
        timer->stop();
        timer->deleteLater();
        action(w);
    });
    timer->start();
}

// Finds a control by its exact caption, including the & that marks the shortcut letter. A missing
// control is recorded as a failure and gives null, so callers that use the result directly depend
// on the caption being right.
template <class W>
W* Find(QWidget* form, const QString& text) {
    for (W* w : form->findChildren<W*>())
        if (w->text() == text) return w;
    ADD_FAILURE() << "no control " << text.toStdString();
    return nullptr;
}

// A missing button has already been reported by Find, so nothing more is done for it here. If the
// click opens a modal window, this returns only after that window has closed.
void Click(QWidget* form, const QString& text) {
    if (QPushButton* b = Find<QPushButton>(form, text)) b->click();
}

// Index 0 is the search text and 1 the replacement, which only the replace form has. An index out
// of range gives null.
QComboBox* Combo(QWidget* form, int index) {
    return form->findChildren<QComboBox*>().value(index);
}

struct CheckOption {
    const char* caption;
    TSearchOption option;
};
// The last two boxes exist only on the replace form; the tests rely on Find reporting nothing for
// them there.
const CheckOption kChecks[] = {{"&Uwzględnij wielkość liter", ftCaseSensitive},
                               {"&Tylko całe wyrazy", ftWholeWordOnly},
                               {"Wyrażenia regularne", ftRegularExpr},
                               {"&Pytaj przy zamianie", ftPromtOnReplace},
                               {"Zamień z szablonem", ftReplaceTemplate}};
// A pair of buttons for one option bit: first is checked while the bit is clear, second while it
// is set.
struct RadioOption {
    const char* group;
    const char* first;
    const char* second; // checked for the option
    TSearchOption option;
};
const RadioOption kRadios[] = {{"Kierunek", "&Naprzód", "&Wstecz", ftBackward},
                               {"Zasięg", "&Całość", "Z&aznaczony tekst", ftSelectedText},
                               {"Rozpocznij od", "&kursora", "&cały zakres", ftEntireScope}};

// Five check boxes and three radio pairs make eight option bits, so the 256 flag values cover
// every combination on both forms.
TEST(SearchDialogs, EveryControlMapsToItsOptionBothWays) {
    App();
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Zamień" : "Znajdź");
        // The bits this form has controls for. The find form cannot show the prompt and template
        // options, so they must be lost on the way back.
        const TSearchOptions own = replace ? 0xFF
                                           : 0xFF & ~SearchOptionBit(ftPromtOnReplace) &
                                                 ~SearchOptionBit(ftReplaceTemplate);
        for (unsigned flags = 0; flags < 256; ++flags) {
            std::unique_ptr<TFindTextDlg> form(replace ? new TReplaceTextDlg : new TFindTextDlg);
            TFindDialogData in;
            in.FindText = "\xB9z"; // a with ogonek, then z
            in.History = {"one", "two"};
            in.Flags = TSearchOptions(flags);
            in.ReplaceText = "r";
            in.ReplaceHistory = {"three"};
            form->SetData(in);
            // The controls show the options.
            for (const CheckOption& c : kChecks) {
                const bool mine = (own & SearchOptionBit(c.option)) != 0;
                // Searched by hand because Find would record a failure, while on the find form two
                // of these boxes are rightly absent.
                QCheckBox* box = nullptr;
                for (QCheckBox* b : form->findChildren<QCheckBox*>())
                    if (b->text() == QString::fromUtf8(c.caption)) box = b;
                ASSERT_EQ(box != nullptr, mine) << c.caption;
                if (box) {
                    EXPECT_EQ(box->isChecked(), (flags & SearchOptionBit(c.option)) != 0);
                }
            }
            for (const RadioOption& r : kRadios) {
                const bool on = (flags & SearchOptionBit(r.option)) != 0;
                EXPECT_EQ(Find<QRadioButton>(form.get(), QString::fromUtf8(r.first))->isChecked(),
                          !on);
                EXPECT_EQ(Find<QRadioButton>(form.get(), QString::fromUtf8(r.second))->isChecked(),
                          on);
            }
            if (replace) {
                // The template box can be used only with regular expressions. Its check mark is
                // still compared above for every flag value, so the option is shown and read back
                // even while the box is disabled.
                EXPECT_EQ(Find<QCheckBox>(form.get(), "Zamień z szablonem")->isEnabled(),
                          (flags & SearchOptionBit(ftRegularExpr)) != 0);
            }
            // ... and read back exactly what was shown.
            TFindDialogData out;
            form->ReadData(out);
            EXPECT_EQ(out.Flags, flags & own) << flags;
            EXPECT_EQ(out.FindText, in.FindText);
            // The find form leaves the replacement empty although "r" was passed in.
            EXPECT_EQ(out.ReplaceText, replace ? "r" : "");
            QComboBox* findCombo = Combo(form.get(), 0);
            // The list holds the history alone; the current search text is not added to it.
            ASSERT_EQ(findCombo->count(), 2);
            EXPECT_EQ(findCombo->itemText(1), "two");
            if (replace) {
                EXPECT_EQ(Combo(form.get(), 1)->itemText(0), "three");
            }
        }
    }
}

TEST(SearchDialogs, ClickedControlsGiveTheirOptions) {
    App();
    TReplaceTextDlg form;
    form.SetData({});
    TFindDialogData out;
    form.ReadData(out);
    EXPECT_EQ(out.Flags, 0);
    for (const CheckOption& c : kChecks) {
        if (c.option == ftReplaceTemplate) continue; // needs the expression box, below
        // Clicked on here and off again below, so that each option is seen alone in the flags.
        Find<QCheckBox>(&form, QString::fromUtf8(c.caption))->click();
        form.ReadData(out);
        EXPECT_EQ(out.Flags, SearchOptionBit(c.option)) << c.caption;
        Find<QCheckBox>(&form, QString::fromUtf8(c.caption))->click();
    }
    // The order matters: the template box is enabled by this click, and a click on a disabled
    // button does nothing.
    Find<QCheckBox>(&form, "Wyrażenia regularne")->click();
    Find<QCheckBox>(&form, "Zamień z szablonem")->click();
    form.ReadData(out);
    EXPECT_EQ(out.Flags, SearchOptionBit(ftRegularExpr) | SearchOptionBit(ftReplaceTemplate));
    Find<QCheckBox>(&form, "Wyrażenia regularne")->click();
    for (const RadioOption& r : kRadios) {
        // Resetting the form clears the choice left by the previous pair, so only this pair's bit
        // may show up.
        form.SetData({});
        Find<QRadioButton>(&form, QString::fromUtf8(r.second))->click();
        form.ReadData(out);
        EXPECT_EQ(out.Flags & ~SearchOptionBit(ftReplaceTemplate), SearchOptionBit(r.option))
            << r.group;
        // Going back to the first button must clear the bit again, which shows that the two
        // exclude each other.
        Find<QRadioButton>(&form, QString::fromUtf8(r.first))->click();
        form.ReadData(out);
        EXPECT_EQ(out.Flags & SearchOptionBit(r.option), 0) << r.group;
    }
    // Polish letters typed in the box come back in the code page.
    Combo(&form, 0)->setEditText(QStringLiteral("żółć"));
    form.ReadData(out);
    EXPECT_EQ(out.FindText, Utf8ToAnsi("żółć"));
}

TEST(SearchDialogs, OkWithABlankSearchTextKeepsTheFormOpen) {
    App();
    for (const bool replace : {false, true}) {
        std::unique_ptr<TFindTextDlg> form(replace ? new TReplaceTextDlg : new TFindTextDlg);
        form->SetData({});
        QString message;
        bool openAfterMessage = false;
        OnModal<TFindTextDlg>([&](TFindTextDlg* f) {
            OnModal<QMessageBox>([&](QMessageBox* box) {
                message = box->text();
                box->accept();
            });
            // The click opens the message box and returns only when the inner handler has accepted
            // it. That handler therefore has to be armed before the click, and the visibility read
            // next is the state after the message.
            Click(f, "&OK");
            openAfterMessage = f->isVisible();
            Combo(f, 0)->setEditText("x");
            Click(f, "&OK");
        });
        // Returns only after the second OK, when the text is "x". If the first OK had closed the
        // form, openAfterMessage would be false.
        form->exec();
        EXPECT_EQ(message, "The search string can not be blanck.");
        EXPECT_TRUE(openAfterMessage);
        EXPECT_EQ(form->Result(), frOk);
    }
}

// Unlike OK, these buttons must close the form without a message even when the search text is
// blank. No handler for a message box is armed here, so an unexpected one would leave exec
// waiting.
TEST(SearchDialogs, TheThirdButtonAndCancelGiveTheirResults) {
    App();
    struct Case {
        bool replace;
        const char* button;
        TFindDialogResult result;
    };
    for (const Case& c :
         {Case{false, "Sz&ukaj wszystkie", frAll}, Case{true, "Zamie&ń wszystkie", frAll},
          Case{false, "&Anuluj", frCancel}, Case{true, "&Anuluj", frCancel}}) {
        std::unique_ptr<TFindTextDlg> form(c.replace ? new TReplaceTextDlg : new TFindTextDlg);
        form->SetData({}); // an empty text is no error here
        OnModal<TFindTextDlg>([&](TFindTextDlg* f) { Click(f, QString::fromUtf8(c.button)); });
        form->exec();
        EXPECT_EQ(form->Result(), c.result) << c.button;
    }
}

TEST(SearchDialogs, TheReplaceQuestionsButtonsGiveTheEngineAnswers) {
    App();
    struct Case {
        QMessageBox::StandardButton button;
        TReplaceAnswer answer;
    };
    for (const Case& c :
         {Case{QMessageBox::Yes, raYes}, Case{QMessageBox::No, raNo},
          Case{QMessageBox::Cancel, raCancel}, Case{QMessageBox::YesToAll, raAll}}) {
        QString text;
        QMessageBox::StandardButtons buttons;
        OnModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            buttons = box->standardButtons();
            box->button(c.button)->click();
        });
        // The question is passed in code page bytes and must be shown as Unicode: \xB3\xF3 appears
        // as the two Polish letters. The handler above is armed first because AskReplace returns
        // only once the box is answered.
        EXPECT_EQ(AskReplace(nullptr, "Replace this occurence of '\xB3\xF3'?"), c.answer);
        EXPECT_EQ(text, QStringLiteral("Replace this occurence of 'łó'?"));
        EXPECT_EQ(buttons,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll);
    }
    // Closing the box with Escape cancels.
    OnModal<QMessageBox>([](QMessageBox* box) { box->reject(); });
    // No button is clicked in this case, so the answer must come from the rejection itself.
    EXPECT_EQ(AskReplace(nullptr, "?"), raCancel);
}

// The search commands on an editor, with every form and question answered as a user would.
class SearchUiTest : public ::testing::Test {
protected:
    // memo is declared before target, so it exists when target is given it and outlives it. App()
    // runs in the body, after the members are built but before any test opens a form.
    SearchUiTest() : ui(nullptr), target(memo) { App(); }
    TSyntaxMemo memo;
    TSearchUi ui;
    TMemoSearchTarget target;
};

// Each window's handler is armed before the click that opens the window: the form's before
// Replace, the first question's before OK, and the second question's before No. The prompt option
// switched on here is remembered by ui for the second half of the test.
TEST_F(SearchUiTest, ReplaceThroughTheFormAndTheQuestions) {
    memo.Lines().SetText("ab cd ab cd ab");
    memo.SetCaretStrPos(1); // in the first "ab"
    QString shownText;
    std::vector<QString> questions;
    OnModal<TReplaceTextDlg>([&](TReplaceTextDlg* f) {
        shownText = Combo(f, 0)->currentText(); // filled from the word at the caret
        Combo(f, 1)->setEditText("X");
        Find<QCheckBox>(f, "&Pytaj przy zamianie")->click();
        Find<QRadioButton>(f, "&cały zakres")->click();
        // No on the first occurrence, then All.
        OnModal<QMessageBox>([&](QMessageBox* box) {
            questions.push_back(box->text());
            OnModal<QMessageBox>([&](QMessageBox* next) {
                questions.push_back(next->text());
                next->button(QMessageBox::YesToAll)->click();
            });
            box->button(QMessageBox::No)->click();
        });
        Click(f, "&OK");
    });
    EXPECT_TRUE(ui.Replace(target));
    EXPECT_EQ(shownText, "ab");
    // Of the three "ab", the first was refused, the second was replaced by the All answer, and the
    // third followed without a question. That is why just two questions were recorded.
    EXPECT_EQ(memo.Lines().Text(), "ab cd X cd X");
    EXPECT_EQ(questions.size(), 2u);
    // The question names the replacement text, not the text that was found.
    EXPECT_EQ(questions.front(), "Replace this occurence of 'X'?");
    EXPECT_EQ(ui.ReplaceDialog().History, std::vector<std::string>{"ab"});
    EXPECT_EQ(ui.ReplaceDialog().ReplaceHistory, std::vector<std::string>{"X"});

    // A selection makes the form search it from its start; "Zamień wszystkie" replaces
    // there only. The history is offered again.
    memo.SetSelection(0, 5); // "ab cd"
    bool selected = false, entire = false;
    int historyCount = 0;
    OnModal<TReplaceTextDlg>([&](TReplaceTextDlg* f) {
        selected = Find<QRadioButton>(f, "Z&aznaczony tekst")->isChecked();
        entire = Find<QRadioButton>(f, "&cały zakres")->isChecked();
        historyCount = Combo(f, 1)->count();
        Combo(f, 0)->setEditText("cd");
        Combo(f, 1)->setEditText("Y");
        // The box is still checked from the first replace, so this click clears it. No question
        // handler is armed, so a question would block the test.
        Find<QCheckBox>(f, "&Pytaj przy zamianie")->click(); // no questions now
        Click(f, "Zamie&ń wszystkie");
    });
    EXPECT_TRUE(ui.Replace(target));
    EXPECT_TRUE(selected);
    EXPECT_TRUE(entire);
    EXPECT_EQ(historyCount, 1);
    EXPECT_EQ(memo.Lines().Text(), "ab Y X cd X");
    // One undo takes back the replacement made by the second call and leaves the earlier ones in
    // place.
    memo.Undo();
    EXPECT_EQ(memo.Lines().Text(), "ab cd X cd X");
}

TEST_F(SearchUiTest, FindNextAndTheMessages) {
    memo.Lines().SetText("one two");
    // Find next before any search: nothing, no message.
    EXPECT_FALSE(ui.FindNext(target));

    std::vector<QString> messages;
    // Arms a handler that records and closes the next message box. It has to be called before each
    // step that is expected to show one.
    const auto expectMessage = [&] {
        OnModal<QMessageBox>([&](QMessageBox* box) {
            messages.push_back(box->text());
            box->accept();
        });
    };
    OnModal<TFindTextDlg>([&](TFindTextDlg* f) {
        Combo(f, 0)->setEditText("two");
        Click(f, "&OK");
    });
    EXPECT_TRUE(ui.Find(target));
    // "two" covers offsets 4 to 7 and the caret is left at its end, so the next search has nothing
    // left to find and must report that.
    EXPECT_EQ(memo.CaretStrPos(), 7);
    expectMessage();
    EXPECT_FALSE(ui.FindNext(target));
    // A bad expression is shown as an error, not thrown.
    OnModal<TFindTextDlg>([&](TFindTextDlg* f) {
        Combo(f, 0)->setEditText("(");
        Find<QCheckBox>(f, "Wyrażenia regularne")->click();
        // Armed inside the form's handler, before OK, because the error appears while Find is
        // still running.
        expectMessage();
        Click(f, "&OK");
    });
    EXPECT_FALSE(ui.Find(target));
    // Asserted, as the lines below index the vector.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], QStringLiteral("Tekst 'two' nie został odnaleziony."));
    EXPECT_FALSE(messages[1].isEmpty());
}

// The forms are laid out tidily: every control is shown whole and none overlaps another.
// With KALVET_SHOT_DIR set, their pictures are saved there to be looked at.
TEST(SearchDialogs, FormsShowEveryControlWholeWithoutOverlap) {
    App();
    for (const bool replace : {false, true}) {
        std::unique_ptr<TFindTextDlg> form(replace ? new TReplaceTextDlg : new TFindTextDlg);
        // Regular expressions are switched on, which enables the template box on the replace form,
        // so the pictures show it enabled.
        form->SetData(
            {Utf8ToAnsi("słowo"), {}, SearchOptionBit(ftRegularExpr), replace, "wyraz", {}});
        EXPECT_EQ(form->windowTitle(),
                  replace ? QStringLiteral("Zamień") : QStringLiteral("Znajdź"));
        form->show();
        // show() alone does not deliver the pending events; they are handled here so that the
        // layout is in place before anything is measured.
        QApplication::processEvents();
        std::vector<std::pair<QWidget*, QRect>> controls;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            // Only buttons, combo boxes and group boxes are measured; labels and the inner parts
            // of controls are passed over.
            if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) &&
                !qobject_cast<QGroupBox*>(w))
                continue;
            // A control inside a group box has coordinates relative to that box, so all are mapped
            // to the form to be comparable.
            const QRect r(w->mapTo(form.get(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(form->rect().contains(r)) << w->metaObject()->className();
            // A control narrower than its size hint would cut off its caption.
            EXPECT_GE(w->width(), w->sizeHint().width()) << w->metaObject()->className();
            // A group box encloses its radio buttons by design, so it is left out of the overlap
            // check.
            if (!qobject_cast<QGroupBox*>(w)) controls.emplace_back(w, r);
        }
        // Starting j at i + 1 takes each pair once and never compares a control with itself.
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i].second.intersects(controls[j].second))
                    << controls[i].first->metaObject()->className() << " "
                    << controls[j].first->metaObject()->className();
        const QString dir = qEnvironmentVariable("KALVET_SHOT_DIR");
        if (!dir.isEmpty()) {
            // The folder must already exist: a picture that cannot be saved fails the test.
            EXPECT_TRUE(form->grab().save(dir + (replace ? "/zamien.png" : "/znajdz.png")));
        }
    }
}

} // namespace
} // namespace kalvet
