#pragma once

#include "DownloadView.h"
#include "clsResizer.h"
#include "skin/SkinFrame.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>

class DownloadController;
class EventLogWindow;
class OptionsWindow;
class ProgressPicture;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QToolBar;
class UrlBox;

// The main window: the download window's controls at their places, its toolbar, menus,
// status bar and tray icon. It shows what the DownloadController tells it (the view) and
// hands every command to the controller; it decides nothing about a transfer itself.
class frmMain : public QMainWindow, public DownloadView {
    Q_OBJECT

public:
    // The product's web site: "Contact", "Help" and "Visit Our Website" open it.
    static const QString kProductWebSite;

    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Hands the toolbar, the URL box and "Clean URL" to the controller, and opens what it
    // asks to be opened.
    void attach(DownloadController &controller);
    // The "Event Log" entries show this log's window.
    void attachEventLog(EventLogWindow &log);
    // The "Settings" button and both "&Options" entries show this settings window.
    void attachOptions(OptionsWindow &options);

    // DownloadView
    void setButtonEnabled(const QString &key, bool enabled) override;
    void setPauseButtonPaused(bool paused) override;
    void setStatusBarText(const QString &text) override;
    void showStatusLabel(const QString &text) override;
    void showProgressBar() override;
    void setLabelText(Label label, const QString &text) override;
    void drawProgressBar(qint16 percent) override;
    void bringToFront() override;
    QString urlText() const override;
    void setUrlText(const QString &text) override;
    void setBusyCursor(bool busy) override;

    // The toolbar's action for a key ("Run", ... "Help"), or none.
    QAction *toolbarAction(const QString &key) const { return m_toolbarActions.value(key); }
    QStringList toolbarKeys() const;
    QString statusBarText() const;
    ProgressPicture *picDownloadProgress() const { return m_picDownloadProgress; }
    UrlBox *txtURL() const { return m_txtURL; }
    QSystemTrayIcon *trayIcon() const { return m_cSysTray1; }
    QAction *mnuShow() const { return m_mnuShow; }

    // "E&xit": the tray icon goes, the socket closes, the program ends.
    void exitProgram();
    // "&Show" and a double click on the tray icon: show or hide the window.
    void toggleShown();

signals:
    // The window has been closed: the program ends.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControls(QWidget *client);
    void buildToolbar();
    void buildMenus();
    void buildTray();
    void takeUrlFromClipboard();
    void onToolbarAction(const QString &key);
    void openWebSite();
    void showEventLog();
    void showOptions();

    QPointer<DownloadController> m_controller;
    QPointer<EventLogWindow> m_eventLog;
    QPointer<OptionsWindow> m_options;
    clsResizer m_resizer;
    platform::skin::SkinFrame m_skin;

    QToolBar *m_toolbar1 = nullptr;
    QMap<QString, QAction *> m_toolbarActions;
    QStringList m_toolbarKeys;
    UrlBox *m_txtURL = nullptr;
    QPushButton *m_cmdGetURL = nullptr;
    QGroupBox *m_fraDownloadProgress = nullptr;
    QMap<Label, QLabel *> m_valueLabels;
    ProgressPicture *m_picDownloadProgress = nullptr;
    QLabel *m_lblStatus = nullptr;
    QLabel *m_statusPanel1 = nullptr;

    QAction *m_mnuEventLog = nullptr;
    QAction *m_mnuShow = nullptr;
    QAction *m_mnuOptions = nullptr;
    QAction *m_mnuPopupOptions = nullptr;
    QMenu *m_mnuPopup = nullptr;
    QMenu *m_mnuPopupLeft = nullptr;
    QSystemTrayIcon *m_cSysTray1 = nullptr;
};
