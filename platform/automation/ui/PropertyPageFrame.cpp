/*
 * Implements the dialog that shows the property pages, one tab each, and serves as each page's
 * site. A page reports its edits through pageChanged, which recomputes whether Apply is enabled.
 * The constructor binds each page to this frame and the selection. The destructor unbinds the
 * pages and takes their widgets back, so the pages can outlive the dialog. apply walks the pages
 * in order, and both OK and Apply use it.
 */
#include "PropertyPageFrame.h"

#include "automation/AutomationError.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace platform::automation {

PropertyPageFrame::PropertyPageFrame(const QString &caption, QList<std::shared_ptr<PropertyPage>> pages,
    QList<std::shared_ptr<Dispatch>> selection, QWidget *parent)
    : QDialog(parent)
    , m_pages(std::move(pages))
    , m_tabs(new QTabWidget(this))
    , m_buttons(new QDialogButtonBox(
          QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this))
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);

    // This default reporter shows a warning box titled with the caption; setErrorReporter replaces
    // it.
    m_reporter
        = [this](const ErrorInfo &error) { QMessageBox::warning(this, windowTitle(), error.description); };

    for (const auto &page : m_pages) {
        page->setSite(this);
        page->setSelectedControls(selection);
        // Filling the fields from the selection is no edit of the user's.
        page->setChanged(false);
        // A page without a widget gets no tab but is still applied when it is changed.
        if (QWidget *widget = page->widget())
            m_tabs->addTab(widget, page->caption());
    }

    connect(okButton(), &QPushButton::clicked, this, [this] {
        // When apply fails the dialog stays open on the failing page's tab.
        if (apply())
            accept();
    });
    connect(cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
    connect(applyButton(), &QPushButton::clicked, this, [this] { apply(); });
    // Sets Apply's initial state from the pages' changed flags after they were reset above.
    updateApplyButton();
}

PropertyPageFrame::~PropertyPageFrame()
{
    // The pages belong to their shared owners, not to the tab widget: take them out of
    // it before Qt deletes its children.
    for (const auto &page : m_pages) {
        // Clearing the site stops a page that outlives the dialog from calling back into a
        // destroyed frame.
        page->setSite(nullptr);
        if (QWidget *widget = page->widget())
            widget->setParent(nullptr);
    }
}

QPushButton *PropertyPageFrame::okButton() const
{
    return m_buttons->button(QDialogButtonBox::Ok);
}

QPushButton *PropertyPageFrame::cancelButton() const
{
    return m_buttons->button(QDialogButtonBox::Cancel);
}

QPushButton *PropertyPageFrame::applyButton() const
{
    return m_buttons->button(QDialogButtonBox::Apply);
}

bool PropertyPageFrame::apply()
{
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        PropertyPage &page = *m_pages[i];
        if (!page.changed())
            continue;
        try {
            page.apply();
        } catch (const AutomationError &error) {
            if (page.widget())
                m_tabs->setCurrentWidget(page.widget());
            updateApplyButton();
            if (m_reporter)
                m_reporter(error.info());
            return false;
        }
    }
    updateApplyButton();
    return true;
}

void PropertyPageFrame::pageChanged(PropertyPage &page)
{
    (void)page;
    updateApplyButton();
}

void PropertyPageFrame::updateApplyButton()
{
    const bool anyChanged
        = std::any_of(m_pages.cbegin(), m_pages.cend(), [](const auto &p) { return p->changed(); });
    applyButton()->setEnabled(anyChanged);
}

} // namespace platform::automation
