#pragma once

#include <automation/PropertyPage.h>

#include <QWidget>

class QLineEdit;

namespace tragget {

// The property page "Options": the five time-outs and the retry count of the first
// selected control. Its boxes take digits, "." and backspace only.
class OptionsPage : public QWidget, public platform::automation::PropertyPage {
    Q_OBJECT
public:
    explicit OptionsPage(QWidget *parent = nullptr);

    QString caption() const override { return QStringLiteral("Options"); }
    QWidget *widget() override { return this; }

    // The box of a property by its name ("SendTimeout" ...).
    QLineEdit *box(const QString &propertyName) const;

protected:
    void selectionChanged() override;
    void applyChanges() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Field {
        QString property;
        QLineEdit *box;
    };
    QList<Field> m_fields; // in the order the page fills and applies them
    bool m_filling = false;
};

} // namespace tragget
