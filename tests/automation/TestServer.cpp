// The entry points of the test control library, as a control library writes them.
#include "TestTypeLibrary.h"
#include "TestWidget.h"
#include "TestWidgetPage.h"

#include "automation/ServerModule.h"

using namespace platform::automation;

namespace {

ServerModule &testModule()
{
    static ServerModule module(testlib::library(),
        {
            { testlib::widgetClsid(), [] { return std::make_shared<TestWidget>(); } },
            { testlib::pageClsid(), [] { return std::make_shared<TestWidgetPage>(); } },
        });
    return module;
}

} // namespace

PLATFORM_AUTOMATION_EXPORT_SERVER(testModule)

// Lets a test see the library's own count of live widgets across the library boundary.
extern "C" __attribute__((visibility("default"))) int TestWidgetLiveInstances()
{
    return TestWidget::liveInstances();
}
