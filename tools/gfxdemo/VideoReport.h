// gfxdemo --video: the video core's start and adapter search on the real
// graphics layer, as the game runs them, with the log lines they write and
// the resolution list they find.
#pragma once

namespace kv {

// Prints the report to standard output; 0 when the search found an adapter
// and resolutions, 1 when it did not.
int runVideoReport();

} // namespace kv
