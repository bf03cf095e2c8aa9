/*
 * Exposes the texts of URLImage and HLink entries by dispatch id through one shared Dispatcher per
 * class, built once in members(). Each constructor hands the DispatchObject base that table, and
 * each property binds a put that stores the Variant as text and a get that wraps the stored text
 * back into a Variant.
 */
#include "HLink.h"
#include "TraggetTypeLibrary.h"
#include "URLImage.h"

namespace tragget {

using platform::automation::Dispatcher;
using platform::automation::Variant;

URLImage::URLImage()
    : DispatchObject(members())
{
}

const Dispatcher &URLImage::members()
{
    // Built on first call by the lambda and kept for the process; C++ makes that first
    // initialization happen once even with concurrent callers, so every URLImage shares one table.
    static const Dispatcher members = [] {
        Dispatcher d(typelib::library(), u"_URLImage");
        // A put of any Variant kind stores its text form, so a number given as ImageName is kept
        // as its text.
        d.bindPut<URLImage>(typelib::dispid::ImageName,
            [](URLImage &image, const Variant &v) { image.m_imageName = v.toText(); });
        d.bindGet<URLImage>(
            typelib::dispid::ImageName, [](const URLImage &image) { return Variant(image.m_imageName); });
        // The Value id reads and writes the image address.
        d.bindPut<URLImage>(
            typelib::dispid::Value, [](URLImage &image, const Variant &v) { image.m_imageURL = v.toText(); });
        d.bindGet<URLImage>(
            typelib::dispid::Value, [](const URLImage &image) { return Variant(image.m_imageURL); });
        return d;
    }();
    return members;
}

HLink::HLink()
    : DispatchObject(members())
{
}

const Dispatcher &HLink::members()
{
    // Same single shared table as URLImage, under the interface name _HLink.
    static const Dispatcher members = [] {
        Dispatcher d(typelib::library(), u"_HLink");
        d.bindPut<HLink>(typelib::dispid::HLinkFilename,
            [](HLink &link, const Variant &v) { link.m_filename = v.toText(); });
        d.bindGet<HLink>(
            typelib::dispid::HLinkFilename, [](const HLink &link) { return Variant(link.m_filename); });
        d.bindPut<HLink>(
            typelib::dispid::HLinkURL, [](HLink &link, const Variant &v) { link.m_url = v.toText(); });
        d.bindGet<HLink>(typelib::dispid::HLinkURL, [](const HLink &link) { return Variant(link.m_url); });
        return d;
    }();
    return members;
}

} // namespace tragget
