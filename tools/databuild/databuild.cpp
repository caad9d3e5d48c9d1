// databuild: writes the game's generated data into a data folder. Each part is one run,
// so the build runs the parts side by side:
//
//   databuild <build folder> tracks <site>      both layouts of a site (0-9) under
//                                               "data/circuits", mini-maps under "data/interface"
//   databuild <build folder> shared             files shared by all tracks, the small test
//                                               track with its environment and the fly-by paths
//   databuild <build folder> karts              kart models, skins, numbers, shadows, menu models
//   databuild <build folder> animation          the pilot keyframe files and the menu
//                                               pilot's ("data/kart/ph_100cc_menu1.kf")
//   databuild <build folder> effects <folder>   a texture for every texture name of the
//                                               particle files under <folder>
//   databuild <build folder> aitables <folder>  the computer pilots' tables of every layout
//                                               and "data/scripts/IACarburator.txt", from the
//                                               text data folder <folder> (kart properties,
//                                               physics settings)
//   databuild <build folder> gui                the intro background and the bitmap fonts
//                                               ("fonts/" lies beside "data/")
//   databuild <build folder> menus              the trophies of the season-end screens
//                                               under "data/menus"
//   databuild <build folder> parts              the models of the shop's kart parts, new
//                                               and worn, and the placeholder model
//   databuild <build folder> menuscreens        the menu font's pages, the pointer, buttons,
//                                               backgrounds, loading screens and the parts
//                                               of lists, text boxes and alerts
//   databuild <build folder> hud                the race HUD's pictures under
//                                               "data/interface" and the replay bar's
//                                               under "data/menus"
//   databuild <build folder> trackimages        the set-up screens' card of each layout and
//                                               the empty card, under "data/menus"
//
// Files whose content would not change are left alone, so a second run changes nothing on
// disk. After a successful run the part's stamp file under "data/.stamps" is touched.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/animation/NiEngineRegistration.h"
#include "game/career/CTrackInfo.h"
#include "game/sampledata/SampleAITableBuilder.h"
#include "game/sampledata/SampleCircuitBuilder.h"
#include "game/sampledata/SampleEffectTextures.h"
#include "game/sampledata/SampleGuiBuilder.h"
#include "game/sampledata/SampleHudBuilder.h"
#include "game/sampledata/SampleMenuBuilder.h"
#include "game/sampledata/SampleKartBuilder.h"
#include "game/sampledata/SampleMenuPilotBuilder.h"
#include "game/sampledata/SampleTrackBuilder.h"
#include "game/sampledata/SamplePartModelBuilder.h"
#include "game/sampledata/SampleTrophyBuilder.h"
#include "game/sampledata/SampleTrackImageBuilder.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: databuild <build folder> tracks <site 0-9> | shared | karts | animation | "
                 "effects <particle folder> | aitables <text data folder> | gui | menus | parts | menuscreens | hud | trackimages\n");
    return 2;
}

bool Stamp(const std::filesystem::path& kData, const std::string& kName)
{
    std::error_code kCode;
    std::filesystem::create_directories(kData / ".stamps", kCode);
    std::ofstream kOut(kData / ".stamps" / (kName + ".stamp"), std::ios::trunc);
    kOut << kName << "\n";
    return static_cast<bool>(kOut.flush());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    NiRegisterAllEngineClasses();
    const std::filesystem::path kData = std::filesystem::path(argv[1]) / "data";
    const std::string kMode = argv[2];
    std::error_code kCode;
    std::string kError;
    std::string kStamp = kMode;
    bool bOk = false;
    if (kMode == "tracks" && argc == 4) {
        const int iSite = std::atoi(argv[3]);
        if (iSite < 0 || iSite >= TRACK_COUNT)
            return Usage();
        kStamp += argv[3];
        std::filesystem::create_directories(kData / "circuits", kCode);
        std::filesystem::create_directories(kData / "interface", kCode);
        bOk = true;
        for (bool bLong : {false, true}) {
            const CircuitParams kParams = MakeSiteCircuit(iSite, bLong);
            if (!WriteCircuit(kParams, (kData / "circuits").string(), (kData / "interface").string(), kError)) {
                bOk = false;
                break;
            }
        }
    } else if (kMode == "shared" && argc == 3) {
        std::filesystem::create_directories(kData / "circuits", kCode);
        std::filesystem::create_directories(kData / "TravellingPaths", kCode);
        bOk = WriteSharedTrackFiles((kData / "circuits").string(), kError) &&
              WriteSampleTrack((kData / "circuits").string(), "test", kError) &&
              WriteSampleFlyBys((kData / "TravellingPaths").string(), kError);
    } else if (kMode == "karts" && argc == 3) {
        std::filesystem::create_directories(kData / "kart", kCode);
        bOk = WriteSampleKarts((kData / "kart").string(), kError);
    } else if (kMode == "animation" && argc == 3) {
        std::filesystem::create_directories(kData / "Animation", kCode);
        std::filesystem::create_directories(kData / "kart", kCode);
        bOk = WritePilotAnimations((kData / "Animation").string(), kError) &&
              WriteMenuPilotAnimation((kData / "kart").string(), kError);
    } else if (kMode == "effects" && argc == 4) {
        bOk = WriteParticleTextures(argv[3], argv[1], kError);
    } else if (kMode == "aitables" && argc == 4) {
        std::filesystem::create_directories(kData / "circuits", kCode);
        std::filesystem::create_directories(kData / "scripts", kCode);
        const std::filesystem::path kText(argv[3]);
        bOk = WriteAITables((kData / "circuits").string(), (kData / "scripts").string(),
                            (kText / "scripts" / "kartphysics").string() + "/",
                            (kText / "scripts" / "physettings.cfg").string(), kError);
    } else if (kMode == "gui" && argc == 3) {
        bOk = WriteSampleGuiData(argv[1], kError);
    } else if (kMode == "menus" && argc == 3) {
        std::filesystem::create_directories(kData / "menus", kCode);
        bOk = WriteSampleTrophies((kData / "menus").string(), kError);
    } else if (kMode == "parts" && argc == 3) {
        std::filesystem::create_directories(kData / "menus", kCode);
        bOk = WriteSamplePartModels((kData / "menus").string(), kError);
    } else if (kMode == "menuscreens" && argc == 3) {
        bOk = WriteSampleMenuData(argv[1], kError);
    } else if (kMode == "hud" && argc == 3) {
        bOk = WriteSampleHudData(argv[1], kError);
    } else if (kMode == "trackimages" && argc == 3) {
        bOk = WriteSampleTrackImages((kData / "menus").string(), kError);
    } else {
        return Usage();
    }
    if (!bOk) {
        std::fprintf(stderr, "databuild: %s\n", kError.c_str());
        return 1;
    }
    if (!Stamp(kData, kStamp)) {
        std::fprintf(stderr, "databuild: the stamp of %s cannot be written\n", kStamp.c_str());
        return 1;
    }
    return 0;
}
