#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform::banner {

// The banner: a small HTML view that shows a page and reloads it at an interval while
// its display flag is on. The local page is the one shipped beside the program; a
// remote page is fetched only when an address is set, and the local page stands in
// whenever the remote one cannot be had, so an empty address never reaches a server.
// A banner has no scroll bars: a page larger than the banner is drawn with smaller
// letters until all of it shows (down to a legible least).
class ucAds : public QTextBrowser {
    Q_OBJECT

public:
    explicit ucAds(QWidget *parent = nullptr);
    ~ucAds() override;

    bool display() const { return m_display; }
    void setDisplay(bool display);
    int refresh() const { return m_refresh; }
    // Milliseconds between reloads; 0 or less loads once.
    void setRefresh(int milliseconds);
    QString localWebPage() const { return m_localWebPage; }
    // A "file://" address followed by a plain path, as the program writes it.
    void setLocalWebPage(const QString &address);
    QString remoteWebPage() const { return m_remoteWebPage; }
    void setRemoteWebPage(const QString &address);

    // Loads the page now (the remote one when an address is set, else the local one).
    void reload() override;

    // The file the local address names.
    static QString localPath(const QString &address);

    // True when part of the page lies outside the banner.
    bool pageOverflows() const;

signals:
    // A page has been put on show (for tests and the curious).
    void pageShown(const QUrl &page);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPage(const QString &html);
    void fitPage();
    void showLocalPage();
    void restartTimer();

    bool m_display = false;
    int m_refresh = 0;
    QString m_localWebPage;
    QString m_remoteWebPage;
    QTimer m_timer;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
};

} // namespace platform::banner
