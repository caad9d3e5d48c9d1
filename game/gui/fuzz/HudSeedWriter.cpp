// Seeds of the HUD files' fuzz target: the data set's number file and layout script as one
// input, and inputs with sections or controls missing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Read(const std::string& kPath)
{
    std::ifstream kFile(kPath, std::ios::binary);
    std::stringstream k;
    k << kFile.rdbuf();
    return k.str();
}

void Write(const std::filesystem::path& kPath, const std::string& kBytes)
{
    std::ofstream(kPath, std::ios::binary) << kBytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: hud_files_fuzz_seeds <corpus folder>\n");
        return 1;
    }
    const std::filesystem::path kCorpus = argv[1];
    std::filesystem::create_directories(kCorpus);
    const std::string kNumbers = Read(std::string(KART_DATA_DIR) + "/scripts/ig_script2.txt");
    const std::string kLayout = Read(std::string(KART_DATA_DIR) + "/scripts/ig_script.txt");
    Write(kCorpus / "data_set", kNumbers + "\n%%\n" + kLayout);
    Write(kCorpus / "numbers_only", kNumbers);
    Write(kCorpus / "no_numbers", "\n%%\n" + kLayout);
    Write(kCorpus / "one_control", "RPMHack a 0 b 0 c 0\n%%\nnew Container\n{\n  name \"base_container\"\n"
                                   "  new SpeedoMeter\n  {\n    size_x 0.2\n  }\n}\n");
    Write(kCorpus.string() + ".dict", "\"CInGameInterface::Panel\"\n\"CInGameInterface::Panel640x480\"\n"
                                      "\"KartList::init\"\n\"RPMHack\"\n\"PulsingReplay\"\n\"display\"\n"
                                      "\"ActionAnimableImage\"\n\"base_container\"\n\"new RaceTrack\"\n");
    return 0;
}
