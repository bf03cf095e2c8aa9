/*
 * Declares the General page, a QWidget that is also a PropertyPage and that shows itself as the
 * page's widget. The accessors hand out the child editors, and m_filling marks the stretch when
 * selectionChanged fills them, so that the change signals do not count as user edits.
 */
#pragma once

#include <automation/PropertyPage.h>

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tragget {

// The property page "General": FileURL, UserAgent, ChunkSize and RaiseErrorEvent of the
// first selected control, reached by property name.
class GeneralPage : public QWidget, public platform::automation::PropertyPage {
    Q_OBJECT
public:
    explicit GeneralPage(QWidget *parent = nullptr);

    QString caption() const override { return QStringLiteral("General"); }
    QWidget *widget() override { return this; }

    // These give access to the children the page creates and owns; callers must not delete them.
    QLineEdit *txtFileURL() const { return m_txtFileURL; }
    QLineEdit *txtUserAgent() const { return m_txtUserAgent; }
    QComboBox *cmbChunkSize() const { return m_cmbChunkSize; }
    QCheckBox *chkRaiseErrorEvent() const { return m_chkRaiseErrorEvent; }
    QLabel *lblMail() const { return m_lblMail; }

protected:
    void selectionChanged() override;
    void applyChanges() override;
    // Watches imgMail and lblMail for mouse releases.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markChanged();

    QLineEdit *m_txtFileURL;
    QLineEdit *m_txtUserAgent;
    QComboBox *m_cmbChunkSize;
    QCheckBox *m_chkRaiseErrorEvent;
    QLabel *m_imgMail;
    QLabel *m_lblMail;
    // True only while selectionChanged copies control values into the fields.
    bool m_filling = false;
};

} // namespace tragget
