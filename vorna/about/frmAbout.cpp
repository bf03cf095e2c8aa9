/*
 * Builds the about dialog at a fixed size, with labels, link labels and buttons placed at absolute
 * pixel positions, and paints its background itself. Each link and button carries a target string,
 * and a click goes through openLink. openLink opens the target when it is an existing local file
 * or the connection probe reports a connection; otherwise it shows a self-deleting message box.
 * The controls are created before Skin and ColourControls run, so those calls find them by object
 * name.
 */
#include "frmAbout.h"

#include "CheckInternetConnection.h"
#include "LinkLabel.h"
#include "OpenOrSay.h"
#include "ProductLinks.h"
#include "ProgramIcon.h"
#include "Settings.h"
#include "Skin.h"
#include "SkinColour.h"
#include "VornaVersion.h"
#include "shell/ShellOpen.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace {

// Every geometry below is laid out within this size; for example, the last button ends at 284 +
// 120 = 404, leaving a 16-pixel margin in the 420-pixel width.
constexpr int kWidth = 420;
constexpr int kHeight = 290;

// The half-pixel offsets put the 1-pixel pen on whole pixels. The flap is a V from the two top
// corners down to (8, 9).
QPixmap Envelope()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(1.5, 3.5, 13, 9));
    QPainterPath flap;
    flap.moveTo(1.5, 3.5);
    flap.lineTo(8, 9);
    flap.lineTo(14.5, 3.5);
    painter.drawPath(flap);
    return pixmap;
}

// The 120×20 size matches the geometry Image3 is given, so the picture fills its label exactly.
QPixmap OrderButton()
{
    QPixmap pixmap(120, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    painter.setBrush(QColor(0, 0, 192));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 119, 19), 6, 6);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 120, 20), Qt::AlignCenter, QStringLiteral("Get VORNA"));
    return pixmap;
}

// A target that maps to a local-file URL but names no existing file gives false, so openLink then
// asks the connection probe.
bool IsLocalFile(const QString &target)
{
    const QUrl url = platform::shell::OpenTarget(target);
    return url.isLocalFile() && QFileInfo::exists(url.toLocalFile());
}

} // namespace

// The connection probe starts as CheckInternetConnection::IsConnected; setConnectionProbe can
// replace it after construction.
frmAbout::frmAbout(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_isConnected(&CheckInternetConnection::IsConnected)
{
    setObjectName(QStringLiteral("frmAbout"));
    // Qt deletes the dialog once it closes, so the caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quorrel - Download Manager Version 2.0"));
    setWindowIcon(ProgramIcon());
    setFixedSize(kWidth, kHeight);

    QLabel *label1 = newLabel("Label1", settings::kApplicationTitle);
    QFont big = label1->font();
    // The title is scaled from the font the label inherits, so it follows the desktop's font size.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    label1->setFont(big);
    label1->setGeometry(72, 14, 330, 34);
    newLabel("Label3", QStringLiteral("Download Manager, edition for Linux"))->setGeometry(72, 50, 330, 18);

    LinkLabel *label2 = newLink("Label2", ProductLinks::WebSite());
    // newLink sets no text, so each link's text or pixmap is set afterwards.
    label2->setText(QStringLiteral("Version ") + QString::fromLatin1(kVornaVersion));
    label2->setGeometry(72, 70, 330, 18);
    LinkLabel *label4 = newLink("Label4", ProductLinks::WebSite());
    label4->setText(
        QStringLiteral("Read what VORNA can do for you: pause, resume, stop, and never a lost byte."));
    label4->setWordWrap(true);
    label4->setGeometry(16, 98, 388, 34);

    newButton("cmdVORNAWebSite", QStringLiteral("Vist our site"), QStringLiteral("Connect to VORNA website"),
        ProductLinks::WebSite())
        ->setGeometry(16, 142, 120, 28);
    newButton("cmdFeatures", QStringLiteral("Features"), QStringLiteral("Check out the latest features"),
        ProductLinks::FeaturesPage())
        ->setGeometry(150, 142, 120, 28);
    newButton("cmdOnlineSupport", QStringLiteral("Support"), QStringLiteral("Get online support"),
        ProductLinks::SupportPage())
        ->setGeometry(284, 142, 120, 28);

    LinkLabel *image1 = newLink("Image1", ProductLinks::SupportMail());
    image1->setPixmap(Envelope());
    image1->setGeometry(16, 186, 16, 16);
    LinkLabel *contact = newLink("lblContactInfo", ProductLinks::SupportMail());
    contact->setText(QStringLiteral("Email: Technical Support"));
    contact->setGeometry(38, 185, 200, 18);

    LinkLabel *image3 = newLink("Image3", ProductLinks::OrderPage());
    image3->setPixmap(OrderButton());
    image3->setGeometry(16, 214, 120, 20);
    newLabel("Label5", QStringLiteral("No order by phone: VORNA is free."))->setGeometry(146, 215, 258, 18);

    QLabel *label6
        = newLabel("Label6", QStringLiteral("This program is provided as is, without warranty of any kind."));
    label6->setWordWrap(true);
    label6->setGeometry(16, 248, 388, 32);

    // ColourControls takes the object names given to the controls, so renaming a control means
    // changing this list too. Image1 and Image3 are not in the list.
    Skin(*this, m_skin);
    // The skin colour behind the links, the buttons and the labels.
    ColourControls(*this,
        { QStringLiteral("lblContactInfo"), QStringLiteral("cmdVORNAWebSite"), QStringLiteral("cmdFeatures"),
            QStringLiteral("cmdOnlineSupport"), QStringLiteral("Label1"), QStringLiteral("Label2"),
            QStringLiteral("Label3"), QStringLiteral("Label4"), QStringLiteral("Label5"),
            QStringLiteral("Label6") });

    // With no primary screen, the dialog keeps Qt's default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QLabel *frmAbout::newLabel(const char *name, const QString &text)
{
    // The dialog is the parent and owns the label.
    auto *label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    return label;
}

LinkLabel *frmAbout::newLink(const char *name, const QString &target)
{
    // The target is stored as the "target" property and also captured by value, so the click
    // handler does not read the property back.
    auto *link = new LinkLabel(this);
    link->setObjectName(QLatin1String(name));
    link->setProperty("target", target);
    connect(link, &LinkLabel::activated, this, [this, target] { openLink(target); });
    return link;
}

QPushButton *frmAbout::newButton(
    const char *name, const QString &text, const QString &tip, const QString &target)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    // Without this, Enter could trigger one of the link buttons as the dialog's default.
    button->setAutoDefault(false);
    button->setProperty("target", target);
    connect(button, &QPushButton::clicked, this, [this, target] { openLink(target); });
    return button;
}

void frmAbout::openLink(const QString &target)
{
    // The connection matters to a web page or a mail; the pages beside the program
    // open whatever the network does.
    if (IsLocalFile(target) || m_isConnected()) {
        // IsLocalFile is checked first, so the probe is not called for a file that ships beside
        // the program.
        OpenOrSay(this, target);
        return;
    }
    // The box is parented to the dialog, shown window-modal with open() rather than exec(), and
    // deleted when it closes.
    auto *box = new QMessageBox(QMessageBox::NoIcon, settings::kApplicationTitle,
        CheckInternetConnection::ConnectionStateText(), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("connectionMessage"));
    SkinDialog(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void frmAbout::paintEvent(QPaintEvent *event)
{
    // The gradient then fills the whole rectangle over the base painting. It runs from the skin
    // colour lightened by 30% at the top to the plain skin colour at the bottom.
    QDialog::paintEvent(event);
    // The background picture: the skin colour running into white, and the program's icon.
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, SkinColour().lighter(130));
    gradient.setColorAt(1, SkinColour());
    painter.fillRect(rect(), gradient);
    // Inside the skin's frame, where the controls are.
    windowIcon().paint(&painter, QRect(contentsRect().topLeft() + QPoint(14, 14), QSize(48, 48)));
}
