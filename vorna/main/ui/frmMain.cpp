#include "frmMain.h"

#include "ClipboardUrl.h"
#include "DownloadController.h"
#include "EventLogWindow.h"
#include "OptionsWindow.h"
#include "PROBas.h"
#include "ProgramIcons.h"
#include "ProgressPicture.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "Skin.h"
#include "SkinColour.h"
#include "UrlBox.h"
#include "screen/Twips.h"
#include "shell/ShellOpen.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

using platform::screen::twips;

const QString frmMain::kProductWebSite = QStringLiteral("http://www.vornafetch.com/");

namespace {

// The client area below the menu bar, in twips: the toolbar takes its top 504, the status
// bar its bottom 252, and the controls in between keep their places on the whole area.
constexpr int kClientWidth = 8172;
constexpr int kClientHeight = 4584;
constexpr int kToolbarHeight = 504;
constexpr int kStatusBarHeight = 252;

const QString kPauseTip = QStringLiteral("Pause file transfer");
const QString kResumeTip = QStringLiteral("Resume file transfer");

// Places a control given in twips of the client area on the widget below the toolbar.
void placeOnClient(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twips(left), twips(top) - twips(kToolbarHeight), twips(width), twips(height));
}

// Places a control given in twips of its container.
void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

QLabel *newLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

frmMain::frmMain(QWidget *parent)
    // No control box; a minimize button is the way into the tray.
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("VORNA - Download Manager"));
    setWindowIcon(ProgramIcon());
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(7.8);
    setFont(verdana);

    QPalette skin = palette();
    skin.setColor(QPalette::Window, SkinColour());
    skin.setColor(QPalette::Button, SkinColour());
    setPalette(skin);
    setAutoFillBackground(true);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    client->setMinimumSize(twips(kClientWidth), twips(kClientHeight) - twips(kToolbarHeight) - twips(kStatusBarHeight));
    setCentralWidget(client);

    buildToolbar();
    buildControls(client);
    buildMenus();

    auto *statusBar1 = new QStatusBar(this);
    statusBar1->setObjectName(QStringLiteral("StatusBar1"));
    statusBar1->setSizeGripEnabled(false);
    statusBar1->setFixedHeight(twips(kStatusBarHeight));
    m_statusPanel1 = newLabel(statusBar1, "StatusBar1Panel1", QString());
    statusBar1->addWidget(m_statusPanel1, 1);
    setStatusBar(statusBar1);

    // The design size is the smallest the window takes; beyond it the controls keep their
    // proportions.
    resize(sizeHint());
    m_resizer.PrepareClass(*this);
    m_skin.setScheme(2);
    Skin(*this, m_skin);
    setMinimumSize(size());

    takeUrlFromClipboard();
    DrawProgressBar(*m_picDownloadProgress, 0);
    buildTray();
}

frmMain::~frmMain() = default;

void frmMain::buildToolbar()
{
    m_toolbar1 = new QToolBar(this);
    m_toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar1->setMovable(false);
    m_toolbar1->setFloatable(false);
    m_toolbar1->setFixedHeight(twips(kToolbarHeight));
    m_toolbar1->setIconSize(QSize(22, 22));
    m_toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar1->toggleViewAction()->setEnabled(false);
    m_toolbar1->setContextMenuPolicy(Qt::PreventContextMenu);

    const QList<QPair<QString, QString>> buttons = {
        {QStringLiteral("Run"), QStringLiteral("Run downloaded software")},
        {QStringLiteral("Download"), QStringLiteral("Download file")},
        {QStringLiteral("Pause"), kPauseTip},
        {QStringLiteral("Stop"), QStringLiteral("Stop file transfer")},
        {QString(), QString()},
        {QStringLiteral("Find"), QStringLiteral("Find files or folders")},
        {QStringLiteral("About"), QStringLiteral("About us")},
        {QStringLiteral("Settings"), QStringLiteral("Software settings")},
        {QStringLiteral("Contact"), QStringLiteral("Contact  us")},
        {QString(), QString()},
        {QStringLiteral("Help"), QStringLiteral("Help")},
    };
    for (const auto &[key, tip] : buttons) {
        if (key.isEmpty()) {
            m_toolbar1->addSeparator();
            continue;
        }
        QAction *action = m_toolbar1->addAction(ToolbarIcon(key), key);
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(tip);
        connect(action, &QAction::triggered, this, [this, key] { onToolbarAction(key); });
        m_toolbarActions.insert(key, action);
        m_toolbarKeys << key;
    }
    // Until the search and about windows exist, and until the settings window is attached.
    for (const char *later : {"Find", "About", "Settings"})
        m_toolbarActions.value(QLatin1String(later))->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, m_toolbar1);
}

void frmMain::buildControls(QWidget *client)
{
    placeOnClient(newLabel(client, "Label1", QStringLiteral("Enter the url in which the file is located:")), 0, 0,
                  3216, 192);
    placeOnClient(newLabel(client, "lblFromUrl", QStringLiteral("From Url:")), 120, 600, 972, 252);

    m_txtURL = new UrlBox(client);
    m_txtURL->setObjectName(QStringLiteral("txtURL"));
    m_txtURL->setToolTip(QStringLiteral("Download from URL"));
    placeOnClient(m_txtURL, 1200, 600, 5772, 288);

    m_cmdGetURL = new QPushButton(QStringLiteral("Clean URL"), client);
    m_cmdGetURL->setObjectName(QStringLiteral("cmdGetURL"));
    placeOnClient(m_cmdGetURL, 7080, 600, 972, 372);

    m_fraDownloadProgress = new QGroupBox(QStringLiteral("&File Download Progress"), client);
    m_fraDownloadProgress->setObjectName(QStringLiteral("fraDownloadProgress"));
    placeOnClient(m_fraDownloadProgress, 120, 960, 7932, 1932);
    QWidget *frame = m_fraDownloadProgress;

    // Places inside the frame; widths not given run up to the next control.
    place(newLabel(frame, "Label7", QStringLiteral("Saving To:")), 120, 360, 1380, 252);
    auto *lblSavingTo = newLabel(frame, "lblSavingTo", QString());
    place(lblSavingTo, 1560, 360, 6012, 252);
    place(newLabel(frame, "Label2", QStringLiteral("Status:")), 120, 720, 1140, 252);
    auto *lblRecieve = newLabel(frame, "lblRecieve", QString());
    place(lblRecieve, 1320, 720, 1380, 252);
    place(newLabel(frame, "Label3", QStringLiteral("OF")), 2760, 720, 300, 252);
    auto *lblSize = newLabel(frame, "lblSize", QString());
    place(lblSize, 3120, 720, 1140, 252);
    place(newLabel(frame, "Label4", QStringLiteral("Speed:")), 4320, 720, 1500, 252);
    auto *lblSpeed = newLabel(frame, "lblSpeed", QString());
    place(lblSpeed, 5880, 720, 1932, 252);
    place(newLabel(frame, "Label5", QStringLiteral("Time Left:")), 120, 1080, 1140, 252);
    auto *lblRemaining = newLabel(frame, "lblRemaining", QString());
    place(lblRemaining, 1320, 1080, 2940, 252);
    place(newLabel(frame, "Label6", QStringLiteral("Elapsed Time:")), 4320, 1080, 1380, 252);
    auto *lblElapsed = newLabel(frame, "lblElapsed", QString());
    place(lblElapsed, 5760, 1080, 2052, 252);
    m_valueLabels = {
        {Label::SavingTo, lblSavingTo}, {Label::Received, lblRecieve},   {Label::Size, lblSize},
        {Label::Speed, lblSpeed},       {Label::Remaining, lblRemaining}, {Label::Elapsed, lblElapsed},
    };

    m_picDownloadProgress = new ProgressPicture(frame);
    m_picDownloadProgress->setObjectName(QStringLiteral("picDownloadProgress"));
    m_picDownloadProgress->setBackColour(SkinColour());
    place(m_picDownloadProgress, 240, 1560, 7452, 255);

    m_lblStatus = newLabel(frame, "lblStatus", QString());
    m_lblStatus->setAlignment(Qt::AlignCenter);
    m_lblStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    place(m_lblStatus, 240, 1560, 7452, 252);
    m_lblStatus->hide();

    // The banner's place stays free for it.
    auto *ucAds1 = new QWidget(client);
    ucAds1->setObjectName(QStringLiteral("ucAds1"));
    placeOnClient(ucAds1, 120, 3000, 7932, 1212);
}

void frmMain::buildMenus()
{
    QMenu *mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QAction *newInstance = mnuFile->addAction(QStringLiteral("&New Instance"));
    newInstance->setObjectName(QStringLiteral("mnuNewInstance"));
    newInstance->setVisible(false);
    newInstance->setEnabled(false);
    mnuFile->addSeparator();
    m_mnuEventLog = mnuFile->addAction(QStringLiteral("&Event Log"), this, &frmMain::showEventLog);
    m_mnuEventLog->setObjectName(QStringLiteral("mnuEventLog"));
    m_mnuEventLog->setEnabled(false);
    mnuFile->addSeparator();
    QAction *exit = mnuFile->addAction(QStringLiteral("E&xit"), this, &frmMain::exitProgram);
    exit->setObjectName(QStringLiteral("mnuExit"));

    QMenu *mnuSettings = menuBar()->addMenu(QStringLiteral("&Settings"));
    mnuSettings->setObjectName(QStringLiteral("mnuSettings"));
    m_mnuOptions = mnuSettings->addAction(QStringLiteral("&Options"), this, &frmMain::showOptions);
    m_mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    m_mnuOptions->setEnabled(false); // until the settings window is attached

    QMenu *mnuAbout = menuBar()->addMenu(QStringLiteral("&About"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    QAction *aboutUs = mnuAbout->addAction(QStringLiteral("&About Us"));
    aboutUs->setObjectName(QStringLiteral("mnuAboutUs"));
    aboutUs->setEnabled(false); // until the about window exists
    QAction *visit = mnuAbout->addAction(QStringLiteral("&Visit Our Website"), this, &frmMain::openWebSite);
    visit->setObjectName(QStringLiteral("mnuVisitWebsite"));

    m_mnuPopup = new QMenu(QStringLiteral("&Popup Menu"), this);
    m_mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    m_mnuShow = m_mnuPopup->addAction(QStringLiteral("&Show"), this, &frmMain::toggleShown);
    m_mnuShow->setObjectName(QStringLiteral("mnuShow"));
    m_mnuShow->setCheckable(true);
    m_mnuShow->setChecked(true);
    m_mnuPopup->addAction(QStringLiteral("&Exit"), this, &QWidget::close);

    m_mnuPopupLeft = new QMenu(QStringLiteral("&Popup Menu Left"), this);
    m_mnuPopupLeft->setObjectName(QStringLiteral("mnuPopupLeft"));
    m_mnuPopupLeft->addAction(QStringLiteral("&About"))->setEnabled(false);
    m_mnuPopupLeft->addAction(m_mnuEventLog);
    m_mnuPopupOptions = m_mnuPopupLeft->addAction(QStringLiteral("&Options"), this, &frmMain::showOptions);
    m_mnuPopupOptions->setObjectName(QStringLiteral("mnuPopupOptions"));
    m_mnuPopupOptions->setEnabled(false);
    m_mnuPopupLeft->addAction(QStringLiteral("&Visit Our Website"), this, &frmMain::openWebSite);
}

void frmMain::buildTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_cSysTray1 = new QSystemTrayIcon(ProgramIcon(), this);
    m_cSysTray1->setObjectName(QStringLiteral("cSysTray1"));
    m_cSysTray1->setToolTip(settings::kApplicationTitle);
    m_cSysTray1->setContextMenu(m_mnuPopup);
    connect(m_cSysTray1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_mnuPopupLeft->popup(QCursor::pos());
        else if (reason == QSystemTrayIcon::DoubleClick)
            toggleShown();
    });
    m_cSysTray1->show();
}

void frmMain::takeUrlFromClipboard()
{
    if (!RegistrySettings().readIsNonZero(settings::kClipboard, QStringLiteral("1")))
        return;
    if (const std::optional<QString> url = ClipboardUrl(QGuiApplication::clipboard()->text()))
        m_txtURL->setText(*url);
}

void frmMain::attach(DownloadController &controller)
{
    m_controller = &controller;
    connect(m_cmdGetURL, &QPushButton::clicked, &controller, &DownloadController::CleanUrl);
    connect(m_txtURL, &UrlBox::textDropped, &controller, &DownloadController::OnUrlDropped);
    connect(&controller, &DownloadController::openRequested, this,
            [](const QString &target) { platform::shell::ShellOpen(target); });
}

void frmMain::attachEventLog(EventLogWindow &log)
{
    m_eventLog = &log;
    m_mnuEventLog->setEnabled(true);
}

void frmMain::attachOptions(OptionsWindow &options)
{
    m_options = &options;
    for (QAction *entry : {m_toolbarActions.value(QStringLiteral("Settings")), m_mnuOptions, m_mnuPopupOptions})
        entry->setEnabled(true);
}

void frmMain::showOptions()
{
    if (m_options)
        m_options->show();
}

QStringList frmMain::toolbarKeys() const
{
    return m_toolbarKeys;
}

void frmMain::onToolbarAction(const QString &key)
{
    if (key == QLatin1String("Contact") || key == QLatin1String("Help")) {
        openWebSite();
        return;
    }
    if (key == QLatin1String("Settings")) {
        showOptions();
        return;
    }
    if (m_controller)
        m_controller->onToolbarButton(key);
}

void frmMain::openWebSite()
{
    platform::shell::ShellOpen(kProductWebSite);
}

void frmMain::showEventLog()
{
    if (m_eventLog)
        m_eventLog->show();
}

void frmMain::setButtonEnabled(const QString &key, bool enabled)
{
    if (QAction *action = m_toolbarActions.value(key))
        action->setEnabled(enabled);
}

void frmMain::setPauseButtonPaused(bool paused)
{
    QAction *pause = m_toolbarActions.value(QStringLiteral("Pause"));
    pause->setIcon(ToolbarIcon(paused ? QStringLiteral("Resume") : QStringLiteral("Pause")));
    pause->setToolTip(paused ? kResumeTip : kPauseTip);
}

void frmMain::setStatusBarText(const QString &text)
{
    m_statusPanel1->setText(text);
}

QString frmMain::statusBarText() const
{
    return m_statusPanel1->text();
}

void frmMain::showStatusLabel(const QString &text)
{
    m_picDownloadProgress->hide();
    m_lblStatus->setText(text);
    m_lblStatus->show();
}

void frmMain::showProgressBar()
{
    m_lblStatus->hide();
    m_picDownloadProgress->show();
}

void frmMain::setLabelText(Label label, const QString &text)
{
    if (QLabel *target = m_valueLabels.value(label))
        target->setText(text);
}

void frmMain::drawProgressBar(qint16 percent)
{
    // The bar shows whole percents: the many ticks that change none repaint nothing.
    if (std::clamp<qint16>(percent, 0, 100) == m_picDownloadProgress->lastPercent())
        return;
    DrawProgressBar(*m_picDownloadProgress, percent);
}

void frmMain::bringToFront()
{
    BringToFront(*this);
}

QString frmMain::urlText() const
{
    return m_txtURL->text();
}

void frmMain::setUrlText(const QString &text)
{
    m_txtURL->setText(text);
}

void frmMain::setBusyCursor(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void frmMain::toggleShown()
{
    if (isVisible()) {
        hide();
    } else {
        showNormal();
        raise();
        activateWindow();
    }
    m_mnuShow->setChecked(isVisible());
}

void frmMain::exitProgram()
{
    if (m_cSysTray1)
        m_cSysTray1->hide();
    close();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Whatever runs ends now, an FTP transfer waiting below this call included; the
    // partial file keeps what was written and a later download offers to resume it.
    if (m_controller)
        m_controller->Shutdown();
    event->accept();
    emit exitRequested();
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Minimized, the window goes to the tray instead (changeEvent).
    if (!isMinimized())
        m_resizer.ResizeControls();
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimized, the window lives in the tray only; without a tray it stays a normal
    // minimized window, or it could not be brought back.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_cSysTray1) {
        QTimer::singleShot(0, this, [this] {
            hide();
            m_mnuShow->setChecked(false);
        });
    }
}
