#include "OptionsPage.h"

#include <automation/Variant.h>
#include <screen/Twips.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace tragget {

using platform::automation::Variant;
using platform::screen::twips;
using platform::screen::twipsRect;

namespace {

struct Layout {
    const char *property;
    int labelLeft, labelTop;
    int boxLeft, boxTop, boxWidth;
};

// In the order the page fills and applies them.
constexpr Layout kLayout[] = {
    { "RetryCountToConnect", 2625, 1650, 2625, 1905, 1650 },
    { "SendTimeout", 225, 1620, 225, 1875, 1635 },
    { "ReceiveTimeout", 210, 900, 210, 1155, 1650 },
    { "ConnectionTimeout", 210, 210, 210, 450, 1650 },
    { "DataSendTimeout", 2640, 915, 2640, 1170, 1635 },
    { "DataReceiveTimeout", 2640, 225, 2640, 480, 1635 },
};

} // namespace

OptionsPage::OptionsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(caption());
    for (const Layout &l : kLayout) {
        const QString name = QLatin1String(l.property);
        auto *caption = new QLabel(name + QLatin1Char(':'), this);
        caption->setObjectName(QStringLiteral("lbl") + name);
        caption->move(twips(l.labelLeft), twips(l.labelTop));
        caption->adjustSize();
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txt") + name);
        box->setGeometry(twipsRect(l.boxLeft, l.boxTop, l.boxWidth, 330));
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (!m_filling)
                setChanged(true);
        });
        m_fields.append({ name, box });
    }
    auto *note = new QLabel(QStringLiteral("Note: All time-out values are  in milliseconds"), this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setGeometry(twipsRect(45, 2520, 3135, 240));
    // The layout is in twips for the fonts it was drawn with; wider fonts widen the
    // labels, and the page grows with them rather than cutting them off.
    if (note->sizeHint().width() > note->width())
        note->resize(note->sizeHint().width(), note->height());
    const QRect used = childrenRect();
    setFixedSize(QSize(twips(4488), twips(2772))
                     .expandedTo(QSize(used.right() + twips(90), used.bottom() + twips(90))));
}

QLineEdit *OptionsPage::box(const QString &propertyName) const
{
    for (const Field &field : m_fields)
        if (field.property.compare(propertyName, Qt::CaseInsensitive) == 0)
            return field.box;
    return nullptr;
}

void OptionsPage::selectionChanged()
{
    if (selectedControls().isEmpty())
        return;
    const auto &control = selectedControls().first();
    m_filling = true;
    for (const Field &field : m_fields)
        field.box->setText(QString::number(control->get(field.property).toInt32()));
    m_filling = false;
}

void OptionsPage::applyChanges()
{
    if (selectedControls().isEmpty())
        return;
    const auto &control = selectedControls().first();
    // The control converts the text; a failure stops here and keeps what was set before.
    for (const Field &field : m_fields)
        control->put(field.property, Variant(field.box->text()));
}

bool OptionsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Backspace)
            return false;
        if (key->matches(QKeySequence::Paste))
            return true; // a pasted text would bypass the filter
        const QString text = key->text();
        if (text.isEmpty())
            return false; // moves of the cursor produce no character
        // Only typed characters are filtered: Delete, Enter and the like carry a control
        // character as their text and edit the box as usual.
        if (text.size() == 1 && (text[0].unicode() < 0x20 || text[0].unicode() == 0x7f))
            return false;
        const bool allowed = text == QLatin1String(".") || (text.size() == 1 && text[0].isDigit());
        return !allowed;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tragget
