// The print preview: the pages of a print job one under another, drawn only when they come into
// view, so that the first page of a long text shows at once.
#pragma once

#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>

#include <cstdint>
#include <list>
#include <utility>

class QLabel;
class QSpinBox;

namespace kalvet {

class TPrintJob;

// What the user chose when the preview closed.
enum class TPreviewChoice { Close, Print, PageSetup };

// The scrolling sheet of pages. Zoom 1 shows a page at its real size on the screen.
class TPreviewPages final : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class TFit { None, Width, Page };

    TPreviewPages(TPrintJob& job, QWidget* parent);

    [[nodiscard]] double Zoom() const { return FZoom; }
    void SetZoom(double zoom); // stops fitting
    void SetFit(TFit fit);
    [[nodiscard]] TFit Fit() const { return FFit; }
    // The page at the top of the view (0-based) and scrolling to one.
    [[nodiscard]] int32_t CurrentPage() const;
    void ShowPage(int32_t index);
    // A page's rectangle in content coordinates (not scrolled).
    [[nodiscard]] QRect PageRect(int32_t index) const;
    // How many pages have been drawn since the zoom last changed (the cache's misses).
    [[nodiscard]] int32_t PagesDrawn() const { return FPagesDrawn; }

signals:
    void CurrentPageChanged(int32_t index);
    void ZoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Logical screen pixels per device unit of the job at zoom 1.
    [[nodiscard]] double ScreenPerDeviceUnit() const;
    [[nodiscard]] QSize PageSize() const; // on the screen, logical pixels
    [[nodiscard]] double FitZoom(TFit fit) const;
    // Draws at zoom from now on, keeping the current page in view.
    void ApplyZoom(double zoom);
    void Relayout();
    // Tells when the page under the middle of the view changed.
    void NoteCurrentPage();
    const QImage& Picture(int32_t index);

    TPrintJob& FJob;
    double FZoom = 1.0;
    TFit FFit = TFit::Width;
    int32_t FPagesDrawn = 0;
    int32_t FLastCurrent = -1;
    // The pictures of the pages last shown, newest first.
    std::list<std::pair<int32_t, QImage>> FCache;
};

class TPrintPreviewDialog final : public QDialog {
    Q_OBJECT
public:
    TPrintPreviewDialog(TPrintJob& job, QWidget* parent);

    [[nodiscard]] TPreviewChoice Choice() const { return FChoice; }
    [[nodiscard]] TPreviewPages& Pages() { return *FPages; }

private:
    void Choose(TPreviewChoice choice);
    void PageChanged(int32_t index);

    TPreviewPages* FPages = nullptr;
    QSpinBox* FPageNumber = nullptr;
    TPreviewChoice FChoice = TPreviewChoice::Close;
};

} // namespace kalvet
