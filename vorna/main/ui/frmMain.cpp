/*
 * Builds and runs the program's main download window. The constructor lays out the toolbar,
 * controls, menus, tray icon and status bar in twips. Form_Load must follow once the controller is
 * attached, and it starts the banner, resizer, skin, clipboard address, start-up entry and the
 * about countdown. Toolbar commands pass through onToolbarAction: the window's own (web site,
 * find, about, settings) are handled here and the rest go to the DownloadController, which drives
 * the display back through the DownloadView overrides. State changes and resizes funnel into
 * Form_Resize, and every way of closing reaches unload exactly once, which emits exitRequested.
 */
#include "frmMain.h"

#include "ClipboardUrl.h"
#include "DownloadController.h"
#include "ElidedLabel.h"
#include "EventLogWindow.h"
#include "Globals.h"
#include "OpenOrSay.h"
#include "OptionsWindow.h"
#include "PROBas.h"
#include "ProductLinks.h"
#include "ProgramIcons.h"
#include "ProgressPicture.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "ShowInFront.h"
#include "Skin.h"
#include "SkinColour.h"
#include "UrlBox.h"
#include "banner/ucAds.h"
#include "frmAbout.h"
#include "screen/Twips.h"
#include "shell/FindFiles.h"
#include "tray/SysTray.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

using platform::screen::twips;

const QString frmMain::kBannerRemotePage;

namespace {

// The settings of a window that was given none: the program's own.
const SettingsStore &registrySettings()
{
    // Built on first use and kept for the program's life, so m_settings can point at it from
    // construction until attachSettings replaces it.
    static const RegistrySettings settings;
    return settings;
}

// The client area below the menu bar, in twips: the toolbar takes its top 504, the status
// bar its bottom 252, and the controls in between keep their places on the whole area.
constexpr int kClientWidth = 8172;
// The client widget's minimum height leaves out the toolbar and status bar: 4584 - 504 - 252 =
// 3828 twips.
constexpr int kClientHeight = 4584;
constexpr int kToolbarHeight = 504;
constexpr int kStatusBarHeight = 252;
// The banner's size and top on the client area.
constexpr int kBannerWidth = 7932;
constexpr int kBannerHeight = 1212;
constexpr int kBannerTop = 3000;
constexpr int kBannerRefreshMs = 30000;

// The Pause button's tooltip swaps between this and kResumeTip in setPauseButtonPaused, so both
// texts must stay in step with the icon chosen there.
const QString kPauseTip = QStringLiteral("Pause file transfer");

const QString kResumeTip = QStringLiteral("Resume file transfer");

// Places a control given in twips of the client area on the widget below the toolbar.
void placeOnClient(QWidget *widget, int left, int top, int width, int height)
{
    // Positions are measured on the whole client area, but the widget begins below the toolbar, so
    // the toolbar's height comes off the top. lblFromUrl at top 600 lands at twips(600) -
    // twips(504) on the widget.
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

// Builds every control, menu and the tray icon but starts nothing: the banner, skin, resizer and
// countdown wait for Form_Load.
frmMain::frmMain(QWidget *parent)
    // No control box; a minimize button is the way into the tray.
    : QMainWindow(
        parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
    , m_settings(&registrySettings())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("VORNA - Download Manager"));
    setWindowIcon(ProgramIcon());
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(7.8);
    setFont(verdana);

    // The central widget holds the URL row, the progress frame and the banner, all placed by
    // absolute geometry rather than by layouts.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    client->setMinimumSize(
        twips(kClientWidth), twips(kClientHeight) - twips(kToolbarHeight) - twips(kStatusBarHeight));
    setCentralWidget(client);

    // The toolbar and controls must exist before setTabOrder, which chains the URL box, "Clean
    // URL" and the toolbar buttons recorded in m_toolbarKeys.
    buildToolbar();
    buildControls(client);
    buildMenus();
    buildTray();
    setTabOrder();

    auto *statusBar1 = new QStatusBar(this);
    statusBar1->setObjectName(QStringLiteral("StatusBar1"));
    statusBar1->setSizeGripEnabled(false);
    statusBar1->setFixedHeight(twips(kStatusBarHeight));
    m_statusPanel1 = newLabel(statusBar1, "StatusBar1Panel1", QString());
    // Stretch 1 lets the single panel take the whole width of the status bar.
    statusBar1->addWidget(m_statusPanel1, 1);
    setStatusBar(statusBar1);

    // The design size; the load makes it the smallest the window takes, beyond which the
    // controls keep their proportions.
    resize(sizeHint());

    m_msgtimer.setObjectName(QStringLiteral("msgtimer"));
    // The timer fires once: onMsgTimer stops it first thing, and showMinimizedAtStart and
    // exitProgram stop it before it can fire.
    m_msgtimer.setInterval(kAboutDelayMs);
    connect(&m_msgtimer, &QTimer::timeout, this, &frmMain::onMsgTimer);
}

// Order matters here. The resizer records the design layout before the skin changes the frame, and
// the skin sets the minimum size from the skinned window. The bar starts drawn at 0, and the
// countdown starts last, so the about window comes kAboutDelayMs after load.
void frmMain::Form_Load()
{
    m_ucAds1->setDisplay(true);
    m_ucAds1->setRefresh(kBannerRefreshMs);
    // A file URL built from the program's own folder, so the banner's local page is read from
    // disk.
    m_ucAds1->setLocalWebPage(
        QStringLiteral("file://") + Globals::AppFilePath(QStringLiteral("Banners/index.html")));
    m_ucAds1->setRemoteWebPage(kBannerRemotePage);
    attachResizer();
    applySkin();
    colourControls();
    takeUrlFromClipboard();
    addToStartupAsSet();
    DrawProgressBar(*m_picDownloadProgress, 0);
    m_cSysTray1->setIntray(true);
    m_msgtimer.start();
}

void frmMain::attachResizer()
{
    // emplace replaces any earlier resizer, so a second load records the layout afresh instead of
    // keeping the old one.
    m_resizer.emplace().PrepareClass(*this);
}

void frmMain::applySkin()
{
    m_skin.setScheme(2);
    Skin(*this, m_skin);
    // The design size, frame included, is the smallest the window takes.
    setMinimumSize(size());
}

void frmMain::colourControls()
{
    // Controls are found by object name, so renaming any of these objectNames in buildControls
    // silently drops that control from colouring.
    ColourControls(*this,
        { QStringLiteral("Label1"), QStringLiteral("Label2"), QStringLiteral("Label3"),
            QStringLiteral("Label4"), QStringLiteral("Label5"), QStringLiteral("Label6"),
            QStringLiteral("Label7"), QStringLiteral("lblElapsed"), QStringLiteral("lblFromUrl"),
            QStringLiteral("lblRecieve"), QStringLiteral("lblRemaining"), QStringLiteral("lblSavingTo"),
            QStringLiteral("lblSize"), QStringLiteral("lblSpeed"), QStringLiteral("lblStatus"),
            QStringLiteral("fraDownloadProgress"), QStringLiteral("picDownloadProgress"),
            QStringLiteral("cmdGetURL") });
    SetBackColour(*this, SkinColour());
}

void frmMain::resizeControls()
{
    // Before load and after unload there is no resizer, and a resize then leaves the controls
    // where they were placed.
    if (m_resizer)
        m_resizer->ResizeControls();
}

void frmMain::releaseResizer()
{
    m_resizer.reset();
}

bool frmMain::startupBoxChecked()
{
    // False until attachOptions has run, because the QPointer reads null before then.
    return m_options && m_options->startUpBoxChecked();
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
    // With the view action disabled and no context menu, the user has no way to hide the toolbar.
    m_toolbar1->toggleViewAction()->setEnabled(false);
    m_toolbar1->setContextMenuPolicy(Qt::PreventContextMenu);

    struct Button {
        QString key;
        QString tip;
        QKeySequence shortcut; // every command can be given without the mouse
    };
    // Entries with an empty key become separators; the order here is the toolbar's order and,
    // through m_toolbarKeys, the tab order.
    const QList<Button> buttons = {
        { QStringLiteral("Run"), QStringLiteral("Run downloaded software"),
            QKeySequence(Qt::CTRL | Qt::Key_R) },
        { QStringLiteral("Download"), QStringLiteral("Download file"), QKeySequence(Qt::CTRL | Qt::Key_D) },
        { QStringLiteral("Pause"), kPauseTip, QKeySequence(Qt::CTRL | Qt::Key_P) },
        { QStringLiteral("Stop"), QStringLiteral("Stop file transfer"), QKeySequence(Qt::CTRL | Qt::Key_T) },
        {},
        { QStringLiteral("Find"), QStringLiteral("Find files or folders"),
            QKeySequence(Qt::CTRL | Qt::Key_F) },
        { QStringLiteral("About"), QStringLiteral("About us"), QKeySequence(Qt::CTRL | Qt::Key_B) },
        { QStringLiteral("Settings"), QStringLiteral("Software settings"),
            QKeySequence(Qt::CTRL | Qt::Key_O) },
        { QStringLiteral("Contact"), QStringLiteral("Contact  us"), QKeySequence(Qt::CTRL | Qt::Key_M) },
        {},
        { QStringLiteral("Help"), QStringLiteral("Help"), QKeySequence(Qt::Key_F1) },
    };
    for (const Button &button : buttons) {
        if (button.key.isEmpty()) {
            m_toolbar1->addSeparator();
            continue;
        }
        const QString key = button.key;
        QAction *action = m_toolbar1->addAction(ToolbarIcon(key), key);
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(button.tip);
        action->setShortcut(button.shortcut);
        // The key is captured by value, so each action reports its own key even though the loop
        // variable moves on.
        connect(action, &QAction::triggered, this, [this, key] { onToolbarAction(key); });
        m_toolbarActions.insert(key, action);
        m_toolbarKeys << key;
        // Tab reaches the buttons too; Space presses the one with the focus.
        if (QWidget *widget = m_toolbar1->widgetForAction(action)) {
            widget->setObjectName(QStringLiteral("button") + key);
            widget->setFocusPolicy(Qt::TabFocus);
        }
    }
    // Until the settings window is attached.
    m_toolbarActions.value(QStringLiteral("Settings"))->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, m_toolbar1);
}

void frmMain::buildControls(QWidget *client)
{
    // Its place lies under the toolbar, where it was never seen: hidden, it is no control cut
    // off at the client's top edge.
    QLabel *label1
        = newLabel(client, "Label1", QStringLiteral("Enter the url in which the file is located:"));
    placeOnClient(label1, 0, 0, 3216, 192);
    label1->hide();
    placeOnClient(newLabel(client, "lblFromUrl", QStringLiteral("From Url:")), 120, 600, 972, 252);

    m_txtURL = new UrlBox(client);
    m_txtURL->setObjectName(QStringLiteral("txtURL"));
    m_txtURL->setToolTip(QStringLiteral("Download from URL"));
    placeOnClient(m_txtURL, 1200, 600, 5772, 288);

    m_cmdGetURL = new QPushButton(QStringLiteral("Clean URL"), client);
    m_cmdGetURL->setObjectName(QStringLiteral("cmdGetURL"));
    // 360 high, not 372: its lower edge ends where the frame below begins. Reaching 12 twips
    // into the frame, it was cut off by it, the more the larger the window.
    placeOnClient(m_cmdGetURL, 7080, 600, 972, 360);

    m_fraDownloadProgress = new QGroupBox(QStringLiteral("&File Download Progress"), client);
    m_fraDownloadProgress->setObjectName(QStringLiteral("fraDownloadProgress"));
    // The frame's children are placed with place(), in twips relative to the frame rather than to
    // the client area.
    placeOnClient(m_fraDownloadProgress, 120, 960, 7932, 1932);
    QWidget *frame = m_fraDownloadProgress;

    // Places inside the frame; widths not given run up to the next control.
    place(newLabel(frame, "Label7", QStringLiteral("Saving To:")), 120, 360, 1380, 252);
    // The target path can be long, so it goes to an ElidedLabel that holds the full text and shows
    // what fits.
    m_lblSavingTo = new ElidedLabel(frame);
    m_lblSavingTo->setObjectName(QStringLiteral("lblSavingTo"));
    place(m_lblSavingTo, 1560, 360, 6012, 252);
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
    // Maps each DownloadView label to its widget for setLabelText. SavingTo is left out on purpose
    // because it takes the elided path instead.
    m_valueLabels = {
        { Label::Received, lblRecieve },
        { Label::Size, lblSize },
        { Label::Speed, lblSpeed },
        { Label::Remaining, lblRemaining },
        { Label::Elapsed, lblElapsed },
    };

    m_picDownloadProgress = new ProgressPicture(frame);
    m_picDownloadProgress->setObjectName(QStringLiteral("picDownloadProgress"));
    m_picDownloadProgress->setBackColour(SkinColour());
    // The progress picture and lblStatus share one place in the frame; showStatusLabel and
    // showProgressBar keep exactly one of them visible.
    place(m_picDownloadProgress, 240, 1560, 7452, 255);

    m_lblStatus = newLabel(frame, "lblStatus", QString());
    m_lblStatus->setAlignment(Qt::AlignCenter);
    m_lblStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    place(m_lblStatus, 240, 1560, 7452, 252);
    m_lblStatus->hide();

    m_ucAds1 = new platform::banner::ucAds(client);
    m_ucAds1->setObjectName(QStringLiteral("ucAds1"));
    // Form_Resize later resets the banner to this size and aligns its left edge with the frame.
    placeOnClient(m_ucAds1, 120, kBannerTop, kBannerWidth, kBannerHeight);

    // Enter in the box starts the download as the "Download" button does.
    connect(m_txtURL, &QLineEdit::returnPressed, this,
        [this] { m_toolbarActions.value(QStringLiteral("Download"))->trigger(); });
    // The frame's "&File" gives way to the menu's: Alt+F opens the menu.
    m_fraDownloadProgress->installEventFilter(this);
}

void frmMain::setTabOrder()
{
    // Chains the URL box, then "Clean URL", then each toolbar button in m_toolbarKeys order.
    // attachDownloadList later fits its button into this chain.
    QList<QWidget *> order = { m_txtURL, m_cmdGetURL };
    for (const QString &key : m_toolbarKeys)
        order << m_toolbar1->widgetForAction(m_toolbarActions.value(key));
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // The URL box gets the first focus, so typing or pasting an address works at once.
    m_txtURL->setFocus();
}

void frmMain::buildMenus()
{
    QMenu *mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    m_mnuFile = mnuFile;
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QAction *newInstance = mnuFile->addAction(QStringLiteral("&New Instance"));
    newInstance->setObjectName(QStringLiteral("mnuNewInstance"));
    // Kept in the menu but never shown or usable.
    newInstance->setVisible(false);
    newInstance->setEnabled(false);
    QAction *toTray = mnuFile->addAction(QStringLiteral("&Minimize To Tray"), this, &frmMain::minimizeToTray);
    toTray->setObjectName(QStringLiteral("mnuMinimizeToTray"));
    m_mnuEventLog = mnuFile->addAction(QStringLiteral("&Event Log"), this, &frmMain::showEventLog);
    m_mnuEventLog->setObjectName(QStringLiteral("mnuEventLog"));
    // Stays disabled until attachEventLog gives it a window to show; the left tray menu's entry
    // follows this state.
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
    QAction *aboutUs = mnuAbout->addAction(QStringLiteral("&About Us"), this, &frmMain::showAbout);
    aboutUs->setObjectName(QStringLiteral("mnuAboutUs"));
    QAction *visit = mnuAbout->addAction(QStringLiteral("&Visit Our Website"), this, &frmMain::openWebSite);
    visit->setObjectName(QStringLiteral("mnuVisitWebsite"));

    m_mnuPopup = new QMenu(QStringLiteral("&Popup Menu"), this);
    m_mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    // Checkable so it mirrors whether the window is visible; toggleShown and Form_Resize keep it
    // in step.
    m_mnuShow = m_mnuPopup->addAction(QStringLiteral("&Show"), this, &frmMain::toggleShown);
    m_mnuShow->setObjectName(QStringLiteral("mnuShow"));
    m_mnuShow->setCheckable(true);
    m_mnuShow->setChecked(true);
    // A close request, as any other: the unload follows.
    m_mnuPopup->addAction(QStringLiteral("&Exit"), this, &QWidget::close)
        ->setObjectName(QStringLiteral("mnuTrayExit"));

    // The left-button tray menu; onTrayEvent11 chooses between this one and m_mnuPopup.
    m_mnuPopupLeft = new QMenu(QStringLiteral("&Popup Menu Left"), this);
    m_mnuPopupLeft->setObjectName(QStringLiteral("mnuPopupLeft"));
    m_mnuPopupLeft->addAction(QStringLiteral("&About"), this, &frmMain::showAbout);
    QAction *eventLog = m_mnuPopupLeft->addAction(QStringLiteral("&Event Log"), this, &frmMain::showEventLog);
    // The left menu's Event Log follows the File menu's entry. The explicit copy below sets the
    // starting state, because the signal only reports later changes.
    connect(m_mnuEventLog, &QAction::enabledChanged, eventLog, &QAction::setEnabled);
    eventLog->setEnabled(m_mnuEventLog->isEnabled());
    m_mnuPopupOptions = m_mnuPopupLeft->addAction(QStringLiteral("&Options"), this, &frmMain::showOptions);
    m_mnuPopupOptions->setObjectName(QStringLiteral("mnuPopupOptions"));
    m_mnuPopupOptions->setEnabled(false); // until the settings window is attached
    m_mnuPopupLeft->addAction(QStringLiteral("&Visit Our Website"), this, &frmMain::openWebSite);
}

void frmMain::buildTray()
{
    // Clicks on the tray icon arrive as trayEvent11 (a button number, which opens a popup) and
    // trayEvent12 (which shows or hides the window).
    m_cSysTray1 = new platform::tray::SysTray(this);
    m_cSysTray1->setObjectName(QStringLiteral("cSysTray1"));
    m_cSysTray1->setIcon(ProgramIcon());
    m_cSysTray1->setToolTip(settings::kApplicationTitle);
    connect(m_cSysTray1, &platform::tray::SysTray::trayEvent11, this, &frmMain::onTrayEvent11);
    connect(m_cSysTray1, &platform::tray::SysTray::trayEvent12, this, &frmMain::toggleShown);
}

void frmMain::onTrayEvent11(int button)
{
    // Any button number other than left or right leaves popup null, and nothing opens.
    QMenu *popup = nullptr;
    if (button == platform::tray::SysTray::kRightButton)
        popup = m_mnuPopup;
    else if (button == platform::tray::SysTray::kLeftButton)
        popup = m_mnuPopupLeft;
    if (popup)
        popup->popup(QCursor::pos());
}

void frmMain::addToStartupAsSet()
{
    // Either the stored setting or the settings window's box leads to an AddToStartup call; before
    // attachOptions, only the stored setting counts.
    if (m_settings->readIsOne(settings::kAddToStartup, QStringLiteral("0")))
        Globals::AddToStartup();
    if (startupBoxChecked())
        Globals::AddToStartup();
}

void frmMain::takeUrlFromClipboard()
{
    if (!m_settings->readIsNonZero(settings::kClipboard, QStringLiteral("1")))
        return;
    // The box's text changes only when ClipboardUrl returns an address; otherwise the box keeps
    // what it had.
    if (const std::optional<QString> url = ClipboardUrl(QGuiApplication::clipboard()->text()))
        m_txtURL->setText(*url);
}

void frmMain::attach(DownloadController &controller)
{
    // Held as a QPointer, so onToolbarAction and showFindFiles see null rather than a dangling
    // object if the controller goes away.
    m_controller = &controller;
    connect(m_cmdGetURL, &QPushButton::clicked, &controller, &DownloadController::CleanUrl);
    connect(m_txtURL, &UrlBox::textDropped, &controller, &DownloadController::OnUrlDropped);
    connect(&controller, &DownloadController::openRequested, this,
        [this](const QString &target) { OpenOrSay(this, target); });
}

void frmMain::attachEventLog(EventLogWindow &log)
{
    m_eventLog = &log;
    m_mnuEventLog->setEnabled(true);
}

void frmMain::attachDownloadList()
{
    const QString key = QStringLiteral("Downloads");
    auto *show = new QAction(ToolbarIcon(key), key, this);
    show->setObjectName(QStringLiteral("mnuDownloads"));
    show->setData(key);
    show->setText(QStringLiteral("&Downloads"));
    show->setToolTip(QStringLiteral("Show the list of downloads"));
    show->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    connect(show, &QAction::triggered, this, &frmMain::downloadListRequested);
    auto *add = new QAction(QStringLiteral("Add to &List"), this);
    add->setObjectName(QStringLiteral("mnuAddToList"));
    add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // The URL is read when the action fires, not when it is created.
    connect(add, &QAction::triggered, this, [this] { emit addToListRequested(urlText()); });

    // Beside the transfer's own buttons, before the first separator.
    const QList<QAction *> buttons = m_toolbar1->actions();
    // With the toolbar Run, Download, Pause, Stop, separator, the first separator sits at index 4.
    // The button goes in before it, key "Downloads" goes to m_toolbarKeys index 4 after "Stop",
    // and Tab runs from Stop to Downloads. With no separator, a null position appends the button
    // at the end.
    const auto separator
        = std::find_if(buttons.cbegin(), buttons.cend(), [](QAction *a) { return a->isSeparator(); });
    m_toolbar1->insertAction(separator == buttons.cend() ? nullptr : *separator, show);
    m_toolbarActions.insert(key, show);
    // The index in the action list equals the index in m_toolbarKeys only because no separator
    // comes before the first one, which makes the two lists line up.
    m_toolbarKeys.insert(int(std::distance(buttons.cbegin(), separator)), key);
    if (QWidget *widget = m_toolbar1->widgetForAction(show)) {
        widget->setObjectName(QStringLiteral("button") + key);
        widget->setFocusPolicy(Qt::TabFocus);
        // Tab reaches it where it stands, not last.
        if (separator != buttons.cbegin())
            if (QWidget *before = m_toolbar1->widgetForAction(*std::prev(separator)))
                QWidget::setTabOrder(before, widget);
    }
    // Both entries go just above "Event Log" in the File menu.
    m_mnuFile->insertActions(m_mnuEventLog, { show, add });
    // Index 1 is the tray menu's Exit, so Downloads lands between Show and Exit. If the menu has
    // fewer entries, value() gives null and the action is appended.
    m_mnuPopup->insertAction(m_mnuPopup->actions().value(1), show);
}

void frmMain::attachOptions(OptionsWindow &options)
{
    m_options = &options;
    // All three ways into the settings window were disabled at build time; this is where they turn
    // on.
    for (QAction *entry :
        { m_toolbarActions.value(QStringLiteral("Settings")), m_mnuOptions, m_mnuPopupOptions })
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
    // Contact and Help both open the web site. Run, Download, Pause and Stop go to the controller,
    // and without a controller they do nothing. Downloads never comes this way because its action
    // emits downloadListRequested directly.
    if (key == QLatin1String("Contact") || key == QLatin1String("Help"))
        openWebSite();
    else if (key == QLatin1String("Find"))
        showFindFiles();
    else if (key == QLatin1String("About"))
        showAbout();
    else if (key == QLatin1String("Settings"))
        showOptions();
    else if (m_controller)
        m_controller->onToolbarButton(key);
}

void frmMain::openWebSite()
{
    OpenOrSay(this, ProductLinks::WebSite());
}

void frmMain::showFindFiles()
{
    // Search starts in the folder of the controller's last target file. With no controller or no
    // target, folder is empty and the search gets no folder.
    const QString lastTarget = m_controller ? m_controller->download().request().TargetFile : QString();
    const QString folder = lastTarget.isEmpty() ? QString() : QFileInfo(lastTarget).absolutePath();
    if (Globals::ShowFindFiles(folder))
        return;
    // The message names the folder the search fell back to: the target's folder if it exists,
    // otherwise the home folder.
    const QString start = QFileInfo(folder).isDir() ? folder : QDir::homePath();
    auto *box = new QMessageBox(QMessageBox::Warning, settings::kApplicationTitle,
        QStringLiteral("No file search could be opened: none of %1 is installed, and the folder \"%2\" "
                       "could not be shown either (%3)")
            .arg(platform::shell::FileSearchPrograms().join(QStringLiteral(", ")),
                QDir::toNativeSeparators(start), CannotOpenText(start)),
        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("cannotFindMessage"));
    SkinDialog(*box);
    // Non-modal and deleted when closed, so each failure gets its own box and none piles up in
    // memory.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void frmMain::showAbout()
{
    // m_frmAbout is a QPointer that reads null once the window object is deleted, so a
    // closed-and-deleted about window is built again here.
    if (m_frmAbout) {
        ShowInFront(*m_frmAbout);
        return;
    }
    // Created without a parent, which is why unload has to close it explicitly.
    m_frmAbout = new frmAbout();
    m_frmAbout->show();
}

frmAbout *frmMain::aboutWindow() const
{
    return m_frmAbout;
}

void frmMain::onMsgTimer()
{
    // Stopped first, so the countdown opens the about window at most once per start.
    m_msgtimer.stop();
    // Already open from a menu: that one stays, brought forward, rather than a second.
    if (m_frmAbout) {
        ShowInFront(*m_frmAbout);
        return;
    }
    // As from the menu: modeless, so Exit, the tray's menus and a transfer's questions
    // stay within reach while it stands.
    showAbout();
}

void frmMain::showEventLog()
{
    if (m_eventLog)
        m_eventLog->show();
}

void frmMain::setButtonEnabled(const QString &key, bool enabled)
{
    // An unknown key finds no action and is ignored.
    if (QAction *action = m_toolbarActions.value(key))
        action->setEnabled(enabled);
}

void frmMain::setPauseButtonPaused(bool paused)
{
    QAction *pause = m_toolbarActions.value(QStringLiteral("Pause"));
    // Only the icon and tooltip change; the key, the shortcut and the command the controller
    // receives all stay "Pause".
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
    // Hides the bar before showing the text, since both occupy the same place in the frame.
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
    // SavingTo keeps its full path in the elided label. Any other label missing from m_valueLabels
    // finds null and is ignored.
    if (label == Label::SavingTo)
        m_lblSavingTo->setFullText(text);
    else if (QLabel *target = m_valueLabels.value(label))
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
    // A cursor set on the window covers its child controls as well, until unsetCursor restores the
    // default.
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void frmMain::toggleShown()
{
    // Before a hidden window is shown again, minimized, maximized and full-screen are all cleared,
    // so it reappears at its normal size rather than straight back into the tray.
    if (!isVisible())
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    setVisible(!isVisible());
    // Raised and activated only when it has just become visible.
    if (isVisible()) {
        raise();
        activateWindow();
    }
    m_mnuShow->setChecked(isVisible());
}

void frmMain::showMinimizedAtStart()
{
    // Started with the session, the program waits unseen: nothing comes up by itself.
    m_msgtimer.stop();
    // With a tray icon the window is never shown at all: Show is unchecked and the banner stays
    // off until the window appears.
    if (m_cSysTray1->isShownInTray()) {
        m_mnuShow->setChecked(false);
        m_ucAds1->setDisplay(false);
        return;
    }
    // Shown without taking the focus from whatever the user is doing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    // A window system may ignore a window that asks to start minimized; minimized once it
    // is there, it stays on the task bar.
    setWindowState(windowState() | Qt::WindowMinimized);
    // Minimized again once the event loop has run, then the no-activate flag is cleared so later
    // shows take the focus as usual.
    QTimer::singleShot(0, this, [this] {
        setWindowState(windowState() | Qt::WindowMinimized);
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    });
}

void frmMain::minimizeToTray()
{
    // The window's own minimize: into the tray where it has an icon, else the task bar.
    setWindowState(windowState() | Qt::WindowMinimized);
}

// Every state change, resize and show ends up here.
void frmMain::Form_Resize()
{
    if (isMinimized()) {
        // Into the tray only when its icon can bring the window back; without a tray the
        // window stays minimized on the task bar, or it would be lost.
        if (m_cSysTray1->isShownInTray()) {
            hide();
            m_mnuShow->setChecked(isVisible());
        }
    } else {
        // Controls are scaled only when the window is not minimized.
        resizeControls();
    }
    // The resizer may have scaled the banner with the rest, so it is put back to its fixed size
    // and realigned with the frame's left edge.
    m_ucAds1->resize(twips(kBannerWidth), twips(kBannerHeight));
    m_ucAds1->move(m_fraDownloadProgress->x(), m_ucAds1->y());
    // The banner runs only while the window can be seen, whether it was hidden into the tray or
    // shown from there.
    m_ucAds1->setDisplay(isVisible());
}

void frmMain::exitProgram()
{
    // Countdown, banner and tray icon are stopped before close() leads on to unload.
    m_msgtimer.stop();
    m_ucAds1->setDisplay(false);
    m_ucAds1->hide();
    m_cSysTray1->setIntray(false);
    close();
}

void frmMain::unload()
{
    // closeAllWindows below closes this window too, which calls closeEvent and unload again. The
    // flag makes that second call, and any later one, return at once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_msgtimer.stop();
    m_ucAds1->setDisplay(false);
    // After this, resize events leave the controls where they are.
    releaseResizer();
    // Every window goes with the program: the about window has no owner, and a dialog
    // still open ends as cancelled.
    if (m_frmAbout)
        m_frmAbout->close();
    // Closes every remaining top-level window, which ends any open dialog as cancelled.
    QApplication::closeAllWindows();
    // Sent last, after every window has closed.
    emit exitRequested();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The close is never refused, whether it came from Exit, the tray's Exit or the window system.
    event->accept();
    unload();
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The window system is still changing the state; hiding waits until it is done.
    if (event->type() == QEvent::WindowStateChange)
        QTimer::singleShot(0, this, &frmMain::Form_Resize);
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The base class handles the resize first, then the controls and banner are placed for the new
    // size.
    Form_Resize();
}

void frmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The first resize comes before the window is visible; shown, the banner runs.
    Form_Resize();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Alt+F belongs to both the "&File" menu and the frame's caption; the menu wins.
    if (watched == m_fraDownloadProgress && event->type() == QEvent::Shortcut) {
        menuBar()->setActiveAction(m_mnuFile->menuAction());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
