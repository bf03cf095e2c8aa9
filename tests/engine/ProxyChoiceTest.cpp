#include "ProxyChoice.h"
#include "SettingsStore.h"

#include <gtest/gtest.h>

TEST(ProxyChoice, AProxyAddressAsCurlTakesIt)
{
    using Kind = ProxyChoice::Kind;
    struct Case {
        const char *text;
        Kind kind; // None: refused
        const char *host = "";
        const char *port = "";
        Login login = {};
        const char *curl = "";
        const char *shown = "";
    };
    const Case cases[] = {
        { "http://proxy:3128", Kind::Http, "proxy", "3128", {}, "http://proxy:3128", "http://proxy:3128" },
        { "HTTP://u:p%40ss@proxy:3128/", Kind::Http, "proxy", "3128", { "u", "p@ss" },
            "http://u:p%40ss@proxy:3128", "http://u@proxy:3128" },
        { "socks5h://[::1]:1080", Kind::Socks5, "::1", "1080", {}, "socks5h://[::1]:1080",
            "socks5h://[::1]:1080" },
        { "socks5://u:p@10.0.0.1:1080", Kind::Socks5, "10.0.0.1", "1080", { "u", "p" },
            "socks5h://u:p@10.0.0.1:1080", "socks5h://u@10.0.0.1:1080" },
        { "proxy:3128", Kind::None },
        { "http://proxy", Kind::None },
        { "http://proxy:3128/path", Kind::None },
        { "https://proxy:3128", Kind::None },
        { "socks4://proxy:1080", Kind::None },
    };
    for (const Case &c : cases) {
        QString error;
        const std::optional<ProxyChoice> proxy = ProxyChoice::fromUrl(QString::fromLatin1(c.text), &error);
        ASSERT_EQ(proxy.has_value(), c.kind != Kind::None) << c.text;
        if (!proxy) {
            EXPECT_TRUE(error.contains("is not of the form")) << c.text;
            continue;
        }
        EXPECT_EQ(proxy->kind, c.kind) << c.text;
        EXPECT_EQ(proxy->host, QString::fromLatin1(c.host)) << c.text;
        EXPECT_EQ(proxy->port, QString::fromLatin1(c.port)) << c.text;
        EXPECT_EQ(proxy->login, c.login) << c.text;
        EXPECT_EQ(proxy->curlUrl(), QString::fromLatin1(c.curl)) << c.text;
        EXPECT_EQ(proxy->shownUrl(), QString::fromLatin1(c.shown)) << c.text;
    }
}

TEST(ProxyChoice, TheSettingsProxyAndTheOneGivenForARun)
{
    FixedSettings settings;
    EXPECT_FALSE(ProxyChoice::fromSettings(settings).isOn());
    for (const auto &[name, value] : { std::pair { "Proxy Use", "1" }, { "Proxy IP", "proxy" },
             { "Proxy Port", "3128" }, { "Proxy FTP", "1" }, { "Proxy User", " joe " } })
        settings.set(QString::fromLatin1(name), QString::fromLatin1(value));
    const ProxyChoice http = ProxyChoice::chosen(std::nullopt, settings, [] { return QStringLiteral("pw"); });
    EXPECT_EQ(http.kind, ProxyChoice::Kind::Http);
    EXPECT_TRUE(http.ftpThroughHttp);
    EXPECT_EQ(http.login, (Login { "joe", "pw" }));
    settings.set("Proxy Type", "socks5");
    const ProxyChoice socks = ProxyChoice::chosen(std::nullopt, settings, {});
    EXPECT_EQ(socks.kind, ProxyChoice::Kind::Socks5);
    EXPECT_FALSE(socks.ftpThroughHttp); // a SOCKS5 proxy carries the FTP client's own connections
    EXPECT_EQ(socks.login, (Login { "joe", "" }));
    EXPECT_FALSE(ProxyChoice::chosen(ProxyChoice(), settings, {}).isOn()); // --noproxy
}
