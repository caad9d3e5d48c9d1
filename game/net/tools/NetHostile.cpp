// nethostile: a hostile peer for a host on loopback. It sends random and malformed frames
// and datagrams for a while, within a budget of connections and datagrams, then stops.
//
//   nethostile --port PORT [--seconds 10] [--seed 1] [--connections 200] [--datagrams 2000]
#include "game/net/tools/NetHostilePeer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    int iPort = 0;
    double dSeconds = 10.0;
    unsigned uiSeed = 1;
    int iConnections = 200;
    int iDatagrams = 2000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string kOption = argv[i];
        const char* pcValue = argv[i + 1];
        if (kOption == "--port")
            iPort = std::atoi(pcValue);
        else if (kOption == "--seconds")
            dSeconds = std::atof(pcValue);
        else if (kOption == "--seed")
            uiSeed = static_cast<unsigned>(std::strtoul(pcValue, nullptr, 10));
        else if (kOption == "--connections")
            iConnections = std::atoi(pcValue);
        else if (kOption == "--datagrams")
            iDatagrams = std::atoi(pcValue);
    }
    if (iPort <= 0 || iPort > 65535 || dSeconds <= 0.0) {
        std::fprintf(stderr, "usage: nethostile --port PORT [--seconds S] [--seed N] [--connections N] [--datagrams N]\n");
        return 64;
    }
    NetHostilePeer kPeer(static_cast<std::uint16_t>(iPort), uiSeed, iConnections, iDatagrams);
    // The budget is spread over the time given: one burst every few milliseconds.
    const int iBursts = std::max(1, iDatagrams / 2);
    const auto kPause = std::chrono::duration<double>(dSeconds / iBursts);
    const auto kEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(dSeconds);
    while (std::chrono::steady_clock::now() < kEnd && kPeer.Step())
        std::this_thread::sleep_for(kPause);
    std::printf("nethostile: %d connections, %d frames, %d datagrams to port %d\n", kPeer.GetConnections(),
                kPeer.GetFrames(), kPeer.GetDatagrams(), iPort);
    return 0;
}
