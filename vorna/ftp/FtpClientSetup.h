#pragma once

class CFtpConnection;
class SettingsStore;
struct FtpAddress;

// Sets a client up for a URL as every use of the program's FTP client does: the time-out
// and data connection mode from the settings, the URL's login or the anonymous one.
void prepareFtpClient(CFtpConnection &client, const FtpAddress &url, const SettingsStore &settings);
