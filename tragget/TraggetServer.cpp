// The library's four entry points and the classes its factories make.
#include "TraggetServer.h"
#include "HLinks.h"
#include "LumbroUi.h"
#include "TraggetTypeLibrary.h"
#include "URLImages.h"
#include "ctlLumbro.h"

#include <automation/ServerModule.h>

namespace tragget {

namespace {

// Takes the CLSID from the type library's coclass of that name, so the factories and the library
// cannot list different identifiers.
platform::automation::Guid clsidOf(const char16_t *name)
{
    return typelib::library().findCoClass(name)->clsid;
}

} // namespace

platform::automation::ServerModule &traggetModule()
{
    using platform::automation::Unknown;
    // Built on first call and kept for the process. The two page factories call lumbroUi() only
    // when a page is asked for, so the screen library is not loaded until then and its load
    // failure surfaces as that creation's error.
    static platform::automation::ServerModule module(typelib::library(),
        {
            { clsidOf(u"ctlLumbro"),
                [] { return std::static_pointer_cast<Unknown>(std::make_shared<ctlLumbro>()); } },
            { clsidOf(u"URLImages"),
                [] { return std::static_pointer_cast<Unknown>(std::make_shared<URLImages>()); } },
            { clsidOf(u"HLinks"),
                [] { return std::static_pointer_cast<Unknown>(std::make_shared<HLinks>()); } },
            { clsidOf(u"General"), [] { return lumbroUi().newGeneralPage(); } },
            { clsidOf(u"Options"), [] { return lumbroUi().newOptionsPage(); } },
        });
    return module;
}

} // namespace tragget

namespace {
// The export macro below is given this function, which forwards to the one static module.
platform::automation::ServerModule &traggetServerModule()
{
    return tragget::traggetModule();
}
} // namespace

PLATFORM_AUTOMATION_EXPORT_SERVER(traggetServerModule)
