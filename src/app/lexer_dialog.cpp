// The lexer-properties dialog. Every page edits the copy through the published properties of
// its objects: one form class builds an editor per property (check box, number, choice list,
// text, colour, lines) and writes each change straight into the copy, whose change
// notification re-colours the sample below the pages.
#include "app/lexer_dialog.h"

#include "app/qt_text.h"
#include "editor/view/syntax_memo_widget.h"
#include "platform/codepage.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_text.h"
#include "syntax/grammar.h"
#include "syntax/lexer_check.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <map>
#include <vector>

namespace kalvet {

namespace {

// Edits a copy of a lexer through tabbed pages, with a live sample below. CustomizeLexer opens the
// dialog on the copy, and TImpl builds the pages from lists of TField. A TPropertyForm finds each
// field's property by name, stores an edit through Write and shows the result through Load.
// Callbacks then climb from the form to its TCollectionPage and on to TImpl. Adding, deleting,
// moving or renaming an item ends in ReloadAll, because the choice lists of one page name the
// items of others and the forms hold plain pointers to the items.
QString A(const std::string& ansi) {
    return AnsiToQString(ansi);
}
std::string Ansi(const QString& text) {
    return QStringToAnsi(text);
}

// Auto lets the property's own kind pick the editor. The other kinds are needed where a string or
// a number must come from a list that the property table does not hold.
enum class TFieldKind : uint8_t {
    Auto,      // by the property's kind
    Choice,    // a name chosen from Choices (the first entry may be "" for none)
    TypeIndex, // a token type chosen from the type names (AllowNone adds -1)
    TypeMask,  // a set of token types
};

// One row of a form. Prop and Label are kept as bare pointers, so they must point to text that
// outlives the form, as string literals do.
struct TField {
    TField(const char* prop, const char* label, TFieldKind kind = TFieldKind::Auto,
           bool allowNone = false, std::function<QStringList()> choices = {})
        : Prop(prop), Label(label), Kind(kind), AllowNone(allowNone), Choices(std::move(choices)) {}
    const char* Prop;  // property name; "Font.Color" reaches into the Font object
    const char* Label; // caption shown beside the editor
    TFieldKind Kind = TFieldKind::Auto;
    bool AllowNone = false; // colours: clNone allowed; token types: -1 allowed
    // Called again at each Load of the field, so the list follows items added or renamed since.
    std::function<QStringList()> Choices;
    // Choice fields that are not plain string properties read and write through these.
    std::function<std::string(TPersistent&)> Get;
    // A field with Set may lack a property of its name; Write lets it through and the setter gets
    // the object alone.
    std::function<void(TPersistent&, const std::string&)> Set;
};

// The property and the object holding it, following one "Object.Prop" step.
std::pair<TPersistent*, const TPropInfo*> Resolve(TPersistent& object, std::string_view name) {
    // For "Font.Color" the part before the dot finds the Font property and its object, and "Color"
    // is then looked up in that object's class. A name without a dot stays on the object given.
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) return {&object, object.ClassInfo().FindProp(name)};
    const TPropInfo* owner = object.ClassInfo().FindProp(name.substr(0, dot));
    // A first part that is unknown or not an object gives two nulls, which Write and Load take as
    // nothing to edit.
    if (!owner || owner->Kind != TPropKind::Object) return {nullptr, nullptr};
    TPersistent* sub = owner->GetObject(object);
    return {sub, sub->ClassInfo().FindProp(name.substr(dot + 1))};
}

// Draws the icon of a colour button. Having no colour needs a look of its own, so clNone is an
// empty frame with a diagonal, distinct from a white box.
QIcon Swatch(TColor color, const QPalette& palette) {
    QPixmap pixmap(28, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    if (color == clNone) {
        // The outline covers one pixel more than the size given, so 27 by 13 fills the 28 by 14
        // pixmap to its edges.
        painter.drawRect(0, 0, 27, 13);
        painter.drawLine(0, 13, 27, 0);
    } else {
        painter.setBrush(QtColor(color, palette));
        painter.drawRect(0, 0, 27, 13);
    }
    return QIcon(pixmap);
}

// Editors for chosen properties of one object. Edits go to the object at once.
class TPropertyForm final : public QWidget {
public:
    // Builds the editors in the order of the fields, which makes FEditors[i] the editor of
    // FFields[i]; Load, Write and EditorOf rely on that match.
    TPropertyForm(std::vector<TField> fields, IUserDialogs& dialogs, QWidget* parent)
        : QWidget(parent), FFields(std::move(fields)), FDialogs(dialogs) {
        auto* layout = new QFormLayout(this);
        layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        for (size_t i = 0; i < FFields.size(); ++i) layout->addRow(Q(FFields[i].Label), Editor(i));
        // Starts disabled and without an object. This already runs Load, so the choice functions
        // must be callable while the form is still being built.
        SetObject(nullptr);
    }

    // The object is borrowed. Whoever deletes it has to give the form another one, or nullptr,
    // before the next Reload or edit. Null disables the form and empties its editors.
    void SetObject(TPersistent* object) {
        FObject = object;
        setEnabled(object != nullptr);
        Reload();
    }
    [[nodiscard]] TPersistent* Object() const { return FObject; }
    // The editor of a property, for tests and neighbours.
    [[nodiscard]] QWidget* EditorOf(std::string_view prop) const {
        // Matches the whole name as the field gives it, with its dot if it has one; an unknown
        // name gives nullptr.
        for (size_t i = 0; i < FFields.size(); ++i)
            if (prop == FFields[i].Prop) return FEditors[i];
        return nullptr;
    }

    // Shows the object's current values and the current choice lists.
    void Reload() {
        // Filling an editor fires the same change signals as typing in it. The flag makes Write
        // return at once, so that showing values does not store them again.
        FLoading = true;
        for (size_t i = 0; i < FFields.size(); ++i) Load(i);
        FLoading = false;
    }

    // Runs after the new value has been stored and shown back, so a handler sees the object in its
    // final state.
    std::function<void(std::string_view prop)> OnEdited;

private:
    // Makes the editor for field i and wires its signal to Write. The field's own kind is tested
    // before the property's, since a Choice over a string property would otherwise become a plain
    // text line.
    QWidget* Editor(size_t i) {
        const TField& f = FFields[i];
        const TPropKind kind = PropKind(f);
        QWidget* editor = nullptr;
        if (f.Kind == TFieldKind::Choice || f.Kind == TFieldKind::TypeIndex ||
            kind == TPropKind::Enumeration) {
            auto* box = new QComboBox(this);
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            box->setMinimumContentsLength(12);
            // The activated signal comes only from the user's choice, not from setCurrentIndex, so
            // filling the box does not arrive here.
            QObject::connect(box, &QComboBox::activated, this, [this, i, box](int index) {
                Write(i, [&](TPersistent& o, const TPropInfo* p) {
                    const TField& f = FFields[i];
                    if (f.Kind == TFieldKind::Choice) {
                        // The stored name is in the item's data. The visible text may differ from
                        // it: "(brak)" stands for an empty name, and a missing name has a note
                        // added.
                        const std::string name = Ansi(box->itemData(index).toString());
                        if (f.Set)
                            f.Set(o, name);
                        else
                            p->Set(o, name);
                    } else {
                        // The data is the member's index for an enumeration and the type number,
                        // or -1, for a token type.
                        p->Set(o, int64_t(box->itemData(index).toInt()));
                    }
                });
            });
            editor = box;
        } else if (f.Kind == TFieldKind::TypeMask) {
            auto* list = new QListWidget(this);
            list->setMaximumHeight(110);
            QObject::connect(list, &QListWidget::itemChanged, this, [this, i, list] {
                // The mask is built anew from the rows, row r giving bit r: with rows 0 and 3
                // ticked it is 1 + 8 = 9.
                uint32_t mask = 0;
                for (int r = 0; r < list->count() && r < 32; ++r)
                    if (list->item(r)->checkState() == Qt::Checked) mask |= uint32_t(1) << r;
                Write(i, [&](TPersistent& o, const TPropInfo* p) { p->Set(o, int64_t(mask)); });
            });
            editor = list;
        } else if (kind == TPropKind::Boolean) {
            auto* box = new QCheckBox(this);
            QObject::connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
                Write(i, [&](TPersistent& o, const TPropInfo* p) { p->Set(o, int64_t(on)); });
            });
            editor = box;
        } else if (kind == TPropKind::Integer) {
            auto* spin = new QSpinBox(this);
            // A new spin box covers only 0 to 99, which would clip negative values such as a font
            // height in pixels.
            spin->setRange(-1000000, 1000000);
            QObject::connect(spin, &QSpinBox::valueChanged, this, [this, i](int v) {
                Write(i, [&](TPersistent& o, const TPropInfo* p) { p->Set(o, int64_t(v)); });
            });
            editor = spin;
        } else if (kind == TPropKind::Set) {
            auto* row = new QWidget(this);
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            const TEnumInfo* e = SetEnum(f);
            // The box at position m stands for bit m; Load finds the boxes again by that order.
            // Without an enumeration table the row stays empty.
            for (size_t m = 0; e && m < e->Names.size(); ++m) {
                auto* box = new QCheckBox(Q(std::string(e->Names[m])), row);
                layout->addWidget(box);
                QObject::connect(box, &QCheckBox::toggled, this, [this, i, m](bool on) {
                    Write(i, [&](TPersistent& o, const TPropInfo* p) {
                        // Changes one bit of the current value and leaves the rest. With 5 stored,
                        // ticking box 1 gives 7, and clearing box 0 from there gives 6.
                        int64_t v = PropInt(p->Get(o));
                        v = on ? (v | (int64_t(1) << m)) : (v & ~(int64_t(1) << m));
                        p->Set(o, v);
                    });
                });
            }
            layout->addStretch();
            editor = row;
        } else if (kind == TPropKind::Color) {
            auto* row = new QWidget(this);
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* button = new QPushButton(Q("Wybierz..."), row);
            button->setObjectName("color");
            layout->addWidget(button);
            QObject::connect(button, &QPushButton::clicked, this, [this, i] {
                Write(i, [&](TPersistent& o, const TPropInfo* p) {
                    TColor initial = TColor(PropInt(p->Get(o)));
                    // clNone is a marker rather than a colour to show, so the colour dialog starts
                    // on white instead.
                    if (initial == clNone) initial = clWhite;
                    if (const auto chosen = FDialogs.ChooseColor(initial))
                        p->Set(o, int64_t(*chosen));
                });
            });
            if (f.AllowNone) {
                auto* none = new QCheckBox(Q("brak"), row);
                none->setObjectName("none");
                layout->addWidget(none);
                QObject::connect(none, &QCheckBox::toggled, this, [this, i](bool on) {
                    Write(i, [&](TPersistent& o, const TPropInfo* p) {
                        // Ticking stores the marker. Unticking has to put some real colour in its
                        // place and takes white, but only while the marker is still there; a
                        // colour already chosen stays.
                        if (on)
                            p->Set(o, int64_t(clNone));
                        else if (TColor(PropInt(p->Get(o))) == clNone)
                            p->Set(o, int64_t(clWhite));
                    });
                });
            }
            layout->addStretch();
            editor = row;
        } else if (kind == TPropKind::StringList) {
            auto* text = new QPlainTextEdit(this);
            text->setMaximumHeight(90);
            text->setLineWrapMode(QPlainTextEdit::NoWrap);
            QObject::connect(text, &QPlainTextEdit::textChanged, this, [this, i, text] {
                Write(i, [&](TPersistent& o, const TPropInfo* p) {
                    p->Set(o, Lines(text->toPlainText()));
                });
            });
            editor = text;
        } else {
            // The last branch takes string properties and also names that no property table knows,
            // since PropKind answers String for them.
            auto* line = new QLineEdit(this);
            QObject::connect(line, &QLineEdit::textChanged, this, [this, i](const QString& t) {
                Write(i, [&](TPersistent& o, const TPropInfo* p) { p->Set(o, Ansi(t)); });
            });
            editor = line;
        }
        // The property name doubles as the widget's object name, so an editor can be found through
        // Qt as well as through EditorOf.
        editor->setObjectName(f.Prop);
        FEditors.push_back(editor);
        return editor;
    }

    // The kind and the member names of a field's property, from the property tables of the
    // classes the dialog edits (the editor is built before any object is given).
    [[nodiscard]] static TPropKind PropKind(const TField& f);
    [[nodiscard]] static const TEnumInfo* SetEnum(const TField& f);

    // The lines of an editor's text; one empty last line (the one being started) is not one.
    [[nodiscard]] static std::vector<std::string> Lines(const QString& text) {
        // "a", newline, "b", newline splits into three parts, the last one empty, and gives two
        // lines. Only one empty part is dropped, so a blank line before it is kept.
        std::vector<std::string> lines;
        for (const QString& line : text.split('\n')) lines.push_back(Ansi(line));
        if (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }

    // The single way from an editor to the object: finds the property, lets fn store the value,
    // shows what was really stored and then tells OnEdited. Edits made while the form loads, or
    // without an object, end at the first test.
    template <class Fn>
    void Write(size_t i, Fn&& fn) {
        if (FLoading || !FObject) return;
        // Looked up for each edit rather than kept, so the pointers always belong to the object
        // now set.
        auto [object, prop] = Resolve(*FObject, FFields[i].Prop);
        if (!object || (!prop && !FFields[i].Set)) return;
        fn(*object, prop);
        FLoading = true;
        Load(i); // a setter may refuse or adjust the value (a duplicate name)
        FLoading = false;
        // Comes last, with the flag down again, because a handler may reload this very form, and
        // Reload raises and clears the flag itself.
        if (OnEdited) OnEdited(FFields[i].Prop);
    }

    // Shows one property in its editor, telling the editor's type by casts. Without an object the
    // editor gets a neutral value: no choice, 0, unticked or empty text. Callers raise FLoading
    // first.
    void Load(size_t i) {
        const TField& f = FFields[i];
        QWidget* editor = FEditors[i];
        auto [object, prop] =
            FObject ? Resolve(*FObject, f.Prop) : std::pair<TPersistent*, const TPropInfo*>{};
        const bool has = object && (prop || f.Get);
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->clear();
            if (f.Kind == TFieldKind::Choice) {
                const QString current =
                    has ? A(f.Get ? f.Get(*object) : PropStr(prop->Get(*object))) : QString();
                const QStringList choices = f.Choices ? f.Choices() : QStringList();
                for (const QString& c : choices) box->addItem(c.isEmpty() ? Q("(brak)") : c, c);
                int index = box->findData(current);
                // A name that no longer exists is shown as an extra entry with a note, its data
                // still the bare name, so a dangling reference is visible instead of looking like
                // an empty choice.
                if (index < 0 && !current.isEmpty()) {
                    box->addItem(current + Q(" (nie istnieje)"), current);
                    index = box->count() - 1;
                }
                // The index is -1, an empty box, when the value is empty and the list offers no
                // empty entry.
                box->setCurrentIndex(index);
            } else if (f.Kind == TFieldKind::TypeIndex) {
                // The entry for -1 exists only where the field allows it.
                if (f.AllowNone) box->addItem(Q("(bez zmiany)"), -1);
                const QStringList names = f.Choices ? f.Choices() : QStringList();
                for (int t = 0; t < names.size(); ++t)
                    box->addItem(QString::number(t) + ": " + names[t], t);
                const int value = has ? int(PropInt(prop->Get(*object))) : 0;
                int index = box->findData(value);
                // A type number beyond the named types gets an entry of its own: with three names
                // and the value 7, the box adds "7: (brak nazwy)" and selects it.
                if (index < 0) {
                    box->addItem(QString::number(value) + Q(": (brak nazwy)"), value);
                    index = box->count() - 1;
                }
                box->setCurrentIndex(index);
            } else if (prop && prop->Enum) {
                for (size_t m = 0; m < prop->Enum->Names.size(); ++m)
                    box->addItem(Q(std::string(prop->Enum->Names[m])), int(m));
                // Members are added in the order of their values, so the value serves directly as
                // the index.
                box->setCurrentIndex(has ? int(PropInt(prop->Get(*object))) : -1);
            }
        } else if (auto* list = qobject_cast<QListWidget*>(editor)) {
            list->clear();
            const QStringList names = f.Choices ? f.Choices() : QStringList();
            const uint32_t mask = has ? uint32_t(PropInt(prop->Get(*object))) : 0;
            // The mask has 32 bits, one per type, so the list ends at type 31 however many names
            // there are.
            for (int t = 0; t < names.size() && t < 32; ++t) {
                auto* item = new QListWidgetItem(QString::number(t) + ": " + names[t], list);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(mask & (uint32_t(1) << t) ? Qt::Checked : Qt::Unchecked);
            }
        } else if (auto* box = qobject_cast<QCheckBox*>(editor)) {
            box->setChecked(has && PropInt(prop->Get(*object)) != 0);
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            spin->setValue(has ? int(PropInt(prop->Get(*object))) : 0);
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) {
            // The text being typed stays as it is while it means the same lines.
            const std::vector<std::string> value =
                has ? PropList(prop->Get(*object)) : std::vector<std::string>();
            // Compares by lines, not by text. After Enter the text has an empty last part that
            // Lines drops, so it still equals the stored value; setting it again would remove the
            // line just begun and reset the caret.
            if (Lines(text->toPlainText()) != value) {
                QStringList lines;
                for (const std::string& line : value) lines << A(line);
                text->setPlainText(lines.join('\n'));
            }
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const std::string value = has ? PropStr(prop->Get(*object)) : std::string();
            // Setting the text moves the caret to the end, so it is left alone when it already
            // means the stored value. Otherwise typing in the middle of a word would jump.
            if (Ansi(line->text()) != value) line->setText(A(value));
        } else if (PropKind(f) == TPropKind::Set) {
            const int64_t v = has ? PropInt(prop->Get(*object)) : 0;
            // Qt returns the children in the order they were added to the row, so position m is
            // again bit m.
            const auto boxes = editor->findChildren<QCheckBox*>();
            for (int m = 0; m < boxes.size(); ++m) boxes[m]->setChecked(v & (int64_t(1) << m));
        } else { // colour
            // Without an object the swatch shows the frame for no colour. The second box exists
            // only in fields that allow clNone, hence the test.
            const TColor color = has ? TColor(PropInt(prop->Get(*object))) : clNone;
            if (auto* button = editor->findChild<QPushButton*>("color"))
                button->setIcon(Swatch(color, palette()));
            if (auto* none = editor->findChild<QCheckBox*>("none"))
                none->setChecked(color == clNone);
        }
    }

    std::vector<TField> FFields;
    std::vector<QWidget*> FEditors;
    IUserDialogs& FDialogs;
    TPersistent* FObject = nullptr;
    bool FLoading = false;
};

// Field kinds by property name, from the property tables of the dialog's classes.
const TPropInfo* FindAnyProp(std::string_view name) {
    // The tables are searched in this order and the first hit wins, so a name found in two of the
    // classes must have the same kind in both. A class whose properties get a form has to be
    // listed here.
    static const TClassInfo* const classes[] = {&TSyntAnalyzer::StaticClassInfo(),
                                                &TSyntaxFormat::StaticClassInfo(),
                                                &TFont::StaticClassInfo(),
                                                &TTokenRule::StaticClassInfo(),
                                                &TTagBlockCondition::StaticClassInfo(),
                                                &TSingleTagCondition::StaticClassInfo(),
                                                &TSubAnalyzerRule::StaticClassInfo()};
    const size_t dot = name.find('.');
    // Only the part after the dot is looked up: "Font.Color" is found as Color in the table of
    // TFont.
    if (dot != std::string_view::npos) name = name.substr(dot + 1);
    for (const TClassInfo* c : classes)
        if (const TPropInfo* p = c->FindProp(name)) return p;
    return nullptr;
}

TPropKind TPropertyForm::PropKind(const TField& f) {
    const TPropInfo* p = FindAnyProp(f.Prop);
    return p ? p->Kind : TPropKind::String;
}

const TEnumInfo* TPropertyForm::SetEnum(const TField& f) {
    const TPropInfo* p = FindAnyProp(f.Prop);
    return p ? p->Enum : nullptr;
}

// A list of the items of one collection with buttons to add, delete and move them, and the
// form of the chosen item.
class TCollectionPage final : public QWidget {
public:
    // The collection is held by reference and must outlive the page. The page's callbacks are
    // still empty here; each call tests its callback first, so one may stay unset.
    TCollectionPage(TSyntCollection& collection, std::vector<TField> fields, IUserDialogs& dialogs,
                    QWidget* parent)
        : QWidget(parent), FCollection(collection) {
        auto* layout = new QHBoxLayout(this);
        auto* left = new QVBoxLayout;
        FList = new QListWidget(this);
        FList->setObjectName("items");
        FList->setMinimumWidth(170);
        left->addWidget(FList);
        auto* buttons = new QHBoxLayout;
        const auto button = [&](const char* caption, const char* name, auto fn) {
            auto* b = new QPushButton(Q(caption), this);
            b->setObjectName(name);
            QObject::connect(b, &QPushButton::clicked, this, fn);
            buttons->addWidget(b);
        };
        button("Dodaj", "add", [this] {
            FCollection.Add();
            // The new item is the last one, and it is chosen so that its form opens at once.
            Changed(FCollection.Count() - 1);
        });
        button("Usuń", "delete", [this] {
            const int row = FList->currentRow();
            if (row < 0) return;
            // The owner of the page may refuse, for example after asking the user; without a
            // CanDelete the item goes unasked.
            if (CanDelete && !CanDelete(FCollection.Items(row))) return;
            FCollection.Delete(row);
            // The item that moved up into the gap is chosen, or the new last one: deleting row 2
            // of three gives min(2, 1) = 1. Deleting the only item gives -1, no choice.
            Changed(std::min(row, FCollection.Count() - 1));
        });
        button("↑", "up", [this] {
            const int row = FList->currentRow();
            if (row <= 0) return;
            // The choice follows the moved item, so repeated clicks carry the same item further.
            FCollection.Move(row, row - 1);
            Changed(row - 1);
        });
        button("↓", "down", [this] {
            const int row = FList->currentRow();
            if (row < 0 || row + 1 >= FCollection.Count()) return;
            FCollection.Move(row, row + 1);
            Changed(row + 1);
        });
        left->addLayout(buttons);
        layout->addLayout(left, 1);

        FRight = new QVBoxLayout;
        FForm = new TPropertyForm(std::move(fields), dialogs, this);
        FScroll = new QScrollArea(this);
        FScroll->setWidget(FForm);
        FScroll->setWidgetResizable(true);
        FScroll->setFrameShape(QFrame::NoFrame);
        FRight->addWidget(FScroll, 1);
        layout->addLayout(FRight, 2);

        // Hands the chosen item to the form before telling the owner, so that OnCurrentChanged
        // finds the form already on the new item. A row outside the collection empties the form.
        QObject::connect(FList, &QListWidget::currentRowChanged, this, [this](int row) {
            FForm->SetObject(row >= 0 && row < FCollection.Count() ? &FCollection.Items(row)
                                                                   : nullptr);
            if (OnCurrentChanged) OnCurrentChanged();
        });
        FForm->OnEdited = [this](std::string_view prop) {
            // An edit can change how items look in the list, and not only the edited one, so each
            // text is set again.
            UpdateTexts();
            // A new name shows in the choice lists of every page.
            if (prop == "DisplayName" && OnCollectionChanged) OnCollectionChanged();
            if (OnEdited) OnEdited();
        };
    }

    [[nodiscard]] TPropertyForm& Form() const { return *FForm; }
    [[nodiscard]] QListWidget& List() const { return *FList; }
    [[nodiscard]] QVBoxLayout& Right() const { return *FRight; }
    // Puts below under the item's form, the height shared between them by a splitter.
    void SplitBelowForm(QWidget* below) {
        // Takes the form's scroll area out of the column first, since the splitter becomes its
        // parent; the splitter then takes over its place and stretch.
        FRight->removeWidget(FScroll);
        auto* split = new QSplitter(Qt::Vertical, this);
        split->setChildrenCollapsible(false);
        split->addWidget(FScroll);
        split->addWidget(below);
        FRight->addWidget(split, 1);
    }
    [[nodiscard]] TSyntCollectionItem* Current() const {
        const int row = FList->currentRow();
        return row >= 0 && row < FCollection.Count() ? &FCollection.Items(row) : nullptr;
    }

    // Rebuilds the list (keeping the chosen row) and the form's values and choices.
    void Reload() {
        // Read before the list is cleared, which loses the current row.
        const int row = FList->currentRow();
        // Without the block, clearing and refilling would report row changes while list and
        // collection do not match.
        FList->blockSignals(true);
        FList->clear();
        for (int32_t i = 0; i < FCollection.Count(); ++i) new QListWidgetItem(FList);
        FList->blockSignals(false);
        UpdateTexts();
        // Keeps the row within the new count: row 4 with three items left becomes 2, no earlier
        // choice becomes row 0, and an empty collection gives -1.
        const int keep = std::min(std::max(row, 0), int(FCollection.Count()) - 1);
        if (FList->currentRow() != keep) FList->setCurrentRow(keep);
        // Needed besides the row signal: with an empty collection the row stays at -1 and no
        // signal comes, yet the form must let go of its old item.
        FForm->SetObject(Current());
        if (OnCurrentChanged) OnCurrentChanged();
    }

    void UpdateTexts() {
        // Both counts limit the loop, because the list may not have been rebuilt yet after the
        // collection changed.
        for (int32_t i = 0; i < FCollection.Count() && i < FList->count(); ++i) {
            QListWidgetItem* item = FList->item(i);
            // The plain name is set before Decorate runs, so a decoration that appends to the text
            // starts afresh and does not pile up.
            item->setText(A(FCollection.Items(i).DisplayName()));
            if (Decorate) Decorate(*item, FCollection.Items(i));
        }
    }

    std::function<void(QListWidgetItem&, TSyntCollectionItem&)> Decorate;
    std::function<bool(TSyntCollectionItem&)> CanDelete;
    std::function<void()> OnEdited;
    std::function<void()> OnCurrentChanged;
    std::function<void()> OnCollectionChanged;

private:
    // The reload must come first: it rebuilds the list with the new number of rows and restores
    // the old choice, and only then does row exist and replace it.
    void Changed(int row) {
        if (OnCollectionChanged) OnCollectionChanged(); // reloads every page, this one too
        FList->setCurrentRow(row);
    }

    TSyntCollection& FCollection;
    QListWidget* FList;
    QVBoxLayout* FRight;
    QScrollArea* FScroll;
    TPropertyForm* FForm;
};

// A small picture of text in a style over the lexer's default style.
class TStylePreview final : public QWidget {
public:
    explicit TStylePreview(QWidget* parent) : QWidget(parent) {
        setMinimumHeight(44);
        setObjectName("preview");
    }
    // Both formats are borrowed and read at each paint, so the page has to call this again when
    // the current style or the default one changes. Either may be null.
    void SetStyle(const TSyntaxFormat* style, const TSyntaxFormat* base) {
        FStyle = style;
        FBase = base;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        if (!FStyle) return;
        const QPalette& pal = palette();
        TColor bg = FStyle->BgColor();
        // A style without a background shows the base style's; if that has none either, the
        // widget's own base colour stays visible.
        if (bg == clNone && FBase) bg = FBase->BgColor();
        const QRect box = rect().adjusted(6, 6, -6, -6);
        if (bg != clNone) painter.fillRect(box, QtColor(bg, pal));
        // Only a custom-font style brings its own face and height. Without a base style there is
        // nothing to fall back on, so its own font is used then too.
        const TFont& font = FStyle->FormatType() == TFormatType::ftCustomFont || !FBase
                                ? FStyle->Font()
                                : FBase->Font();
        QFont qfont(A(font.Name()));
        // A height may be negative, so its size without the sign counts: -13 draws at 13 pixels.
        // The floor of 6 keeps a zero height drawable.
        qfont.setPixelSize(std::max(6, std::abs(font.Height())));
        // Styles that set only colours or only the background take bold, italic and the like from
        // the base style, or none at all if there is no base.
        const TFontStyles styles = FStyle->FormatType() == TFormatType::ftColor ||
                                           FStyle->FormatType() == TFormatType::ftBackGround
                                       ? (FBase ? FBase->Font().Style() : 0)
                                       : FStyle->Font().Style();
        qfont.setBold(styles & fsBold);
        qfont.setItalic(styles & fsItalic);
        qfont.setUnderline(styles & fsUnderline);
        qfont.setStrikeOut(styles & fsStrikeOut);
        painter.setFont(qfont);
        // A background-only style leaves the text colour to the base style; other kinds use their
        // own.
        const TColor fg = FStyle->FormatType() == TFormatType::ftBackGround && FBase
                              ? FBase->Font().Color()
                              : FStyle->Font().Color();
        painter.setPen(QtColor(fg, pal));
        painter.drawText(box.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         Q("AaBbYy 0123 (zażółć) {}"));
        // Each row gives a side's line as x and y of its start, then of its end, with 0 for left
        // or top and 1 for right or bottom. The row {1, 0, 1, 1} runs from the top right corner
        // down to the bottom right.
        static const int sides[4][4] = {{0, 0, 0, 1}, {0, 0, 1, 0}, {1, 0, 1, 1}, {0, 1, 1, 1}};
        for (int side = 0; side < 4; ++side) {
            const TBorderLineType type = FStyle->BorderTypes(side);
            if (type == TBorderLineType::blNone) continue;
            QPen pen(QtColor(FStyle->BorderColors(side), pal));
            // A pen of width 0 would still draw a hairline in Qt, so at least 1 is asked for to
            // have a plain width.
            pen.setWidth(std::max(1, BorderLineWidth(type)));
            painter.setPen(pen);
            const int* s = sides[side];
            painter.drawLine(s[0] ? box.right() : box.left(), s[1] ? box.bottom() : box.top(),
                             s[2] ? box.right() : box.left(), s[3] ? box.bottom() : box.top());
        }
    }

private:
    const TSyntaxFormat* FStyle = nullptr;
    const TSyntaxFormat* FBase = nullptr;
};

} // namespace

// Holds the pages and the handlers between them. The widgets belong to their Qt parents; the lexer
// copy, the library and the dialogs are borrowed and must outlive this object.
class TLexerPropertiesDialog::TImpl {
public:
    TImpl(TLexerPropertiesDialog& dialog, TSyntAnalyzer& copy, const TSyntaxManager* library,
          IUserDialogs& dialogs, const std::string& otherSample);

    void ReloadAll();
    void UpdateTester();
    void UpdateGrammar();
    void UpdateConditions();

    TLexerPropertiesDialog& FDialog;
    TSyntAnalyzer& FCopy;
    const TSyntaxManager* FLibrary;
    IUserDialogs& FDialogs;
    QTabWidget* FPages = nullptr;
    TSyntaxMemoWidget* FSample = nullptr;
    TPropertyForm* FGeneral = nullptr;
    TCollectionPage* FStyles = nullptr;
    TCollectionPage* FTokens = nullptr;
    TCollectionPage* FBlocks = nullptr;
    TCollectionPage* FSubs = nullptr;
    TStylePreview* FPreview = nullptr;
    QLineEdit* FTestText = nullptr;
    QLabel* FTestResult = nullptr;
    QListWidget* FConditions = nullptr;
    TPropertyForm* FCondition = nullptr;
    QPlainTextEdit* FGrammarText = nullptr;
    QListWidget* FGrammarRules = nullptr;
    bool FSyncingSample = false;
};

namespace {

// With none set, the list starts with an empty name, which the form shows as "(brak)" and stores
// as an empty string.
QStringList Names(const TSyntCollection& c, bool none) {
    QStringList names;
    if (none) names << QString();
    for (int32_t i = 0; i < c.Count(); ++i) names << A(c.Items(i).DisplayName());
    return names;
}

// The fields every rule has.
std::vector<TField> RuleFields(const std::function<QStringList()>& styles,
                               const std::function<QStringList()>& blocks) {
    // The order counts: the pages insert their own fields at position 2, right after the name and
    // the enabled flag.
    return {
        {"DisplayName", "Nazwa"},
        {"Enabled", "Włączona"},
        {"StyleName", "Styl", TFieldKind::Choice, false, styles},
        {"BlockName", "Blok nadrzędny", TFieldKind::Choice, false, blocks},
        {"StrictParent", "Tylko bezpośrednio w bloku"},
        {"NotParent", "Poza blokiem nadrzędnym"},
        {"AlwaysEnabled", "Także w podanalizatorze"},
    };
}

} // namespace

TLexerPropertiesDialog::TImpl::TImpl(TLexerPropertiesDialog& dialog, TSyntAnalyzer& copy,
                                     const TSyntaxManager* library, IUserDialogs& dialogs,
                                     const std::string& otherSample)
    : FDialog(dialog), FCopy(copy), FLibrary(library), FDialogs(dialogs) {
    // These functions read the copy when they are called, so a style or block added later shows up
    // at the next Reload without building the form again.
    const auto styles = [this] { return Names(FCopy.Formats(), true); };
    const auto blocks = [this] { return Names(FCopy.BlockRules(), true); };
    const auto types = [this] {
        QStringList names;
        for (const std::string& n : FCopy.TokenTypeNames()) names << A(n);
        return names;
    };
    const auto grammarRules = [this] {
        QStringList names{QString()};
        for (int32_t i = 0; i < FCopy.Gramma().RuleCount(); ++i)
            names << A(FCopy.Gramma().Rules(i).Name());
        return names;
    };

    auto* layout = new QVBoxLayout(&dialog);
    auto* splitter = new QSplitter(Qt::Vertical, &dialog);
    layout->addWidget(splitter, 1);
    FPages = new QTabWidget(splitter);
    FPages->setObjectName("pages");

    // General properties.
    FGeneral = new TPropertyForm(
        {
            {"LexerName", "Nazwa"},
            {"Extentions", "Rozszerzenia plików"},
            {"Internal", "Wewnętrzny (poza menu)"},
            {"SkipSpaces", "Pomijaj odstępy"},
            {"ParseEndOfLine", "Końce wierszy jako tokeny"},
            {"RestartFromLineStart", "Ponowna analiza od początku wiersza"},
            {"FullRefreshSize", "Pełna analiza do rozmiaru"},
            {"DefaultStyleName", "Styl domyślny", TFieldKind::Choice, false, styles},
            {"MarkedBlockStyle", "Styl zaznaczenia", TFieldKind::Choice, false, styles},
            {"SearchMatchStyle", "Styl wyniku wyszukiwania", TFieldKind::Choice, false, styles},
            {"CurrentLineStyle", "Styl bieżącego wiersza", TFieldKind::Choice, false, styles},
            {"TokenTypeNames", "Typy tokenów"},
            {"Notes", "Uwagi"},
        },
        dialogs, FPages);
    FGeneral->setObjectName("general");
    // Unlike the collection pages, this form keeps one object for its whole life, the copy itself.
    FGeneral->SetObject(&FCopy);
    auto* generalScroll = new QScrollArea(FPages);
    generalScroll->setWidget(FGeneral);
    generalScroll->setWidgetResizable(true);
    FPages->addTab(generalScroll, Q("Ogólne"));
    FGeneral->OnEdited = [this](std::string_view prop) {
        // The remaining fields may feed lists on other pages, as the token type names do, so
        // everything is shown anew. The lexer's name and its file extensions appear in none of
        // those lists.
        if (prop != "LexerName" && prop != "Extentions") ReloadAll();
    };

    // Styles, each shown in its own look in the list and in the preview.
    std::vector<TField> styleFields = {
        {"DisplayName", "Nazwa"},
        {"FormatType", "Zakres stylu"},
        {"Font.Name", "Czcionka"},
        {"Font.Height", "Wysokość (piksele, ujemna)"},
        {"Font.Style", "Krój"},
        {"Font.Color", "Kolor tekstu"},
        {"BgColor", "Kolor tła", TFieldKind::Auto, true},
        {"VertAlignment", "Wyrównanie pionowe"},
        {"Hidden", "Ukryty"},
        {"ReadOnly", "Tylko do odczytu"},
        {"MultiLineBorder", "Ramka wielowierszowa"},
    };
    for (const char* side : {"Left", "Top", "Right", "Bottom"}) {
        static const std::map<std::string_view, std::pair<const char*, const char*>> names = {
            {"Left", {"BorderTypeLeft", "BorderColorLeft"}},
            {"Top", {"BorderTypeTop", "BorderColorTop"}},
            {"Right", {"BorderTypeRight", "BorderColorRight"}},
            {"Bottom", {"BorderTypeBottom", "BorderColorBottom"}}};
        static const std::map<std::string_view, std::pair<const char*, const char*>> labels = {
            {"Left", {"Ramka z lewej", "Kolor ramki z lewej"}},
            {"Top", {"Ramka u góry", "Kolor ramki u góry"}},
            {"Right", {"Ramka z prawej", "Kolor ramki z prawej"}},
            {"Bottom", {"Ramka u dołu", "Kolor ramki u dołu"}}};
        // Each side adds its line type and then its colour. The names come from literals in the
        // static tables, so the pointers kept by the field stay valid.
        styleFields.push_back({names.at(side).first, labels.at(side).first});
        styleFields.push_back({names.at(side).second, labels.at(side).second});
    }
    FStyles = new TCollectionPage(FCopy.Formats(), std::move(styleFields), dialogs, FPages);
    FStyles->setObjectName("styles");
    FPreview = new TStylePreview(FStyles);
    // Position 0 puts the preview above the form's scroll area.
    FStyles->Right().insertWidget(0, FPreview);
    FStyles->Decorate = [this](QListWidgetItem& item, TSyntCollectionItem& i) {
        const auto& style = static_cast<TSyntaxFormat&>(i);
        // Looked up for each item, since the default style can be changed on the general page. The
        // background falls back from the style to the default style and then to the window colour.
        const TSyntaxFormat* base = FCopy.DefaultStyle();
        const QPalette& pal = FDialog.palette();
        const TColor bg = style.BgColor() != clNone           ? style.BgColor()
                          : base && base->BgColor() != clNone ? base->BgColor()
                                                              : clWindow;
        item.setBackground(QtColor(bg, pal));
        item.setForeground(QtColor(style.Font().Color(), pal));
        QFont font = item.font();
        font.setBold(style.Font().Style() & fsBold);
        font.setItalic(style.Font().Style() & fsItalic);
        font.setUnderline(style.Font().Style() & fsUnderline);
        item.setFont(font);
    };
    FStyles->CanDelete = [this](TSyntCollectionItem& item) {
        const std::vector<std::string> users = StyleUsers(FCopy, static_cast<TSyntaxFormat&>(item));
        // A style that nothing uses goes without a question.
        if (users.empty()) return true;
        std::string list;
        // Names at most eight users: ten give eight lines and "...", while exactly eight give no
        // dots.
        for (size_t i = 0; i < users.size() && i < 8; ++i) list += "\n" + AnsiToUtf8(users[i]);
        if (users.size() > 8) list += "\n...";
        return FDialogs.Message("Kalvet Pro",
                                "Styl \"" + AnsiToUtf8(item.DisplayName()) +
                                    "\" jest używany przez:" + list + "\n\nUsunąć go?",
                                TMsgIcon::Question, TMsgButtons::YesNo) == TMsgAnswer::Yes;
    };
    FStyles->OnCurrentChanged = [this] {
        // Runs after every reload as well, which replaces the preview's pointers when a style has
        // been deleted.
        FPreview->SetStyle(static_cast<TSyntaxFormat*>(FStyles->Current()), FCopy.DefaultStyle());
    };
    FStyles->OnEdited = [this] {
        FPreview->update();
        FStyles->UpdateTexts();
    };
    FPages->addTab(FStyles, Q("Style"));

    // Token rules, invalid ones marked, with the expression tester.
    std::vector<TField> tokenFields = RuleFields(styles, blocks);
    // Position 2 puts the expression and the type right after the enabled flag, ahead of the style
    // and block fields.
    tokenFields.insert(tokenFields.begin() + 2,
                       {{"Expression", "Wyrażenie"},
                        {"TokenType", "Typ tokenu", TFieldKind::TypeIndex, false, types}});
    tokenFields.push_back({"ColumnFrom", "Od kolumny (0: dowolnej)"});
    tokenFields.push_back({"ColumnTo", "Do kolumny (0: dowolnej)"});
    FTokens = new TCollectionPage(FCopy.TokenRules(), std::move(tokenFields), dialogs, FPages);
    FTokens->setObjectName("tokens");
    auto* tester = new QFormLayout;
    FTestText = new QLineEdit(FTokens);
    FTestText->setObjectName("testText");
    FTestResult = new QLabel(FTokens);
    FTestResult->setObjectName("testResult");
    FTestResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FTestResult->setWordWrap(true);
    tester->addRow(Q("Sprawdź wyrażenie na tekście"), FTestText);
    tester->addRow(QString(), FTestResult);
    FTokens->Right().addLayout(tester);
    QObject::connect(FTestText, &QLineEdit::textChanged, &dialog, [this] { UpdateTester(); });
    FTokens->Decorate = [](QListWidgetItem& item, TSyntCollectionItem& rule) {
        // The colour and the tooltip are set in both cases, so a corrected expression loses its
        // red mark at the next update.
        const bool bad = rule.IsInvalid();
        item.setForeground(bad ? QColor(Qt::red) : QColor());
        item.setToolTip(bad ? Q("Wyrażenie jest puste albo błędne") : QString());
        if (!rule.Enabled()) item.setText(item.text() + Q(" (wyłączona)"));
    };
    FTokens->OnCurrentChanged = [this] { UpdateTester(); };
    FTokens->OnEdited = [this] { UpdateTester(); };
    FPages->addTab(FTokens, Q("Tokeny"));

    // Block rules with their conditions.
    std::vector<TField> blockFields = RuleFields(styles, blocks);
    const std::vector<TField> more = {
        {"BlockType", "Rodzaj"},
        {"BlockEnd", "Blok zamykający", TFieldKind::Choice, false, blocks},
        {"GrammaRuleName", "Reguła gramatyki", TFieldKind::Choice, false, grammarRules},
        {"TokenType", "Nowy typ tokenu", TFieldKind::TypeIndex, true, types},
        {"IdentIndex", "Indeks tokenu identyfikującego"},
        {"BlockOffset", "Przesunięcie granicy"},
        {"RefToCondEnd", "Odniesienie do końca warunków"},
        {"LinePos", "Położenie separatora"},
        {"EndOfTextClose", "Zamykany na końcu tekstu"},
        {"SelfClose", "Zamyka poprzedni"},
        {"NoEndRule", "Bez reguły końca"},
        {"SameIdent", "Ten sam identyfikator"},
        {"CancelNextRules", "Przerywa dalsze reguły"},
        {"NotCollapsed", "Nie zwijany"},
        {"CollapseFmt", "Tekst zwiniętego bloku"},
        {"DrawStaple", "Klamra bloku"},
        {"Highlight", "Podświetla całe wiersze"},
        {"InvertColors", "Odwraca kolory"},
        {"DynHighlight", "Podświetlanie dynamiczne"},
        {"HighlightPos", "Położenie kursora"},
        {"DynSelectMin", "Tylko najbardziej wewnętrzny"},
        {"DisplayInTree", "W drzewie"},
        {"NameFmt", "Wzorzec nazwy"},
        {"GroupFmt", "Wzorzec grupy"},
        {"GroupIndex", "Indeks grupy"},
        {"TreeItemStyle", "Styl elementu drzewa", TFieldKind::Choice, false, styles},
        {"TreeGroupStyle", "Styl grupy drzewa", TFieldKind::Choice, false, styles},
        {"TreeItemImage", "Obrazek elementu drzewa"},
        {"TreeGroupImage", "Obrazek grupy drzewa"},
    };
    // Inserted as one run, so the block's own fields keep their order and stand before the shared
    // style and parent fields.
    blockFields.insert(blockFields.begin() + 2, more.begin(), more.end());
    FBlocks = new TCollectionPage(FCopy.BlockRules(), std::move(blockFields), dialogs, FPages);
    FBlocks->setObjectName("blocks");
    auto* conditions = new QWidget(FBlocks);
    auto* condLayout = new QHBoxLayout(conditions);
    condLayout->setContentsMargins(0, 0, 0, 0);
    auto* condLeft = new QVBoxLayout;
    condLeft->addWidget(new QLabel(Q("Warunki (od najnowszego tokenu)"), conditions));
    FConditions = new QListWidget(conditions);
    FConditions->setObjectName("conditions");
    condLeft->addWidget(FConditions);
    auto* condButtons = new QHBoxLayout;
    auto* addCond = new QPushButton(Q("Dodaj warunek"), conditions);
    auto* delCond = new QPushButton(Q("Usuń warunek"), conditions);
    condButtons->addWidget(addCond);
    condButtons->addWidget(delCond);
    condLeft->addLayout(condButtons);
    condLayout->addLayout(condLeft, 1);
    FCondition = new TPropertyForm(
        {
            {"CondType", "Rodzaj"},
            {"TokenTypes", "Typy tokenów (żaden: dowolny)", TFieldKind::TypeMask, false, types},
            {"TagList", "Teksty (po jednym w wierszu)"},
            {"IgnoreCase", "Bez rozróżniania wielkości liter"},
        },
        dialogs, conditions);
    condLayout->addWidget(FCondition, 1);
    FBlocks->SplitBelowForm(conditions);
    // The cast holds because this page lists nothing but the copy's block rules. With no rule
    // chosen it gives null, which the handlers below test.
    const auto block = [this] { return static_cast<TTagBlockCondition*>(FBlocks->Current()); };
    QObject::connect(addCond, &QPushButton::clicked, &dialog, [this, block] {
        if (!block()) return;
        block()->ConditionList().Add();
        UpdateConditions();
        // UpdateConditions goes back to the first condition, so the new one, the last, has to be
        // chosen after it.
        FConditions->setCurrentRow(FConditions->count() - 1);
    });
    QObject::connect(delCond, &QPushButton::clicked, &dialog, [this, block] {
        const int row = FConditions->currentRow();
        if (!block() || row < 0) return;
        block()->ConditionList().Delete(row);
        UpdateConditions();
    });
    QObject::connect(FConditions, &QListWidget::currentRowChanged, &dialog, [this, block](int r) {
        // The row is checked against the rule now chosen, because the list and the rule can differ
        // in length while either is changing.
        TTagBlockCondition* b = block();
        FCondition->SetObject(
            b && r >= 0 && r < b->ConditionList().Count() ? &b->ConditionList().Items(r) : nullptr);
    });
    FCondition->OnEdited = [this](std::string_view) {
        // The row is noted first, as rebuilding the list moves the choice to the first condition.
        const int row = FConditions->currentRow();
        UpdateConditions();
        FConditions->setCurrentRow(row);
    };
    FBlocks->OnCurrentChanged = [this] { UpdateConditions(); };
    FPages->addTab(FBlocks, Q("Bloki"));

    // Sub-lexer rules; the lexer is chosen among the library's.
    std::vector<TField> subFields = RuleFields(styles, blocks);
    TField lexerField{"SyntAnalyzer", "Analizator", TFieldKind::Choice};
    // Starts with an empty name for no lexer. Without a library that is the whole list.
    lexerField.Choices = [this] {
        QStringList names{QString()};
        for (int32_t i = 0; FLibrary && i < FLibrary->LexerCount(); ++i)
            names << A(FLibrary->Lexers(i).LexerName());
        return names;
    };
    // The property holds a lexer object, not a name, so the choice list needs this pair to
    // translate; no lexer reads as an empty name.
    lexerField.Get = [](TPersistent& o) {
        const TSyntAnalyzer* lexer = static_cast<TSubAnalyzerRule&>(o).SyntAnalyzer();
        return lexer ? lexer->LexerName() : std::string();
    };
    lexerField.Set = [this](TPersistent& o, const std::string& name) {
        // Takes the first library lexer of that name and stops. When no lexer has the name, as for
        // the empty choice, the rule's link is set to null.
        TSyntAnalyzer* found = nullptr;
        for (int32_t i = 0; FLibrary && i < FLibrary->LexerCount() && !found; ++i)
            if (FLibrary->Lexers(i).LexerName() == name) found = &FLibrary->Lexers(i);
        static_cast<TSubAnalyzerRule&>(o).SetSyntAnalyzer(found);
    };
    const std::vector<TField> subMore = {
        lexerField,
        {"StartExpression", "Wyrażenie początku"},
        {"EndExpression", "Wyrażenie końca"},
        {"FromTextBegin", "Od początku tekstu"},
        {"ToTextEnd", "Do końca tekstu"},
    };
    subFields.insert(subFields.begin() + 2, subMore.begin(), subMore.end());
    FSubs = new TCollectionPage(FCopy.SubAnalyzers(), std::move(subFields), dialogs, FPages);
    FSubs->setObjectName("subLexers");
    FPages->addTab(FSubs, Q("Podanalizatory"));

    // Grammar text and the validity of each rule.
    auto* grammar = new QWidget(FPages);
    grammar->setObjectName("grammar");
    auto* grammarLayout = new QHBoxLayout(grammar);
    FGrammarText = new QPlainTextEdit(grammar);
    FGrammarText->setObjectName("grammarText");
    FGrammarText->setLineWrapMode(QPlainTextEdit::NoWrap);
    FGrammarText->setFont(QFont(Q("Courier New"), 9));
    // The copy keeps the grammar with CR LF line ends while the text box works with LF alone; the
    // handler below turns them back. Filling the box before that handler is connected avoids
    // writing the text straight back.
    FGrammarText->setPlainText(A(FCopy.Gramma().Gramma()).replace(Q("\r\n"), Q("\n")));
    grammarLayout->addWidget(FGrammarText, 3);
    FGrammarRules = new QListWidget(grammar);
    FGrammarRules->setObjectName("grammarRules");
    grammarLayout->addWidget(FGrammarRules, 2);
    QObject::connect(FGrammarText, &QPlainTextEdit::textChanged, &dialog, [this] {
        // Each keystroke hands the whole text to the copy's grammar, and only then can the list of
        // rules be read from it.
        FCopy.Gramma().SetGramma(Ansi(FGrammarText->toPlainText().replace('\n', Q("\r\n"))));
        UpdateGrammar();
        // The block form offers grammar rules by name, so its choices have to follow the new text.
        FBlocks->Form().Reload();
    });
    FPages->addTab(grammar, Q("Gramatyka"));

    // The sample, coloured by the copy; edits of it become the copy's sample text.
    FSample = new TSyntaxMemoWidget(splitter);
    FSample->setObjectName("sample");
    TSyntaxMemo& memo = FSample->Memo();
    memo.Font().SetName("Courier New");
    memo.Font().SetHeight(-13);
    // A copy without a sample text shows the caller's instead. As OnTextChanged is set only
    // further down, that text is not stored in the copy unless the user edits it.
    memo.Lines().SetText(FCopy.SampleText().empty() ? otherSample : SampleTextOf(FCopy));
    memo.SetSyntaxAnalyzer(&FCopy);
    memo.OnTextChanged = [this](TCustomSyntaxMemo& m, int32_t, int32_t, int32_t) {
        if (FSyncingSample) return;
        // The handler gets positions of the change but ignores them and passes on the sample as a
        // whole.
        std::vector<std::string> lines;
        for (int32_t i = 0; i < m.Lines().Count(); ++i) lines.push_back(m.Lines().Get(i));
        FCopy.SetSampleText(lines);
    };
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({440, 150});

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Q("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Q("Anuluj"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // Any page can change names that the others offer, so all four lead to the full reload.
    for (TCollectionPage* page : {FStyles, FTokens, FBlocks, FSubs})
        page->OnCollectionChanged = [this] { ReloadAll(); };
    // The first filling of the pages. It comes after the handlers are set, because the preview,
    // the tester and the conditions are filled through them.
    ReloadAll();
}

// Brings every page in line with the copy after an item was added, deleted, moved or renamed. The
// forms are given their items again here, so no form goes on with a deleted one. The grammar's
// text box is left alone; only its list of rules is rebuilt.
void TLexerPropertiesDialog::TImpl::ReloadAll() {
    FGeneral->Reload();
    for (TCollectionPage* page : {FStyles, FTokens, FBlocks, FSubs}) page->Reload();
    UpdateGrammar();
}

// Tries the chosen rule's expression on the test text. Runs when the text, the rule or one of its
// properties changes, so the answer belongs to what is on the screen.
void TLexerPropertiesDialog::TImpl::UpdateTester() {
    const auto* rule = static_cast<TTokenRule*>(FTokens->Current());
    if (!rule) {
        FTestResult->clear();
        return;
    }
    const std::string text = Ansi(FTestText->text());
    // Start counts from 1, with 0 for no match. A match at 3 of length 2 in "abcde" is cut out as
    // substr(2, 2), which gives "cd".
    const TExpressionTest t = TestExpression(rule->Expression(), text);
    QString result;
    if (!t.Error.empty())
        result = Q("Błąd wyrażenia: ") + A(t.Error);
    else if (t.Start == 0)
        result = Q("Brak dopasowania");
    else
        result = Q("Dopasowanie od znaku %1, długość %2: \"%3\"")
                     .arg(t.Start)
                     .arg(t.Length)
                     .arg(A(text.substr(size_t(t.Start - 1), size_t(t.Length))));
    FTestResult->setText(result);
    // The style sheet is emptied again after an error, or a later good result would stay red.
    FTestResult->setStyleSheet(t.Error.empty() ? QString() : Q("color: red"));
}

// Lists each rule of the parsed grammar with its state and problems. A rule turns red when it is
// invalid and also when it is valid but has problems; the word in front tells the two apart.
void TLexerPropertiesDialog::TImpl::UpdateGrammar() {
    FGrammarRules->clear();
    const TGrammaAnalyzer& grammar = FCopy.Gramma();
    for (int32_t i = 0; i < grammar.RuleCount(); ++i) {
        const TParserRule& rule = grammar.Rules(i);
        const std::vector<std::string> problems = GrammarRuleProblems(rule);
        QString text = (rule.IsValid() ? Q("poprawna: ") : Q("błędna: ")) + A(rule.Name());
        for (size_t p = 0; p < problems.size(); ++p)
            text += (p == 0 ? Q(" — ") : Q(", ")) + A(problems[p]);
        auto* item = new QListWidgetItem(text, FGrammarRules);
        if (!rule.IsValid() || !problems.empty()) item->setForeground(QColor(Qt::red));
    }
}

// Rebuilds the list for the block rule now chosen and goes to its first condition. Callers that
// want another row choose it afterwards.
void TLexerPropertiesDialog::TImpl::UpdateConditions() {
    // Holds back row signals while the list is only partly filled.
    FConditions->blockSignals(true);
    FConditions->clear();
    const auto* rule = static_cast<TTagBlockCondition*>(FBlocks->Current());
    for (int32_t i = 0; rule && i < rule->ConditionList().Count(); ++i) {
        const TSingleTagCondition& c = rule->ConditionList().Items(i);
        // Conditions are numbered from 1 for the reader, and the type's index picks its name from
        // the enumeration table.
        QString text = QString::number(i + 1) + ": " +
                       Q(std::string(kTagConditionTypeInfo.Names[size_t(c.CondType())]));
        for (const std::string& tag : c.TagList()) text += ' ' + A(tag);
        new QListWidgetItem(text, FConditions);
    }
    FConditions->blockSignals(false);
    FConditions->setCurrentRow(FConditions->count() > 0 ? 0 : -1);
    // Set directly as well, since an empty list sends no row signal and the form would go on
    // pointing at a condition of the rule shown before.
    FCondition->SetObject(
        rule && rule->ConditionList().Count() > 0 ? &rule->ConditionList().Items(0) : nullptr);
}

// The pages are built last, as TImpl puts its layout and widgets into this dialog and fills them
// from the copy at once.
TLexerPropertiesDialog::TLexerPropertiesDialog(TSyntAnalyzer& copy, const TSyntaxManager* library,
                                               IUserDialogs& dialogs,
                                               const std::string& otherSample, QWidget* parent)
    : QDialog(parent) {
    setObjectName("TLexerPropertiesDialog");
    setWindowTitle(Q("Ustawienia kolorowania - ") + A(copy.LexerName()));
    resize(900, 760);
    FImpl = std::make_unique<TImpl>(*this, copy, library, dialogs, otherSample);
}

TLexerPropertiesDialog::~TLexerPropertiesDialog() {
    // The sample's analysis goes before the copy it reads.
    FImpl->FSample->Memo().SetSyntaxAnalyzer(nullptr);
}

QTabWidget* TLexerPropertiesDialog::Pages() const {
    return FImpl->FPages;
}

TSyntaxMemoWidget* TLexerPropertiesDialog::Sample() const {
    return FImpl->FSample;
}

// The dialog lives inside the callback, so it is gone, and has let go of the copy, before
// Customize goes on. The callback's answer is true only when the user closed the dialog with OK.
bool CustomizeLexer(TSyntAnalyzer& lexer, const TSyntaxManager* library, IUserDialogs& dialogs,
                    const std::string& otherSample, QWidget* parent) {
    return lexer.Customize([&](TSyntAnalyzer& copy) {
        TLexerPropertiesDialog dialog(copy, library, dialogs, otherSample, parent);
        return dialog.exec() == QDialog::Accepted;
    });
}

} // namespace kalvet
