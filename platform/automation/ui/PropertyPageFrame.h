#pragma once

#include "automation/PropertyPage.h"

#include <QDialog>

#include <functional>
#include <memory>

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

namespace platform::automation {

struct ErrorInfo;

// The frame a container shows a selection's property pages in: one tab per page, in
// the given order, with OK, Cancel and Apply. Apply is enabled while a page is changed;
// it applies the changed pages in order and stops at the first failure, which goes to
// the error reporter (a message box unless replaced, e.g. by a test). OK applies and
// closes only when that succeeded; Cancel closes without applying.
class PropertyPageFrame : public QDialog, private PropertyPageSite {
    Q_OBJECT
public:
    using ErrorReporter = std::function<void(const ErrorInfo &)>;

    PropertyPageFrame(const QString &caption, QList<std::shared_ptr<PropertyPage>> pages,
        QList<std::shared_ptr<Dispatch>> selection, QWidget *parent = nullptr);
    ~PropertyPageFrame() override;

    void setErrorReporter(ErrorReporter reporter) { m_reporter = std::move(reporter); }

    // Applies every changed page; false when one failed (reported, and shown as the
    // current tab).
    bool apply();

    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *okButton() const;
    QPushButton *cancelButton() const;
    QPushButton *applyButton() const;

private:
    void pageChanged(PropertyPage &page) override;
    void updateApplyButton();

    QList<std::shared_ptr<PropertyPage>> m_pages;
    QTabWidget *m_tabs;
    QDialogButtonBox *m_buttons;
    ErrorReporter m_reporter;
};

} // namespace platform::automation
