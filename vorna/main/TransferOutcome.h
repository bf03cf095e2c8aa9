#pragma once

// How a transfer ended, for front ends that wait for the end (vorna-get).
enum class TransferOutcome {
    Completed,   // every byte is in the target file
    Interrupted, // the connection ended early; pause and resume continue the file
    Failed,      // the server refused, the connection failed, or the file could not be written
    Aborted,     // the user stopped it
    Cancelled,   // nothing was started ("&Cancel", no path chosen, nothing to fetch)
};
