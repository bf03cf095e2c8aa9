#pragma once

#include <QString>

// Names that come from a server become names of files in a local folder: they must stay
// in that folder and hold nothing a terminal or a file list would act on.
namespace localname {

// A name as an address gives it, decoded: a "/" or control character becomes "_"; "." and
// ".." name no file (empty).
QString fitForFolder(const QString &decoded);

// A name a server proposes for its file (Content-Disposition): only its last path part
// ("/" and "\" both end one), fit for a folder as above, with a leading dot made "_" so
// the file is neither hidden nor taken for a configuration file. Empty when nothing of a
// name is left.
QString fromServer(const QString &proposed);

} // namespace localname
