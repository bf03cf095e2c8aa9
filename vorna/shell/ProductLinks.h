#pragma once

#include <QString>

// Where the program's links lead: pages that ship beside the program and the project's
// support mail address. None of them is anybody else's site.
namespace ProductLinks {

// The product's pages: its README, and its features page.
QString WebSite();
QString FeaturesPage();
QString SupportPage();
QString OrderPage();
// "mailto:" and the support address the build was given.
QString SupportMail();

} // namespace ProductLinks
