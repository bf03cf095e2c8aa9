#pragma once

#include <QString>

#include <optional>

namespace platform::net {

// Why a file cannot serve as extra certificate authorities for https (it is missing, cannot
// be read, or holds no PEM certificate), as a user reads it; none when it can, or when path
// is empty (the system's authorities alone).
std::optional<QString> CaFileProblem(const QString &path);

} // namespace platform::net
