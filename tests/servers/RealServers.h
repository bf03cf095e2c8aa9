#pragma once

#include <QString>

// Where the real servers that the fixtures started can be reached. Each accessor reads
// the state the fixture wrote; an empty result means the fixture did not run.
namespace RealServers {

// "http://127.0.0.1:PORT" of the nginx fixture (real_http).
QString httpBaseUrl();
// The folder nginx serves; a file put there is downloadable at once.
QString httpRoot();

// Reads one line that a fixture wrote into its state folder.
QString fixtureState(const QString &server, const QString &name);

} // namespace RealServers
