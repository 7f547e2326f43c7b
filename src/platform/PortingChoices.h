// Every choice in which this engine's Linux build differs from the platform its
// games were first made for, each with the reason, so none hides in a backend.
#pragma once

#include <cstdint>

namespace kv::platform {

// Paths use '/' internally; readers of game data accept '\' too, because data
// files and scripts were written with it.
inline constexpr char PATH_SEPARATOR = '/';

// The monotonic clock ticks in nanoseconds, so its frequency is fixed.
inline constexpr long long CLOCK_FREQUENCY = 1'000'000'000LL;

// File views start at page boundaries (4,096 bytes here), not at the 65,536-byte
// allocation granularity of the original platform: mmap needs page-aligned
// offsets. platform::mapGranularity() gives the page size of the machine.
inline constexpr long DEFAULT_MAP_GRANULARITY = 4096;

// Mesa's software rasterizer (llvmpipe, what machines without a graphics card
// draw with) copies about 37 KB of its state into the frame's memory for
// every draw after a change of blending, depth, program or vertex layout, and
// frees that memory when the frame is drawn. glibc would give it back to the
// kernel each time, so every page of it faulted in again the next frame and a
// draw after a state change cost twice what it needs. On that rasterizer the
// process keeps up to this much freed memory at the top of its heap.
inline constexpr int SOFTWARE_RASTERIZER_KEPT_MEMORY = 256 << 20;

// The user's application-data folder is $XDG_DATA_HOME, else ~/.local/share;
// the executable's path comes from /proc/self/exe. Paths have no drive, so the
// drive slot of the path table stays empty.

// Linux has no system 8-bit code page; the games' 8-bit texts were written in
// Windows-1251, so code page 0 ("the system's") means that one.
inline constexpr uint32_t SYSTEM_CODE_PAGE = 1251;

// Single instance: an exclusive file lock (flock) in $XDG_RUNTIME_DIR or the
// temp folder stands for the named event; the system frees it when the holder
// dies. Its file is kept, never removed, so no two holders can coexist.

// The sound thread's "highest" priority is a nice value of -5 for that thread,
// granted only to users allowed to raise it; otherwise it runs at the normal
// one, which 50 ms refills of second-long buffers tolerate.

// The machine-wide settings store does not exist on Linux: the registry seam
// answers "absent" and the INI files decide.

// Crash reports: fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) stand
// for structured exceptions and are named by the exception codes they match;
// abort() counts as the fatal-application-exit status 0x40000015. Registers are
// the x86-64 ones, the stack top 16 eight-byte words. After the report the
// process dies by its signal instead of retrying the faulting instruction.

// Window events: SDL's own SIGINT/SIGTERM handlers are off, ours turn both into
// the session's quit request; closing the one window never quits by itself.

// The debugger output of the original platform has no counterpart here; texts
// meant only for a developer (the JPEG library's messages) go to standard error.
inline constexpr bool DEBUG_OUTPUT_TO_STDERR = true;

// File times shown with saved games keep the original's unit, 100 ns since
// 1601-01-01 UTC, converted from the file system's nanoseconds since 1970.
// Their date and time texts follow the user's LC_TIME alone (a locale object
// of their own; the process locale stays "C"): the date as "%A %-d %B %Y"
// ("Thursday 1 January 1970", the original's "dddd d MMMM yyyy"), the time as
// the locale's own time format with its seconds taken out.

// The save folder is matched "*.jpg" without case, like the original's file
// search; since Linux names are case-sensitive, a listed save keeps the path
// of its real file name (Save1.JPG), while its name is lower case (save1).

// A save replaces its file through "<name>.jpg.tmp": written, synced, then
// renamed over the old file, so a failed save never destroys the last one.

// Linux files have no hidden or system attribute; debug dumps that were
// written hidden are written as ordinary files.
inline constexpr bool FILES_CAN_BE_HIDDEN = false;

// The graphics adapter describes itself with a neutral text: the renderer
// estimates an adapter's class from vendor names and model numbers in its
// description, which a GL renderer string would feed wrongly.
inline constexpr const char* GFX_ADAPTER_DESCRIPTION = "OpenGL display adapter";

// There is no portable way to ask a GL driver for its local video memory, so
// the renderer has no memory query: the memory counts as unknown and no
// adapter is thought short of it by its size.

// Processors are reported with the original platform's architecture codes
// (9 for x86-64), taken from the architecture this program was built for.

// Drawing runs on OpenGL 4.5 in the compatibility profile, the version that
// has clip control (depth 0..1) and direct state access on every Mesa driver.
inline constexpr int GFX_GL_MAJOR_VERSION = 4;
inline constexpr int GFX_GL_MINOR_VERSION = 5;

// The GL driver, once loaded, stays for the whole process (no display
// teardown, driver libraries pinned): reloading it per window costs time and
// strands its allocations where leak checks cannot name them.

// Pictures and movies are refused by the sizes their headers declare, before
// a pixel is decoded: a few hundred bytes of JPEG or Theora can declare a
// picture that takes gigabytes and seconds to decode. A picture file (TGA,
// PNG, JPEG) may declare at most IMAGE_MAX_SIDE pixels a side and
// IMAGE_MAX_PIXELS in all, far beyond any texture a device takes; a movie
// frame at most the largest texture side the device takes, and never more
// than MOVIE_MAX_FRAME_SIDE, the largest texture the games' devices took, as
// its frames are copied into one texture of their size every frame.
inline constexpr int32_t IMAGE_MAX_SIDE = 16384;
inline constexpr int64_t IMAGE_MAX_PIXELS = int64_t{64} << 20;
inline constexpr int32_t MOVIE_MAX_FRAME_SIDE = 2048;

// Script file functions answer with the original platform's error numbers
// (2 file not found, 3 path not found, 5 access denied, 183 already exists,
// ...), made from errno by one table (core/session/SystemErrorCode).

// Shell-folder numbers map to the XDG user folders (documents, desktop,
// pictures, music, videos), both application-data folders to the user's
// data folder above, the common one to the first of $XDG_DATA_DIRS; %APPDATA%
// and the other Windows folder variables in script paths answer the same.

// Web addresses open through xdg-open, started without a shell with the
// address as one argument and reaped by a background thread; only http and
// https addresses are handed over.

} // namespace kv::platform
