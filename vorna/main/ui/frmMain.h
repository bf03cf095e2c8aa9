#pragma once

#include "DownloadView.h"
#include "clsResizer.h"
#include "skin/SkinFrame.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QTimer>

#include <optional>

class DownloadController;
class ElidedLabel;
class EventLogWindow;
class OptionsWindow;
class SettingsStore;
class frmAbout;
class ProgressPicture;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class UrlBox;

namespace platform::banner {
class ucAds;
}
namespace platform::tray {
class SysTray;
}

// The main window: the download window's controls at their places, its toolbar, menus,
// status bar, banner and tray icon, and the program's life from load to end. It shows
// what the DownloadController tells it (the view) and hands every command to the
// controller; it decides nothing about a transfer itself.
class frmMain : public QMainWindow, public DownloadView {
    Q_OBJECT

public:
    // The about window opens by itself once, this long after the window has loaded.
    static constexpr int kAboutDelayMs = 20000;
    // Where the banner's remote page would come from; none, so the banner never asks a
    // server for anything.
    static const QString kBannerRemotePage;

    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Hands the toolbar, the URL box and "Clean URL" to the controller, and opens what it
    // asks to be opened.
    void attach(DownloadController &controller);
    // The "Event Log" entries show this log's window.
    void attachEventLog(EventLogWindow &log);
    // The "Settings" button and both "&Options" entries show this settings window.
    void attachOptions(OptionsWindow &options);
    // The list of downloads: "&Downloads" (File menu, tray menu, a toolbar button, Ctrl+J)
    // asks for its window, and "Add to &List" (File menu, Ctrl+L) queues the URL box's
    // address without a dialog.
    void attachDownloadList();
    // The settings the load reads ("Clipboard", "Add To Startup"); the registry's until
    // others are attached.
    void attachSettings(const SettingsStore &settings) { m_settings = &settings; }

    // The window's load, once its controller is attached: banner, skin, colours, the
    // clipboard's address, the start-up entry, an empty bar, the tray icon, and the
    // countdown to the about window.
    void Form_Load();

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
    platform::tray::SysTray *cSysTray1() const { return m_cSysTray1; }
    platform::banner::ucAds *ucAds1() const { return m_ucAds1; }
    QAction *mnuShow() const { return m_mnuShow; }
    QMenu *mnuPopup() const { return m_mnuPopup; }
    QMenu *mnuPopupLeft() const { return m_mnuPopupLeft; }
    QTimer &msgtimer() { return m_msgtimer; }
    // The about window while it is open.
    frmAbout *aboutWindow() const;

    // Started by the session's start-up entry: minimized without taking the focus, which
    // is the tray, or the task bar where there is no tray.
    void showMinimizedAtStart();

    // "E&xit": the countdown stops, banner and tray icon go, and the window unloads, which
    // ends the program.
    void exitProgram();
    // "&Show" and tray event 12: show or hide the window.
    void toggleShown();
    // Tray event 11: the popup of the button (1 left, 2 right).
    void onTrayEvent11(int button);
    // The about window, modeless and without owner; one at a time. The countdown opens it
    // the same way, unless the program started minimized.
    void showAbout();
    // The settings window ("Settings", both "&Options").
    void showOptions();

signals:
    // The window has been unloaded: whatever transfers ends and the program ends.
    void exitRequested();
    void downloadListRequested();
    void addToListRequested(const QString &url);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls(QWidget *client);
    void buildToolbar();
    void buildMenus();
    void buildTray();
    void setTabOrder();
    void colourControls();
    void takeUrlFromClipboard();
    void addToStartupAsSet();
    void onToolbarAction(const QString &key);
    void openWebSite();
    void showEventLog();
    void minimizeToTray();
    void showFindFiles();
    void onMsgTimer();
    void Form_Resize();
    // What the unload of the window does, once, whichever way it came.
    void unload();

    // The load's skin steps: the resizer records the design layout, then the frame is
    // drawn from the skin bitmaps.
    void attachResizer();
    void applySkin();
    void resizeControls();
    void releaseResizer();
    // The settings window's start-up box; looking at it loads that window hidden.
    bool startupBoxChecked();

    QPointer<DownloadController> m_controller;
    QPointer<EventLogWindow> m_eventLog;
    QPointer<OptionsWindow> m_options;
    const SettingsStore *m_settings;
    QPointer<frmAbout> m_frmAbout;
    // Created at load, released at exit and unload.
    std::optional<clsResizer> m_resizer;
    platform::skin::SkinFrame m_skin;

    QToolBar *m_toolbar1 = nullptr;
    QMap<QString, QAction *> m_toolbarActions;
    QStringList m_toolbarKeys;
    UrlBox *m_txtURL = nullptr;
    QPushButton *m_cmdGetURL = nullptr;
    QGroupBox *m_fraDownloadProgress = nullptr;
    QMap<Label, QLabel *> m_valueLabels;
    ElidedLabel *m_lblSavingTo = nullptr;
    ProgressPicture *m_picDownloadProgress = nullptr;
    QLabel *m_lblStatus = nullptr;
    QLabel *m_statusPanel1 = nullptr;
    platform::banner::ucAds *m_ucAds1 = nullptr;

    QMenu *m_mnuFile = nullptr;
    QAction *m_mnuEventLog = nullptr;
    QAction *m_mnuShow = nullptr;
    QAction *m_mnuOptions = nullptr;
    QAction *m_mnuPopupOptions = nullptr;
    QMenu *m_mnuPopup = nullptr;
    QMenu *m_mnuPopupLeft = nullptr;
    platform::tray::SysTray *m_cSysTray1 = nullptr;
    QTimer m_msgtimer;
    bool m_unloaded = false;
};
