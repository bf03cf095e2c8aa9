/*
 * A form of two line edits: selectionChanged fills them from the first selected object's Title and
 * Count as text, typing in either marks the page changed, and applyChanges puts both texts back by
 * name.
 */
#include "TestWidgetPage.h"

#include <QFormLayout>
#include <QLineEdit>

TestWidgetPage::TestWidgetPage()
    : m_title(new QLineEdit(this))
    , m_count(new QLineEdit(this))
{
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Title:"), m_title);
    layout->addRow(QStringLiteral("Count:"), m_count);
    connect(m_title, &QLineEdit::textChanged, this, [this] { setChanged(true); });
    connect(m_count, &QLineEdit::textChanged, this, [this] { setChanged(true); });
}

void TestWidgetPage::selectionChanged()
{
    // Calls first(), so the selection must hold at least one control.
    const auto &object = selectedControls().first();
    m_title->setText(object->get(u"Title").toText());
    m_count->setText(object->get(u"Count").toText());
}

void TestWidgetPage::applyChanges()
{
    const auto &object = selectedControls().first();
    object->put(u"Title", m_title->text());
    object->put(u"Count", m_count->text());
}
