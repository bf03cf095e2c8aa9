#pragma once

#include "LumbroEnums.h"
#include "LumbroProperties.h"

#include <automation/Control.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace platform::inet {
class InternetSession;
class UrlRequest;
} // namespace platform::inet

namespace tragget {

class HLinks;
class URLImages;

// The URL download control: fetches one URL at a time into memory, saves it, lists the
// image and link addresses of a page and answers header queries. Its surface is the
// interface _ctlLumbro of the type library; its events go out through __ctlLumbro.
// The logic lives here, apart from its window and pages (LumbroUi), so it runs headless
// and maps no widgets until a host shows them.
//
// Long operations (GetURL, SaveURLAs, ParseHTML) dispatch the host's events while they
// run; handlers may call back into the control, and no call is refused for that.
class ctlLumbro : public platform::automation::ControlBase {
public:
    ctlLumbro();
    ~ctlLumbro() override;

    // Container side.
    void load(const platform::automation::PropertyBag &bag) override;
    void save(platform::automation::PropertyBag &bag) const override;
    QWidget *widget() override;
    QList<platform::automation::Guid> propertyPages() const override;

    // Properties.
    qint32 DataReceiveTimeout() const { return m_props.dataReceiveTimeout; }
    void setDataReceiveTimeout(qint32 value);
    qint32 DataSendTimeout() const { return m_props.dataSendTimeout; }
    void setDataSendTimeout(qint32 value);
    qint32 ConnectionTimeout() const { return m_props.connectionTimeout; }
    void setConnectionTimeout(qint32 value);
    qint32 ReceiveTimeout() const { return m_props.receiveTimeout; }
    void setReceiveTimeout(qint32 value);
    qint32 SendTimeout() const { return m_props.sendTimeout; }
    void setSendTimeout(qint32 value);
    // Fails with Overflow when a saved state held a value outside 16 bits.
    qint16 RetryCountToConnect() const;
    void setRetryCountToConnect(qint16 value);
    qint32 DLLMajorVersion() const { return m_dllMajorVersion; }
    qint32 DLLMinorVersion() const { return m_dllMinorVersion; }
    QString FileURL() const { return m_props.fileURL; }
    void setFileURL(const QString &url);
    qint32 ChunkSize() const { return m_props.chunkSize; }
    void setChunkSize(qint32 value);
    LbrStatus Status() const { return m_status; }
    QString UserAgent() const { return m_props.userAgent; }
    // Refuses (InvalidArgument, 5) an agent holding a CR or LF.
    void setUserAgent(const QString &agent);
    std::shared_ptr<URLImages> urlImages();
    std::shared_ptr<HLinks> hLinks();
    VariantBool RaiseErrorEvent() const { return m_props.raiseErrorEvent; }
    void setRaiseErrorEvent(VariantBool value);
    bool HeadersOnly() const { return m_headersOnly; }
    void setHeadersOnly(bool value);
    // The proxy of GetURL's requests: unset follows the system's settings, empty text
    // goes direct. Like HeadersOnly, a choice of the host that is never saved.
    std::optional<QString> Proxy() const { return m_proxy; }
    void setProxy(const std::optional<QString> &proxy);
    QString CAFile() const { return m_caFile; }
    void setCAFile(const QString &path);

    // Methods.
    QString GetRawHTML() const;
    bool SaveURLAs(const QString &strURL, const QString &destination, VariantBool overwrite = kVariantTrue);
    bool SaveAs(const QString &destination, VariantBool overwrite = kVariantTrue);
    bool ParseHTML(qint32 parseOption = lbrBoth);
    QString GetFileInfo(qint32 info) const;
    // strURL empty: fetches FileURL and hands it back in strURL.
    void GetURL(QString &strURL);
    void GetURL();
    void ResetHLinks();
    void ResetURLImages();
    void Reset();
    void About();
    // Ends a GetURL under way (called from a handler that runs inside it): its connection
    // is dropped and it fails as canceled. Without one under way, nothing happens.
    void Cancel();

    // What GetURL received since the last Reset, one byte per received byte.
    const QByteArray &rawContent() const { return m_rawContent; }
    // Slots of the interface without a handler; empty when the surface is complete.
    QStringList unboundMembers() const { return m_dispatcher.unboundMembers(); }

private:
    void bindMembers();
    void bindLong(qint32 dispid, qint32 (ctlLumbro::*get)() const, void (ctlLumbro::*set)(qint32));
    void readInternetVersion();
    static bool isSendableAgent(const QString &agent);

    void raiseStatus(const QString &text);
    void raiseErrorEvent(qint32 number, const QString &description);

    // What a failed call reports: its number and description.
    struct Failure {
        qint32 number = 0;
        QString description;
        // A failed open or read, with the internet layer's text for its code.
        static Failure internet(int code);
    };
    // Ends a failed call: the "Error" status, the status the call leaves behind, then the
    // failure to the Error event (and false for the call to return) or thrown to the
    // caller from `source`.
    bool reportFailure(
        const Failure &failure, const QString &source, bool toErrorEvent, LbrStatus leftStatus);

    // What one fetch does with what it receives.
    struct FetchSteps {
        // The final response's headers are in; false stops before the body.
        std::function<bool(platform::inet::UrlRequest &)> opened;
        // Each piece of the body, in order.
        std::function<void(QByteArrayView)> received;
        // The body ended or a read failed: what came before is all there is.
        std::function<void()> ended;
        // The description of the failure a server's not-found page makes.
        QString notFound;
        // Ask with HEAD first; a GET only where HEAD is refused or answered unlike a file.
        bool headFirst = false;
    };
    // Fetches url in a session of its own: opens it, then reads the body in ChunkSize
    // pieces, dispatching the host's events between reads (at most once a millisecond). Returns the internet
    // error code of a failed open or read, 0 otherwise. A piece that carries the not-found marker throws
    // NotFoundPage. Request and session are closed on every way out.
    int fetch(const QString &url, const FetchSteps &steps);

    // The fetch's pieces.
    std::unique_ptr<platform::inet::InternetSession> openSession();
    std::unique_ptr<platform::inet::UrlRequest> openRequest(
        platform::inet::InternetSession &session, const QString &url, bool headFirst);
    void fillHeaderCache(const platform::inet::UrlRequest &request);
    void TrackRedirect(const platform::inet::UrlRequest &request);
    qint32 chunkBytes() const;

    // Parse: one scan for one kind of tag.
    void scanTags(bool images);

    LumbroProperties m_props;
    LbrStatus m_status = lbrReady;
    qint32 m_dllMajorVersion = 0;
    qint32 m_dllMinorVersion = 0;
    bool m_headersOnly = false;
    std::optional<QString> m_proxy;
    QString m_caFile;
    // The session of the fetch under way, for Cancel; null between fetches.
    platform::inet::InternetSession *m_fetchSession = nullptr;
    bool m_cancelled = false;
    QByteArray m_rawContent;
    std::array<QString, kInfoRequestCount> m_headerCache;
    std::shared_ptr<URLImages> m_urlImages;
    std::shared_ptr<HLinks> m_hLinks;
    // The window (LumbroUi::newView) once a host asked for it, and the object it is,
    // which tells whether it still lives.
    QWidget *m_view = nullptr;
    QPointer<QObject> m_viewObject;
};

} // namespace tragget
