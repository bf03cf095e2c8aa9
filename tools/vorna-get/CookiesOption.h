#pragma once

#include <memory>

class CookiesFile;
struct Options;

// The cookies.txt that --cookies names, read once for the whole run: null without the
// option. False, with the reason printed, when the file cannot be read.
bool readCookiesOption(const Options &options, std::shared_ptr<CookiesFile> &cookies);
