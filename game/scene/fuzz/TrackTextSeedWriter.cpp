// Writes the starting corpus of the files the race scene reads beside a track (one
// program, three targets; TRACK_TEXT_SEEDS picks them):
//   0 camera_script_fuzz: the game's camera script (data/scripts/camera.txt), alone and
//     followed by the game's "configCamera.txt", the one kart camera of the race tests,
//     and a script setting every key of the ten cameras; and the dictionary of those keys
//     beside the corpus;
//   1 track_files_fuzz: the ".TUNE" and ".CFG" files the data builder writes for a
//     generated circuit and for the sample track, and the ".TUNE" the track writes when
//     none is there; each behind the byte that picks the file;
//   2 sector_file_fuzz: the ".SECTO" files the data builder writes for a generated circuit
//     and for the sample track.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#if TRACK_TEXT_SEEDS >= 1
#include "engine/animation/NiEngineRegistration.h"
#include "game/sampledata/SampleCircuitBuilder.h"
#include "game/sampledata/SampleCircuitLayout.h"
#include "game/sampledata/SampleTrackBuilder.h"
#include "game/scene/CTrackScene.h"
#include "platform/win32/Win32Debug.h"
#endif

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& kPath)
{
    std::ifstream kIn(kPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(kIn), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& kPath, const std::string& kText)
{
    std::ofstream(kPath, std::ios::binary) << kText;
}

#if TRACK_TEXT_SEEDS == 0
const char* const FIELDS[] = {"Type", "Attenuation", "Pos", "LookAt", "FollowUp", "Physic", "ReplayOnly"};

int WriteSeeds(const fs::path& kCorpus)
{
    WriteText(kCorpus / "camera.txt", ReadText(KART_CAMERA_SCRIPT));
    WriteText(kCorpus / "camera_and_config.txt", ReadText(KART_CAMERA_SCRIPT) + "\n%%\n" + ReadText(KART_CAMERA_CONFIG));
    WriteText(kCorpus / "one_camera.txt",
              "Camera0.Type 1\nCamera0.Attenuation 1\nCamera0.Pos <-4,2,0>\nCamera0.LookAt <4,0.5,0>\n");
    std::string kEvery = "; every key of every camera\n";
    for (int n = 0; n < 10; ++n) {
        const std::string k = "Camera" + std::to_string(n) + ".";
        kEvery += k + "Type " + std::to_string(n % 3) + "\n" + k + "Attenuation 0." + std::to_string(n) + "\n" + k +
                  "Pos <0," + std::to_string(n) + ",-3.5>\n" + k + "LookAt <0.5,0.4,2>\n" + k + "FollowUp " +
                  std::to_string(n % 2) + "\n" + k + "Physic " + std::to_string((n / 2) % 2) + "\n" + k +
                  "ReplayOnly " + std::to_string(n > 6) + "\n";
    }
    WriteText(kCorpus / "every_key.txt", kEvery);
    std::ofstream kDict(kCorpus.string() + ".dict");
    for (const char* pcField : FIELDS)
        kDict << "\"." << pcField << " \"\n";
    kDict << "\"\\x0A%%\\x0A\"\n";
    for (const char* pcAxis : {"X", "Y", "Z"})
        kDict << "\"IdealPos" << pcAxis << " \"\n\"IdealLookAt" << pcAxis << " \"\n";
    for (int n = 0; n < 10; ++n)
        kDict << "\"Camera" << n << "\"\n";
    return 0;
}
#else
#if TRACK_TEXT_SEEDS == 1
void WriteSeed(const fs::path& kCorpus, const std::string& kName, char cPick, const fs::path& kFile)
{
    if (fs::exists(kFile))
        WriteText(kCorpus / kName, std::string(1, cPick) + ReadText(kFile));
}
#endif

int WriteSeeds(const fs::path& kCorpus)
{
    KartSetDebugOutputSink([](const char*) {});
    NiRegisterAllEngineClasses();
    char acWork[] = "/tmp/track_text_seeds_XXXXXX";
    if (!mkdtemp(acWork))
        return 1;
    const fs::path kWork = acWork;
    fs::create_directories(kWork / "circuits");
    fs::create_directories(kWork / "interface");
    std::string kError;
    if (!WriteCircuit(MakeSiteCircuit(0, false), (kWork / "circuits").string(), (kWork / "interface").string(),
                      kError) ||
        !WriteSampleTrack((kWork / "circuits").string(), "test", kError)) {
        std::fprintf(stderr, "track seeds: %s\n", kError.c_str());
        fs::remove_all(kWork);
        return 1;
    }
    // The sample track has no ".TUNE": loading it writes the default one.
    {
        NiRef<NiNode> spRoot = new NiNode();
        CTrackScene kTrack;
        kTrack.SetSceneRoot(spRoot);
        kTrack.LoadModel((kWork / "circuits" / "test").string(), spRoot);
        kTrack.Load();
        kTrack.Unload();
    }
    for (const auto& kEntry : fs::directory_iterator(kWork / "circuits")) {
        const std::string kExtension = kEntry.path().extension().string();
#if TRACK_TEXT_SEEDS == 1
        if (kExtension == ".TUNE" || kExtension == ".CFG")
            WriteSeed(kCorpus, kEntry.path().filename().string(), kExtension == ".TUNE" ? '\0' : '\1', kEntry.path());
#else
        if (kExtension == ".SECTO")
            WriteText(kCorpus / kEntry.path().filename(), ReadText(kEntry.path()));
#endif
    }
    fs::remove_all(kWork);
    return 0;
}
#endif

}  // namespace

int main(int iArgc, char** ppcArgv)
{
    if (iArgc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", ppcArgv[0]);
        return 1;
    }
    return WriteSeeds(fs::absolute(ppcArgv[1]));
}
