// TfrmPobieracz, the colour picker window: a frameless full-screen window that shows a frozen
// image of the screen; while a mouse button is held the colour under the mouse appears on the
// info panel, and "&Wstaw" closes the window with that colour chosen. The behaviour is the
// headless TColorPicker's; this window feeds it events and shows its texts. Also the two ways
// of seeing the screen: grabbing it, and the desktop portal's own colour pick where grabbing
// gives nothing usable (Wayland).
#pragma once

#include "tools/color_picker.h"

#include <QDialog>
#include <QImage>

#include <optional>

class QAbstractButton;
class QFrame;
class QLabel;
class QScreen;

namespace kalvet {

// Reads a screen image at device pixels: window position (x, y) is image pixel
// (x * ratio, y * ratio), ratio being the image's device pixel ratio.
class TQImagePickerImage final : public IPickerImage {
public:
    void SetImage(const QImage& image) { FImage = image; }
    [[nodiscard]] TColor PixelAt(int32_t x, int32_t y) const override;

private:
    QImage FImage;
};

class TfrmPobieracz final : public QDialog {
public:
    explicit TfrmPobieracz(QWidget* parent = nullptr);

    // The screen as it was, shown and sampled from now on.
    void SetScreenImage(const QImage& image);
    [[nodiscard]] TColorPicker& Picker() { return FPicker; }

    // The info panel and its controls.
    QFrame* Panel1;
    QLabel* RC;
    QLabel* GC;
    QLabel* BC;
    QLabel* Kolor1;
    QLabel* HTML;
    QAbstractButton* PrzycWstaw1;
    QAbstractButton* PrzycZamk1;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void ShowSample();

    QImage FImage;
    TQImagePickerImage FSource;
    TColorPicker FPicker;
};

// Whether the program runs in a Wayland session, where programs may not read the screen.
[[nodiscard]] bool WaylandSession();
// The screen as an image at device pixels, taken now; a null image when nothing usable came
// back (no screen, or in a Wayland session an all-black picture, which is what a compositor
// that refuses grabbing gives).
[[nodiscard]] QImage GrabScreenImage(QScreen* screen);

// The desktop portal's colour pick (org.freedesktop.portal.Screenshot, PickColor): the user
// picks a point with the desktop's own tool. Nothing when the portal is missing, fails or
// the user cancels.
[[nodiscard]] std::optional<TColor> PortalPickColor();

} // namespace kalvet
