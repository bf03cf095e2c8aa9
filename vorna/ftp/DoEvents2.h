#pragma once

// One pass of every wait: sleep 1 ms, then dispatch whatever window, timer and socket
// events are pending on this thread. Handlers may therefore run inside a wait.
void DoEvents2();
