/*
 * Gives the control its automation surface and the state behind it. The constructor binds each
 * dispatch id to a getter, setter or method. Property puts store into m_props or a host-only
 * field, then call propertyChanged. load and save move m_props through the property bag. The
 * collections and the window are made only when first asked for. Events and failures leave through
 * raiseStatus, raiseErrorEvent and reportFailure, which the fetch code shares.
 */
#include "ctlLumbro.h"

#include "HLinks.h"
#include "InternetErrorText.h"
#include "LumbroErrors.h"
#include "LumbroUi.h"
#include "TraggetTypeLibrary.h"
#include "URLImages.h"

#include <inet/InternetSession.h>

#include <QObject>

namespace tragget {

using platform::automation::Arguments;
using platform::automation::AutomationError;
using platform::automation::Guid;
using platform::automation::PropertyBag;
using platform::automation::Unknown;
using platform::automation::Variant;
namespace dispid = typelib::dispid;

ctlLumbro::ctlLumbro()
    : ControlBase(typelib::library(), u"_ctlLumbro", u"__ctlLumbro", QStringLiteral("tragget.ctlLumbro"))
{
    // Binds the members before the host can make any call; slots left unbound show up in
    // unboundMembers.
    bindMembers();
}

ctlLumbro::~ctlLumbro()
{
    // The host may have put the window into its own; it ends with the control either way.
    if (m_viewObject)
        m_viewObject->deleteLater();
}

// Turns a getter and setter pair into get and put handlers. The put converts the Variant with
// toInt32 before calling the setter, so a setter's own check, such as ChunkSize's range, still
// runs on every put.
void ctlLumbro::bindLong(qint32 id, qint32 (ctlLumbro::*get)() const, void (ctlLumbro::*set)(qint32))
{
    m_dispatcher.bindGet(id, [this, get] { return Variant((this->*get)()); });
    m_dispatcher.bindPut(id, [this, set](const Variant &v) { (this->*set)(v.toInt32()); });
}

void ctlLumbro::bindMembers()
{
    bindLong(dispid::DataReceiveTimeout, &ctlLumbro::DataReceiveTimeout, &ctlLumbro::setDataReceiveTimeout);
    bindLong(dispid::DataSendTimeout, &ctlLumbro::DataSendTimeout, &ctlLumbro::setDataSendTimeout);
    bindLong(dispid::ConnectionTimeout, &ctlLumbro::ConnectionTimeout, &ctlLumbro::setConnectionTimeout);
    bindLong(dispid::ReceiveTimeout, &ctlLumbro::ReceiveTimeout, &ctlLumbro::setReceiveTimeout);
    bindLong(dispid::SendTimeout, &ctlLumbro::SendTimeout, &ctlLumbro::setSendTimeout);
    bindLong(dispid::ChunkSize, &ctlLumbro::ChunkSize, &ctlLumbro::setChunkSize);
    // Bound by hand because the property is 16 bits wide: the get goes through the overflow check,
    // and the put converts with toInt16.
    m_dispatcher.bindGet(dispid::RetryCountToConnect, [this] { return Variant(RetryCountToConnect()); });
    m_dispatcher.bindPut(
        dispid::RetryCountToConnect, [this](const Variant &v) { setRetryCountToConnect(v.toInt16()); });
    // Read-only: only readInternetVersion sets these, during a user-mode load.
    m_dispatcher.bindGet(dispid::DLLMajorVersion, [this] { return Variant(m_dllMajorVersion); });
    m_dispatcher.bindGet(dispid::DLLMinorVersion, [this] { return Variant(m_dllMinorVersion); });
    m_dispatcher.bindGet(dispid::FileURL, [this] { return Variant(FileURL()); });
    m_dispatcher.bindPut(dispid::FileURL, [this](const Variant &v) { setFileURL(v.toText()); });
    // Read-only; the LbrStatus value goes out as a 32-bit number.
    m_dispatcher.bindGet(dispid::Status, [this] { return Variant(qint32(m_status)); });
    m_dispatcher.bindGet(dispid::UserAgent, [this] { return Variant(UserAgent()); });
    m_dispatcher.bindPut(dispid::UserAgent, [this](const Variant &v) { setUserAgent(v.toText()); });
    // The getter creates the collection on first access, so a client gets an object even before
    // any ParseHTML.
    m_dispatcher.bindGet(
        dispid::URLImages, [this] { return Variant(std::static_pointer_cast<Unknown>(urlImages())); });
    m_dispatcher.bindGet(
        dispid::HLinks, [this] { return Variant(std::static_pointer_cast<Unknown>(hLinks())); });
    // Kept in its automation form; GetURL treats any value other than kVariantFalse as true.
    m_dispatcher.bindGet(
        dispid::RaiseErrorEvent, [this] { return Variant::fromVariantBool(m_props.raiseErrorEvent); });
    m_dispatcher.bindPut(
        dispid::RaiseErrorEvent, [this](const Variant &v) { setRaiseErrorEvent(v.toVariantBool()); });
    m_dispatcher.bindGet(dispid::HeadersOnly, [this] { return Variant(m_headersOnly); });
    m_dispatcher.bindPut(dispid::HeadersOnly, [this](const Variant &v) { setHeadersOnly(v.toBool()); });
    // An unset proxy goes out as an empty Variant, and an empty Variant put unsets it again, so
    // get and put round-trip.
    m_dispatcher.bindGet(dispid::Proxy, [this] { return m_proxy ? Variant(*m_proxy) : Variant(); });
    m_dispatcher.bindPut(dispid::Proxy, [this](const Variant &v) {
        setProxy(v.isEmpty() ? std::nullopt : std::optional<QString>(v.toText()));
    });
    m_dispatcher.bindGet(dispid::CAFile, [this] { return Variant(m_caFile); });
    m_dispatcher.bindPut(dispid::CAFile, [this](const Variant &v) { setCAFile(v.toText()); });
    // Methods with no result answer with an empty Variant.
    m_dispatcher.bindMethod(dispid::Cancel, [this](Arguments &) {
        Cancel();
        return Variant();
    });

    m_dispatcher.bindMethod(dispid::GetRawHTML, [this](Arguments &) { return Variant(GetRawHTML()); });
    // Arguments are taken by position: URL, destination, then the overwrite flag.
    m_dispatcher.bindMethod(dispid::SaveURLAs, [this](Arguments &a) {
        return Variant(SaveURLAs(a[0].toText(), a[1].toText(), a[2].toVariantBool()));
    });
    m_dispatcher.bindMethod(dispid::SaveAs,
        [this](Arguments &a) { return Variant(SaveAs(a[0].toText(), a[1].toVariantBool())); });
    m_dispatcher.bindMethod(
        dispid::ParseHTML, [this](Arguments &a) { return Variant(ParseHTML(a[0].toInt32())); });
    m_dispatcher.bindMethod(
        dispid::GetFileInfo, [this](Arguments &a) { return Variant(GetFileInfo(a[0].toInt32())); });
    // strURL is passed by reference: GetURL may replace an empty one with FileURL, and that text
    // is written back into a[0] for the caller.
    m_dispatcher.bindMethod(dispid::GetURL, [this](Arguments &a) {
        QString url = a[0].toText();
        GetURL(url);
        a[0] = Variant(url);
        return Variant();
    });
    m_dispatcher.bindMethod(dispid::ResetHLinks, [this](Arguments &) {
        ResetHLinks();
        return Variant();
    });
    m_dispatcher.bindMethod(dispid::ResetURLImages, [this](Arguments &) {
        ResetURLImages();
        return Variant();
    });
    m_dispatcher.bindMethod(dispid::Reset, [this](Arguments &) {
        Reset();
        return Variant();
    });
    m_dispatcher.bindMethod(dispid::About, [this](Arguments &) {
        About();
        return Variant();
    });
}

// --- Properties ---------------------------------------------------------------------

bool ctlLumbro::isSendableAgent(const QString &agent)
{
    // It goes out as the User-Agent header: a line break would add headers of its own.
    return !agent.contains(QLatin1Char('\r')) && !agent.contains(QLatin1Char('\n'));
}

// Each setter stores first and notifies second, so anything reacting to propertyChanged reads the
// new value.
void ctlLumbro::setDataReceiveTimeout(qint32 value)
{
    m_props.dataReceiveTimeout = value;
    propertyChanged(dispid::DataReceiveTimeout);
}

void ctlLumbro::setDataSendTimeout(qint32 value)
{
    m_props.dataSendTimeout = value;
    propertyChanged(dispid::DataSendTimeout);
}

void ctlLumbro::setConnectionTimeout(qint32 value)
{
    m_props.connectionTimeout = value;
    propertyChanged(dispid::ConnectionTimeout);
}

void ctlLumbro::setReceiveTimeout(qint32 value)
{
    m_props.receiveTimeout = value;
    propertyChanged(dispid::ReceiveTimeout);
}

void ctlLumbro::setSendTimeout(qint32 value)
{
    m_props.sendTimeout = value;
    propertyChanged(dispid::SendTimeout);
}

qint16 ctlLumbro::RetryCountToConnect() const
{
    // The field is 32 bits and load fills it without the setter. For example, a saved 40000 is
    // above INT16_MAX and fails here rather than being cut down.
    if (m_props.retryCountToConnect < INT16_MIN || m_props.retryCountToConnect > INT16_MAX)
        throw runtime::error(runtime::Overflow, QStringLiteral("tragget:RetryCountToConnect"));
    return qint16(m_props.retryCountToConnect);
}

void ctlLumbro::setRetryCountToConnect(qint16 value)
{
    m_props.retryCountToConnect = value; // sign-extended: -1 goes to the client as 0xFFFFFFFF
    propertyChanged(dispid::RetryCountToConnect);
}

void ctlLumbro::setFileURL(const QString &url)
{
    // Blanks are trimmed here only. GetURL given a URL stores it as it stands.
    m_props.fileURL = url.trimmed();
    propertyChanged(dispid::FileURL);
}

void ctlLumbro::setChunkSize(qint32 value)
{
    // Refused whatever RaiseErrorEvent says: a property put has no Error event to go to.
    if (value < lbr1024Bytes || value > lbr32767Bytes)
        throw AutomationError(libraryError(kIllegalPropertyValue), QStringLiteral("tragget:ChunkSize"),
            kTextIllegalPropertyValue);
    // Any value in the range is kept, but chunkBytes reads only 1024 and 2048 as such; every other
    // accepted value reads 32767 bytes.
    m_props.chunkSize = value;
    propertyChanged(dispid::ChunkSize);
}

void ctlLumbro::setUserAgent(const QString &agent)
{
    // fetch makes the same check again, because load bypasses this setter.
    if (!isSendableAgent(agent))
        throw runtime::error(runtime::InvalidArgument, QStringLiteral("tragget:UserAgent"));
    m_props.userAgent = agent;
    propertyChanged(dispid::UserAgent);
}

void ctlLumbro::setRaiseErrorEvent(VariantBool value)
{
    m_props.raiseErrorEvent = value;
    propertyChanged(dispid::RaiseErrorEvent);
}

void ctlLumbro::setHeadersOnly(bool value)
{
    // In GetURL this also makes the fetch ask with HEAD first and stop before the body.
    m_headersOnly = value;
    propertyChanged(dispid::HeadersOnly);
}

void ctlLumbro::setProxy(const std::optional<QString> &proxy)
{
    m_proxy = proxy;
    propertyChanged(dispid::Proxy);
}

void ctlLumbro::setCAFile(const QString &path)
{
    m_caFile = path;
    propertyChanged(dispid::CAFile);
}

std::shared_ptr<URLImages> ctlLumbro::urlImages()
{
    // Reset only empties the collections, so a client holding one keeps seeing the same object
    // filled again.
    if (!m_urlImages)
        m_urlImages = std::make_shared<URLImages>();
    return m_urlImages;
}

std::shared_ptr<HLinks> ctlLumbro::hLinks()
{
    if (!m_hLinks)
        m_hLinks = std::make_shared<HLinks>();
    return m_hLinks;
}

// --- Persistence ----------------------------------------------------------------------

void ctlLumbro::load(const PropertyBag &bag)
{
    // The internet version is read only when the host's ambient user mode is set, so a design-time
    // load opens no session.
    m_props.load(bag);
    if (ambientUserMode())
        readInternetVersion();
    // GetFileInfo answers only in lbrReady, so it returns empty text until a GetURL succeeds.
    m_status = lbrNone;
}

void ctlLumbro::save(PropertyBag &bag) const
{
    // HeadersOnly, Proxy and CAFile are choices of the host, not part of the saved state.
    m_props.save(bag);
}

void ctlLumbro::readInternetVersion()
{
    // Any failure leaves the versions as they were.
    const std::unique_ptr<platform::inet::InternetSession> session
        = platform::inet::InternetSession::open(LumbroProperties::kDefaultUserAgent);
    if (!session)
        return;
    // Two 32-bit words, major then minor; length goes in as the buffer size and may come back
    // changed.
    quint32 version[2] = { 0, 0 };
    quint32 length = sizeof version;
    if (session->queryOption(platform::inet::option::Version, version, &length)) {
        m_dllMajorVersion = qint32(version[0]);
        m_dllMinorVersion = qint32(version[1]);
    }
    session->close();
}

// --- Window, pages, about box -------------------------------------------------------------

QWidget *ctlLumbro::widget()
{
    // m_viewObject is a QPointer: once the host destroys the window it reads null, and the next
    // call makes a new window.
    if (!m_viewObject) {
        m_view = lumbroUi().newView();
        m_viewObject = lumbroUi().objectOf(m_view);
    }
    return m_view;
}

QList<Guid> ctlLumbro::propertyPages() const
{
    return { typelib::library().findCoClass(u"General")->clsid,
        typelib::library().findCoClass(u"Options")->clsid };
}

void ctlLumbro::About()
{
    // A strong reference for the length of the call, so a release made while showAbout runs cannot
    // destroy the control under it.
    const auto keepAlive = weak_from_this().lock();
    // Without a live window, the about box has no parent.
    lumbroUi().showAbout(m_viewObject ? m_view : nullptr);
}

// --- Events ---------------------------------------------------------------------------

void ctlLumbro::raiseStatus(const QString &text)
{
    // The status text is the event's single argument.
    raiseEvent(dispid::EventStatus, { Variant(text) });
}

void ctlLumbro::raiseErrorEvent(qint32 number, const QString &description)
{
    // Number first, then description, as the Error event receives them.
    raiseEvent(dispid::EventError, { Variant(number), Variant(description) });
}

ctlLumbro::Failure ctlLumbro::Failure::internet(int code)
{
    // Pairs the internet layer's error code with the text InternetErrorText gives for it.
    return { code, InternetErrorText(code) };
}

bool ctlLumbro::reportFailure(
    const Failure &failure, const QString &source, bool toErrorEvent, LbrStatus leftStatus)
{
    try {
        raiseStatus(QStringLiteral("Error"));
    } catch (const AutomationError &) {
        // A handler failing on the "Error" text would hide the failure being reported.
    }
    // Set before throwing or raising, so the caller or the Error handler already sees the final
    // status.
    m_status = leftStatus;
    // For example, a GetURL time-out with RaiseErrorEvent true raises Status "Error", leaves
    // lbrNone, raises Error with the code and its text, and GetURL then returns normally. With
    // RaiseErrorEvent false, the same failure is thrown from "GetURL".
    if (!toErrorEvent)
        throw AutomationError(failure.number, source, failure.description);
    raiseErrorEvent(failure.number, failure.description);
    return false;
}

} // namespace tragget
