/*
 * Holds a property page's selection and changed flag; the site hears only real flag changes, and
 * apply clears the flag once applyChanges returns.
 */
#include "PropertyPage.h"

namespace platform::automation {

void PropertyPage::setSelectedControls(QList<std::shared_ptr<Dispatch>> selection)
{
    m_selection = std::move(selection);
    selectionChanged();
}

void PropertyPage::setChanged(bool changed)
{
    if (m_changed == changed)
        return;
    m_changed = changed;
    if (m_site)
        m_site->pageChanged(*this);
}

void PropertyPage::apply()
{
    applyChanges();
    setChanged(false);
}

} // namespace platform::automation
