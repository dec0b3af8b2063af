// The About box. The picture is a JPEG drawn at build time and decoded by Qt's JPEG reader.
#include "app/about_box.h"

#include <QDesktopServices>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kalvet {

namespace {
// Both addresses are written without a scheme, because LinkLabel() shows them as they are and puts
// the scheme in front only when opening them.
constexpr const char* kWebAddress = "kalvet.example.org";
constexpr const char* kMailAddress = "kalvet@example.org";

// Makes a label whose link target is a mere "#"; the click handler builds the real address. The
// caption is escaped for the rich text but used unescaped in the address.
QLabel* LinkLabel(const QString& caption, const QString& scheme, QWidget* parent) {
    auto* label =
        new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(caption.toHtmlEscaped()), parent);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The strings are captured by value, since the handler runs long after the caller's arguments
    // are gone. With the label as context, the connection ends with it.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [caption, scheme] { QDesktopServices::openUrl(QUrl(scheme + caption)); });
    return label;
}
} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle(QStringLiteral("O programie"));
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName("imgLogo");
    QImageReader reader(QStringLiteral(":/about.jpg"), "jpeg");
    // If the picture cannot be read, the image is null and the label stays empty, while the rest
    // of the box still works.
    const QImage image = reader.read();
    picture->setPixmap(QPixmap::fromImage(image));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto* notice = new QLabel(QStringLiteral("Kalvet Pro\nEdytor tekstów i kodu źródłowego"), this);
    notice->setAlignment(Qt::AlignCenter);
    layout->addWidget(notice);
    auto* web = LinkLabel(kWebAddress, QStringLiteral("http://"), this);
    web->setObjectName("lblMorvaneUrl");
    web->setAlignment(Qt::AlignCenter);
    layout->addWidget(web);
    auto* mail = LinkLabel(kMailAddress, QStringLiteral("mailto:"), this);
    mail->setObjectName("lblKalvetMail");
    mail->setAlignment(Qt::AlignCenter);
    layout->addWidget(mail);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    // Ties the dialog's size to what the layout needs, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace kalvet
