// Writes the starting corpus of the network fuzz target:
//   net_message_fuzz_seeds <folder>
// Frames and datagrams of the transport's messages, including a few malformed ones.
#include <cstdio>
#include <string>

namespace {

struct Seed {
    const char* pcName;
    std::string kBytes;
};

bool Write(const std::string& kFolder, const Seed& kSeed) {
    std::string kPath = kFolder + "/" + kSeed.pcName;
    std::FILE* pFile = std::fopen(kPath.c_str(), "wb");
    if (!pFile) return false;
    bool bOk = std::fwrite(kSeed.kBytes.data(), 1, kSeed.kBytes.size(), pFile) ==
               kSeed.kBytes.size();
    return std::fclose(pFile) == 0 && bOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 64;
    }
    using namespace std::string_literals;
    const Seed akSeeds[] = {
        {"udp-port-frame", "\x00\x03\xf9\x82\x14"s},
        {"ack-and-notice-frames", "\x00\x01\xfa\x00\x01\xfb"s},
        {"discovery-request", "\xfd"s},
        // One seed of each message type on its own.
        {"connect-ack-frame", "\x00\x01\xfa"s},
        {"disconnect-frame", "\x00\x01\xfb"s},
        {"discovery-reply", "\xfe"s},
        {"empty-frame-then-short", "\x00\x00\x00\x02\x01\x00"s},
        {"frame-too-long", "\x13\x88\x01\x02"s},
        {"all-fields-datagram",
         "\x01\x00\x00\x00\x07\xff\x80\x82\x14name\x00\x11\x22\x33\x44\xff\xff\xff\xfe"
         "\x3f\x80\x00\x00\x01text\x00"s},
        {"all-fields-frame",
         "\x00\x1d\x01\x00\x00\x00\x07\xff\x80\x82\x14name\x00\x11\x22\x33\x44\xff\xff\xff"
         "\xfe\x3f\x80\x00\x00\x01\x00"s},
        {"address", "10.0.0.2:33300"s},
    };
    for (const Seed& kSeed : akSeeds) {
        if (!Write(argv[1], kSeed)) {
            std::fprintf(stderr, "cannot write seed %s\n", kSeed.pcName);
            return 1;
        }
    }
    return 0;
}
