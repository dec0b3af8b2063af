// The text tools of the main window: their actions beyond the table (the numbered bookmarks,
// the re-encoding drop-down), pictures, the Webmaster bar's buttons, the editor popup, and the
// command handlers, which run the tools on the active editor with the window's dialogs.
#include "app/main_window.h"

#include "app/action_table.h"
#include "app/color_picker_window.h"
#include "app/messages.h"
#include "app/qt_text.h"
#include "editor/model/gutter_images.h"
#include "editor/view/syntax_memo_widget.h"
#include "tools/html_commands.h"
#include "tools/line_commands.h"
#include "tools/polish_encoding.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <array>

namespace kalvet {

namespace {

// The tool bar's icon size and how long the screen is given to redraw without the window
// before it is grabbed.
constexpr int kIconSize = 16;
constexpr int kGrabDelayMs = 400;

// Pictures of the commands that the icon theme lacks: a short text, as the markup it inserts.
QIcon TextIcon(const QString& text, const QColor& color = QColor(0x20, 0x20, 0x60)) {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(text.size() > 2 ? 7 : 10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(0, 0, kIconSize, kIconSize), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

// The colour value: a swatch of three colours.
QIcon SwatchIcon() {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(1, 3, 5, 10, QColor(0xE0, 0x20, 0x20));
    painter.fillRect(6, 3, 5, 10, QColor(0x20, 0xA0, 0x20));
    painter.fillRect(11, 3, 4, 10, QColor(0x20, 0x40, 0xE0));
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawRect(0, 2, 15, 11);
    return QIcon(pixmap);
}

// The colour picker: cross hairs over a colour square.
QIcon PickerIcon() {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, kIconSize, 0);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(0.5, Qt::green);
    gradient.setColorAt(1, Qt::blue);
    painter.fillRect(2, 2, 12, 12, gradient);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(8, 0, 8, 15);
    painter.drawLine(0, 8, 15, 8);
    painter.setPen(Qt::white);
    painter.drawRect(6, 6, 4, 4);
    return QIcon(pixmap);
}

// The numbered bookmark N as the gutter draws it, centred in a tool-bar picture.
QImage BookmarkPicture(int32_t n) {
    const TImageList& gutter = GutterImages();
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const int dx = (kIconSize - gutter.Width()) / 2;
    const int dy = (kIconSize - gutter.Height()) / 2;
    for (int y = 0; y < gutter.Height(); ++y)
        for (int x = 0; x < gutter.Width(); ++x)
            image.setPixel(dx + x, dy + y, gutter.Pixel(DefaultBookmarkImage(n), x, y));
    return image;
}

std::vector<uint32_t> PicturePixels(const QImage& picture) {
    const QImage image =
        picture.convertToFormat(QImage::Format_ARGB32)
            .scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(kIconSize * kIconSize));
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) pixels.push_back(image.pixel(x, y));
    return pixels;
}

// The texts of the twenty numbered-bookmark items of the editor popup: set/clear, then go to.
struct TBookmarkTexts {
    std::string Name, Caption, Hint;
};
const std::vector<TBookmarkTexts>& BookmarkTexts() {
    static const std::vector<TBookmarkTexts> texts = [] {
        std::vector<TBookmarkTexts> list;
        for (int32_t n = 0; n <= 9; ++n)
            list.push_back({"pmiBookmark" + std::to_string(n), SetBookmarkCaption(n),
                            "Ustaw znacznik " + std::to_string(n)});
        for (int32_t n = 0; n <= 9; ++n)
            list.push_back({"pmiGotoBookmark" + std::to_string(n), GotoBookmarkCaption(n),
                            "Idź do znacznika " + std::to_string(n)});
        return list;
    }();
    return texts;
}

// The hourglass for the length of a scope.
class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

// Called from CreateActions, before the menus and tool bars are built.
void TfrmMain::CreateToolActions() {
    // The bookmark items, N in their tag.
    static const std::vector<TActionDef> bookmarks = [] {
        using M = TfrmMain;
        const std::vector<TBookmarkTexts>& texts = BookmarkTexts();
        std::vector<TActionDef> list;
        for (size_t i = 0; i < texts.size(); ++i)
            list.push_back({texts[i].Name.c_str(), texts[i].Caption.c_str(), nullptr,
                            texts[i].Hint.c_str(), nullptr,
                            i < 10 ? &M::pmiBookmark0Click : &M::pmiGotoBookmark0Click,
                            &M::HasEditor, false, int32_t(i % 10)});
        return list;
    }();
    for (const TActionDef& def : bookmarks) {
        QAction* action = AddAction(def);
        action->setIcon(QIcon(QPixmap::fromImage(BookmarkPicture(def.Tag))));
    }
    const std::pair<const char*, QIcon> drawn[] = {
        {"miHtmlSup", TextIcon(QString::fromUtf8("x²"))},
        {"miHtmlSub", TextIcon(QString::fromUtf8("x₂"))},
        {"miHtmlBr", TextIcon(QStringLiteral("BR"))},
        {"miHtmlNbsp", TextIcon(QStringLiteral("nbsp"))},
        {"miHtmlColor", SwatchIcon()},
        {"ToolButton23", SwatchIcon()},
        {"miHtmlRelativePath", QIcon::fromTheme("folder")},
        {"ToolButton26", QIcon::fromTheme("folder")},
        {"miColorpicker", PickerIcon()},
        {"tbColorpicker", PickerIcon()},
    };
    for (const auto& [name, icon] : drawn) FActions.at(name)->setIcon(icon);

    // The drop-down of the re-encodings on the Webmaster bar: the menu's own items.
    auto* pmEncodeChars = new QMenu(this);
    pmEncodeChars->setObjectName("pmEncodeChars");
    for (const char* name : {"miEncodeTextIso", "miEncodeTextWindows", "miEncodeTextNonPolish"})
        pmEncodeChars->addAction(FActions.at(name));
    auto* encode = new QAction(TextIcon(QString::fromUtf8("ąa"), QColor(0x90, 0x10, 0x10)),
                               QStringLiteral("Przekoduj znaki na..."), this);
    encode->setObjectName("tbEncodeChars");
    encode->setStatusTip(encode->text());
    encode->setToolTip(encode->text());
    encode->setMenu(pmEncodeChars);
    FActions["tbEncodeChars"] = encode;
    BuildToolbarImages();
}

// The window's picture list: the pictures of its actions in the order they were made, with
// the ten numbered bookmarks at entries 26 to 35 (the gutter draws bookmarks from there).
void TfrmMain::BuildToolbarImages() {
    std::vector<QImage> pictures;
    for (const QAction* action : findChildren<QAction*>(Qt::FindDirectChildrenOnly))
        if (!action->icon().isNull() && !action->objectName().startsWith("pmi"))
            pictures.push_back(action->icon().pixmap(kIconSize, kIconSize).toImage());
    // Without an icon theme there are fewer pictures than the bookmarks' place: blank ones.
    if (pictures.size() < size_t(kBookmarkFirstImage)) {
        QImage blank(kIconSize, kIconSize, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        pictures.resize(size_t(kBookmarkFirstImage), blank);
    }
    for (int32_t n = 0; n <= 9; ++n)
        pictures.insert(pictures.begin() + kBookmarkFirstImage + n, BookmarkPicture(n));
    for (const QImage& picture : pictures) FImages.Add(PicturePixels(picture));
}

// Called once the menus and tool bars exist: the Webmaster bar's buttons, the editor popup
// and the template's bookmark pictures.
void TfrmMain::CreateTextTools() {
    QToolBar* webmaster = FToolBars.at("tbrWebmaster");
    const std::pair<const char*, const char*> buttons[] = {
        {"miHtmlB", "ToolButton7"},        {"miHtmlI", "tbInsertHtmlI"},
        {"miHtmlU", "ToolButton9"},        {"miHtmlStrike", "ToolButton13"},
        {"miHtmlSup", "ToolButton14"},     {"miHtmlSub", "ToolButton15"},
        {"miHtmlBr", "ToolButton12"},      {"miHtmlNbsp", "ToolButton22"},
        {"ToolButton23", "ToolButton23"},  {"ToolButton26", "ToolButton26"},
        {"tbEncodeChars", "tbEncodeChars"}};
    for (const auto& [action, button] : buttons)
        if (QWidget* widget = webmaster->widgetForAction(FActions.at(action)))
            widget->setObjectName(button);
    if (auto* encode =
            qobject_cast<QToolButton*>(webmaster->widgetForAction(FActions.at("tbEncodeChars"))))
        encode->setPopupMode(QToolButton::InstantPopup);

    // The editor popup pmMain.
    FEditorPopup = new QMenu(this);
    FEditorPopup->setObjectName("pmMain");
    for (const char* name : {"ecUndo1", "ecRedo1", "-", "ecCut1", "ecCopy1", "ecPaste1", "ecClear1",
                             "-", "ecSelectAll1", "-"})
        if (std::string_view(name) == "-")
            FEditorPopup->addSeparator();
        else
            FEditorPopup->addAction(FActions.at(name));
    QMenu* set = FEditorPopup->addMenu(QStringLiteral("Ustaw &znacznik"));
    set->setObjectName("pmiBookmarks");
    QMenu* go = FEditorPopup->addMenu(QString::fromUtf8("&Idź do znacznika"));
    go->setObjectName("pmiGotoBookmarks");
    for (int32_t n = 0; n <= 9; ++n) {
        set->addAction(FActions.at("pmiBookmark" + std::to_string(n)));
        go->addAction(FActions.at("pmiGotoBookmark" + std::to_string(n)));
    }
    FEditorPopup->addSeparator();
    FEditorPopup->addAction(FActions.at("miClose"));
    QObject::connect(FEditorPopup, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

    // Every editor takes its bookmark pictures and hints from here.
    smTemplate.Gutter().Images = &FImages;
    smTemplate.OnSetBookmark = [](TCustomSyntaxMemo&, TBookmark& bookmark, bool&) {
        MarkBookmark(bookmark);
    };
    FActions.at("miWordWrap")->setChecked(smTemplate.WordWrap());
    FPicker = std::make_unique<TfrmPobieracz>();
    UpdateActions();
}

// ---- commands ----

namespace {
void Encode(TDocumentSet& documents, TPolishEncoding encoding) {
    TDocument* active = documents.Active();
    if (!active) return;
    EncodePolishText(active->Editor(), encoding);
    // Modified even when no letter changed.
    documents.SetModifiedState(true);
}
} // namespace

void TfrmMain::miEncodeTextIsoClick() {
    Encode(*FDocuments, peIso);
}
void TfrmMain::miEncodeTextWindowsClick() {
    Encode(*FDocuments, peWindows);
}
void TfrmMain::miEncodeTextNonPolishClick() {
    Encode(*FDocuments, peNonPolish);
}

void TfrmMain::miChangeSelectionBigClick() {
    if (TSyntaxMemo* e = ActiveEditor()) ChangeSelectionCase(*e, scUpper);
}
void TfrmMain::miChangeSelectionSmallClick() {
    if (TSyntaxMemo* e = ActiveEditor()) ChangeSelectionCase(*e, scLower);
}
void TfrmMain::miChangeSelectionFirstBigClick() {
    if (TSyntaxMemo* e = ActiveEditor()) ChangeSelectionCase(*e, scFirstUpper);
}
void TfrmMain::miChangeSelectionFirstSmallClick() {
    if (TSyntaxMemo* e = ActiveEditor()) ChangeSelectionCase(*e, scFirstLower);
}

void TfrmMain::miRowCopyClick() {
    if (TSyntaxMemo* e = ActiveEditor()) DuplicateLine(*e);
}
void TfrmMain::miDeleteRowClick() {
    if (TSyntaxMemo* e = ActiveEditor()) DeleteLine(*e);
}

void TfrmMain::miGoToLineClick() {
    if (TSyntaxMemo* e = ActiveEditor()) GoToLine(*e, FToolDialogs);
    FocusActiveView();
}

void TfrmMain::miWordWrapClick() {
    ToggleWordWrap(smTemplate, ActiveEditor());
    FActions.at("miWordWrap")->setChecked(smTemplate.WordWrap());
}

void TfrmMain::miCommentClick() {
    TSyntaxMemo* e = ActiveEditor();
    if (!e) return;
    const TBusyCursor busy;
    CommentSelection(*e, FToolDialogs);
}

void TfrmMain::miChangeTabNextClick() {
    const int32_t index = SwitchTabIndex(FDocuments->ActiveIndex(), FDocuments->Count(), true);
    if (index >= 0) FTabs->setCurrentIndex(index);
}
void TfrmMain::miChangeTabPreviousClick() {
    const int32_t index = SwitchTabIndex(FDocuments->ActiveIndex(), FDocuments->Count(), false);
    if (index >= 0) FTabs->setCurrentIndex(index);
}

void TfrmMain::pmiBookmark0Click() {
    if (TSyntaxMemo* e = ActiveEditor()) e->ToggleBookmark(FTriggered->data().toInt());
}
void TfrmMain::pmiGotoBookmark0Click() {
    if (TSyntaxMemo* e = ActiveEditor()) e->GotoBookmark(FTriggered->data().toInt());
}

bool TfrmMain::HtmlUpperCase() const {
    return pcConfiguration.HtmlUpperCase.Checked;
}

// The tag, the alignment and the single text come from the item that was chosen.
void TfrmMain::InsertHtmlTagDouble() {
    if (TSyntaxMemo* e = ActiveEditor())
        kalvet::InsertHtmlTagDouble(*e, S(FTriggered->statusTip()), HtmlUpperCase());
}
void TfrmMain::InsertHtmlTagAlign() {
    if (TSyntaxMemo* e = ActiveEditor())
        kalvet::InsertHtmlTagAlign(*e, FTriggered->data().toInt(), HtmlUpperCase());
}
void TfrmMain::miHtmlBrClick() {
    if (TSyntaxMemo* e = ActiveEditor())
        InsertHtmlText(*e, S(FTriggered->statusTip()), HtmlUpperCase());
}

void TfrmMain::miHtmlColorClick() {
    if (TSyntaxMemo* e = ActiveEditor()) InsertHtmlColor(*e, FToolDialogs);
}

void TfrmMain::miHtmlRelativePathClick() {
    TDocument* active = FDocuments->Active();
    if (active) InsertRelativePath(active->Editor(), active->FileName, FToolDialogs);
}

// ---- the colour picker ----

void TfrmMain::miColorpickerClick() {
    // The window gets out of the way, and the screen is taken once it has redrawn.
    hide();
    QTimer::singleShot(kGrabDelayMs, this, [this] {
        Run([this] { PickColorFromScreen(); });
        RestoreAfterPicker();
    });
}

void TfrmMain::PickColorFromScreen() {
    QScreen* screen = this->screen();
    const QImage image = GrabScreenImage(screen);
    if (image.isNull()) {
        // Grabbing is refused here (a Wayland desktop): the desktop's own tool picks.
        RestoreAfterPicker();
        FDialogs->Message(msg::kProductName, msg::kPickerUsesDesktop, TMsgIcon::Information,
                          TMsgButtons::Ok);
        const std::optional<TColor> color = PortalPickColor();
        if (!color) {
            FDialogs->Message(msg::kProductName, msg::kPickerFailed, TMsgIcon::Warning,
                              TMsgButtons::Ok);
            return;
        }
        if (TSyntaxMemo* e = ActiveEditor()) e->InsertText(HtmlColorText(*color));
        return;
    }
    TfrmPobieracz& picker = *FPicker;
    picker.SetScreenImage(image);
    picker.setGeometry(screen->geometry());
    picker.setWindowState(Qt::WindowFullScreen);
    const bool insert = picker.exec() == QDialog::Accepted;
    RestoreAfterPicker();
    if (insert)
        if (TSyntaxMemo* e = ActiveEditor()) picker.Picker().Insert(*e);
}

void TfrmMain::RestoreAfterPicker() {
    if (isVisible()) return;
    show();
    raise();
    activateWindow();
    FocusActiveView();
}

} // namespace kalvet
