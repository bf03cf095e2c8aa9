/*
 * Builds the General property page at fixed twip positions, fills its fields from the first
 * selected control's properties and writes them back by name. selectionChanged sets m_filling
 * around the programmatic updates so markChanged flags only user edits, while applyChanges puts
 * the four values on the first control. Clicking the mail picture or the mail text opens a mailto
 * address through the shell.
 */
#include "GeneralPage.h"

#include "LumbroPictures.h"
#include "OpenInShell.h"

#include <automation/Variant.h>
#include <screen/Twips.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace tragget {

using platform::automation::Variant;
using platform::screen::twips;
using platform::screen::twipsRect;

namespace {

// Makes a child label with a name and fixed geometry; the caller needs no pointer to it, since its
// parent owns it.
QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &place)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    return l;
}

} // namespace

GeneralPage::GeneralPage(QWidget *parent)
    : QWidget(parent)
    , m_txtFileURL(new QLineEdit(this))
    , m_txtUserAgent(new QLineEdit(this))
    , m_cmbChunkSize(new QComboBox(this))
    , m_chkRaiseErrorEvent(new QCheckBox(QStringLiteral("RaiseErrorEvent"), this))
    , m_imgMail(new QLabel(this))
    , m_lblMail(new QLabel(this))
{
    setObjectName(QStringLiteral("General"));
    setWindowTitle(caption());
    // A starting size only; it may grow once the children are laid out.
    setFixedSize(twips(4800), twips(2760));

    label(this, "lblFileURL", QStringLiteral("FileURL:"), twipsRect(90, 120, 2700, 240));
    m_txtFileURL->setObjectName(QStringLiteral("txtFileURL"));
    m_txtFileURL->setGeometry(twipsRect(90, 370, 2700, 330));
    label(this, "lblUserAgent", QStringLiteral("UserAgent:"), twipsRect(90, 770, 2700, 240));
    m_txtUserAgent->setObjectName(QStringLiteral("txtUserAgent"));
    m_txtUserAgent->setGeometry(twipsRect(90, 1020, 2700, 330));
    label(this, "Label1", QStringLiteral("Chunk Size"), twipsRect(90, 1395, 2700, 240));
    m_cmbChunkSize->setObjectName(QStringLiteral("cmbChunkSize"));
    m_cmbChunkSize->setEditable(false); // a drop-down list: no free text
    m_cmbChunkSize->addItems(
        { QStringLiteral("1024   Bytes"), QStringLiteral("2048   Bytes"), QStringLiteral("32767 Bytes") });
    // Nothing chosen until selectionChanged sets the index from the control's ChunkSize.
    m_cmbChunkSize->setCurrentIndex(-1);
    m_cmbChunkSize->setGeometry(twipsRect(105, 1620, 2700, 315));
    m_chkRaiseErrorEvent->setObjectName(QStringLiteral("chkRaiseErrorEvent"));
    m_chkRaiseErrorEvent->setGeometry(twipsRect(105, 2055, 2700, 285));

    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setFrameStyle(QFrame::Box | QFrame::Plain);
    image1->setGeometry(twipsRect(3372, 720, 648, 768));
    // Two pixels smaller, leaving room for the one-pixel box frame on each side.
    image1->setPixmap(controlPicture(image1->size() - QSize(2, 2)));

    const QString mailTip = QStringLiteral("Email Author");
    m_imgMail->setObjectName(QStringLiteral("imgMail"));
    m_imgMail->setGeometry(twipsRect(4350, 2400, 270, 210));
    m_imgMail->setScaledContents(true);
    m_imgMail->setPixmap(mailPicture(m_imgMail->size()));
    m_imgMail->setCursor(Qt::PointingHandCursor);
    m_imgMail->setToolTip(mailTip);
    // The label does not react to clicks by itself; the page catches its mouse releases in
    // eventFilter.
    m_imgMail->installEventFilter(this);

    m_lblMail->setObjectName(QStringLiteral("lblMail"));
    m_lblMail->setText(kAuthorMail);
    QFont mailFont(QStringLiteral("MS Sans Serif"));
    mailFont.setPointSizeF(7.8);
    mailFont.setUnderline(true);
    m_lblMail->setFont(mailFont);
    QPalette mailPalette = m_lblMail->palette();
    mailPalette.setColor(QPalette::WindowText, QColor(0, 0, 255)); // &H00FF0000&
    m_lblMail->setPalette(mailPalette);
    m_lblMail->move(twips(2160), twips(2400));
    // Sized to its text, so its width depends on the font; the size check below accounts for that.
    m_lblMail->adjustSize();
    m_lblMail->setCursor(Qt::PointingHandCursor);
    m_lblMail->setToolTip(mailTip);
    m_lblMail->installEventFilter(this);
    const QRect used = childrenRect();
    // expandedTo only grows: if a child, such as lblMail after adjustSize, ends past the starting
    // size, the page widens or deepens to 90 twips beyond it.
    setFixedSize(size().expandedTo(QSize(used.right() + twips(90), used.bottom() + twips(90))));

    connect(m_txtFileURL, &QLineEdit::textChanged, this, &GeneralPage::markChanged);
    connect(m_txtUserAgent, &QLineEdit::textChanged, this, &GeneralPage::markChanged);
    // activated and clicked come only from user actions, while textChanged also fires on setText,
    // which is why m_filling is needed.
    connect(m_cmbChunkSize, &QComboBox::activated, this, &GeneralPage::markChanged);
    connect(m_chkRaiseErrorEvent, &QCheckBox::clicked, this, &GeneralPage::markChanged);
}

void GeneralPage::markChanged()
{
    // Filling the fields from the selection is no edit of the user's.
    if (!m_filling)
        setChanged(true);
}

void GeneralPage::selectionChanged()
{
    // With nothing selected the fields keep their current contents.
    if (selectedControls().isEmpty())
        return;
    const auto &control = selectedControls().first();
    m_filling = true;
    // The combo's items follow the order of LbrChunkOptions (0 for 1024 bytes, 1 for 2048, 2 for
    // 32767), so the property value is used directly as the index.
    m_cmbChunkSize->setCurrentIndex(control->get(u"ChunkSize").toInt32());
    // Only the low bit is used: True (-1) gives 1 and checks the box, False (0) leaves it clear.
    m_chkRaiseErrorEvent->setChecked(control->get(u"RaiseErrorEvent").toVariantBool() & 1);
    m_txtUserAgent->setText(control->get(u"UserAgent").toText());
    m_txtFileURL->setText(control->get(u"FileURL").toText());
    // Reset before returning, so edits made after the fill mark the page changed again.
    m_filling = false;
}

void GeneralPage::applyChanges()
{
    if (selectedControls().isEmpty())
        return;
    const auto &control = selectedControls().first();
    // Written only to the first selected control, the same one the fields were filled from.
    control->put(u"RaiseErrorEvent", Variant(m_chkRaiseErrorEvent->isChecked()));
    control->put(u"UserAgent", Variant(m_txtUserAgent->text()));
    control->put(u"FileURL", Variant(m_txtFileURL->text()));
    // -1 when nothing is chosen; the control refuses it.
    control->put(u"ChunkSize", Variant(qint16(m_cmbChunkSize->currentIndex())));
}

bool GeneralPage::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_imgMail || watched == m_lblMail) && event->type() == QEvent::MouseButtonRelease) {
        OpenInShell(this, QStringLiteral("mailto:") + kAuthorMail);
        // Returning true consumes the release; every other event, and other watched objects, go to
        // the default handling.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tragget
