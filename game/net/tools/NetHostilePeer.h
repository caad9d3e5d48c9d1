// NetHostilePeer: a peer that sends a host random and malformed frames and datagrams on
// loopback: wrong kart numbers, counts above eight, long strings, NaN clocks and states,
// forged sequence numbers, broken frames, and connection after connection. It never sends
// a hello the host could accept (its token or its colour is always wrong), so it never
// takes part in a race. Its budget of connections and datagrams is fixed; once spent it
// does nothing more.
#pragma once

#include "game/net/tools/RawNetPeer.h"

#include <cstdint>
#include <memory>
#include <vector>

class NetHostilePeer {
public:
    NetHostilePeer(std::uint16_t usHostPort, std::uint32_t uiSeed, int iMaxConnections, int iMaxDatagrams);

    // One burst of traffic: a few frames on the open connections, a few datagrams, now and
    // then a new connection. False once the whole budget is spent.
    bool Step();

    int GetConnections() const { return m_iConnections; }
    int GetDatagrams() const { return m_iDatagrams; }
    int GetFrames() const { return m_iFrames; }

private:
    std::uint32_t Next();
    int Below(int iLimit) { return static_cast<int>(Next() % static_cast<std::uint32_t>(iLimit)); }
    // One message of the game's catalogue with some field out of place, or plain noise.
    rawnet::Bytes MakeMessage();

    std::uint16_t m_usHostPort;
    std::uint32_t m_uiState;
    int m_iMaxConnections;
    int m_iMaxDatagrams;
    int m_iConnections = 0;
    int m_iDatagrams = 0;
    int m_iFrames = 0;
    std::vector<std::unique_ptr<rawnet::Peer>> m_kPeers;
};
