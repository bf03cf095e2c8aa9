#pragma once

#include "skin/SkinFrame.h"

#include <QDialog>

#include <functional>

class LinkLabel;
class QLabel;
class QPushButton;

// The about window: the product's name, its edition and version, and links to the
// product's pages and support mail. A link opens its target when the machine is
// connected (a page that ships beside the program always opens); otherwise a message
// says how the connection stands.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget *owner = nullptr);

    // Opens a link's target, or says why not.
    void openLink(const QString &target);

    // Tests tell the window whether the machine is connected.
    void setConnectionProbe(std::function<bool()> probe) { m_isConnected = std::move(probe); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *newButton(const char *name, const QString &text, const QString &tip, const QString &target);
    LinkLabel *newLink(const char *name, const QString &target);
    QLabel *newLabel(const char *name, const QString &text);

    std::function<bool()> m_isConnected;
    platform::skin::SkinFrame m_skin;
};
