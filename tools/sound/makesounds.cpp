// makesounds: writes the game's synthesised sound data (data/sfx/*.dat, data/music/*.wav)
// below the folder given (the current folder by default).
#include <cstdio>
#include <string>

#include "tools/sound/SoundSynth.h"

int main(int argc, char** argv) {
    const std::string kRoot = argc > 1 ? argv[1] : ".";
    std::string kError;
    if (!sound_synth::WriteGameSoundFiles(kRoot, kError)) {
        std::fprintf(stderr, "makesounds: %s\n", kError.c_str());
        return 1;
    }
    std::printf("makesounds: sound data written below %s\n", kRoot.c_str());
    return 0;
}
