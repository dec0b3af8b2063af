// The editor window: a Qt widget around the editor model. It reports its size, forwards keys,
// typed text, mouse, wheel and drops to the model, copies the model's scroll-bar data to its
// bars, and paints by one call into the model's painter on a QPainter canvas.
#pragma once

#include "editor/model/memo.h"
#include "editor/model/memo_mouse.h"
#include "editor/model/memo_paint.h"
#include "editor/view/qt_clipboard.h"
#include "platform/qt/qt_scheduler.h"
#include "platform/qt/qt_text_metrics.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>

#include <memory>

class QMenu;

namespace kalvet {

class TSyntaxMemoWidget : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A widget with an editor of its own, with the system clipboard; scheduler drives the idle
    // analysis (nullptr: the widget's own).
    explicit TSyntaxMemoWidget(QWidget* parent = nullptr, IScheduler* scheduler = nullptr);
    // The window of an editor that someone else owns (a document); it must outlive the widget.
    // Its clipboard is left as it is.
    explicit TSyntaxMemoWidget(TSyntaxMemo& memo, QWidget* parent = nullptr);
    ~TSyntaxMemoWidget() override;

    [[nodiscard]] TSyntaxMemo& Memo() { return *FMemo; }
    [[nodiscard]] TQtClipboard& SystemClipboard() { return FClipboard; }

    // Paints the whole client area into an image of the widget's size (no screen needed).
    [[nodiscard]] QImage Render();
    // The caret rectangle in client pixels (empty when no caret is shown).
    [[nodiscard]] QRect CaretRect();

    // The standard edit-control operations, for code that drives the editor generically.
    [[nodiscard]] QString GetText() const;
    void SetText(const QString& text);
    // Start -1: clears the selection length; 0 and end -1: selects all; else start..end.
    void SetSel(int32_t start, int32_t end);
    [[nodiscard]] std::pair<int32_t, int32_t> GetSel() const;
    // Scrolls by columns and screen rows.
    void LineScroll(int32_t columns, int32_t rows);
    [[nodiscard]] int32_t LineFromChar(int32_t offset) const; // -1: the caret line
    [[nodiscard]] int32_t LineIndex(int32_t line) const;      // -1: the caret line
    void ReplaceSel(const QString& text);
    [[nodiscard]] QPoint PosFromChar(int32_t offset);
    [[nodiscard]] int32_t CharFromPos(QPoint pixel);

    // The editor's own context menu: Undo, Redo, Cut, Copy, Paste, Delete, Select All with the
    // command table's captions, each enabled as its command is.
    void PopulatePopup(QMenu& menu);
    // A menu of the window shown in place of the editor's own (nullptr: the editor's own).
    // The menu must outlive the widget.
    void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }

signals:
    // A short message for the status bar (refused characters, replaced characters of a paste).
    void StatusMessage(const QString& text);

protected:
    bool event(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class TCaretClient;
    TSyntaxMemoWidget(QWidget* parent, std::unique_ptr<TQtScheduler> ownScheduler,
                      IScheduler* scheduler);
    // Connects the editor to this window; ownClipboard gives it the system clipboard.
    void Attach(bool ownClipboard);
    void Press(QMouseEvent* e, bool doubleClick);
    void TypeText(const QString& text);
    void UpdateScrollBars();
    void ScrollBarAction(bool vertical, int action);
    void CaretMoved();
    void RestartBlink();
    void ShowPopup(QPoint global);
    void StartSystemDrag();
    [[nodiscard]] TCanvas& MeasureCanvas();

    std::unique_ptr<TQtScheduler> FOwnScheduler;
    std::unique_ptr<TSyntaxMemo> FOwnMemo;
    TSyntaxMemo* FMemo;
    std::unique_ptr<TCaretClient> FCaretClient;
    TQtTextMetrics FMetrics;
    TQtClipboard FClipboard;
    TMemoMouse FMouse;
    TMemoPainter FPainter;
    QTimer FBlink;
    QTimer FAutoScroll;
    QMenu* FPopupMenu = nullptr;
    bool FCaretOn = true;
    bool FSyncingBars = false;
    QImage FMeasureImage{1, 1, QImage::Format_RGB32};
    std::unique_ptr<class QPainter> FMeasurePainter;
    std::unique_ptr<TCanvas> FMeasureCanvas;
};

} // namespace kalvet
