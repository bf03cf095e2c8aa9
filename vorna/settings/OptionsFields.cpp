/*
 * Holds the settings window's field tables, the loaders that turn stored text into a box's state,
 * and the ordered save that writes collected pairs through settings::save. The tables are built
 * once and shared by reference, and their order is the order in which values are loaded and
 * written. A failed write is reported with the store's file and the reason the registry layer
 * gives.
 */
#include "OptionsFields.h"

#include "Settings.h"
#include "SettingsStore.h"

#include <QDir>

namespace options {

const QList<Field> &ProxyFields()
{
    // Built on the first call only; every later call returns the same list.
    static const QList<Field> fields = {
        { QStringLiteral("txtProxyIP"), settings::kProxyIP, Kind::TextBox, QString() },
        { QStringLiteral("txtProxyPort"), settings::kProxyPort, Kind::TextBox, QString() },
        { QStringLiteral("chkProxy"), settings::kProxyUse, Kind::CheckBox, QStringLiteral("0") },
        { QStringLiteral("chkFTPPRoxy"), settings::kProxyFtp, Kind::CheckBox, QStringLiteral("0") },
        { QStringLiteral("cboProxyType"), settings::kProxyType, Kind::TextBox, QStringLiteral("HTTP") },
        { QStringLiteral("txtProxyUser"), settings::kProxyUser, Kind::TextBox, QString() },
    };
    return fields;
}

const QList<Field> &OtherFields()
{
    // The first seven entries are the window's own; their order is the save order, so a failure in
    // one leaves the later ones unwritten.
    static const QList<Field> fields = {
        { QStringLiteral("txtRollback"), settings::kRollbackAmount, Kind::TextBox, QStringLiteral("1024") },
        { QStringLiteral("chkRollback"), settings::kRollback, Kind::CheckBox, QStringLiteral("1") },
        { QStringLiteral("chkClipboard"), settings::kClipboard, Kind::CheckBox, QStringLiteral("1") },
        { QStringLiteral("chkDownloadDrop"), settings::kDownloadDrop, Kind::CheckBox, QStringLiteral("1") },
        { QStringLiteral("txtTimeout"), settings::kFtpTimeout, Kind::TextBox, QStringLiteral("30") },
        { QStringLiteral("chkPasv"), settings::kFtpPasv, Kind::CheckBox, QStringLiteral("1") },
        { QStringLiteral("chkAddToStartup"), settings::kAddToStartup, Kind::CheckBox, QStringLiteral("1") },
        { QStringLiteral("txtHttpTimeout"), settings::kHttpTimeout, Kind::TextBox, QStringLiteral("30") },
        { QStringLiteral("chkVerifyResume"), settings::kVerifyResume, Kind::CheckBox, QStringLiteral("1") },
        { QStringLiteral("txtAutoResume"), settings::kAutoResume, Kind::TextBox,
            settings::kAutoResumeDefault },
        { QStringLiteral("txtCaFile"), settings::kCaFile, Kind::TextBox, QString() },
        { QStringLiteral("txtMaxDownloads"), settings::kMaxDownloads, Kind::TextBox,
            settings::kMaxDownloadsDefault },
        { QStringLiteral("txtDownloadFolder"), settings::kDownloadFolder, Kind::TextBox, QString() },
        { QStringLiteral("txtSpeedLimit"), settings::kSpeedLimit, Kind::TextBox, QStringLiteral("0") },
        { QStringLiteral("txtConnections"), settings::kConnections, Kind::TextBox,
            settings::kConnectionsDefault },
    };
    return fields;
}

QString LoadText(const SettingsStore &store, const Field &field)
{
    // A missing or empty stored value reads as windowDefault, for example "HTTP" for the proxy
    // type.
    return store.read(field.setting, field.windowDefault);
}

bool LoadChecked(const SettingsStore &store, const Field &field)
{
    // Goes through readInt16: with a stored "abc" for chkRollback the default "1" is parsed
    // instead, so the box is checked; stored "-3" checks it too.
    return store.readIsNonZero(field.setting, field.windowDefault);
}

QString StoredState(bool checked)
{
    return checked ? QStringLiteral("1") : QStringLiteral("0");
}

std::optional<SaveFailure> Save(const QList<std::pair<QString, QString>> &values)
{
    // Values are written one by one; those written before a failure stay written.
    for (const auto &[name, value] : values) {
        if (!settings::save(name, value))
            return SaveFailure { name, settings::storeFile(), settings::writeProblem() };
    }
    return std::nullopt;
}

QString SaveFailureMessage(const SaveFailure &failure)
{
    return QStringLiteral(
        "The settings could not be saved to %1: %2.\n\nYour changes are still in the window.")
        .arg(QDir::toNativeSeparators(failure.file), failure.reason);
}

} // namespace options
