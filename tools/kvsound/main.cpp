// kvsound: writes Ogg Vorbis sounds made by code, for the sample game.
//
//   kvsound tone <out.ogg> <rate> <channels> <seconds> <hz>
//   kvsound music <out.ogg> <seconds>
//   kvsound ambient <out.ogg> <seconds>
//   kvsound click <out.ogg> <variant 1..3>
//   kvsound voice <out.ogg> <seconds>
#include "kvsound/SoundWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage(FILE* out = stderr, int status = 2)
{
    std::fprintf(out, "Usage: kvsound tone <out.ogg> <rate> <channels> <seconds> <hz>\n"
                         "       kvsound music <out.ogg> <seconds>\n"
                         "       kvsound ambient <out.ogg> <seconds>\n"
                         "       kvsound click <out.ogg> <variant 1..3>\n"
                         "       kvsound voice <out.ogg> <seconds>\n");
    return status;
}

bool number(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value > 0.0 && value < 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--help")
        return usage(stdout, 0);
    if (argc < 4)
        return usage();
    const std::string command = argv[1];
    const std::string out = argv[2];
    constexpr int32_t RATE = 44'100;
    kv::PcmSound sound;
    double a = 0.0;
    if (!number(argv[3], a))
        return usage();
    if (command == "tone") {
        double channels = 0.0;
        double seconds = 0.0;
        double hz = 0.0;
        if (argc != 7 || !number(argv[4], channels) || !number(argv[5], seconds) || !number(argv[6], hz) ||
            (channels != 1.0 && channels != 2.0))
            return usage();
        sound = kv::sineTone(static_cast<int32_t>(a), static_cast<int32_t>(channels), seconds, hz, 0.5);
    } else if (argc != 4) {
        return usage();
    } else if (command == "music") {
        sound = kv::musicPhrase(RATE, a);
    } else if (command == "ambient") {
        sound = kv::ambientNoise(RATE, a, 7);
    } else if (command == "click") {
        if (a < 1.0 || a > 3.0)
            return usage();
        sound = kv::clickSound(RATE, static_cast<int32_t>(a));
    } else if (command == "voice") {
        sound = kv::voiceWarble(22'050, a);
    } else {
        return usage();
    }
    if (!kv::writeVorbisFile(sound, out)) {
        std::fprintf(stderr, "kvsound: can't write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
