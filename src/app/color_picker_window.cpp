// The colour picker window, the screen grab and the desktop portal's colour pick.
#include "app/color_picker_window.h"

#include "app/qt_text.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDateTime>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace kalvet {

// Connects a frozen screen image with a colour picker object: SetScreenImage hands one image to
// both painting and FSource, from which FPicker samples. The mouse handlers forward events to
// FPicker, and ShowSample then copies its texts and colour to the panel, so sampling has no second
// path. Positions reach PixelAt in logical pixels and are scaled by the image's device pixel
// ratio, so that ratio has to survive from GrabScreenImage onwards. GrabScreenImage and
// PortalPickColor stand apart from the window: the first gives an image to show, the second a
// finished colour.
TColor TQImagePickerImage::PixelAt(int32_t x, int32_t y) const {
    const double ratio = FImage.devicePixelRatio();
    // At ratio 1.5, x = 101 gives 151.5 and so image column 151.
    const int ix = int(std::floor(x * ratio));
    const int iy = int(std::floor(y * ratio));
    // While a button is held, Qt also reports positions outside the window; those read as black
    // instead of reaching past the pixels.
    if (FImage.isNull() || !FImage.valid(ix, iy)) return clBlack;
    const QRgb p = FImage.pixel(ix, iy);
    // QRgb keeps blue in its lowest byte, TColor keeps red there: orange 0xFF8000 becomes
    // 0x0080FF.
    return TColor(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16);
}

namespace {
QLabel* PanelLabel(QWidget* panel, const char* name, const char* text, QRect at) {
    auto* label = new QLabel(QString::fromUtf8(text), panel);
    label->setObjectName(name);
    label->setGeometry(at);
    return label;
}

QAbstractButton* FlatButton(QWidget* panel, const char* name, const char* caption, QRect at) {
    auto* button = new QToolButton(panel);
    button->setObjectName(name);
    button->setText(QString::fromUtf8(caption));
    button->setAutoRaise(true);
    button->setGeometry(at);
    return button;
}
} // namespace

TfrmPobieracz::TfrmPobieracz(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setObjectName("TfrmPobieracz");
    setWindowTitle(QStringLiteral("Pobieracz koloru"));
    // Moves then also arrive with no button held; FPicker is told of them and decides whether they
    // count.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Without its own background the panel would let the screen image show through.
    Panel1->setAutoFillBackground(true);
    Panel1->setCursor(Qt::ArrowCursor);
    Panel1->resize(TColorPicker::PanelWidth, TColorPicker::PanelHeight);
    // Mouse events over the panel stay with it: moving over it does not sample.
    Panel1->setAttribute(Qt::WA_NoMousePropagation);
    // Stays hidden until the first resizeEvent, since its place depends on the window's size.
    Panel1->hide();

    RC = PanelLabel(Panel1, "RC", "R:000", {6, 4, 44, 14});
    GC = PanelLabel(Panel1, "GC", "G:000", {6, 18, 44, 14});
    BC = PanelLabel(Panel1, "BC", "B:000", {6, 32, 44, 14});
    RC->setStyleSheet(QStringLiteral("color: #FF0000"));
    GC->setStyleSheet(QStringLiteral("color: #008000"));
    BC->setStyleSheet(QStringLiteral("color: #0000FF"));
    Kolor1 = PanelLabel(Panel1, "Kolor1", "", {52, 5, 45, 31});
    Kolor1->setAutoFillBackground(true);
    Kolor1->setFrameStyle(QFrame::Box | QFrame::Plain);
    HTML = PanelLabel(Panel1, "HTML", "HTML: #000000", {6, 48, 143, 14});
    PrzycWstaw1 = FlatButton(Panel1, "PrzycWstaw1", "&Wstaw", {100, 4, 50, 20});
    PrzycZamk1 = FlatButton(Panel1, "PrzycZamk1", "&Zamknij", {100, 26, 50, 20});
    // Closing leaves FPicker as it is, so after accept the caller can read the colour through
    // Picker().
    connect(PrzycWstaw1, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(PrzycZamk1, &QAbstractButton::clicked, this, &QDialog::reject);
    // Given once only: SetScreenImage changes the contents of FSource, not its address.
    FPicker.SetImage(&FSource);
    ShowSample();
}

// QImage shares its pixels between copies, so holding the image here and in FSource doesn't double
// the memory. The panel keeps its last colour until the next mouse event.
void TfrmPobieracz::SetScreenImage(const QImage& image) {
    FImage = image;
    FSource.SetImage(image);
    update();
}

void TfrmPobieracz::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The image carries its device pixel ratio: drawn at (0, 0) it covers the window pixel
    // for pixel of the screen.
    if (!FImage.isNull()) painter.drawImage(QPoint(0, 0), FImage);
}

void TfrmPobieracz::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    const TPoint at = TColorPicker::PanelPosition(width(), height());
    Panel1->move(at.X, at.Y);
    Panel1->show();
}

void TfrmPobieracz::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    FPicker.MouseMove(at.x(), at.y());
    ShowSample();
}

// Any button counts. The press passes no position on, so the picker has only the one from earlier
// moves.
void TfrmPobieracz::mousePressEvent(QMouseEvent*) {
    FPicker.MouseDown();
    ShowSample();
}

void TfrmPobieracz::mouseReleaseEvent(QMouseEvent*) {
    FPicker.MouseUp();
}

void TfrmPobieracz::ShowSample() {
    RC->setText(Q(FPicker.RedText()));
    GC->setText(Q(FPicker.GreenText()));
    BC->setText(Q(FPicker.BlueText()));
    HTML->setText(Q(FPicker.HtmlText()));
    const TColor c = FPicker.Color();
    QPalette palette = Kolor1->palette();
    // The swatch is an empty label whose filled background is the colour; TColor is taken apart
    // from its low byte, red, upwards.
    palette.setColor(QPalette::Window,
                     QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    Kolor1->setPalette(palette);
}

bool WaylandSession() {
    // The platform name alone would miss an X program in a Wayland session, where it is not
    // "wayland"; the environment still tells. One sign is enough.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

QImage GrabScreenImage(QScreen* screen) {
    if (!screen) return {};
    const QPixmap shot = screen->grabWindow(0);
    if (shot.isNull()) return {};
    // The scan below reads each pixel as a 32-bit QRgb, which this format guarantees. The ratio is
    // then set explicitly, because painting and PixelAt depend on it.
    QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(shot.devicePixelRatio());
    // A compositor that refuses grabbing (an X program in a Wayland session) gives black;
    // elsewhere a black screen is what is shown.
    if (!WaylandSession()) return image;
    // The mask drops the top byte, which is no colour. The first pixel that isn't black ends the
    // scan, so only an all-black image is read in full.
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) != 0) return image;
    }
    return {};
}

namespace {
// Waits for the Response signal of one portal request.
class TPortalResponse final : public QObject {
    Q_OBJECT
public:
    QEventLoop Loop;
    uint Code = 2; // the portal's "ended in another way" until an answer comes
    QVariantMap Results;

public slots:
    // Runs from inside Loop.exec(); the answer is stored before quit() lets PortalPickColor go on
    // and read it.
    void Response(uint code, const QVariantMap& results) {
        Code = code;
        Results = results;
        Loop.quit();
    }
};
} // namespace

std::optional<TColor> PortalPickColor() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    QDBusInterface portal(service, QStringLiteral("/org/freedesktop/portal/desktop"),
                          QStringLiteral("org.freedesktop.portal.Screenshot"), bus);
    if (!portal.isValid()) return std::nullopt;
    // The request's object path follows from the sender's name and the token, so the answer
    // can be listened for before the call is made.
    const QString token = QStringLiteral("kalvet%1").arg(QDateTime::currentMSecsSinceEpoch());
    // A unique bus name such as ":1.42" becomes "1_42", the form the request path uses.
    QString sender = bus.baseService().mid(1);
    sender.replace('.', '_');
    const QString path =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    TPortalResponse response;
    if (!bus.connect(service, path, QStringLiteral("org.freedesktop.portal.Request"),
                     QStringLiteral("Response"), &response, SLOT(Response(uint, QVariantMap))))
        return std::nullopt;
    // This reply only confirms the request and carries its path; the colour comes later with the
    // Response signal.
    const QDBusReply<QDBusObjectPath> reply =
        portal.call(QStringLiteral("PickColor"), QString(),
                    QVariantMap{{QStringLiteral("handle_token"), token}});
    if (!reply.isValid()) return std::nullopt;
    // The user may take a while; a portal that never answers does not hold the program.
    QTimer::singleShot(5 * 60 * 1000, &response.Loop, &QEventLoop::quit);
    response.Loop.exec();
    // Zero is success. After a timeout Code is still 2, so that ends here like a cancelled pick.
    if (response.Code != 0) return std::nullopt;
    const QVariant value = response.Results.value(QStringLiteral("color"));
    // The colour is a D-Bus structure of three doubles, which Qt delivers packed and has to be
    // unpacked by hand.
    if (!value.canConvert<QDBusArgument>()) return std::nullopt;
    double r = 0, g = 0, b = 0;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginStructure();
    argument >> r >> g >> b;
    argument.endStructure();
    // Values outside 0 to 1 are clamped first, so a component can't spill into its neighbour's
    // byte; 0.5 gives 127.5 and rounds to 128.
    const auto component = [](double v) {
        return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return TColor(component(r) | component(g) << 8 | component(b) << 16);
}

} // namespace kalvet

#include "color_picker_window.moc"
