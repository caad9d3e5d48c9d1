// Writes the starting corpus of the server search fuzz target: <target>_seeds <corpus folder>.
// Each seed is a list of operations (see NetSearchFuzz.cpp): answers to the query with
// plain and hostile names, discovery replies from the host and from another sender, bytes
// that are not messages, and frames between them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Answer(std::uint8_t ucPlayers, const std::string& kName)
{
    Bytes k = {4, ucPlayers, static_cast<std::uint8_t>(kName.size())};
    k.insert(k.end(), kName.begin(), kName.end());
    return k;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 64;
    }
    const Bytes kStep = {3, 20};
    const Bytes kDiscoveryReply = {254};
    const Bytes akSeeds[] = {
        Answer(3, "Garage") + kStep,
        kStep + Answer(8, "Full house") + kStep + Answer(2, "Again"),
        // Replies to the discovery from the host and from a sender nobody asked.
        Bytes{0, 1} + kDiscoveryReply + Bytes{1, 1} + kDiscoveryReply + kStep + Answer(1, "Host"),
        // A name with the list's column mark, control bytes and too many players.
        Answer(200, std::string("a|b\n\x7f", 5)) + kStep,
        Answer(4, std::string(60, 'n')) + kStep,
        // Bytes on the query's connection that are no message, then a frame cut short.
        Bytes{2, 5, 0, 3, 2, 0, 0, 2, 4, 0, 9, 2, 1} + kStep + Bytes{0, 3, 2, 0, 0},
    };
    int i = 0;
    for (const Bytes& k : akSeeds) {
        std::FILE* pk = std::fopen((std::string(argv[1]) + "/search-" + std::to_string(i++)).c_str(), "wb");
        if (!pk)
            return 1;
        std::fwrite(k.data(), 1, k.size(), pk);
        std::fclose(pk);
    }
    return 0;
}
