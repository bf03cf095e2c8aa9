// libtragget.so's screen parts: libtragget-ui.so beside it, loaded when a host first asks
// for the window, the about box or a page, and kept until the process ends (windows and
// pages made from it may outlive any owner that could unload it).
#include "LumbroUi.h"

#include <automation/AutomationError.h>
#include <automation/ServerModule.h>

#include <QFileInfo>
#include <QLibrary>

namespace tragget {

namespace {

using platform::automation::AutomationError;
namespace errors = platform::automation::errors;

using EntryFunction = LumbroUi *(*)();
using StampFunction = const char *(*)();

const char kLibraryName[] = "libtragget-ui.so";

[[noreturn]] void cannotLoad(const QString &reason)
{
    throw AutomationError(errors::CannotCreateObject, QStringLiteral("tragget"),
        QStringLiteral("the control's window and pages cannot be shown: %1").arg(reason));
}

QString stampOf(QLibrary &library, const char *entry)
{
    const auto stamp = reinterpret_cast<StampFunction>(library.resolve(entry));
    return stamp ? QString::fromLatin1(stamp()) : QString();
}

LumbroUi &load()
{
    const QString ownPath
        = platform::automation::exports::libraryPathOf(reinterpret_cast<const void *>(&load));
    const QString path = QFileInfo(ownPath).absolutePath() + QLatin1Char('/') + QLatin1String(kLibraryName);
    static QLibrary *const library = new QLibrary;
    library->setFileName(path);
    if (!library->load())
        cannotLoad(library->errorString());
    // Both sides hand each other the automation layer's objects and the LumbroUi
    // interface: a copy from another build would misread them.
    if (stampOf(*library, "DllInterfaceStamp") != QLatin1String(platform::automation::interfaceStamp())
        || stampOf(*library, "TraggetUiStamp") != QLatin1String(TRAGGET_UI_STAMP))
        cannotLoad(QStringLiteral("%1 was built from other sources than %2").arg(path, ownPath));
    const auto entry = reinterpret_cast<EntryFunction>(library->resolve("TraggetScreenUi"));
    if (!entry)
        cannotLoad(QStringLiteral("%1 does not export TraggetScreenUi").arg(path));
    return *entry();
}

} // namespace

LumbroUi &lumbroUi()
{
    // A failed load is tried again at the next need: the library may have been put in place since.
    static LumbroUi *ui = nullptr;
    if (!ui)
        ui = &load();
    return *ui;
}

} // namespace tragget
