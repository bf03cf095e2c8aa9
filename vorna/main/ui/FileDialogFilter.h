#pragma once

#include <QString>

// A filter of the form "All Files|*.*" (description and patterns alternating, patterns
// separated by ";") as a file dialog filter: "All Files (*)". "*.*" means every file,
// also those without an extension.
QString FileDialogFilter(const QString &barSeparated);
