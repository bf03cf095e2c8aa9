#pragma once

#include "Dispatch.h"
#include "Unknown.h"

#include <QList>
#include <QString>

#include <memory>

class QWidget;

namespace platform::automation {

class PropertyPage;

// The frame that shows pages; a page tells it when its changed flag moves.
class PropertyPageSite {
public:
    virtual ~PropertyPageSite() = default;
    virtual void pageChanged(PropertyPage &page) = 0;
};

// The property-page protocol. The frame hands the page the selection (the objects whose
// properties it edits), which calls selectionChanged(); the page fills its fields from
// the selection, and sets its changed flag when the user edits something; on apply the
// frame calls apply(), which calls applyChanges() and clears the flag when it succeeds.
// A page usually derives from QWidget too and returns itself from widget().
class PropertyPage : public Unknown {
public:
    virtual QString caption() const = 0;
    virtual QWidget *widget() = 0;

    void setSite(PropertyPageSite *site) { m_site = site; }
    void setSelectedControls(QList<std::shared_ptr<Dispatch>> selection);
    const QList<std::shared_ptr<Dispatch>> &selectedControls() const { return m_selection; }

    bool changed() const { return m_changed; }
    void setChanged(bool changed);

    // Applies the page's fields to the selection. An AutomationError from the objects
    // propagates and the page stays changed, so the user can correct and apply again.
    void apply();

protected:
    virtual void selectionChanged() = 0;
    virtual void applyChanges() = 0;

private:
    PropertyPageSite *m_site = nullptr;
    QList<std::shared_ptr<Dispatch>> m_selection;
    bool m_changed = false;
};

} // namespace platform::automation
