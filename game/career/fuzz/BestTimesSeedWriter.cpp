// Writes seed inputs of best_times_fuzz into the folder given: a file with times and
// holders as the game writes it, the same file cut short, and one without any time.
#include "game/career/CBestTimes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void WriteSeed(const std::string& kFolder, const char* pcName, const std::vector<std::uint8_t>& kBytes)
{
    std::FILE* pkOut = std::fopen((kFolder + "/" + pcName).c_str(), "wb");
    if (!pkOut)
        return;
    std::fwrite(kBytes.data(), 1, kBytes.size(), pkOut);
    std::fclose(pkOut);
}

} // namespace

int main(int iArgc, char** ppcArgv)
{
    if (iArgc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", ppcArgv[0]);
        return 1;
    }
    const std::string kFolder = ppcArgv[1];
    const std::vector<std::uint8_t> kEmpty = CBestTimes().ToBytes();
    WriteSeed(kFolder, "empty.sav", kEmpty);
    // A few times and holders put in as the file holds them.
    std::vector<std::uint8_t> kBytes = kEmpty;
    const struct {
        int iEntry;
        float fTime;
        const char* pcHolder;
    } kEntries[] = {{0, 65.5f, "Ann"}, {29, 125.25f, "Bob"}, {59, 59.0f, "Cleo"}};
    for (const auto& k : kEntries) {
        const std::uint32_t uiBits = std::bit_cast<std::uint32_t>(k.fTime);
        for (int b = 0; b < 4; ++b)
            kBytes[static_cast<std::size_t>(k.iEntry) * 4 + b] = static_cast<std::uint8_t>(uiBits >> (8 * b));
        const std::size_t uiHolder = CBestTimes::TIMES_BYTES + static_cast<std::size_t>(k.iEntry) * CBestTimes::HOLDER_BYTES;
        std::fill_n(kBytes.begin() + static_cast<long>(uiHolder), CBestTimes::HOLDER_BYTES, 0);
        const std::string kHolder = k.pcHolder;
        std::copy(kHolder.begin(), kHolder.end(), kBytes.begin() + static_cast<long>(uiHolder));
    }
    WriteSeed(kFolder, "times.sav", kBytes);
    WriteSeed(kFolder, "short.sav", std::vector<std::uint8_t>(kBytes.begin(), kBytes.begin() + 300));
    return 0;
}
