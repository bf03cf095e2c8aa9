#include "HiddenArguments.h"

#include <cstring>
#include <string_view>

namespace {

void blank(char *from, char *to)
{
    for (char *c = from; c < to; ++c)
        *c = '*';
}

// USER:PASSWORD: everything after the first colon.
void hideAfterColon(char *text)
{
    if (char *colon = std::strchr(text, ':'))
        blank(colon + 1, colon + std::strlen(colon));
}

// scheme://user:password@host...: the password, before the last "@" of the authority.
void hideUrlPassword(char *text)
{
    char *authority = std::strstr(text, "://");
    if (!authority)
        return;
    authority += 3;
    char *end = authority + std::strcspn(authority, "/?#");
    char *at = nullptr;
    for (char *c = authority; c < end; ++c) {
        if (*c == '@')
            at = c;
    }
    if (!at)
        return;
    char *colon = static_cast<char *>(std::memchr(authority, ':', size_t(at - authority)));
    if (colon)
        blank(colon + 1, at);
}

} // namespace

void hidePasswords(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if ((argument == "--user" || argument == "-u") && i + 1 < argc) {
            hideAfterColon(argv[++i]);
        } else if (argument.starts_with("--user=")) {
            hideAfterColon(argv[i] + 7);
        } else {
            hideUrlPassword(argv[i]);
        }
    }
}
