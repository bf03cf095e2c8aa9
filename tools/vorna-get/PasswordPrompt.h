#pragma once

#include <QString>

#include <optional>

// Asks for a password on the controlling terminal, without echo, as curl and wget do:
// the password never stands on the command line or in a script's output. No value when
// there is no terminal to ask on.
std::optional<QString> askPassword(const QString &prompt);
