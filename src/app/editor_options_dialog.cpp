// The editor-options dialog: three pages of controls over the settings of an editor.
#include "app/editor_options_dialog.h"

#include "app/qt_text.h"
#include "editor/model/memo.h"
#include "platform/codepage.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_text_metrics.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kalvet {

namespace {

// The option bits in their order, with the texts the dialog shows.
constexpr const char* kOptionLabels[29] = {
    "Pisanie zastępuje zaznaczony blok",
    "Trwałe bloki (zaznaczenie zostaje po ruchu kursora)",
    "Zaznaczanie kolumnowe",
    "Dwuklik zaznacza cały wiersz",
    "Kursor tylko w obrębie tekstu",
    "Kopiowanie także w formacie RTF",
    "Ukrywaj zaznaczenie, gdy edytor nie ma fokusu",
    "Ukrywaj podświetlenie bloków, gdy edytor nie ma fokusu",
    "Automatyczne wcięcia",
    "Backspace cofa wcięcie",
    "Grupowe cofanie",
    "Grupowe powtarzanie",
    "Stała wysokość wiersza",
    "Przeciąganie tekstu myszą",
    "Zwijanie obejmuje następne puste wiersze",
    "Zaznacz wszystko po otrzymaniu fokusu",
    "Zachowuj spacje na końcach wierszy",
    "Znaczniki podążają za tekstem",
    "Cofanie możliwe po zapisaniu",
    "Wyłącz zaznaczanie",
    "Zawsze pokazuj kursor",
    "Ramka wokół bieżącego wiersza",
    "Ukrywaj wskaźnik myszy podczas pisania",
    "Przewijanie poza ostatni wiersz",
    "Zaznaczenie obejmuje znak pod kursorem",
    "Zachowuj tryb zaznaczania przy ruchu kursora",
    "Inteligentny kursor (wiersze ekranowe)",
    "Zawijanie wierszy na prawym marginesie",
    "Wcięcia z tabulatorów uzupełnionych spacjami",
};

// The entries stand in the order of TTabMode's values: Load casts the mode to a combo index and
// Store casts the index back, so moving an entry here would store another mode than the one shown.
constexpr const char* kTabModes[] = {"Znak tabulacji", "Spacje", "Przejście do następnego pola",
                                     "Inteligentny tabulator"};

QSpinBox* Spin(const char* name, int min, int max, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(min, max);
    return spin;
}

// The name is copied into the object name, so a caller may pass a temporary string, as the dialog
// does for its option boxes.
QCheckBox* Check(const char* name, const char* text, QWidget* parent) {
    auto* box = new QCheckBox(Q(text), parent);
    box->setObjectName(name);
    return box;
}

} // namespace

// A click changes only the button's own value; an editor sees it when Store reads Color(). The
// button is also the connection's context, so the handler ends with it.
TColorButton::TColorButton(const QString& objectName, QWidget* parent) : QPushButton(parent) {
    setObjectName(objectName);
    QObject::connect(this, &QPushButton::clicked, this, [this] {
        // A system colour has to be turned into a real one through the palette before the colour
        // dialog can start on it; FColor itself is not touched by that.
        const QColor chosen =
            QColorDialog::getColor(QtColor(FColor, QApplication::palette()), window());
        // Cancelling returns an invalid colour and the old value stays. A chosen one is packed
        // with red in the low byte: red 255, green 128, blue 0 gives 255 | 128 << 8 = 0x80FF.
        if (chosen.isValid())
            SetColor(TColor(chosen.red() | chosen.green() << 8 | chosen.blue() << 16));
    });
}

// Only the swatch uses the resolved colour. FColor keeps the value as given, so a colour that Load
// puts in comes back unchanged from Color() in Store.
void TColorButton::SetColor(TColor color) {
    FColor = color;
    QPixmap swatch(32, 12);
    swatch.fill(QtColor(color, QApplication::palette()));
    setIcon(QIcon(swatch));
    setIconSize(swatch.size());
}

// Builds the controls without values; Load has to run before the dialog shows an editor's
// settings. The widgets belong to their Qt parents, so the member pointers are never deleted by
// hand.
TEditorOptionsDialog::TEditorOptionsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("TEditorOptionsDialog");
    setWindowTitle(QStringLiteral("Ustawienia edytora"));
    auto* pages = new QTabWidget(this);

    // Page 1: the option bits in two columns.
    auto* options = new QWidget;
    auto* grid = new QGridLayout(options);
    // One index serves the label, the object name, the slot in FOptions and, by cast in Load and
    // Store, the option itself. A label out of place would make its box switch another option.
    for (int bit = 0; bit < 29; ++bit) {
        FOptions[size_t(bit)] =
            Check(("cbOption" + std::to_string(bit)).c_str(), kOptionLabels[bit], options);
        // Bits 0 to 14 fill the first column and 15 to 28 the second: bit 17 lands in row 2,
        // column 1.
        grid->addWidget(FOptions[size_t(bit)], bit % 15, bit / 15);
    }
    pages->addTab(options, QStringLiteral("Opcje"));

    // Page 2: editing.
    auto* editing = new QWidget;
    auto* form = new QFormLayout(editing);
    cbTabMode = new QComboBox(editing);
    cbTabMode->setObjectName("cbTabMode");
    for (const char* mode : kTabModes) cbTabMode->addItem(Q(mode));
    form->addRow(QStringLiteral("Klawisz Tab wstawia:"), cbTabMode);
    edTabStops = new QLineEdit(editing);
    edTabStops->setObjectName("edTabStops");
    form->addRow(QStringLiteral("Pozycje tabulacji:"), edTabStops);
    seBlockIndent = Spin("seBlockIndent", 0, 80, editing);
    form->addRow(QStringLiteral("Wcięcie bloku:"), seBlockIndent);
    seUndoLimit = Spin("seUndoLimit", 0, 1000000, editing);
    form->addRow(QStringLiteral("Liczba kroków cofania:"), seUndoLimit);
    // The range starts at -1 because the label gives that value the meaning of all levels; a
    // minimum of 0 would turn it into 0 on Load.
    seCollapseLevel = Spin("seCollapseLevel", -1, 1000, editing);
    form->addRow(QStringLiteral("Poziom zwijania (-1: wszystkie):"), seCollapseLevel);
    cbReplaceMode = Check("cbReplaceMode", "Tryb zastępowania", editing);
    form->addRow(cbReplaceMode);
    cbShowRightMargin = Check("cbShowRightMargin", "Pokaż prawy margines", editing);
    form->addRow(cbShowRightMargin);
    seRightMargin = Spin("seRightMargin", 1, 1000, editing);
    form->addRow(QStringLiteral("Prawy margines (kolumna):"), seRightMargin);
    btnRightMarginColor = new TColorButton("btnRightMarginColor", editing);
    form->addRow(QStringLiteral("Kolor marginesu:"), btnRightMarginColor);
    pages->addTab(editing, QStringLiteral("Edycja"));

    // Page 3: the look.
    auto* look = new QWidget;
    auto* lookForm = new QFormLayout(look);
    auto* fontRow = new QHBoxLayout;
    cbFontName = new QComboBox(look);
    cbFontName->setObjectName("cbFontName");
    // Fixed-pitch faces first: a source text reads best in one of them.
    QStringList fixed, other;
    for (const QString& family : QFontDatabase::families())
        (QFontDatabase::isFixedPitch(family) ? fixed : other) << family;
    cbFontName->addItems(fixed);
    // The separator is an item of its own, so it has to go in after the fixed-pitch faces and
    // before the others. With one group empty there is nothing to part.
    if (!fixed.isEmpty() && !other.isEmpty()) cbFontName->insertSeparator(cbFontName->count());
    cbFontName->addItems(other);
    seFontSize = Spin("seFontSize", 4, 96, look);
    btnFont = new QPushButton(QStringLiteral("Czcionka..."), look);
    btnFont->setObjectName("btnFont");
    QObject::connect(btnFont, &QPushButton::clicked, this, [this] {
        // The face the name resolves to (e.g. "Courier New" to a metric-compatible one), so
        // that the dialog starts on it and its regular style.
        QFont wanted(cbFontName->currentText());
        // The page has no boxes for bold and italic. FFontStyle carries them from Load, or from
        // the last accepted font dialog, to Store.
        wanted.setBold(FFontStyle & fsBold);
        wanted.setItalic(FFontStyle & fsItalic);
        QFont current(QFontInfo(wanted).family());
        // The first style whose bold and italic both match gives its name to the font. When the
        // family has no such style, the font goes on without a style name.
        for (const QString& style : QFontDatabase::styles(current.family()))
            if (QFontDatabase::bold(current.family(), style) == wanted.bold() &&
                QFontDatabase::italic(current.family(), style) == wanted.italic()) {
                current.setStyleName(style);
                break;
            }
        current.setPointSize(seFontSize->value());
        current.setBold(FFontStyle & fsBold);
        current.setItalic(FFontStyle & fsItalic);
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, current, this, QStringLiteral("Czcionka"),
                                                  QFontDialog::MonospacedFonts);
        // Cancelling leaves the name, the size and FFontStyle as they were.
        if (!ok) return;
        SelectFont(chosen.family());
        // A font sized in pixels reports a point size of -1; the size box then keeps its number.
        if (chosen.pointSize() > 0) seFontSize->setValue(chosen.pointSize());
        // Bold and italic are the only styles taken from the choice. Store changes just these two
        // bits, so the editor's other styles survive.
        FFontStyle = (chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0);
    });
    fontRow->addWidget(cbFontName, 1);
    fontRow->addWidget(seFontSize);
    fontRow->addWidget(btnFont);
    lookForm->addRow(QStringLiteral("Czcionka:"), fontRow);
    btnFontColor = new TColorButton("btnFontColor", look);
    lookForm->addRow(QStringLiteral("Kolor tekstu:"), btnFontColor);
    btnColor = new TColorButton("btnColor", look);
    lookForm->addRow(QStringLiteral("Kolor tła:"), btnColor);
    cbGutterVisible = Check("cbGutterVisible", "Pokaż pasek boczny", look);
    lookForm->addRow(cbGutterVisible);
    seGutterWidth = Spin("seGutterWidth", 0, 500, look);
    lookForm->addRow(QStringLiteral("Szerokość paska bocznego:"), seGutterWidth);
    btnGutterColor = new TColorButton("btnGutterColor", look);
    lookForm->addRow(QStringLiteral("Kolor paska bocznego:"), btnGutterColor);
    cbLineNumbersVisible = Check("cbLineNumbersVisible", "Pokaż numery wierszy", look);
    lookForm->addRow(cbLineNumbersVisible);
    seLineNumbersSize = Spin("seLineNumbersSize", 4, 96, look);
    lookForm->addRow(QStringLiteral("Wielkość numerów wierszy:"), seLineNumbersSize);
    cbNonPrintedVisible = Check("cbNonPrintedVisible", "Pokaż ukryte znaki", look);
    lookForm->addRow(cbNonPrintedVisible);
    btnNonPrintedColor = new TColorButton("btnNonPrintedColor", look);
    lookForm->addRow(QStringLiteral("Kolor ukrytych znaków:"), btnNonPrintedColor);
    pages->addTab(look, QStringLiteral("Wygląd"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
}

// Shared by Load and the font button. Afterwards the family is the current entry, whether it was
// listed or not, so Store can read the name from the combo box.
void TEditorOptionsDialog::SelectFont(const QString& family) {
    // The search wants the exact name, case included; a name that differs only in case gets an
    // entry of its own.
    int index = cbFontName->findText(family);
    if (index < 0) {
        // A face the system resolves to another (e.g. "Courier New") is kept by its name.
        cbFontName->insertItem(0, family);
        index = 0;
    }
    cbFontName->setCurrentIndex(index);
}

// Reads the editor and changes nothing in it. A control added to the dialog needs a line here and
// one in Store, or Store would write the control's initial value.
void TEditorOptionsDialog::Load(TCustomSyntaxMemo& editor) {
    for (int bit = 0; bit < 29; ++bit)
        FOptions[size_t(bit)]->setChecked(editor.HasOption(TSyntaxMemoOption(bit)));
    cbTabMode->setCurrentIndex(int(editor.TabMode()));
    edTabStops->setText(Q(editor.TabList().AsString()));
    seBlockIndent->setValue(editor.BlockIndent());
    seUndoLimit->setValue(editor.UndoLimit());
    seCollapseLevel->setValue(editor.CollapseLevel);
    cbReplaceMode->setChecked(editor.ReplaceMode());
    cbShowRightMargin->setChecked(editor.ShowRightMargin);
    seRightMargin->setValue(editor.RightMargin);
    btnRightMarginColor->SetColor(editor.RightMarginColor);
    const TFont& font = editor.Font();
    // The editor's font name is in the ANSI code page while Qt works in Unicode; Store converts
    // the name back the opposite way.
    SelectFont(Q(AnsiToUtf8(font.Name())));
    seFontSize->setValue(font.Size());
    FFontStyle = font.Style();
    btnFontColor->SetColor(font.Color());
    btnColor->SetColor(editor.Color);
    cbGutterVisible->setChecked(editor.Gutter().Visible);
    seGutterWidth->setValue(editor.Gutter().Width);
    btnGutterColor->SetColor(editor.Gutter().Color);
    cbLineNumbersVisible->setChecked(editor.LineNumbers().Visible);
    seLineNumbersSize->setValue(editor.LineNumbers().Font.Size());
    cbNonPrintedVisible->setChecked(editor.NonPrinted().Visible);
    btnNonPrintedColor->SetColor(editor.NonPrinted().Color);
}

// Writes every setting, changed or not. The step that can throw for a bad tab-stop text stands
// before the first write to the editor.
void TEditorOptionsDialog::Store(TCustomSyntaxMemo& editor) const {
    // The tab stops first: a text the list refuses leaves the editor as it was.
    TTabList stops;
    // The typed text is parsed into a scratch list, so an exception leaves here while the editor's
    // own list is still intact.
    stops.SetAsString(S(edTabStops->text()).c_str());
    editor.TabList().SetAsString(stops.AsString());
    // The set is built up from zero, so it ends up holding exactly the ticked boxes; an option
    // switched off needs no clearing.
    TSyntaxMemoOptions options = 0;
    for (int bit = 0; bit < 29; ++bit)
        if (FOptions[size_t(bit)]->isChecked()) options |= OptionBit(TSyntaxMemoOption(bit));
    editor.SetOptions(options);
    editor.SetTabMode(TTabMode(cbTabMode->currentIndex()));
    editor.SetBlockIndent(seBlockIndent->value());
    editor.SetUndoLimit(seUndoLimit->value());
    editor.CollapseLevel = seCollapseLevel->value();
    editor.SetReplaceMode(cbReplaceMode->isChecked());
    editor.ShowRightMargin = cbShowRightMargin->isChecked();
    editor.RightMargin = seRightMargin->value();
    editor.RightMarginColor = btnRightMarginColor->Color();
    // Works on a copy of the font's data, so that fields without a control here keep their values.
    TFontData font = editor.Font().Data();
    font.Name = Utf8ToAnsi(S(cbFontName->currentText()));
    // Clears the two bits the dialog handles before adding its own. An underlined bold font with
    // italic alone in FFontStyle becomes underlined italic.
    font.Style = TFontStyles((font.Style & ~(fsBold | fsItalic)) | FFontStyle);
    font.Color = btnFontColor->Color();
    editor.Font().SetData(font);
    editor.Font().SetSize(seFontSize->value());
    editor.Color = btnColor->Color();
    editor.Gutter().Visible = cbGutterVisible->isChecked();
    editor.Gutter().Width = seGutterWidth->value();
    editor.Gutter().Color = btnGutterColor->Color();
    editor.LineNumbers().Visible = cbLineNumbersVisible->isChecked();
    editor.LineNumbers().Font.SetSize(seLineNumbersSize->value());
    editor.NonPrinted().Visible = cbNonPrintedVisible->isChecked();
    editor.NonPrinted().Color = btnNonPrintedColor->Color();
}

} // namespace kalvet
