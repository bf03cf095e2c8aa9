#include "ucAds.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextDocument>

namespace platform::banner {

namespace {

const QString kFileScheme = QStringLiteral("file://");

// A banner page is small; anything larger is not one.
constexpr qint64 kMaxPageBytes = 256 * 1024;
// Each step draws the page's letters this much smaller, down to the least size.
constexpr double kShrinkStep = 0.9;
constexpr double kLeastPointSize = 5.0;

} // namespace

ucAds::ucAds(QWidget *parent)
    : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(&m_timer, &QTimer::timeout, this, &ucAds::reload);
}

ucAds::~ucAds() = default;

QString ucAds::localPath(const QString &address)
{
    // The rest is a path as it stands: blanks, "#" and "%" are part of file names here.
    return address.startsWith(kFileScheme) ? address.mid(kFileScheme.size()) : address;
}

void ucAds::setDisplay(bool display)
{
    if (display == m_display)
        return;
    m_display = display;
    if (m_display) {
        reload();
    } else {
        m_timer.stop();
        if (m_reply)
            m_reply->abort();
        clear();
    }
}

void ucAds::setRefresh(int milliseconds)
{
    m_refresh = milliseconds;
    restartTimer();
}

void ucAds::setLocalWebPage(const QString &address)
{
    m_localWebPage = address;
    if (m_display)
        reload();
}

void ucAds::setRemoteWebPage(const QString &address)
{
    m_remoteWebPage = address.trimmed();
    if (m_display)
        reload();
}

void ucAds::restartTimer()
{
    m_timer.stop();
    if (m_display && m_refresh > 0)
        m_timer.start(m_refresh);
}

void ucAds::reload()
{
    if (!m_display)
        return;
    restartTimer();
    if (m_remoteWebPage.isEmpty()) {
        showLocalPage();
        return;
    }
    if (m_reply)
        return; // the last request is still on its way
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    const QUrl remote(m_remoteWebPage);
    QNetworkRequest request(remote);
    request.setTransferTimeout(m_refresh > 0 ? m_refresh : 30000);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply.data(), remote] {
        reply->deleteLater();
        m_reply.clear();
        const QByteArray page = reply->read(kMaxPageBytes);
        if (reply->error() != QNetworkReply::NoError || !reply->atEnd() || !m_display) {
            if (m_display)
                showLocalPage();
            return;
        }
        showPage(QString::fromUtf8(page));
        emit pageShown(remote);
    });
}

void ucAds::showLocalPage()
{
    const QString path = localPath(m_localWebPage);
    if (path.isEmpty()) {
        clear();
        return;
    }
    const QUrl page = QUrl::fromLocalFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPageBytes) {
        clear();
        return;
    }
    // Pictures beside the page are found relative to it.
    document()->setBaseUrl(page);
    setSearchPaths({ QUrl::fromLocalFile(path).adjusted(QUrl::RemoveFilename).toLocalFile() });
    showPage(QString::fromUtf8(file.readAll()));
    emit pageShown(page);
}

void ucAds::showPage(const QString &html)
{
    setHtml(html);
    fitPage();
}

bool ucAds::pageOverflows() const
{
    const QTextDocument *page = document();
    const QSize room = viewport()->size();
    return page->size().height() > room.height() || page->idealWidth() > room.width();
}

void ucAds::fitPage()
{
    // Each page, and each new size, starts again from the banner's own letters. The page's
    // relative sizes (<font size>) follow the default font; sizes it fixes itself do not.
    QTextDocument *page = document();
    QFont letters = font();
    page->setDefaultFont(letters);
    page->setTextWidth(viewport()->width());
    if (viewport()->width() <= 0 || viewport()->height() <= 0 || letters.pointSizeF() <= 0)
        return;
    while (pageOverflows() && letters.pointSizeF() * kShrinkStep >= kLeastPointSize) {
        letters.setPointSizeF(letters.pointSizeF() * kShrinkStep);
        page->setDefaultFont(letters);
    }
}

void ucAds::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    if (!document()->isEmpty())
        fitPage();
}

} // namespace platform::banner
