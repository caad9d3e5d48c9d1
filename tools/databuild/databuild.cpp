// databuild: writes the game's generated data into a data folder: the sample track (model
// and sectors) under "circuits" and the fly-by paths under "TravellingPaths". Files whose
// content would not change are left alone, so a second run changes nothing.
//
//   databuild <build folder>     writes into <build folder>/data
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/animation/NiEngineRegistration.h"
#include "game/scene/SampleTrackBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: databuild <build folder>\n");
        return 2;
    }
    NiRegisterAllEngineClasses();
    const std::filesystem::path kData = std::filesystem::path(argv[1]) / "data";
    std::error_code kCode;
    std::filesystem::create_directories(kData / "circuits", kCode);
    std::filesystem::create_directories(kData / "TravellingPaths", kCode);
    std::string kError;
    if (!WriteSampleTrack((kData / "circuits").string(), "test", kError) ||
        !WriteSampleFlyBys((kData / "TravellingPaths").string(), kError)) {
        std::fprintf(stderr, "databuild: %s\n", kError.c_str());
        return 1;
    }
    return 0;
}
