#pragma once

#include "LumbroEnums.h"
#include "LumbroProperties.h"

#include <automation/Control.h>

#include <QByteArray>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>

namespace platform::inet {
class InternetSession;
class UrlRequest;
} // namespace platform::inet

namespace tragget {

class HLinks;
class LumbroView;
class URLImages;

// The URL download control: fetches one URL at a time into memory, saves it, lists the
// image and link addresses of a page and answers header queries. Its surface is the
// interface _ctlLumbro of the type library; its events go out through __ctlLumbro.
// The logic lives here, apart from its window (LumbroView), so it runs headless.
//
// Long operations (GetURL, SaveURLAs, ParseHTML) dispatch the host's events while they
// run; handlers may call back into the control, and no call is refused for that.
class ctlLumbro : public platform::automation::ControlBase, public std::enable_shared_from_this<ctlLumbro> {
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
    void setUserAgent(const QString &agent);
    std::shared_ptr<URLImages> urlImages();
    std::shared_ptr<HLinks> hLinks();
    VariantBool RaiseErrorEvent() const { return m_props.raiseErrorEvent; }
    void setRaiseErrorEvent(VariantBool value);
    bool HeadersOnly() const { return m_headersOnly; }
    void setHeadersOnly(bool value);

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

    // What GetURL received since the last Reset, one byte per received byte.
    const QByteArray &rawContent() const { return m_rawContent; }
    // Slots of the interface without a handler; empty when the surface is complete.
    QStringList unboundMembers() const { return m_dispatcher.unboundMembers(); }

private:
    void bindMembers();
    void bindLong(qint32 dispid, qint32 (ctlLumbro::*get)() const, void (ctlLumbro::*set)(qint32));
    void readInternetVersion();

    void raiseStatus(const QString &text);
    void raiseErrorEvent(qint32 number, const QString &description);

    // The fetch's pieces.
    std::unique_ptr<platform::inet::InternetSession> openSession();
    void fillHeaderCache(const platform::inet::UrlRequest &request);
    void TrackRedirect(const platform::inet::UrlRequest &request);
    // Reads the body into RawContent; a failed read leaves its code in *failedCode.
    void readBody(platform::inet::UrlRequest &request, const QString &strURL, int *failedCode);
    qint32 chunkBytes() const;

    // Parse: one scan for one kind of tag.
    void scanTags(bool images);

    LumbroProperties m_props;
    LbrStatus m_status = lbrReady;
    qint32 m_dllMajorVersion = 0;
    qint32 m_dllMinorVersion = 0;
    bool m_headersOnly = false;
    QByteArray m_rawContent;
    std::array<QString, kInfoRequestCount> m_headerCache;
    std::shared_ptr<URLImages> m_urlImages;
    std::shared_ptr<HLinks> m_hLinks;
    QPointer<LumbroView> m_view;
};

} // namespace tragget
