// Writes the starting corpus of the championship data fuzz target: the committed general
// settings and threshold files.
//   championship_data_fuzz_seeds <corpus folder>
#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 64;
    }
    for (const auto& kEntry : std::filesystem::directory_iterator(CHAMPIONSHIP_SEEDS_DATA)) {
        const std::string kName = kEntry.path().filename().string();
        if (kName != "gen.txt" && kName.rfind("seuil", 0) != 0)
            continue;
        std::error_code kIgnored;
        std::filesystem::copy_file(kEntry.path(), std::string(argv[1]) + "/" + kName,
                                   std::filesystem::copy_options::overwrite_existing, kIgnored);
    }
    return 0;
}
