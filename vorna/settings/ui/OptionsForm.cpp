/*
 * Builds the settings window in code with four tabs, registering each check box and text box under
 * its object name so the options field tables can load and save them by control name. The
 * constructor connects the check boxes, colours and skins the window, applies the enabling rules,
 * and then loads the proxy fields and the other fields from the registry. Saving first checks the
 * CA file, then writes every field as text in table order and closes only on success. A failure
 * shows a window-modal warning and leaves the edits in place. Closing hides the window and emits
 * closed; it does not delete it.
 */
#include "OptionsForm.h"

#include "EventLog.h"
#include "Globals.h"
#include "OptionsFields.h"
#include "OptionsRules.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "Skin.h"
#include "SkinColour.h"
#include "net/CaFileCheck.h"
#include "screen/Twips.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>

using platform::screen::twips;
using platform::screen::twipsRect;

namespace {

// Where the window has no log to write to (a window on its own), a failure goes unrecorded.
class UnrecordedLog final : public EventLog {
public:
    // Discards every line, so removing the start-up entry can still be given a log reference.
    void addText(const QString &) override { }
    void replaceAll(const QString &) override { }
};

// The client area and the places below the tabs, in twips.
constexpr int kClientWidth = 6300;
constexpr int kClientHeight = 5160;
const QRect kTabPlace = twipsRect(120, 120, 6060, 4380);
const QRect kSavePlace = twipsRect(120, 4650, 1215, 375);
// 6300 − 120 − 1215 = 4965, so Cancel's right edge sits 120 twips inside the client width,
// mirroring Save's 120-twip left margin.
const QRect kCancelPlace = twipsRect(6300 - 120 - 1215, 4650, 1215, 375);

QLabel *addLabel(QWidget *page, const QString &text, const QRect &place)
{
    auto *label = new QLabel(text, page);
    label->setGeometry(place);
    return label;
}

// White is fixed; the other two are read from the application palette at the time of the call.
QColor colourOf(options::BoxColour colour)
{
    switch (colour) {
    case options::BoxColour::White:
        return Qt::white;
    case options::BoxColour::Window:
        return QApplication::palette().color(QPalette::Base);
    case options::BoxColour::ButtonFace:
        return QApplication::palette().color(QPalette::Button);
    }
    // Reached only for a value outside the enum.
    return Qt::white;
}

void setBoxColour(QLineEdit *box, options::BoxColour colour)
{
    QPalette palette = box->palette();
    // The Disabled group is set too, so a disabled box shows ButtonFace rather than the style's
    // own disabled colour.
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::Base, colourOf(colour));
    box->setPalette(palette);
}

} // namespace

OptionsForm::OptionsForm(QWidget *owner, EventLog *log)
    : QWidget(owner, Qt::Window)
    , m_log(log)
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Vornafetch Settings"));
    // Closing only hides the window; the object lives on until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(8);
    setFont(verdana);
    // The fixed client size in twips is converted to pixels, so the window cannot be resized.
    setFixedSize(twips(kClientWidth), twips(kClientHeight));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->setGeometry(kTabPlace);
    m_tabs->addTab(buildGeneralTab(), QStringLiteral("General Options"));
    m_tabs->addTab(buildFtpTab(), QStringLiteral("FTP Options"));
    m_tabs->addTab(buildProxyTab(), QStringLiteral("Proxy Settings"));
    m_tabs->addTab(buildDownloadsTab(), QStringLiteral("Downloads"));

    m_cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    m_cmdSave->setToolTip(QStringLiteral("Save settings"));
    m_cmdSave->setGeometry(kSavePlace);
    m_cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setToolTip(QStringLiteral("Cancel settings"));
    m_cmdCancel->setGeometry(kCancelPlace);
    connect(m_cmdSave, &QPushButton::clicked, this, &OptionsForm::save);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QWidget::close);

    // A box set from a stored value reacts as a click does.
    connect(checkBox(QStringLiteral("chkRollback")), &QCheckBox::toggled, this,
        &OptionsForm::UpdateControlStates);
    // Both boxes drive the same slot, which always recomputes all the states from both boxes.
    connect(
        checkBox(QStringLiteral("chkProxy")), &QCheckBox::toggled, this, &OptionsForm::UpdateControlStates);
    connect(checkBox(QStringLiteral("chkAddToStartup")), &QCheckBox::toggled, this,
        &OptionsForm::onStartUpBoxToggled);

    // Load: colours, the skin, then the rules with the design-time states, then the values.
    SetBackColour(*this, SkinColour());
    ColourControls(
        *this, { QStringLiteral("cmdSave"), QStringLiteral("cmdCancel"), QStringLiteral("SSTab1") });
    Skin(*this, m_skin);
    // Run before loading because toggled fires only on a change: a box loaded unchecked sends
    // nothing, so this call is what leaves its boxes disabled.
    UpdateControlStates();
    LoadProxySettings();
    // Proxy fields load first, then the rest, as the tables order them.
    LoadSettings();
}

OptionsForm::~OptionsForm() = default;

QMessageBox *OptionsForm::saveFailureBox() const
{
    return m_saveFailure;
}

QCheckBox *OptionsForm::addCheckBox(QWidget *page, const char *name, const QString &text, int top, int left)
{
    auto *box = new QCheckBox(text, page);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(left, top, 360, 20);
    // The map is keyed by object name; a second box with the same name would replace the first in
    // the map.
    m_checkBoxes.insert(box->objectName(), box);
    return box;
}

QLineEdit *OptionsForm::addTextBox(
    QWidget *page, const char *name, const QString &tip, const QRect &place, bool numbers)
{
    auto *box = new QLineEdit(page);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    box->setGeometry(place);
    if (numbers) {
        box->setAlignment(Qt::AlignCenter);
        // Number boxes are centred and have their typed keys filtered by eventFilter.
        box->installEventFilter(this);
    }
    m_textBoxes.insert(box->objectName(), box);
    return box;
}

QWidget *OptionsForm::buildGeneralTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabGeneral"));
    page->setAutoFillBackground(true);
    addCheckBox(page, "chkClipboard", QStringLiteral("Get URL From Clipboard On Load"), 8);
    addCheckBox(page, "chkDownloadDrop", QStringLiteral("Auto Start Download On Drag && Drop"), 30);
    addCheckBox(page, "chkRollback", QStringLiteral("Rollback On Resume"), 52);
    addLabel(page, QStringLiteral("Go"), QRect(32, 77, 24, 20));
    addTextBox(
        page, "txtRollback", QStringLiteral("Number of bytes to roll back"), QRect(58, 76, 64, 21), true)
        ->setText(QStringLiteral("1024"));
    addLabel(page, QStringLiteral("Bytes Back"), QRect(128, 77, 120, 20));
    addLabel(page, QStringLiteral("Tip: 1024 bytes = 1 KB"), QRect(32, 100, 240, 18))
        ->setObjectName(QStringLiteral("lblTip"));
    addCheckBox(page, "chkVerifyResume", QStringLiteral("Verify Data On Resume"), 122);
    addLabel(page, QStringLiteral("Auto Resume"), QRect(14, 147, 100, 20));
    addTextBox(page, "txtAutoResume", QStringLiteral("Times an interrupted download resumes by itself"),
        QRect(116, 146, 48, 21), true)
        ->setText(QStringLiteral("5"));
    addLabel(page, QStringLiteral("Times (0 = Off)"), QRect(170, 147, 150, 20));
    addLabel(page, QStringLiteral("HTTP Timeout:"), QRect(14, 173, 100, 20));
    addTextBox(page, "txtHttpTimeout", QStringLiteral("Time without data before connection close"),
        QRect(116, 172, 48, 21), true)
        ->setText(QStringLiteral("30"));
    addLabel(page, QStringLiteral("sec."), QRect(170, 173, 40, 20));
    addLabel(page, QStringLiteral("Connections:"), QRect(222, 173, 86, 20));
    addTextBox(page, "txtConnections", QStringLiteral("Connections one download may use at once (1 to 16)"),
        QRect(310, 172, 40, 21), true)
        ->setText(settings::kConnectionsDefault);
    addLabel(page, QStringLiteral("CA File:"), QRect(14, 199, 100, 20));
    QLineEdit *caFile = addTextBox(page, "txtCaFile",
        QStringLiteral("Certificate authorities trusted for https besides the system's"),
        QRect(116, 198, 232, 21), false);
    auto *browse = new QPushButton(QStringLiteral("..."), page);
    browse->setObjectName(QStringLiteral("cmdBrowseCaFile"));
    browse->setToolTip(QStringLiteral("Choose the CA file"));
    browse->setAccessibleName(QStringLiteral("Browse for the CA file"));
    browse->setGeometry(352, 198, 26, 21);
    // The dialog starts at the typed path, or at home when it is empty. Cancelling returns empty
    // text, which leaves the box as it was.
    connect(browse, &QPushButton::clicked, this, [this, caFile] {
        const QString start
            = caFile->text().trimmed().isEmpty() ? QDir::homePath() : caFile->text().trimmed();
        const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("CA File"), start,
            QStringLiteral("Certificates (*.pem *.crt *.cer);;All Files (*)"));
        if (!chosen.isEmpty())
            caFile->setText(chosen);
    });
    // The stored setting keeps its name; the text says what it does on this desktop.
    addCheckBox(page, "chkAddToStartup", QStringLiteral("Start VORNA When I Log In"), 226);
    return page;
}

QWidget *OptionsForm::buildFtpTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabFtp"));
    page->setAutoFillBackground(true);
    addLabel(page, QStringLiteral("Timeout:"), QRect(14, 15, 70, 20));
    QLineEdit *timeout = addTextBox(
        page, "txtTimeout", QStringLiteral("Time before connection close"), QRect(86, 14, 48, 21), true);
    timeout->setText(QStringLiteral("30"));
    // Still loaded and saved like the other fields, but the user cannot edit it in the window.
    timeout->setReadOnly(true);
    addLabel(page, QStringLiteral("sec."), QRect(140, 15, 40, 20));
    addCheckBox(page, "chkPasv", QStringLiteral("Use PASV Mode"), 44);
    return page;
}

QWidget *OptionsForm::buildDownloadsTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabDownloads"));
    page->setAutoFillBackground(true);
    addLabel(page, QStringLiteral("Max Downloads:"), QRect(14, 15, 100, 20));
    addTextBox(page, "txtMaxDownloads", QStringLiteral("How many downloads of the list run at once"),
        QRect(116, 14, 48, 21), true)
        ->setText(settings::kMaxDownloadsDefault);
    addLabel(page, QStringLiteral("At Once"), QRect(170, 15, 100, 20));
    addLabel(page, QStringLiteral("Download Folder:"), QRect(14, 43, 100, 20));
    QLineEdit *folder = addTextBox(page, "txtDownloadFolder",
        QStringLiteral("Where downloads added to the list go (empty: the desktop's download folder)"),
        QRect(116, 42, 232, 21), false);
    // Shows, while the box is empty, the folder that an empty setting stands for.
    folder->setPlaceholderText(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    auto *browse = new QPushButton(QStringLiteral("..."), page);
    browse->setObjectName(QStringLiteral("cmdBrowseDownloadFolder"));
    browse->setToolTip(QStringLiteral("Choose the download folder"));
    browse->setAccessibleName(QStringLiteral("Browse for the download folder"));
    browse->setGeometry(352, 42, 26, 21);
    connect(browse, &QPushButton::clicked, this, [this, folder] {
        const QString start
            = folder->text().trimmed().isEmpty() ? folder->placeholderText() : folder->text().trimmed();
        const QString chosen
            = QFileDialog::getExistingDirectory(this, QStringLiteral("Download Folder"), start);
        if (!chosen.isEmpty())
            folder->setText(chosen);
    });
    // The limit holds for every download together, while they run too.
    addLabel(page, QStringLiteral("Speed Limit:"), QRect(14, 71, 100, 20));
    addTextBox(page, "txtSpeedLimit", QStringLiteral("Most KiB a second all downloads receive together"),
        QRect(116, 70, 64, 21), true)
        ->setText(QStringLiteral("0"));
    addLabel(page, QStringLiteral("KiB/s (0 = No Limit)"), QRect(186, 71, 160, 20));
    return page;
}

QWidget *OptionsForm::buildProxyTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabProxy"));
    page->setAutoFillBackground(true);
    auto *frame = new QGroupBox(QStringLiteral("Proxy Settings"), page);
    frame->setObjectName(QStringLiteral("fraProxy"));
    frame->setGeometry(10, 8, 370, 196);
    addCheckBox(frame, "chkProxy", QStringLiteral("Use HTTP Proxy"), 22);
    addLabel(frame, QStringLiteral("Address"), QRect(14, 53, 64, 20));
    addTextBox(frame, "txtProxyIP", QStringLiteral("proxy address"), QRect(80, 52, 200, 21), false);
    addLabel(frame, QStringLiteral("Port"), QRect(14, 81, 64, 20));
    addTextBox(frame, "txtProxyPort", QStringLiteral("Proxy port number"), QRect(80, 80, 64, 21), false);
    addCheckBox(frame, "chkFTPPRoxy", QStringLiteral("FTP Through HTTP Proxy"), 108);
    // The type is stored as its text; the list's line edit is the box the setting loads into.
    addLabel(frame, QStringLiteral("Type"), QRect(14, 137, 64, 20));
    auto *type = new QComboBox(frame);
    type->setObjectName(QStringLiteral("cboProxyType"));
    type->setToolTip(
        QStringLiteral("HTTP, or SOCKS5 (which carries every connection and resolves names itself)"));
    type->setGeometry(80, 136, 100, 21);
    type->setEditable(true);
    type->addItems({ QStringLiteral("HTTP"), QStringLiteral("SOCKS5") });
    // The combo's line edit is registered as a text box, so the cboProxyType field loads and saves
    // the edited text, including names that are not in the list.
    type->lineEdit()->setObjectName(QStringLiteral("cboProxyType"));
    m_textBoxes.insert(QStringLiteral("cboProxyType"), type->lineEdit());
    addLabel(frame, QStringLiteral("User"), QRect(14, 165, 64, 20));
    addTextBox(frame, "txtProxyUser",
        QStringLiteral(
            "The proxy's user; its password is asked for once and kept in the desktop's secret store"),
        QRect(80, 164, 200, 21), false);
    return page;
}

void OptionsForm::UpdateControlStates()
{
    const options::ControlStates states
        = options::UpdateControlStates(checkBox(QStringLiteral("chkRollback"))->isChecked(),
            checkBox(QStringLiteral("chkProxy"))->isChecked());
    QLineEdit *rollback = textBox(QStringLiteral("txtRollback"));
    rollback->setEnabled(states.rollbackEnabled);
    setBoxColour(rollback, states.rollbackColour);
    // The proxy type and user follow the proxy box as well as the address and port.
    for (const char *name : { "txtProxyIP", "txtProxyPort", "cboProxyType", "txtProxyUser" }) {
        QLineEdit *box = textBox(QLatin1String(name));
        box->setEnabled(states.proxyBoxesEnabled);
        // Only cboProxyType's line edit has a combo as its parent; disabling the combo also
        // disables its drop-down button.
        if (auto *list = qobject_cast<QComboBox *>(box->parentWidget()))
            list->setEnabled(states.proxyBoxesEnabled);
        setBoxColour(box, states.proxyBoxesColour);
    }
    checkBox(QStringLiteral("chkFTPPRoxy"))->setEnabled(states.ftpThroughProxyEnabled);
}

void OptionsForm::LoadProxySettings()
{
    // A fresh store that reads the registry on each call, with no cache.
    const RegistrySettings store;
    for (const options::Field &field : options::ProxyFields()) {
        if (field.kind == options::Kind::CheckBox)
            checkBox(field.control)->setChecked(options::LoadChecked(store, field));
        else
            textBox(field.control)->setText(options::LoadText(store, field));
    }
}

void OptionsForm::LoadSettings()
{
    const RegistrySettings store;
    for (const options::Field &field : options::OtherFields()) {
        if (field.kind == options::Kind::CheckBox)
            checkBox(field.control)->setChecked(options::LoadChecked(store, field));
        else
            textBox(field.control)->setText(options::LoadText(store, field));
    }
}

void OptionsForm::showSaveFailure(const QString &text)
{
    // Any earlier warning is removed, so at most one stays open.
    delete m_saveFailure;
    m_saveFailure
        = new QMessageBox(QMessageBox::Warning, settings::kApplicationTitle, text, QMessageBox::Ok, this);
    m_saveFailure->setAttribute(Qt::WA_DeleteOnClose);
    SkinDialog(*m_saveFailure);
    // open shows the box window-modal and returns at once, without a nested event loop.
    m_saveFailure->open();
}

bool OptionsForm::SaveAll()
{
    // A CA file that cannot serve would fail every https download later, far from here.
    if (const std::optional<QString> problem
        = platform::net::CaFileProblem(textBox(QStringLiteral("txtCaFile"))->text().trimmed())) {
        showSaveFailure(*problem + QStringLiteral("\n\nNothing was saved."));
        return false;
    }
    QList<std::pair<QString, QString>> values;
    // Other fields go first, so a failed write among them leaves every proxy value unwritten.
    for (const QList<options::Field> *fields : { &options::OtherFields(), &options::ProxyFields() }) {
        for (const options::Field &field : *fields) {
            // Check boxes are stored as "1" or "0"; text goes in as typed, blanks included.
            const QString value = field.kind == options::Kind::CheckBox
                ? options::StoredState(checkBox(field.control)->isChecked())
                : textBox(field.control)->text();
            values.append({ field.setting, value });
        }
    }
    const std::optional<options::SaveFailure> failure = options::Save(values);
    if (!failure)
        return true;
    showSaveFailure(options::SaveFailureMessage(*failure));
    return false;
}

void OptionsForm::save()
{
    // The window stays open on failure so the warning sits over the unsaved edits.
    if (SaveAll())
        close();
}

void OptionsForm::onStartUpBoxToggled(bool checked)
{
    // The entry follows the box at once, whether the settings are saved or not.
    if (checked) {
        // When AddToStartup fails, the entry's path is logged only if the window has a log.
        if (!Globals::AddToStartup() && m_log)
            m_log->addText(QStringLiteral("Error creating file: ") + platform::shell::StartupEntryPath());
    } else {
        UnrecordedLog unrecorded;
        // RemoveFromStartup needs a log reference, so a window without one passes the no-op log.
        Globals::RemoveFromStartup(m_log ? *m_log : unrecorded);
    }
}

bool OptionsForm::eventFilter(QObject *watched, QEvent *event)
{
    // Typed characters only: text pasted through the context menu is not filtered.
    if (event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Keys with empty text, such as arrows and Delete, and multi-character input pass; a
        // rejected character is swallowed by returning true.
        if (typed.size() == 1 && !options::KeyPasses(typed.front()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OptionsForm::closeEvent(QCloseEvent *event)
{
    // Accepting hides the window, which is not deleted because WA_DeleteOnClose is off, and closed
    // lets the owner react.
    event->accept();
    emit closed();
}
