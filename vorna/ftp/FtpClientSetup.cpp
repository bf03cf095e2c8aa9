/*
 * Copies the settings-based options into the client first, then the login drawn from the URL or
 * the anonymous defaults.
 */
#include "FtpClientSetup.h"

#include "CFtpConnection.h"
#include "DownloadUrl.h"
#include "FtpSettings.h"
#include "Settings.h"
#include "SettingsStore.h"

void prepareFtpClient(CFtpConnection &client, const FtpAddress &url, const SettingsStore &settings)
{
    client.setTimeout(qint16(settings.timeoutSeconds(settings::kFtpTimeout)));
    // Passive mode stays on unless the setting reads as zero.
    client.setPassiveMode(settings.readIsNonZero(settings::kFtpPasv, QStringLiteral("1")));
    client.setAnonymousPassword(
        settings.read(ftpsettings::kAnonymousPassword, ftpsettings::kAnonymousPasswordDefault));
    // A URL without a user logs in as "anonymous".
    client.setUserName(url.hasUser ? url.user : QStringLiteral("anonymous"));
    client.setPassword(url.hasUser
            ? url.password
            : settings.read(ftpsettings::kUrlAnonymousPassword, ftpsettings::kUrlAnonymousPasswordDefault));
}
