#include "LumbroView.h"

#include "LumbroPictures.h"

#include <screen/Twips.h>

#include <QLabel>
#include <QPainter>
#include <qdrawutil.h>

namespace tragget {

using platform::screen::twips;

namespace {
const QColor kBackColour(0, 0, 128); // &H00800000&, blue in the red-green-blue order of Qt
} // namespace

LumbroView::LumbroView(QWidget *parent)
    : QWidget(parent)
    , m_image1(new QLabel(this))
{
    setObjectName(QStringLiteral("ctlLumbro"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackColour);
    // The classic three-dimensional colours of a raised edge: outer light and dark
    // shadow, inner highlight and shadow.
    pal.setColor(QPalette::Light, QColor(212, 208, 200));
    pal.setColor(QPalette::Shadow, QColor(64, 64, 64));
    pal.setColor(QPalette::Midlight, QColor(255, 255, 255));
    pal.setColor(QPalette::Dark, QColor(128, 128, 128));
    setPalette(pal);

    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setFrameStyle(QFrame::Box | QFrame::Plain); // fixed single border
    m_image1->setLineWidth(1);
    const QSize pictureSize(twips(648), twips(768));
    m_image1->setPixmap(controlPicture(pictureSize - QSize(2, 2)));
    m_image1->setGeometry(QRect(QPoint(4, 4), pictureSize));
    setFixedSize(fixedSize());
}

QSize LumbroView::fixedSize()
{
    return { twips(930), twips(1080) };
}

void LumbroView::resizeEvent(QResizeEvent *event)
{
    // Whatever size the host asks for, the control keeps its own.
    if (size() != fixedSize())
        resize(fixedSize());
    m_image1->move(4, 4);
    QWidget::resizeEvent(event);
}

void LumbroView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The raised edge (outer and inner raised borders) around the whole surface.
    qDrawWinPanel(&painter, rect(), palette(), false);
}

} // namespace tragget
