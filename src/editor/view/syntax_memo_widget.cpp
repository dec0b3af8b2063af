// The editor window; see syntax_memo_widget.h.
#include "editor/view/syntax_memo_widget.h"

#include "editor/view/key_input.h"
#include "platform/codepage.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_text.h"
#include "text/command_ids.h"
#include "text/commands.h"
#include "text/keys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

namespace kalvet {

// Told of every caret move: the caret shows at once and the input method learns its place.
class TSyntaxMemoWidget::TCaretClient final : public TComponent, public IMemoCaretClient {
public:
    explicit TCaretClient(TSyntaxMemoWidget& widget) : FWidget(widget) {}
    void CaretPosChanged() override { FWidget.CaretMoved(); }

private:
    TSyntaxMemoWidget& FWidget;
};

namespace {

TShiftState ShiftOf(Qt::KeyboardModifiers m) {
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    return s;
}

TMouseButton ButtonOf(Qt::MouseButton b) {
    // Any button other than right and middle, extra side buttons included, is treated as the left
    // one.
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

Qt::CursorShape ShapeOf(TMouseCursor c) {
    switch (c) {
    case TMouseCursor::crArrow:
        return Qt::ArrowCursor;
    case TMouseCursor::crDrag:
        return Qt::DragMoveCursor;
    case TMouseCursor::crHSplit:
        return Qt::SplitHCursor;
    case TMouseCursor::crHand:
        return Qt::PointingHandCursor;
    case TMouseCursor::crIBeam:
        break;
    }
    return Qt::IBeamCursor;
}

std::unique_ptr<TQtScheduler> SchedulerUnless(IScheduler* given) {
    // Creates a scheduler only when the caller gave none; the result is handed to the private
    // constructor, which needs it before it can build the memo.
    return given ? nullptr : std::make_unique<TQtScheduler>();
}

} // namespace

TSyntaxMemoWidget::TSyntaxMemoWidget(QWidget* parent, IScheduler* scheduler)
    : TSyntaxMemoWidget(parent, SchedulerUnless(scheduler), scheduler) {}

TSyntaxMemoWidget::TSyntaxMemoWidget(QWidget* parent, std::unique_ptr<TQtScheduler> ownScheduler,
                                     IScheduler* scheduler)
    : QAbstractScrollArea(parent), FOwnScheduler(std::move(ownScheduler)),
      FOwnMemo(std::make_unique<TSyntaxMemo>(nullptr, scheduler ? scheduler : FOwnScheduler.get())),
      FMemo(FOwnMemo.get()), FCaretClient(std::make_unique<TCaretClient>(*this)), FMouse(*FMemo),
      FPainter(*FMemo) {
    // This window owns its memo, so it also installs its own clipboard adapter.
    Attach(true);
}

TSyntaxMemoWidget::TSyntaxMemoWidget(TSyntaxMemo& memo, QWidget* parent)
    : QAbstractScrollArea(parent), FMemo(&memo),
      FCaretClient(std::make_unique<TCaretClient>(*this)), FMouse(memo), FPainter(memo) {
    // The memo belongs to the caller: FOwnMemo stays empty and the memo keeps whatever clipboard
    // it has.
    Attach(false);
}

// Joins the window to the memo: metrics, caret client and callbacks go into the model, while
// scroll bars and timers report back to the window. Whatever is installed in the memo here has to
// be taken out in the destructor.
void TSyntaxMemoWidget::Attach(bool ownClipboard) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    // Qt then does not erase the background before a paint event, so the painter has to cover the
    // whole update area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::StyledPanel);

    if (ownClipboard) FMemo->SetClipboard(&FClipboard);
    FMemo->Layout().SetMetrics(&FMetrics);
    // The window never waits for more than a few megabytes of analysis (well under a second):
    // text beyond shows plain until the idle analysis has coloured it.
    FMemo->SetAnalysisWaitLimit(4 * 1024 * 1024);
    FMemo->AddClient(FCaretClient.get());
    FMemo->Layout().OnInvalidate = [this] { viewport()->update(); };
    FMemo->Layout().OnScrollBarsChanged = [this] { UpdateScrollBars(); };
    FClipboard.OnReplaced = [this](int64_t n) {
        emit StatusMessage(tr("Wklejony tekst: %n znak(ów) zastąpiono, bo nie ma ich w "
                              "stronie kodowej Windows-1250.",
                              nullptr, int(n)));
    };

    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { ScrollBarAction(true, action); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { ScrollBarAction(false, action); });

    const int flash = QApplication::cursorFlashTime();
    // The flash time covers one full cycle of shown and hidden, so the timer runs at half of it:
    // 1000 ms gives a toggle every 500 ms.
    FBlink.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&FBlink, &QTimer::timeout, this, [this] {
        FCaretOn = !FCaretOn;
        // Only the caret's surroundings are repainted on a blink, with one pixel to spare on each
        // side.
        viewport()->update(CaretRect().adjusted(-1, -1, 1, 1));
    });
    FAutoScroll.setInterval(100);
    connect(&FAutoScroll, &QTimer::timeout, this, [this] {
        // Press starts this timer; it also ends itself once the mouse logic no longer scrolls, for
        // example when that happens without a release event.
        FMouse.AutoScrollTick();
        if (!FMouse.AutoScrolling()) FAutoScroll.stop();
    });
    UpdateScrollBars();
}

TSyntaxMemoWidget::~TSyntaxMemoWidget() {
    // A memo passed in by the caller outlives this window, so the client, the callbacks that
    // capture this and the metrics pointer must all be withdrawn. Otherwise the next edit would
    // call into a destroyed widget.
    FMemo->RemoveClient(FCaretClient.get());
    FMemo->Layout().OnInvalidate = nullptr;
    FMemo->Layout().OnScrollBarsChanged = nullptr;
    FMemo->Layout().SetMetrics(nullptr);
    // The clipboard is cleared only if it is still this window's own; one installed by somebody
    // else stays.
    if (&FMemo->Clipboard() == &FClipboard) FMemo->SetClipboard(nullptr);
}

// ---- painting ----

TCanvas& TSyntaxMemoWidget::MeasureCanvas() {
    // Created on first use and then kept. The painter must exist before the canvas, which draws
    // through it.
    if (!FMeasureCanvas) {
        FMeasurePainter = std::make_unique<QPainter>(&FMeasureImage);
        FMeasureCanvas = std::make_unique<TQtCanvas>(*FMeasurePainter, palette());
    }
    return *FMeasureCanvas;
}

QRect TSyntaxMemoWidget::CaretRect() {
    TCustomSyntaxMemo& memo = *FMemo;
    // An empty rectangle means no caret is to be drawn, as here for read-only text without the
    // option that keeps the caret visible.
    if (memo.ReadOnly() && !memo.HasOption(soAlwaysShowCaret)) return {};
    TMemoLayout& layout = memo.Layout();
    const TPoint caret = memo.CaretPos();
    if (caret.Y < layout.TopLine() && memo.Lines().Count() > 0) return {};
    const TPoint p = layout.PosToPixel(caret);
    // A caret scrolled off to the left would otherwise be drawn over the gutter.
    if (p.X < layout.TextAreaLeft()) return {};
    int32_t h = layout.RowHeight(caret.Y);
    // A row without height still gets a caret, as tall as a normal character.
    if (h <= 0) h = layout.CharHeight();
    int32_t w = 2;
    if (memo.ReplaceMode()) {
        const TSyntMemoStrings& lines = memo.Lines();
        const bool inText = caret.Y < lines.Count() && caret.X < lines.LineLength(caret.Y);
        if (inText) {
            const TPoint next = layout.PosToPixel({caret.X + 1, caret.Y});
            // In replace mode the caret covers the character it would overwrite: from 100 to the
            // next position at 108 it is 8 wide. At the end of the text line, or when the next
            // position is on another row, it stays 2 wide.
            if (next.Y == p.Y && next.X > p.X) w = next.X - p.X;
        }
    }
    return QRect(p.X, p.Y, w, h);
}

void TSyntaxMemoWidget::paintEvent(QPaintEvent* e) {
    QPainter painter(viewport());
    TQtCanvas canvas(painter, palette());
    const QRect r = e->rect();
    TPaintTarget target;
    target.Focused = hasFocus();
    // QRect's right and bottom are inclusive while TRect's are exclusive, hence the + 1: a
    // rectangle at 0 of width 10 has right() 9 and becomes 0 to 10.
    FPainter.Paint(canvas, TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, target);
    if (hasFocus() && FCaretOn) {
        const QRect caret = CaretRect();
        if (!caret.isEmpty()) {
            // The canvas may leave the painter clipped to the last thing drawn, which could cut
            // off the caret.
            painter.setClipping(false);
            // XOR with white inverts the pixels below, so the caret shows on any background and
            // the character under a wide caret stays readable.
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(caret, Qt::white);
        }
    }
}

QImage TSyntaxMemoWidget::Render() {
    QImage image(viewport()->size(), QImage::Format_RGB32);
    // Draws the same content as a paint event but without the caret, so the image does not depend
    // on the blink phase.
    image.fill(Qt::white);
    QPainter painter(&image);
    TQtCanvas canvas(painter, palette());
    TPaintTarget target;
    target.Focused = hasFocus();
    FPainter.Paint(canvas, TRect{0, 0, image.width(), image.height()}, target);
    return image;
}

void TSyntaxMemoWidget::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // The layout works with the viewport's size, which excludes frame and scroll bars; the bars
    // are updated after it because their page size follows from it.
    FMemo->Layout().SetClientSize(viewport()->width(), viewport()->height());
    UpdateScrollBars();
}

// ---- scroll bars ----

void TSyntaxMemoWidget::UpdateScrollBars() {
    // Showing or hiding a bar can resize the viewport, and resizeEvent calls this method again;
    // the flag stops that recursion. During a batch update the bars are left as they are.
    if (FSyncingBars || FMemo->UpdateCount() > 0) return;
    FSyncingBars = true;
    TMemoLayout& layout = FMemo->Layout();
    const auto apply = [](QScrollBar* bar, const TScrollBarModel& m) {
        // The model's maximum includes the last page, whereas Qt's maximum is the last start
        // position. With Min 0, Max 99 and Page 20 the bar ends at 80, which shows 80 to 99. The
        // outer max keeps the range valid when everything fits on one page.
        bar->setRange(m.Min, std::max(m.Min, m.Max - m.Page + 1));
        bar->setPageStep(std::max(1, m.Page));
        bar->setSliderPosition(m.Position);
        bar->setValue(m.Position);
        bar->setEnabled(m.Enabled);
    };
    const TScrollBarModel v = layout.VertScrollBar();
    const TScrollBarModel h = layout.HorzScrollBar();
    setVerticalScrollBarPolicy(v.Visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(h.Visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    apply(verticalScrollBar(), v);
    apply(horizontalScrollBar(), h);
    FSyncingBars = false;
}

// Translates a bar action into an editor command, so that bars and keyboard scroll by the same
// rules. Qt emits the signal after moving the slider but before adopting it as the value, which is
// why the position can still be corrected at the end.
void TSyntaxMemoWidget::ScrollBarAction(bool vertical, int action) {
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    TMemoLayout& layout = FMemo->Layout();
    int32_t command = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        command = vertical ? ecScrollUp : ecScrollLeft;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        command = vertical ? ecScrollDown : ecScrollRight;
        break;
    case QAbstractSlider::SliderPageStepSub:
        command = vertical ? ecScrollPageUp : ecScrollPageLeft;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        command = vertical ? ecScrollPageDown : ecScrollPageRight;
        break;
    case QAbstractSlider::SliderToMinimum:
        command = vertical ? ecScrollToBegin : ecScrollToLeft;
        break;
    case QAbstractSlider::SliderToMaximum:
        command = vertical ? ecScrollToEnd : ecScrollToRight;
        break;
    // Dragging the thumb has no command; the slider's position goes straight to the layout.
    case QAbstractSlider::SliderMove:
        if (vertical)
            layout.VertThumb(bar->sliderPosition());
        else
            layout.SetScrollPosX(bar->sliderPosition());
        break;
    default:
        break;
    }
    if (command) FMemo->ExecCommand(command);
    // The bar shows what the model made of it, not Qt's own step.
    const TScrollBarModel m = vertical ? layout.VertScrollBar() : layout.HorzScrollBar();
    bar->setSliderPosition(m.Position);
}

void TSyntaxMemoWidget::scrollContentsBy(int, int) {
    // Scrolling is the model's: the bars only report actions (ScrollBarAction).
}

// ---- keyboard and typed text ----

bool TSyntaxMemoWidget::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // The window's shortcuts win, except Delete and the second key of a pending
        // two-key combination, which belong to the editor.
        auto* ke = static_cast<QKeyEvent*>(e);
        const uint16_t key =
            QtKeyToKey({ke->key(), ke->modifiers(), ke->nativeScanCode(), ke->text()});
        // The low byte is the key without its modifiers, so Delete is claimed with Shift, Ctrl or
        // Alt as well.
        if (key != 0 && ((key & 0xFF) == vkDelete || FMemo->KeyDispatcher().PendingKey() != 0)) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which then
            // reaches keyPressEvent.
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

bool TSyntaxMemoWidget::focusNextPrevChild(bool next) {
    // Tab is the editor's key unless it is set to move the focus like in a dialog.
    if (FMemo->TabMode() == tmDialog) return QAbstractScrollArea::focusNextPrevChild(next);
    return false;
}

void TSyntaxMemoWidget::keyPressEvent(QKeyEvent* e) {
    const TQtKeyEvent ke{e->key(), e->modifiers(), e->nativeScanCode(), e->text()};
    // One event can take two routes: first as a key of the key map, then as text. KeyDown returns
    // true when it has used up the key, and the text is then not inserted.
    const uint16_t key = QtKeyToKey(ke);
    bool suppress = false;
    if (key != 0)
        suppress =
            FMemo->KeyDown(uint16_t(key & 0xFF), key & kKeyShift, key & kKeyCtrl, key & kKeyAlt);
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Ctrl and Alt block typing except for AltGr. Alt+X carries the text "x" but inserts nothing,
    // while a letter made with AltGr has key value 0, skips KeyDown and is typed here.
    if (!suppress && IsTypedText(e->text()) && (plain || IsAltGrText(ke))) TypeText(e->text());
    e->accept();
}

void TSyntaxMemoWidget::TypeText(const QString& text) {
    // Every character must exist in the code page: a best-fit or '?' stand-in would change
    // what the user typed, so such text is refused as a whole.
    std::string bytes;
    // UCS-4 yields one value per character, even for those that take two QChars. All of them are
    // converted before the first is typed, so a refusal leaves the text untouched.
    for (const char32_t c : text.toUcs4()) {
        bool exact = false;
        const uint8_t b = codepage::FromUnicode(c, &exact);
        if (!exact) {
            emit StatusMessage(tr("Znaku „%1” nie ma w stronie kodowej Windows-1250: nie "
                                  "został wpisany.")
                                   .arg(QString::fromUcs4(&c, 1)));
            return;
        }
        bytes.push_back(static_cast<char>(b));
    }
    // The pointer returns with the next mouse move, which sets the cursor shape again.
    if (FMemo->HasOption(soHideCursorOnType)) viewport()->setCursor(Qt::BlankCursor);
    for (const char c : bytes) FMemo->KeyPress(c);
}

void TSyntaxMemoWidget::inputMethodEvent(QInputMethodEvent* e) {
    // Only committed text is inserted, by the same route and with the same code-page check as
    // typed keys; text still being composed is not shown.
    if (!e->commitString().isEmpty()) TypeText(e->commitString());
    e->accept();
}

QVariant TSyntaxMemoWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
    // CaretRect is not const, although Qt requires this query to be.
    auto* self = const_cast<TSyntaxMemoWidget*>(this);
    switch (query) {
    case Qt::ImEnabled:
        return !FMemo->ReadOnly();
    case Qt::ImCursorRectangle:
        return self->CaretRect();
    case Qt::ImCursorPosition:
        // The position is relative to the caret's line, and the surrounding text below is that
        // same line; the two answers have to agree.
        return FMemo->CaretPos().X;
    case Qt::ImSurroundingText: {
        const TPoint caret = FMemo->CaretPos();
        return caret.Y < FMemo->Lines().Count() ? AnsiToQString(FMemo->Lines().Get(caret.Y))
                                                : QString();
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- focus and caret ----

void TSyntaxMemoWidget::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    if (FMemo->HasOption(soAutoSelect)) FMemo->SelectAll();
    RestartBlink();
    viewport()->update();
}

void TSyntaxMemoWidget::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    // An incremental search ends when the window loses focus, so later typing does not continue
    // it.
    FMemo->IncSearchStop();
    FBlink.stop();
    viewport()->update();
}

void TSyntaxMemoWidget::RestartBlink() {
    FCaretOn = true;
    // Starting a running timer restarts its interval, so the caret stays solid for a full period
    // after every move and does not flicker while moving.
    if (hasFocus() && FBlink.interval() > 0) FBlink.start();
}

void TSyntaxMemoWidget::CaretMoved() {
    RestartBlink();
    viewport()->update();
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

// ---- mouse ----

void TSyntaxMemoWidget::Press(QMouseEvent* e, bool doubleClick) {
    // Focus comes first because gaining it may select everything under soAutoSelect; the click
    // then acts on the text last and decides the selection.
    setFocus(Qt::MouseFocusReason);
    const QPoint p = e->position().toPoint();
    const TShiftState shift = ShiftOf(e->modifiers());
    const TMouseButton button = ButtonOf(e->button());
    // The mouse logic handles text clicks itself and returns an action only for what needs the
    // window: a gutter click, which needs a canvas to measure with, or a popup menu.
    switch (FMouse.MouseDown(button, shift, p.x(), p.y(), doubleClick)) {
    case TMouseDownAction::Gutter:
        GutterMouseDown(*FMemo, MeasureCanvas(), p.x(), p.y(), button, shift);
        break;
    case TMouseDownAction::Popup:
        ShowPopup(e->globalPosition().toPoint());
        break;
    case TMouseDownAction::None:
        break;
    }
    if (FMouse.AutoScrolling()) FAutoScroll.start();
}

void TSyntaxMemoWidget::mousePressEvent(QMouseEvent* e) {
    Press(e, false);
}

void TSyntaxMemoWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends this event in place of the second press, so the other buttons are passed on as
    // ordinary presses; only the left button counts as a double click.
    Press(e, e->button() == Qt::LeftButton);
}

void TSyntaxMemoWidget::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // Dragging inside the viewport stays with the mouse logic. Once the pointer leaves with the
    // left button held, the system drag takes over and this move is not passed on.
    if (FMemo->DragPending && (e->buttons() & Qt::LeftButton) && !viewport()->rect().contains(p)) {
        StartSystemDrag();
        return;
    }
    FMouse.MouseMove(ShiftOf(e->modifiers()), p.x(), p.y());
    viewport()->setCursor(ShapeOf(FMouse.CursorAt(ShiftOf(e->modifiers()), p.x(), p.y())));
}

void TSyntaxMemoWidget::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    FMouse.MouseUp(ButtonOf(e->button()), ShiftOf(e->modifiers()), p.x(), p.y());
    FAutoScroll.stop();
}

void TSyntaxMemoWidget::wheelEvent(QWheelEvent* e) {
    const QPoint delta = e->angleDelta();
    if (delta.y() != 0) FMemo->Layout().Wheel(delta.y());
    if (delta.x() != 0) {
        TMemoLayout& layout = FMemo->Layout();
        // One wheel notch of 120 moves the view by 120 / 40 = 3 units; a positive delta scrolls to
        // the left.
        layout.SetScrollPosX(layout.ScrollPosX() - delta.x() / 40);
    }
    e->accept();
}

void TSyntaxMemoWidget::contextMenuEvent(QContextMenuEvent* e) {
    // A menu key press (mouse presses open the menu through the model).
    if (e->reason() != QContextMenuEvent::Mouse && FMemo->DefaultPopup) ShowPopup(e->globalPos());
    e->accept();
}

void TSyntaxMemoWidget::ShowPopup(QPoint global) {
    if (FPopupMenu) {
        // A menu supplied from outside replaces the built-in one entirely.
        FPopupMenu->exec(global);
        return;
    }
    QMenu menu(this);
    PopulatePopup(menu);
    // The call returns only when the menu has closed, so a local menu lives long enough.
    menu.exec(global);
}

void TSyntaxMemoWidget::PopulatePopup(QMenu& menu) {
    // A 0 stands for a separator; the other values are commands.
    static constexpr int32_t kItems[] = {ecUndo,  ecRedo,   0, ecCut,      ecCopy,
                                         ecPaste, ecDelete, 0, ecSelectAll};
    for (const int32_t command : kItems) {
        if (command == 0) {
            menu.addSeparator();
            continue;
        }
        const TecCommand* entry = DefaultCommands().FindCommand(command);
        QAction* action = menu.addAction(AnsiToQString(entry ? entry->Caption : std::string()));
        // The state is read once, when the menu is built, which is enough because a new menu is
        // filled for each popup.
        action->setEnabled(FMemo->CommandEnabled(command));
        connect(action, &QAction::triggered, this,
                [this, command] { FMemo->ExecCommand(command); });
    }
}

// ---- drag and drop ----

void TSyntaxMemoWidget::StartSystemDrag() {
    // The selection leaves the window: a system drag that other editors and programs take.
    FMouse.CancelDrag();
    auto* data = new QMimeData;
    data->setText(AnsiToQString(FMemo->SelText()));
    QDrag drag(this);
    drag.setMimeData(data);
    // Blocks until the drop is finished and returns what the target did; moving is the default.
    const Qt::DropAction done = drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // A move means the text now lives elsewhere and has to go from here. A drop on this same
    // viewport is left out, since dropEvent has already moved the text.
    if (done == Qt::MoveAction && drag.target() != viewport() && !FMemo->ReadOnly())
        FMemo->DeleteSelection();
}

void TSyntaxMemoWidget::dragEnterEvent(QDragEnterEvent* e) {
    // Files go to the main window; text is ours.
    if (e->mimeData()->hasText() && !e->mimeData()->hasUrls() && !FMemo->ReadOnly())
        e->acceptProposedAction();
    else
        e->ignore();
}

void TSyntaxMemoWidget::dragMoveEvent(QDragMoveEvent* e) {
    const QPoint p = e->position().toPoint();
    // The caret follows the pointer to show where the text would land.
    FMemo->SetCaretPos(FMemo->Layout().PixelToPos(p.x(), p.y()));
    e->acceptProposedAction();
}

void TSyntaxMemoWidget::dropEvent(QDropEvent* e) {
    const QPoint p = e->position().toPoint();
    const TPoint pos = FMemo->Layout().PixelToPos(p.x(), p.y());
    if (e->source() == this || e->source() == viewport()) {
        // Our own selection came back: move or copy it inside the text.
        FMemo->MoveSelectionTo(pos, e->dropAction() == Qt::CopyAction);
        e->setDropAction(Qt::CopyAction); // the source must not delete it again
        e->accept();
        return;
    }
    int64_t replaced = 0;
    const std::string text = QStringToAnsi(e->mimeData()->text(), &replaced);
    // Moving the caret and inserting form one update, so the window does not react to the state in
    // between.
    FMemo->BeginUpdate();
    FMemo->SetCaretPos(pos);
    FMemo->InsertText(text);
    FMemo->EndUpdate();
    // Attach has set this callback, so it can be called without a test; a drop reports replaced
    // characters just as a paste does.
    if (replaced > 0) FClipboard.OnReplaced(replaced);
    e->acceptProposedAction();
    setFocus(Qt::OtherFocusReason);
}

// ---- edit-control operations ----

QString TSyntaxMemoWidget::GetText() const {
    return AnsiToQString(FMemo->Lines().Text());
}

void TSyntaxMemoWidget::SetText(const QString& text) {
    FMemo->Lines().SetText(QStringToAnsi(text));
}

void TSyntaxMemoWidget::SetSel(int32_t start, int32_t end) {
    // A start of -1 removes the selection, and 0 with -1 selects everything. Otherwise the end is
    // turned into a length: 5 and 9 select four characters from offset 5.
    if (start == -1)
        FMemo->SetSelLength(0);
    else if (start == 0 && end == -1)
        FMemo->SelectAll();
    else
        FMemo->SetSelection(start, end - start);
}

std::pair<int32_t, int32_t> TSyntaxMemoWidget::GetSel() const {
    return {FMemo->SelStart(), FMemo->SelStart() + FMemo->SelLength()};
}

void TSyntaxMemoWidget::LineScroll(int32_t columns, int32_t rows) {
    TMemoLayout& layout = FMemo->Layout();
    // Both arguments are relative to the present scroll position; negative values scroll back. The
    // caret is not moved.
    layout.SetScrollPosX(layout.ScrollPosX() + columns);
    layout.SetTopRow(layout.TopRow() + rows);
}

int32_t TSyntaxMemoWidget::LineFromChar(int32_t offset) const {
    // A negative offset asks for the caret's line.
    return offset < 0 ? FMemo->CaretPos().Y : FMemo->Lines().OffsetToPos(offset).Y;
}

int32_t TSyntaxMemoWidget::LineIndex(int32_t line) const {
    // A negative line stands for the caret's line, as a negative offset does in LineFromChar.
    return FMemo->Lines().LineStart(line < 0 ? FMemo->CaretPos().Y : line);
}

void TSyntaxMemoWidget::ReplaceSel(const QString& text) {
    FMemo->InsertText(QStringToAnsi(text));
}

QPoint TSyntaxMemoWidget::PosFromChar(int32_t offset) {
    // Goes from offset to line and column and then to a pixel; CharFromPos takes the same two
    // steps in reverse.
    const TPoint p = FMemo->Layout().PosToPixel(FMemo->Lines().OffsetToPos(offset));
    return {p.X, p.Y};
}

int32_t TSyntaxMemoWidget::CharFromPos(QPoint pixel) {
    return FMemo->Lines().PosToOffset(FMemo->Layout().PixelToPos(pixel.x(), pixel.y()));
}

} // namespace kalvet
