#pragma once

struct Options;

// Runs the downloads of several URLs (given, and read from -i) through the list of
// downloads, at most -j at once, each into its own file in the current folder with its
// own cause; prints a line as each ends and a summary at the end. Returns the highest
// exit status of any of them.
int runMany(const Options &options);
