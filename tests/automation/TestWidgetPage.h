#pragma once

#include "automation/PropertyPage.h"

#include <QWidget>

class QLineEdit;

// The test control's page: edits Title and Count of the first selected object by name,
// as a real page does, so it works with any object that has those properties.
class TestWidgetPage : public QWidget, public platform::automation::PropertyPage {
    Q_OBJECT
public:
    TestWidgetPage();

    QString caption() const override { return QStringLiteral("General"); }
    QWidget *widget() override { return this; }

    QLineEdit *titleBox() const { return m_title; }
    QLineEdit *countBox() const { return m_count; }

protected:
    void selectionChanged() override;
    void applyChanges() override;

private:
    QLineEdit *m_title;
    QLineEdit *m_count;
};
