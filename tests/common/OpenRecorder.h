#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

// Receives what the desktop would open, through Qt's own URL handler hook, for as long as
// it lives.
class OpenRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

    OpenRecorder()
    {
        for (const char *scheme : { "file", "http", "mailto" })
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~OpenRecorder() override
    {
        for (const char *scheme : { "file", "http", "mailto" })
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

public slots:
    void open(const QUrl &url) { opened << url; }
};
