/*
 * Builds a fixed-size, frameless, modal box with a banner picture at the top and a right-aligned
 * credit line beneath it, all measured in twips. The box is as wide as the banner, ends 50 twips
 * below the label, and is centred on the primary screen. An event filter on the banner accepts the
 * dialog on mouse release.
 */
#include "AboutBox.h"

#include "LumbroPictures.h"

#include <screen/Twips.h>

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace tragget {

using platform::screen::twips;

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool)
    , m_image2(new QLabel(this))
    , m_label1(new QLabel(this))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setModal(true);

    m_image2->setObjectName(QStringLiteral("Image2"));
    const QSize bannerSize(twips(5400), twips(1212));
    m_image2->setPixmap(bannerPicture(bannerSize));
    m_image2->setGeometry(QRect(QPoint(0, 0), bannerSize));
    m_image2->installEventFilter(this);
    m_image2->setCursor(Qt::PointingHandCursor);

    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setText(QStringLiteral("tragget URL download control for VORNA"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.4);
    m_label1->setFont(font);
    m_label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Sized before setGeometry so the label's height is known when it is placed and when the box
    // height is derived.
    m_label1->adjustSize(); // auto-sized: its height follows the font

    // As the box lays itself out on load: the label under the banner, the box exactly as
    // wide as the banner.
    m_label1->setGeometry(
        0, m_image2->height() + twips(50), m_image2->width() - twips(50), m_label1->height());
    setFixedSize(m_image2->width(), m_label1->y() + m_label1->height() + twips(50));
    // Without a primary screen, the box keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool AboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_image2 && event->type() == QEvent::MouseButtonRelease) {
        accept();
        // Returning true consumes the release, so the banner label does not handle it further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tragget
