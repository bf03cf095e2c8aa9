#pragma once

// Overwrites the passwords on vorna-get's command line (--user USER:PASSWORD, a URL's
// user:password@, a proxy's) in the process's own argument memory, so that a process
// list shows "*" in their place, as curl does. Call it once the arguments have been read.
void hidePasswords(int argc, char *argv[]);
