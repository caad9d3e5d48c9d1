// Writes the starting corpus of a kart physics fuzz target:
//   <target>_seeds <corpus folder>
// The border-file target gets small ".COLL" texts; the property target gets the committed
// sample property files.
#include <cstdio>
#include <filesystem>
#include <string>

#ifdef RACE_SEEDS_COLL
namespace {

bool Write(const std::string& kPath, const std::string& kText)
{
    std::FILE* pkFile = std::fopen(kPath.c_str(), "wb");
    if (!pkFile)
        return false;
    const bool bOk = std::fwrite(kText.data(), 1, kText.size(), pkFile) == kText.size();
    return std::fclose(pkFile) == 0 && bOk;
}

} // namespace
#endif

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 64;
    }
    const std::string kFolder = argv[1];
#ifdef RACE_SEEDS_COLL
    const char* const apcSeeds[] = {
        "Inner.inSector (1,1,2,2)\nInner.outSector (1,1,2,2)\n"
        "Inner.inPoints (<0,0,0>,<5,0,0>,<10,0,0>,<15,0,1>)\n"
        "Inner.outPoints (<0,0,-2>,<5,0,-2>,<10,0,-2>,<15,0,-1>)\n"
        "Outer.outSector (3,3)\nOuter.inPoints (<0,0,5>,<5,0,5>)\n"
        "Outer.outPoints (<0,0,7>,<5,0,7>)\n",
        "Inner.inPoints (<0,0,0>)\nInner.outPoints (<0,0,0>,<1,0,0>)\n",
        "; empty\n",
    };
    int i = 0;
    for (const char* pc : apcSeeds)
        if (!Write(kFolder + "/coll-" + std::to_string(i++), pc))
            return 1;
#else
    for (const auto& kEntry : std::filesystem::directory_iterator(RACE_SEEDS_DATA)) {
        std::error_code kIgnored;
        std::filesystem::copy_file(kEntry.path(), kFolder + "/" + kEntry.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing, kIgnored);
    }
#endif
    return 0;
}
