// The print preview's pages and its dialog.
#include "app/print_preview.h"

#include "app/syntax_printer.h"

#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kalvet {

namespace {

// Shows a print job's pages in one scrolling column, inside a dialog whose toolbar moves, zooms
// and closes it. Painting asks for a picture of each page in view, which the job draws once per
// zoom and a small cache then keeps. A change of zoom empties that cache, sets new scroll ranges
// and only then scrolls back to the page that was current. Page numbers pass both ways between the
// view and the spin box, with one way silenced to prevent a loop. The job is held by reference and
// must outlive the view.
constexpr int kGap = 16;            // grey space around and between the pages
// Must be at least 1, because Picture returns a reference to the front entry after trimming the
// back. A picture takes four bytes per pixel, so its memory grows with the square of the zoom.
constexpr size_t kCachedPages = 12; // pictures kept for scrolling back
// The step is a factor, so one step in and one step out cancel: 1 to 1.25 and back to 1.
constexpr double kMinZoom = 0.1, kMaxZoom = 8.0, kZoomStep = 1.25;

} // namespace

// FFit starts as Width, so zoom 1 holds only until the first resize event fits the pages to the
// real viewport.
TPreviewPages::TPreviewPages(TPrintJob& job, QWidget* parent)
    : QAbstractScrollArea(parent), FJob(job) {
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    Relayout();
}

// With a 96 dpi screen and a 600 dpi job this is 0.16. The lower bound of 1 prevents a division by
// zero when the job reports no resolution.
double TPreviewPages::ScreenPerDeviceUnit() const {
    return double(logicalDpiX()) / std::max(FJob.Dpi(), 1);
}

// A sheet 4960 units wide at 0.16 and zoom 1 gives 793.6, rounded to 794. Each side is at least 1,
// so that Picture never gets an empty image to draw on.
QSize TPreviewPages::PageSize() const {
    const double perDeviceUnit = FZoom * ScreenPerDeviceUnit();
    const QSize sheet = FJob.SheetSize();
    return {std::max(1, int(std::lround(sheet.width() * perDeviceUnit))),
            std::max(1, int(std::lround(sheet.height() * perDeviceUnit)))};
}

// Leaves a gap on both sides: a viewport 1000 wide and a sheet 794 wide give 968 / 794, about
// 1.22. A viewport smaller than the two gaps gives a negative value, which the clamp turns into
// kMinZoom.
double TPreviewPages::FitZoom(TFit fit) const {
    const QSize sheet = FJob.SheetSize();
    const double inch = ScreenPerDeviceUnit();
    const double width = (viewport()->width() - 2 * kGap) / std::max(sheet.width() * inch, 1.0);
    const double height = (viewport()->height() - 2 * kGap) / std::max(sheet.height() * inch, 1.0);
    const double zoom = fit == TFit::Page ? std::min(width, height) : width;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

// Clearing FFit keeps later resizes from replacing the chosen zoom. A step beyond a limit stops at
// it: 7 * 1.25 is 8.75 and becomes 8.
void TPreviewPages::SetZoom(double zoom) {
    FFit = TFit::None;
    ApplyZoom(std::clamp(zoom, kMinZoom, kMaxZoom));
}

void TPreviewPages::SetFit(TFit fit) {
    FFit = fit;
    ApplyZoom(FitZoom(fit));
}

void TPreviewPages::ApplyZoom(double zoom) {
    // Also ends the circle in which new scroll ranges show or hide a scroll bar, which resizes the
    // viewport and leads back here.
    if (zoom == FZoom) return;
    // Must be read before FZoom changes, since CurrentPage divides the old scroll position by the
    // page height at the present zoom.
    const int32_t page = CurrentPage();
    FZoom = zoom;
    FCache.clear();
    FPagesDrawn = 0;
    // The ranges must be new before ShowPage runs, because a scroll bar cuts its value to its
    // range.
    Relayout();
    ShowPage(page);
    emit ZoomChanged(FZoom);
}

// A narrow page is centred, a wide one starts after the gap. For a page of 794 by 1123 in a
// viewport 1000 wide, index 2 lies at left 103 and top 16 + 2 * 1139 = 2294.
QRect TPreviewPages::PageRect(int32_t index) const {
    const QSize page = PageSize();
    const int left = std::max(kGap, (viewport()->width() - page.width()) / 2);
    return {left, kGap + index * (page.height() + kGap), page.width(), page.height()};
}

int32_t TPreviewPages::CurrentPage() const {
    const int32_t count = FJob.PageCount();
    if (count == 0) return 0;
    // The page under the middle of the view.
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
    // Half a gap is taken off so that the gap between two pages is shared by them. With pages 1123
    // high, a middle of 1146 still gives page 0 and 1147 gives page 1.
    const int32_t index = (middle - kGap / 2) / (PageSize().height() + kGap);
    return std::clamp(index, 0, count - 1);
}

// Clamps the index, so callers may pass the current page plus or minus one without checking for
// the ends.
void TPreviewPages::ShowPage(int32_t index) {
    if (FJob.PageCount() == 0) return;
    index = std::clamp(index, 0, FJob.PageCount() - 1);
    verticalScrollBar()->setValue(PageRect(index).top() - kGap);
    // Near the end the page may not reach the top, and an unmoved scroll bar reports nothing.
    NoteCurrentPage();
}

void TPreviewPages::NoteCurrentPage() {
    const int32_t page = CurrentPage();
    // FLastCurrent is set before the signal goes out, so a slot that scrolls again does not get
    // the same page twice. Its start at -1 makes page 0 count as a change the first time.
    if (page != FLastCurrent) emit CurrentPageChanged(FLastCurrent = page);
}

// Three pages 1123 high need 3 * 1139 + 16 = 3433, so a viewport 700 high scrolls from 0 to 2733.
// The final update is needed because unchanged ranges would cause no repaint.
void TPreviewPages::Relayout() {
    const QSize page = PageSize();
    const int32_t count = FJob.PageCount();
    const int width = page.width() + 2 * kGap;
    const int height = count * (page.height() + kGap) + kGap;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(20, page.height() / 20));
    viewport()->update();
}

// The reference holds only until a later call drops the entry or ApplyZoom clears the cache, so
// use it at once.
const QImage& TPreviewPages::Picture(int32_t index) {
    const auto it = std::find_if(FCache.begin(), FCache.end(),
                                 [index](const auto& entry) { return entry.first == index; });
    if (it != FCache.end()) {
        // Moves the entry to the front without copying the image, which keeps the least recently
        // used page at the back.
        FCache.splice(FCache.begin(), FCache, it);
        return FCache.front().second;
    }
    const QSize size = PageSize();
    const qreal ratio = devicePixelRatioF();
    // The image has physical pixels, while the ratio set on it lets the painter work in logical
    // ones. Its memory starts undefined, hence the white fill.
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // Scales by the rounded page size instead of the zoom, so that the sheet's edges fall exactly
    // on the picture's edges.
    painter.scale(double(size.width()) / FJob.SheetSize().width(),
                  double(size.height()) / FJob.SheetSize().height());
    FJob.PaintPage(painter, index);
    // The painter must let go of the image before it is moved into the cache.
    painter.end();
    ++FPagesDrawn;
    FCache.emplace_front(index, std::move(image));
    if (FCache.size() > kCachedPages) FCache.pop_back();
    return FCache.front().second;
}

void TPreviewPages::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect visible = event->rect().translated(scroll);
    const int32_t count = FJob.PageCount();
    const int step = PageSize().height() + kGap;
    // Skips the pages above the area to repaint by division, so a long job costs no more than a
    // short one. A top of 2300 with a step of 1139 starts at page 2.
    const int32_t first = std::max(0, (visible.top() - kGap) / step);
    for (int32_t i = first; i < count; ++i) {
        const QRect page = PageRect(i);
        if (page.top() > visible.bottom()) break;
        // The first page found may end just above the area, when that begins in the gap below it.
        if (!page.intersects(visible)) continue;
        const QRect onScreen = page.translated(-scroll);
        painter.fillRect(onScreen.translated(3, 3), palette().color(QPalette::Shadow));
        painter.drawImage(onScreen.topLeft(), Picture(i));
    }
}

void TPreviewPages::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Needed even when fitting, because ApplyZoom returns early if the zoom stays the same, as
    // when only the height changes under a width fit.
    Relayout();
    if (FFit != TFit::None) ApplyZoom(FitZoom(FFit));
}

// Scroll bar movements from the mouse, keys or code arrive here, so this is where page changes are
// noticed.
void TPreviewPages::scrollContentsBy(int dx, int dy) {
    QAbstractScrollArea::scrollContentsBy(dx, dy);
    NoteCurrentPage();
}

void TPreviewPages::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    // Each event is one zoom step whatever its delta; a purely horizontal turn has a delta of 0
    // and changes nothing.
    if (delta != 0) SetZoom(delta > 0 ? FZoom * kZoomStep : FZoom / kZoomStep);
    event->accept();
}

void TPreviewPages::keyPressEvent(QKeyEvent* event) {
    // Home and End go to the first and last page; with a whole page in view, Page Up and Page
    // Down turn one page.
    const int key = event->key();
    const bool turn = FFit == TFit::Page && (key == Qt::Key_PageUp || key == Qt::Key_PageDown);
    if (key == Qt::Key_Home || key == Qt::Key_End || turn) {
        const int32_t current = CurrentPage();
        // Going past either end is left to ShowPage, which clamps the index and ignores a job
        // without pages.
        ShowPage(key == Qt::Key_Home       ? 0
                 : key == Qt::Key_End      ? FJob.PageCount() - 1
                 : key == Qt::Key_PageDown ? current + 1
                                           : current - 1);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

TPrintPreviewDialog::TPrintPreviewDialog(TPrintJob& job, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Podgląd wydruku"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    FPages = new TPreviewPages(job, this);
    layout->addWidget(FPages, 1);

    // The handlers outlive this constructor, so they capture this and not the local variables.
    const auto add = [&](const char* icon, const QString& caption, const QKeySequence& key,
                         auto handler) {
        QAction* action = bar->addAction(QIcon::fromTheme(QString::fromLatin1(icon)), caption);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    add("document-print", QStringLiteral("Drukuj..."), QKeySequence::Print,
        [this] { Choose(TPreviewChoice::Print); });
    add("document-page-setup", QStringLiteral("Ustawienia strony..."), {},
        [this] { Choose(TPreviewChoice::PageSetup); });
    bar->addSeparator();
    add("go-previous", QStringLiteral("Poprzednia strona"), {},
        [this] { FPages->ShowPage(FPages->CurrentPage() - 1); });
    FPageNumber = new QSpinBox(bar);
    // Set before valueChanged is connected: the range lifts the value from 0 to 1, which would
    // otherwise already call ShowPage.
    FPageNumber->setRange(1, std::max(job.PageCount(), 1));
    FPageNumber->setToolTip(QStringLiteral("Strona"));
    bar->addWidget(FPageNumber);
    bar->addWidget(new QLabel(QStringLiteral(" z %1 ").arg(job.PageCount()), bar));
    connect(FPageNumber, &QSpinBox::valueChanged, this,
            [this](int value) { FPages->ShowPage(value - 1); });
    add("go-next", QStringLiteral("Następna strona"), {},
        [this] { FPages->ShowPage(FPages->CurrentPage() + 1); });
    bar->addSeparator();
    add("zoom-out", QStringLiteral("Pomniejsz"), QKeySequence::ZoomOut,
        [this] { FPages->SetZoom(FPages->Zoom() / kZoomStep); });
    auto* zoom = new QLabel(bar);
    bar->addWidget(zoom);
    add("zoom-in", QStringLiteral("Powiększ"), QKeySequence::ZoomIn,
        [this] { FPages->SetZoom(FPages->Zoom() * kZoomStep); });
    add("zoom-fit-width", QStringLiteral("Dopasuj do szerokości"), {},
        [this] { FPages->SetFit(TPreviewPages::TFit::Width); });
    add("zoom-fit-best", QStringLiteral("Cała strona"), {},
        [this] { FPages->SetFit(TPreviewPages::TFit::Page); });
    bar->addSeparator();
    add("window-close", QStringLiteral("Zamknij"), {}, [this] { Choose(TPreviewChoice::Close); });

    connect(FPages, &TPreviewPages::CurrentPageChanged, this, &TPrintPreviewDialog::PageChanged);
    // Captures the label pointer by value, because the connection uses it after the constructor
    // has ended.
    const auto showZoom = [zoom](double value) {
        zoom->setText(QStringLiteral(" %1% ").arg(std::lround(value * 100)));
    };
    connect(FPages, &TPreviewPages::ZoomChanged, this, showZoom);
    // Fills the label by hand, as no zoom change has been reported yet.
    showZoom(FPages->Zoom());
    resize(900, 700);
    // Gives the paging keys to the pages rather than to the spin box.
    FPages->setFocus();
}

// The choice is stored before the dialog ends, so that it is ready when the caller's exec returns.
// Escape rejects without coming here and leaves the initial Close.
void TPrintPreviewDialog::Choose(TPreviewChoice choice) {
    FChoice = choice;
    if (choice == TPreviewChoice::Close)
        reject();
    else
        accept();
}

void TPrintPreviewDialog::PageChanged(int32_t index) {
    // Without the blocker, setValue would call ShowPage and snap the view to the top of a page
    // while the user is scrolling.
    const QSignalBlocker blocker(FPageNumber);
    FPageNumber->setValue(index + 1);
}

} // namespace kalvet
