// kvmovie: writes Ogg Theora movies made by code, for the sample game.
//
//   kvmovie flat <out.ogv> <width> <height> <frames>
//   kvmovie lighthouse <out.ogv> <width> <height> <frames>
#include "kvmovie/MovieWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage(FILE* out = stderr, int status = 2)
{
    std::fprintf(out, "Usage: kvmovie flat <out.ogv> <width> <height> <frames>\n"
                      "       kvmovie lighthouse <out.ogv> <width> <height> <frames>\n");
    return status;
}

bool number(const char* text, int32_t& value)
{
    char* end = nullptr;
    const long read = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || read <= 0 || read > 4096)
        return false;
    value = static_cast<int32_t>(read);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--help")
        return usage(stdout, 0);
    int32_t width = 0;
    int32_t height = 0;
    int32_t frames = 0;
    if (argc != 6 || !number(argv[3], width) || !number(argv[4], height) || !number(argv[5], frames))
        return usage();
    const std::string command = argv[1];
    kv::MovieClip clip;
    if (command == "flat")
        clip = kv::flatClip(width, height, kv::fixtureColours(), frames);
    else if (command == "lighthouse")
        clip = kv::lighthouseClip(width, height, frames);
    else
        return usage();
    if (!kv::writeTheoraFile(clip, argv[2])) {
        std::fprintf(stderr, "kvmovie: can't write %s (sizes must be multiples of 16)\n", argv[2]);
        return 1;
    }
    return 0;
}
