#include "CookiesOption.h"

#include "CommandLine.h"
#include "CookiesFile.h"

#include <cstdio>

bool readCookiesOption(const Options &options, std::shared_ptr<CookiesFile> &cookies)
{
    cookies.reset();
    if (options.cookiesFile.isEmpty())
        return true;
    cookies = std::make_shared<CookiesFile>();
    if (cookies->load(options.cookiesFile))
        return true;
    std::fprintf(stderr, "vorna-get: %s\n", cookies->errorText().toLocal8Bit().constData());
    return false;
}
