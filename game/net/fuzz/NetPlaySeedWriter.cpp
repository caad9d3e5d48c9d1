// Writes the starting corpus of the network play fuzz targets:
//   net_server_fuzz_seeds <folder>   (built with NET_SEEDS_SERVER)
//   net_client_fuzz_seeds <folder>
// The records of each target's input format (see NetServerFuzz.cpp and NetClientFuzz.cpp),
// with the game's messages made byte by byte: joins, chat, profiles, kart states, race
// events and results, and broken ones (empty and unknown frames, forged sequence numbers,
// counts above eight, NaN values).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Message {
    Bytes k;
    Message& U8(unsigned v)
    {
        k.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Message& U32(std::uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            k.push_back(static_cast<std::uint8_t>(v >> s));
        return *this;
    }
    Message& F32(float f)
    {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return U32(u);
    }
    Message& Str(const char* pc)
    {
        for (; *pc; ++pc)
            k.push_back(static_cast<std::uint8_t>(*pc));
        return U8(0);
    }
    Message& State(float fX)
    {
        F32(fX).F32(0).F32(1).F32(1).F32(0).F32(0).F32(0);
        return U8(10).U8(0).U8(0xF6).U8(128).U8(127).U8(255).U8(60);
    }
};

// Records of the fuzz input: frames on the connection, datagrams, steps, operations.
struct Input {
    Bytes k;
    Input& Tcp(const Message& m)
    {
        const std::size_t n = m.k.size() + 2;
        k.push_back(0);
        k.push_back(static_cast<std::uint8_t>(n));
        k.push_back(static_cast<std::uint8_t>(m.k.size() >> 8));
        k.push_back(static_cast<std::uint8_t>(m.k.size()));
        k.insert(k.end(), m.k.begin(), m.k.end());
        return *this;
    }
    Input& Raw(const Bytes& kBytes)
    {
        k.push_back(0);
        k.push_back(static_cast<std::uint8_t>(kBytes.size()));
        k.insert(k.end(), kBytes.begin(), kBytes.end());
        return *this;
    }
    Input& Datagram(const Message& m)
    {
        k.push_back(1);
        k.push_back(static_cast<std::uint8_t>(m.k.size()));
        k.insert(k.end(), m.k.begin(), m.k.end());
        return *this;
    }
    Input& Step(unsigned uiFortieths)
    {
        k.push_back(2);
        k.push_back(static_cast<std::uint8_t>(uiFortieths));
        return *this;
    }
    Input& Op(unsigned uiWhich)
    {
        k.push_back(static_cast<std::uint8_t>(3 + 4 * uiWhich));
        return *this;
    }
};

#ifdef NET_SEEDS_SERVER
Message Hello() { return Message().U8(0).Str("KartNet/LAN-0001").Str("Fuzzy").U8(2).U8(17); }
Message JoinRequest(std::uint32_t uiSequence) { return Message().U8(4).U32(uiSequence); }
#endif

bool Write(const std::string& kFolder, const char* pcName, const Bytes& kBytes)
{
    const std::string kPath = kFolder + "/" + pcName;
    std::FILE* pFile = std::fopen(kPath.c_str(), "wb");
    if (!pFile)
        return false;
    const bool bOk = std::fwrite(kBytes.data(), 1, kBytes.size(), pFile) == kBytes.size();
    return std::fclose(pFile) == 0 && bOk;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 64;
    }
    struct Seed {
        const char* pcName;
        Bytes kBytes;
    };
    std::vector<Seed> kSeeds;
#ifdef NET_SEEDS_SERVER
    Input kJoin;
    kJoin.Tcp(JoinRequest(1)).Step(1).Tcp(Hello()).Step(1);
    kSeeds.push_back({"join", kJoin.k});
    Input kLobby = kJoin;
    kLobby.Tcp(Message().U8(8).U8(6).Str("hi all"))
        .Tcp(Message().U8(8).U8(7).Str("not mine"))
        .Datagram(Message().U8(13).U32(2).U8(6).U8(1).U8(3).U8(44))
        .Tcp(Message().U8(13).U32(0).U8(6).U8(1).U8(9).U8(44))
        .Op(5)
        .Step(30);
    kSeeds.push_back({"lobby-chat-ready", kLobby.k});
    Input kRace = kJoin;
    kRace.Op(0);
    for (int i = 0; i < 22; ++i)
        kRace.Datagram(Message().U8(10).U32(10 + i).State(static_cast<float>(i)));
    kRace.Op(1)
        .Datagram(Message().U8(17).U32(40).U8(6).U8(1).U8(1).U8(1).U8(1).U8(0))
        .Op(2)
        .Tcp(Message().U8(19).U8(6).F32(30.0f).U8(0))
        .Tcp(Message().U8(19).U8(6).F32(31.0f).U8(2))
        .Op(3)
        .Step(40);
    kSeeds.push_back({"race", kRace.k});
    Input kHostile;
    kHostile.Raw({0, 0, 0, 1, 99, 0, 5, 6, 1, 2})
        .Datagram(Message().U8(10).U32(0xFFFFFFFFu).State(1.0f))
        .Datagram(Message().U8(1).U32(3).U32(0x3F800000))
        .Tcp(Message().U8(0).Str("KartNet/LAN-000").Str("short token").U8(1).U8(1))
        .Op(4)
        .Tcp(JoinRequest(1))
        .Tcp(Message().U8(0).Str("KartNet/LAN-0001").Str(std::string(60, 'x').c_str()).U8(9).U8(200))
        .Op(4)
        .Tcp(Message().U8(1).U32(0).U32(0))
        .Step(255)
        .Step(255);
    kSeeds.push_back({"hostile", kHostile.k});
#else
    Input kLobby;
    kLobby.k.push_back(1);
    kLobby.Tcp(Message().U8(6).U8(3).Str("Late").U8(4).U8(3).U8(1).U8(2).U8(3).U8(4).U8(5))
        .Datagram(Message().U8(14).U32(100).U8(2).U8(1).U8(5).U8(12))
        .Tcp(Message().U8(9).U8(2).Str("hello|there"))
        .Tcp(Message().U8(7).U8(2))
        .Tcp(Message().U8(15).U8(9).U8(0).U8(0).U8(0).U8(0).U8(0))
        .Step(30);
    kSeeds.push_back({"lobby", kLobby.k});
    Input kHandshake;
    kHandshake.k.push_back(0);
    Message kSettings;
    kSettings.U8(12).U8(1).U8(0).U8(0).U8(3).U8(9);
    for (int i = 0; i < 9; ++i)
        kSettings.U8(i & 1).U8(i % 4).U8(i);
    kHandshake.Tcp(kSettings).Tcp(Message().U8(6).U8(5).Str("Me").U8(1).U8(1).U8(0).U8(0).U8(0).U8(0).U8(255)).Step(2);
    kSeeds.push_back({"handshake", kHandshake.k});
    Input kRefused;
    kRefused.k.push_back(0);
    kRefused.Tcp(Message().U8(3)).Step(2);
    kSeeds.push_back({"refused", kRefused.k});
    Input kRace;
    kRace.k.push_back(4);
    kRace.Datagram(Message().U8(11).U32(200).U8(0x25).State(1).State(2).State(3))
        .Datagram(Message().U8(18).U32(201).U8(2).U8(1).U8(1).U8(1).U8(1).U8(1))
        .Datagram(Message().U8(16).U32(202).F32(5.0f))
        .Tcp(Message().U8(20).U8(2).F32(40.0f).U8(1))
        .Tcp(Message().U8(20).U8(7).F32(41.0f).U8(2))
        .Tcp(Message().U8(21).U8(2).U8(1).F32(60.5f).U8(1))
        .Tcp(Message().U8(21).U8(4).U8(1).F32(60.5f).U8(1));
    Message kResults;
    kResults.U8(22);
    for (int i = 0; i < 8; ++i)
        kResults.F32(20.0f + i).F32(61.0f).F32(i < 3 ? 120.0f : 0.0f).U8(i < 3 ? 7 - 5 * (i & 1) : 255);
    kRace.Tcp(kResults).Step(20);
    kSeeds.push_back({"race", kRace.k});
    Input kOver;
    kOver.k.push_back(5);
    kOver.Tcp(Message().U8(23)).Step(2).Op(0);
    kSeeds.push_back({"race-over", kOver.k});
    Input kCountdown;
    kCountdown.k.push_back(3);
    kCountdown.Datagram(Message().U8(16).U32(300).U32(0x7FC00000)).Datagram(Message().U8(16).U32(301).F32(-2.0f)).Step(10);
    kSeeds.push_back({"countdown", kCountdown.k});
#endif
    for (const Seed& kSeed : kSeeds) {
        if (!Write(argv[1], kSeed.pcName, kSeed.kBytes)) {
            std::fprintf(stderr, "cannot write seed %s\n", kSeed.pcName);
            return 1;
        }
    }
    return 0;
}
