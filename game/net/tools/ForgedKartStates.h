// ForgedKartStates: forgers of kart states between one player and the host, for the LAN
// tests: a player's kart states (type 10) from its UDP port to the host's, and the host's
// kart states (type 11, kart 7's only) from the host's port to the player. It reads the
// peers' own kart states off loopback (See) and gives the datagrams due (Due). Kinds:
//   far:    four in a row every 1/30 s, numbered on from 0x70000001 (numbers a forger who
//           cannot see the traffic may pick);
//   behind: six in step every 0.25 s, numbered from 100 behind the highest the peer sent;
//   replay: every 0.25 s, the peer's own datagrams of a second to a second and a quarter
//           before, again, in order;
//   ahead:  once, the sender's last state again, numbered half a window ahead of the
//           highest the peer sent (a forger who sees the traffic: it is taken, and the
//           filter loses the peer until it follows it again).
// The other kinds' state is the sender's last state seen (or a pose at the origin) at the
// top speed the state's speed byte holds (255, 24.43 m/s in a kart's results): a race that
// takes one shows it in the results.
#pragma once

#include "game/net/NetKartState.h"

#include <cstdint>
#include <deque>
#include <vector>

class ForgedKartStates {
public:
    enum Kind : unsigned { kFar = 1, kBehind = 2, kReplay = 4, kAhead = 8 };
    enum Direction { kFromPlayer = 0, kToPlayer = 1 };

    struct Datagram {
        std::uint16_t usFrom;
        std::uint16_t usTo;
        std::vector<std::uint8_t> kPayload;
    };

    // usPlayerPort: the player's UDP port; bFromPlayer, bToPlayer: the directions forged.
    ForgedKartStates(std::uint16_t usHostPort, std::uint16_t usPlayerPort, bool bFromPlayer, bool bToPlayer,
                     unsigned uiKinds);

    // A datagram seen on loopback at dNow seconds; the peers' own kart states are kept.
    void See(std::uint16_t usFrom, std::uint16_t usTo, const std::vector<std::uint8_t>& kPayload, double dNow);
    // The forged datagrams due at dNow seconds (the first call starts the schedules).
    std::vector<Datagram> Due(double dNow);

    // Datagrams of a kind sent in a direction so far.
    int GetSent(Direction eDirection, Kind eKind) const;
    // The highest number the peer of the direction was seen to send; false when none yet.
    bool GetPeerHighest(Direction eDirection, std::uint32_t& uiHighest) const;
    // True once every direction forged has had its one state ahead (kind ahead).
    bool IsAheadDone() const;

    // Number of the first far state; the behind and ahead offsets.
    static constexpr std::uint32_t kFarStart = 0x70000001u;
    static constexpr std::uint32_t kBehindBy = 100;
    static constexpr std::uint32_t kAheadBy = 512;

private:
    struct Stream {
        bool bForged = false;
        std::uint16_t usFrom = 0;
        std::uint16_t usTo = 0;
        std::uint8_t ucType = 0;
        bool bPeerSeen = false;
        std::uint32_t uiPeerHighest = 0;
        std::uint8_t aucLastState[kNetKartStateSize] = {};
        // The peer's datagrams kept for replays: (seen at, payload), oldest first.
        std::deque<std::pair<double, std::vector<std::uint8_t>>> kKept;
        double dReplayedUpTo = -1e300;
        std::uint32_t uiNextFar = kFarStart;
        bool bAheadSent = false;
        std::uint32_t uiAheadNumber = 0;
        int aiSent[4] = {};
    };

    std::vector<std::uint8_t> Forged(const Stream& kStream, std::uint32_t uiSequence, bool bTopSpeed) const;
    bool IsOwnNumber(const Stream& kStream, std::uint32_t uiSequence) const;

    unsigned m_uiKinds;
    Stream m_akStreams[2];
    bool m_bStarted = false;
    double m_dNextFar = 0.0;
    double m_dNextQuarter = 0.0;
};
