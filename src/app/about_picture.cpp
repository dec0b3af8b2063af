// Build step: draws the About box picture and writes it as a JPEG (argument: output path).
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// Paints a gradient, a folded sheet with coloured strokes and the program's name onto a 320 by 120
// image in memory, each step covering what lies below it, and saves the result. The exit code
// tells the build how it went: 0 when written, 1 when saving failed, 2 for a wrong number of
// arguments.
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // Must come before the application object, which picks its platform plugin when constructed;
    // offscreen lets the build run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QImage image(320, 120, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 120);
    sky.setColorAt(0, QColor(0x1d, 0x3c, 0x6e));
    sky.setColorAt(1, QColor(0x5b, 0x8f, 0xc9));
    p.fillRect(image.rect(), sky);
    // A sheet of paper with a few coloured lines of text, folded at the corner.
    QPainterPath sheet;
    sheet.moveTo(22, 14);
    sheet.lineTo(84, 14);
    sheet.lineTo(100, 30);
    sheet.lineTo(100, 106);
    sheet.lineTo(22, 106);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    p.setBrush(QColor(0xfa, 0xfa, 0xf4));
    p.drawPath(sheet);
    p.setBrush(QColor(0xd8, 0xd8, 0xd0));
    // Fills the inner side of the corner that the outline cuts off between (84, 14) and (100, 30).
    p.drawPolygon(QPolygonF({QPointF(84, 14), QPointF(84, 30), QPointF(100, 30)}));
    const QColor ink[] = {QColor(0x1a, 0x4f, 0xc4), QColor(0x2e, 0x8b, 0x3c),
                          QColor(0xb0, 0x30, 0x30), QColor(0x60, 0x60, 0x60),
                          QColor(0x1a, 0x4f, 0xc4), QColor(0x8a, 0x3f, 0xb0)};
    const int widths[] = {40, 52, 30, 46, 24, 38};
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(ink[i], 4, Qt::SolidLine, Qt::RoundCap));
        // Strokes 1 and 4 are indented by 8 pixels, like nested code. The longest ends at 40 + 52
        // = 92, inside the sheet's edge at 100.
        const int x = 32 + (i % 3 == 1 ? 8 : 0);
        p.drawLine(x, 40 + i * 11, x + widths[i], 40 + i * 11);
    }
    p.setPen(Qt::white);
    QFont title("DejaVu Sans");
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(116, 22, 200, 44), Qt::AlignLeft | Qt::AlignVCenter, "Kalvet Pro");
    QFont sub("DejaVu Sans");
    sub.setPixelSize(13);
    p.setFont(sub);
    p.drawText(QRect(118, 66, 200, 40), Qt::AlignLeft | Qt::AlignTop,
               QString::fromUtf8("edytor tekstów\ni kodu źródłowego"));
    // The painter has to let go of the image before it is saved.
    p.end();
    return image.save(QString::fromLocal8Bit(argv[1]), "JPEG", 90) ? 0 : 1;
}
