// Fuzz target: bytes written to a file are opened as a movie; every frame is decoded and
// copied into each surface layout, as the movie player does.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/bink/bink.h"
#include "platform/win32/testing/ProcessScratchFolder.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (win32_testing::ProcessScratchFolder("bink_movie_fuzz") / "input").string();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    HBINK bink = BinkOpen(path.c_str(), 0);
    if (!bink) return 0;
    std::vector<uint8_t> surface(64 * 4 * 48);
    const int32_t layouts[] = {BINKSURFACE32, BINKSURFACE24, BINKSURFACE565, BINKSURFACE555};
    for (uint32_t guard = 0; guard < 64; ++guard) {
        BinkDoFrame(bink);
        BinkCopyToBuffer(bink, surface.data(), 64 * 2, 48, guard % 3, guard % 5,
                         static_cast<uint32_t>(layouts[guard % 4]));
        if (bink->FrameNum + 1 >= bink->Frames) break;
        BinkNextFrame(bink);
    }
    BinkClose(bink);
    return 0;
}
