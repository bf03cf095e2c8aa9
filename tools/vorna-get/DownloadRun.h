#pragma once

struct Options;

// One download from the command line: the window's logic with the terminal as its front
// end and Ctrl+C as its Stop. Returns the exit status for the cause of its end.
int runDownload(const Options &options);
