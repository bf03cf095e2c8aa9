#include "ProductLinks.h"

#include "Globals.h"

namespace ProductLinks {

QString WebSite()
{
    return Globals::AppFilePath(QStringLiteral("README.md"));
}

QString FeaturesPage()
{
    return Globals::AppFilePath(QStringLiteral("features.html"));
}

QString SupportPage()
{
    // The README's last section says where help is found.
    return WebSite();
}

QString OrderPage()
{
    // Nothing is sold: the order button leads to how the program is installed.
    return WebSite();
}

QString SupportMail()
{
    return QStringLiteral("mailto:") + QStringLiteral(VORNA_SUPPORT_MAIL);
}

} // namespace ProductLinks
