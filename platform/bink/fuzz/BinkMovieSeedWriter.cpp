// Writes the movie fuzz target's seeds into the folder named on the command line.
#include <cstdio>
#include <string>

#include "platform/bink/testing/BinkTestClip.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 64;
    }
    const std::string folder = argv[1];
    bool ok = bink_testing::WriteSolidColourClip(folder + "/two_frames.mkv", 4, 4,
                                                 {0xFF0000, 0x00FF00}, 10);
    ok &= bink_testing::WriteSolidColourClip(folder + "/odd_size.mkv", 7, 3,
                                             {0x123456, 0x654321, 0xFFFFFF}, 30);
    return ok ? 0 : 1;
}
