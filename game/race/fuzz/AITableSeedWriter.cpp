// Writes the starting corpus of the AI-table fuzz target: <target>_seeds <corpus folder>.
// Each seed is a split byte, a throttle table and an ideal-speed table.
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 64;
    }
    const std::string kFolder = argv[1];
    std::string kThrottle, kSpeeds;
    for (int i = 0; i < 64; ++i) {
        kThrottle += i % 16 < 12 ? "1.0\n" : "-0.3\n";
        kSpeeds += std::to_string(12 + i % 9) + ".5\n";
    }
    const std::string akSeeds[] = {
        std::string(1, '\x80') + kThrottle + kSpeeds,
        std::string(1, '\x10') + "0.5 0.5 x\n" + "nan 3",
        std::string(1, '\xff') + "1e40 -1e40 0 0",
    };
    int i = 0;
    for (const std::string& k : akSeeds) {
        std::FILE* pk = std::fopen((kFolder + "/ai-" + std::to_string(i++)).c_str(), "wb");
        if (!pk)
            return 1;
        std::fwrite(k.data(), 1, k.size(), pk);
        std::fclose(pk);
    }
    return 0;
}
