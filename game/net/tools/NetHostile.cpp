// nethostile: a hostile peer for a host on loopback. It sends random and malformed frames
// and datagrams for a while, within a budget of connections and datagrams, then stops. With
// --forge-from or --forge-to it forges the closed notice instead (the one byte of type 251,
// which only a machine's own transport makes): as datagrams from the players' UDP ports to
// the host and from the host's port to the players, written through a raw socket (root or
// CAP_NET_RAW), and as a frame on a connection of its own; it fails when the forgery cannot
// be made or when such a frame closes its connection. With --walk-from or --walk-to it forges
// a burst of kart states instead, whose sequence numbers walk round the 32-bit space and then
// run from afar and from 1 (ForgedSequenceWalk.h): from a player's UDP port to the host, and
// from the host's port to a player, as many as --datagrams says within --seconds. With
// --states-from or --states-to it forges kart states of the kinds --states names
// (ForgedKartStates.h; far,behind,replay by default) from a player's UDP port to the host
// and from the host's port to that player, reading the peers' own off loopback, until
// --seconds have passed or process --until-gone has gone; kind ahead alone sends its one
// state each way and ends. It fails when it cannot, or when a kind sent nothing.
//
//   nethostile --port PORT [--seconds 10] [--seed 1] [--connections 200] [--datagrams 2000]
//   nethostile --port PORT [--forge-from PORT,...] [--forge-to PORT,...] [--seconds 10] [--until-gone PID]
//   nethostile --port PORT [--walk-from PORT] [--walk-to PORT] [--datagrams 10000] [--seconds 2] [--seed 1]
//   nethostile --port PORT [--states-from PORT] [--states-to PORT] [--states far,behind,replay|ahead]
//              [--seconds 10] [--until-gone PID]
#include "game/net/NetGameMessages.h"
#include "game/net/NetSystemMessages.h"
#include "game/net/tools/ForgedDatagrams.h"
#include "game/net/tools/ForgedKartStates.h"
#include "game/net/tools/ForgedSequenceWalk.h"
#include "game/net/tools/NetHostilePeer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A list of ports: "P" or "P,P,...", each 1-65535.
bool ReadPorts(const char* pcText, std::vector<std::uint16_t>& kPorts)
{
    std::string kText = pcText;
    std::size_t uiAt = 0;
    while (uiAt <= kText.size()) {
        const std::size_t uiEnd = std::min(kText.find(',', uiAt), kText.size());
        const std::string kOne = kText.substr(uiAt, uiEnd - uiAt);
        char* pcEnd = nullptr;
        const unsigned long ul = std::strtoul(kOne.c_str(), &pcEnd, 10);
        if (kOne.empty() || *pcEnd != '\0' || ul == 0 || ul > 65535)
            return false;
        kPorts.push_back(static_cast<std::uint16_t>(ul));
        uiAt = uiEnd + 1;
    }
    return true;
}

bool IsGone(long lPid)
{
    return lPid > 0 && ::kill(static_cast<pid_t>(lPid), 0) != 0;
}

const std::vector<std::uint8_t> kClosedNotice = {kNetMsgDisconnect};

// A forged datagram reaches a socket of this program with the source port it was given.
bool ForgeryArrives(ForgedDatagrams& kForger, std::uint16_t usFakeSource)
{
    rawnet::Peer kTarget;
    if (!kForger.Send(usFakeSource, kTarget.GetUdpPort(), kClosedNotice))
        return false;
    const Clock::time_point kEnd = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < kEnd) {
        for (const auto& kDatagram : kTarget.ReadDatagrams())
            if (kDatagram.first == kClosedNotice && kDatagram.second == usFakeSource)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

enum FrameCheck { kStayed, kClosed, kUnanswered };

// A connection of its own: the port announcement, then a frame holding the closed notice,
// then a request for the host's details. The answer comes only while the connection stands,
// and after the notice, since the host reads the frames in order.
FrameCheck ClosedNoticeFrame(std::uint16_t usHostPort)
{
    rawnet::Peer kPeer;
    if (!kPeer.Connect(usHostPort) || !kPeer.SendTcp(kPeer.Greeting()))
        return kUnanswered;
    rawnet::Bytes kFrames = rawnet::Framed(kClosedNotice);
    NetMsgServerInfoRequest kRequest;
    kRequest.SetSequence(1);
    kRequest.m_uiStamp = 0x2B2B2B2Bu;
    const rawnet::Bytes kAsk = rawnet::Framed(kRequest);
    kFrames.insert(kFrames.end(), kAsk.begin(), kAsk.end());
    if (!kPeer.SendTcp(kFrames))
        return kUnanswered;
    // The host answers once it has read both, unless the notice closed the connection.
    const Clock::time_point kEnd = Clock::now() + std::chrono::seconds(8);
    while (Clock::now() < kEnd) {
        for (const rawnet::Bytes& kFrame : kPeer.ReadFrames())
            if (!kFrame.empty() && kFrame[0] == kNetMsgServerInfo)
                return kStayed;
        for (const auto& kDatagram : kPeer.ReadDatagrams())
            if (!kDatagram.first.empty() && kDatagram.first[0] == kNetMsgServerInfo)
                return kStayed;
        if (kPeer.IsTcpClosed())
            return kClosed;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return kUnanswered;
}

// Opens the raw socket and checks that a forged datagram reaches the host with the source port
// it was given; false (said why) otherwise.
bool OpenForger(ForgedDatagrams& kForger, std::uint16_t usHostPort)
{
    std::string kError;
    if (!kForger.Open(kError)) {
        std::printf("nethostile: cannot forge datagrams: %s\n", kError.c_str());
        return false;
    }
    if (!ForgeryArrives(kForger, usHostPort)) {
        std::printf("nethostile: a forged datagram did not arrive with the source port it was given\n");
        return false;
    }
    return true;
}

int Forge(std::uint16_t usHostPort, const std::vector<std::uint16_t>& kFrom, const std::vector<std::uint16_t>& kTo,
          double dSeconds, long lUntilGone)
{
    ForgedDatagrams kForger;
    if (!OpenForger(kForger, usHostPort))
        return 1;
    int iFromPlayers = 0;
    int iFromHost = 0;
    int aiFrames[3] = {};
    const Clock::time_point kStart = Clock::now();
    Clock::time_point kNextFrame = kStart;
    while (Clock::now() - kStart < std::chrono::duration<double>(dSeconds) && !IsGone(lUntilGone)) {
        for (std::uint16_t usPlayer : kFrom)
            iFromPlayers += kForger.Send(usPlayer, usHostPort, kClosedNotice);
        for (std::uint16_t usPlayer : kTo)
            iFromHost += kForger.Send(usHostPort, usPlayer, kClosedNotice);
        // Now and then the same byte as a frame on a connection of its own.
        if (Clock::now() >= kNextFrame) {
            const FrameCheck eCheck = ClosedNoticeFrame(usHostPort);
            ++aiFrames[eCheck];
            if (eCheck == kClosed)
                std::printf("nethostile: the host closed the connection that sent it the closed notice\n");
            kNextFrame = Clock::now() + std::chrono::seconds(15);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::printf("nethostile: forged %d closed notices from the players' ports and %d from the host's port %d; "
                "%d frames of it on connections of its own: %d connections stayed, %d were closed, %d unanswered\n",
                iFromPlayers, iFromHost, usHostPort, aiFrames[kStayed] + aiFrames[kClosed] + aiFrames[kUnanswered],
                aiFrames[kStayed], aiFrames[kClosed], aiFrames[kUnanswered]);
    return aiFrames[kClosed] == 0 && aiFrames[kStayed] > 0 ? 0 : 1;
}

// The burst of forged kart states: datagram i of each direction goes out at i / count of
// the time given.
int Walk(std::uint16_t usHostPort, std::uint16_t usFrom, std::uint16_t usTo, int iCount, double dSeconds,
         std::uint32_t uiSeed)
{
    ForgedDatagrams kForger;
    if (!OpenForger(kForger, usHostPort))
        return 1;
    const ForgedSequenceWalk kWalk(iCount, uiSeed);
    int iFromPlayer = 0;
    int iToPlayer = 0;
    const Clock::time_point kStart = Clock::now();
    for (int i = 0; i < iCount; ++i) {
        const Clock::time_point kDue = kStart + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(dSeconds * i / iCount));
        if (Clock::now() < kDue)
            std::this_thread::sleep_until(kDue);
        if (usFrom != 0)
            iFromPlayer += kForger.Send(usFrom, usHostPort, ForgedSequenceWalk::KartState(kWalk.Sequence(i)));
        if (usTo != 0)
            iToPlayer += kForger.Send(usHostPort, usTo, ForgedSequenceWalk::AllKartStates(kWalk.Sequence(i)));
    }
    const double dTook = std::chrono::duration<double>(Clock::now() - kStart).count();
    std::printf("nethostile: walked %d forged kart states from port %d to port %d and %d from port %d to port %d "
                "in %.2f s; their sequence numbers from %u to %u\n",
                iFromPlayer, usFrom, usHostPort, iToPlayer, usHostPort, usTo, dTook, kWalk.Sequence(0),
                kWalk.Sequence(iCount - 1));
    const bool bAll = (usFrom == 0 || iFromPlayer == iCount) && (usTo == 0 || iToPlayer == iCount);
    return bAll ? 0 : 1;
}

// A list of kinds of forged kart states: "far,behind,replay" or "ahead"; 0 when unknown.
unsigned ReadKinds(const std::string& kText)
{
    unsigned uiKinds = 0;
    std::size_t uiAt = 0;
    while (uiAt <= kText.size()) {
        const std::size_t uiEnd = std::min(kText.find(',', uiAt), kText.size());
        const std::string kOne = kText.substr(uiAt, uiEnd - uiAt);
        if (kOne == "far")
            uiKinds |= ForgedKartStates::kFar;
        else if (kOne == "behind")
            uiKinds |= ForgedKartStates::kBehind;
        else if (kOne == "replay")
            uiKinds |= ForgedKartStates::kReplay;
        else if (kOne == "ahead")
            uiKinds |= ForgedKartStates::kAhead;
        else
            return 0;
        uiAt = uiEnd + 1;
    }
    // The one state ahead ends the forger: it goes alone.
    return (uiKinds & ForgedKartStates::kAhead) && uiKinds != ForgedKartStates::kAhead ? 0 : uiKinds;
}

int States(std::uint16_t usHostPort, std::uint16_t usFrom, std::uint16_t usTo, unsigned uiKinds, double dSeconds,
           long lUntilGone)
{
    ForgedDatagrams kForger;
    if (!OpenForger(kForger, usHostPort))
        return 1;
    LoopbackListener kListener;
    std::string kError;
    if (!kListener.Open(kError)) {
        std::printf("nethostile: cannot read loopback: %s\n", kError.c_str());
        return 1;
    }
    const std::uint16_t usPlayer = usFrom != 0 ? usFrom : usTo;
    ForgedKartStates kStates(usHostPort, usPlayer, usFrom != 0, usTo != 0, uiKinds);
    const Clock::time_point kStart = Clock::now();
    auto Now = [&] { return std::chrono::duration<double>(Clock::now() - kStart).count(); };
    int iUnsent = 0;
    while (Now() < dSeconds && !IsGone(lUntilGone)) {
        std::uint16_t usSeenFrom = 0;
        std::uint16_t usSeenTo = 0;
        std::vector<std::uint8_t> kPayload;
        while (kListener.Read(usSeenFrom, usSeenTo, kPayload))
            kStates.See(usSeenFrom, usSeenTo, kPayload, Now());
        for (const ForgedKartStates::Datagram& kDatagram : kStates.Due(Now()))
            iUnsent += !kForger.Send(kDatagram.usFrom, kDatagram.usTo, kDatagram.kPayload);
        if (uiKinds == ForgedKartStates::kAhead && kStates.IsAheadDone())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool bAll = iUnsent == 0;
    const struct {
        ForgedKartStates::Direction eDirection;
        std::uint16_t usFromPort;
        std::uint16_t usToPort;
    } akDirections[] = {{ForgedKartStates::kFromPlayer, usPlayer, usHostPort},
                        {ForgedKartStates::kToPlayer, usHostPort, usPlayer}};
    for (const auto& kDirection : akDirections) {
        if ((kDirection.eDirection == ForgedKartStates::kFromPlayer ? usFrom : usTo) == 0)
            continue;
        std::string kCounts;
        for (const auto& kKind : {std::pair{ForgedKartStates::kFar, "far"}, std::pair{ForgedKartStates::kBehind, "behind"},
                                  std::pair{ForgedKartStates::kReplay, "replayed"},
                                  std::pair{ForgedKartStates::kAhead, "ahead"}}) {
            if (!(uiKinds & kKind.first))
                continue;
            const int iSent = kStates.GetSent(kDirection.eDirection, kKind.first);
            bAll = bAll && iSent > 0;
            kCounts += (kCounts.empty() ? "" : ", ") + std::to_string(iSent) + " " + kKind.second;
        }
        std::uint32_t uiHighest = 0;
        const bool bSeen = kStates.GetPeerHighest(kDirection.eDirection, uiHighest);
        std::printf("nethostile: forged kart states from port %d to port %d: %s; the peer's own numbers seen up to %s\n",
                    kDirection.usFromPort, kDirection.usToPort, kCounts.c_str(),
                    bSeen ? std::to_string(uiHighest).c_str() : "none");
    }
    if (iUnsent > 0)
        std::printf("nethostile: %d forged kart states did not go out\n", iUnsent);
    return bAll ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    int iPort = 0;
    double dSeconds = 10.0;
    unsigned uiSeed = 1;
    int iConnections = 200;
    int iDatagrams = 2000;
    std::vector<std::uint16_t> kForgeFrom;
    std::vector<std::uint16_t> kForgeTo;
    std::vector<std::uint16_t> kWalkFrom;
    std::vector<std::uint16_t> kWalkTo;
    std::vector<std::uint16_t> kStatesFrom;
    std::vector<std::uint16_t> kStatesTo;
    unsigned uiKinds = ForgedKartStates::kFar | ForgedKartStates::kBehind | ForgedKartStates::kReplay;
    long lUntilGone = 0;
    bool bDatagramsGiven = false;
    bool bSecondsGiven = false;
    bool bBad = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string kOption = argv[i];
        const char* pcValue = argv[i + 1];
        if (kOption == "--port")
            iPort = std::atoi(pcValue);
        else if (kOption == "--seconds")
            dSeconds = std::atof(pcValue), bSecondsGiven = true;
        else if (kOption == "--seed")
            uiSeed = static_cast<unsigned>(std::strtoul(pcValue, nullptr, 10));
        else if (kOption == "--connections")
            iConnections = std::atoi(pcValue);
        else if (kOption == "--datagrams")
            iDatagrams = std::atoi(pcValue), bDatagramsGiven = true;
        else if (kOption == "--forge-from")
            bBad = !ReadPorts(pcValue, kForgeFrom) || bBad;
        else if (kOption == "--forge-to")
            bBad = !ReadPorts(pcValue, kForgeTo) || bBad;
        else if (kOption == "--walk-from")
            bBad = !ReadPorts(pcValue, kWalkFrom) || kWalkFrom.size() != 1 || bBad;
        else if (kOption == "--walk-to")
            bBad = !ReadPorts(pcValue, kWalkTo) || kWalkTo.size() != 1 || bBad;
        else if (kOption == "--states-from")
            bBad = !ReadPorts(pcValue, kStatesFrom) || kStatesFrom.size() != 1 || bBad;
        else if (kOption == "--states-to")
            bBad = !ReadPorts(pcValue, kStatesTo) || kStatesTo.size() != 1 || bBad;
        else if (kOption == "--states")
            bBad = (uiKinds = ReadKinds(pcValue)) == 0 || bBad;
        else if (kOption == "--until-gone")
            lUntilGone = std::atol(pcValue);
    }
    // Both directions of forged kart states are between the host and one player.
    bBad = bBad || (!kStatesFrom.empty() && !kStatesTo.empty() && kStatesFrom[0] != kStatesTo[0]);
    if (bBad || iPort <= 0 || iPort > 65535 || dSeconds <= 0.0 || iDatagrams <= 0) {
        std::fprintf(stderr, "usage: nethostile --port PORT [--seconds S] [--seed N] [--connections N] [--datagrams N]\n"
                             "       nethostile --port PORT [--forge-from PORT,...] [--forge-to PORT,...] [--seconds S]\n"
                             "                  [--until-gone PID]\n"
                             "       nethostile --port PORT [--walk-from PORT] [--walk-to PORT] [--datagrams N] [--seconds S]\n"
                             "                  [--seed N]\n"
                             "       nethostile --port PORT [--states-from PORT] [--states-to PORT]\n"
                             "                  [--states far,behind,replay|ahead] [--seconds S] [--until-gone PID]\n");
        return 64;
    }
    if (!kWalkFrom.empty() || !kWalkTo.empty())
        return Walk(static_cast<std::uint16_t>(iPort), kWalkFrom.empty() ? 0 : kWalkFrom[0],
                    kWalkTo.empty() ? 0 : kWalkTo[0], bDatagramsGiven ? iDatagrams : 10000,
                    bSecondsGiven ? dSeconds : 2.0, uiSeed);
    if (!kStatesFrom.empty() || !kStatesTo.empty())
        return States(static_cast<std::uint16_t>(iPort), kStatesFrom.empty() ? 0 : kStatesFrom[0],
                      kStatesTo.empty() ? 0 : kStatesTo[0], uiKinds, dSeconds, lUntilGone);
    if (!kForgeFrom.empty() || !kForgeTo.empty())
        return Forge(static_cast<std::uint16_t>(iPort), kForgeFrom, kForgeTo, dSeconds, lUntilGone);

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
