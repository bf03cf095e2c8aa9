#include "HLink.h"
#include "TraggetTypeLibrary.h"
#include "URLImage.h"

namespace tragget {

using platform::automation::Variant;

URLImage::URLImage()
    : DispatchObject(typelib::library(), u"_URLImage")
{
    m_dispatcher.bindPut(typelib::dispid::ImageName, [this](const Variant &v) { m_imageName = v.toText(); });
    m_dispatcher.bindGet(typelib::dispid::ImageName, [this] { return Variant(m_imageName); });
    m_dispatcher.bindPut(typelib::dispid::Value, [this](const Variant &v) { m_imageURL = v.toText(); });
    m_dispatcher.bindGet(typelib::dispid::Value, [this] { return Variant(m_imageURL); });
}

HLink::HLink()
    : DispatchObject(typelib::library(), u"_HLink")
{
    m_dispatcher.bindPut(
        typelib::dispid::HLinkFilename, [this](const Variant &v) { m_filename = v.toText(); });
    m_dispatcher.bindGet(typelib::dispid::HLinkFilename, [this] { return Variant(m_filename); });
    m_dispatcher.bindPut(typelib::dispid::HLinkURL, [this](const Variant &v) { m_url = v.toText(); });
    m_dispatcher.bindGet(typelib::dispid::HLinkURL, [this] { return Variant(m_url); });
}

} // namespace tragget
