#pragma once

#include "skin/SkinFrame.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

class EventLog;
class QCheckBox;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QTabWidget;

// The settings window: every setting on three tabs, written back on "&Save". Loading it
// reads the stored values with the window's own defaults; a check box set from a stored
// value reacts as if clicked, so the enabling rules follow and a checked start-up box
// (re)creates the start-up entry at once. A save that cannot be written says where and why
// and keeps the window open with the user's values.
class OptionsForm : public QWidget {
    Q_OBJECT

public:
    // owner: the main window, or none; log: where a failed delete of the start-up entry is
    // noted, or none.
    explicit OptionsForm(QWidget *owner = nullptr, EventLog *log = nullptr);
    ~OptionsForm() override;

    QCheckBox *checkBox(const QString &name) const { return m_checkBoxes.value(name); }
    QLineEdit *textBox(const QString &name) const { return m_textBoxes.value(name); }
    QPushButton *cmdSave() const { return m_cmdSave; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QTabWidget *tabControl() const { return m_tabs; }
    const platform::skin::SkinFrame &skinFrame() const { return m_skin; }
    // The message of the last failed save while it is shown, or none.
    QMessageBox *saveFailureBox() const;

    void UpdateControlStates();
    void LoadProxySettings();
    void LoadSettings();
    // Writes every value; true when all were stored.
    bool SaveAll();

signals:
    // The window was closed (saved, cancelled or by its frame) and is to be unloaded.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGeneralTab();
    QWidget *buildFtpTab();
    QWidget *buildProxyTab();
    QWidget *buildDownloadsTab();
    QCheckBox *addCheckBox(QWidget *page, const char *name, const QString &text, int top, int left = 12);
    QLineEdit *addTextBox(
        QWidget *page, const char *name, const QString &tip, const QRect &place, bool numbers);
    void onStartUpBoxToggled(bool checked);
    void save();
    void showSaveFailure(const QString &text);

    EventLog *m_log;
    platform::skin::SkinFrame m_skin;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_cmdSave = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QMap<QString, QCheckBox *> m_checkBoxes;
    QMap<QString, QLineEdit *> m_textBoxes;
    QPointer<QMessageBox> m_saveFailure;
};
