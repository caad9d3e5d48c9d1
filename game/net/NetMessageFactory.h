// NetMessageFactory: owns one object per message type for received messages; this base
// knows the five system messages.
#pragma once

#include "game/net/NetSystemMessages.h"

#include <cstdint>

class NetSession;

class NetMessageFactory {
public:
    explicit NetMessageFactory(NetSession* pSession = nullptr) : m_pSession(pSession) {}
    virtual ~NetMessageFactory() = default;

    NetMessageFactory(const NetMessageFactory&) = delete;
    NetMessageFactory& operator=(const NetMessageFactory&) = delete;

    // The 16-byte protocol identifier (GUID form) of the game that uses the transport.
    virtual const std::uint8_t* GetProtocolId() const = 0;
    // The object of the type after ResetCursor, or null for a type the factory lacks.
    virtual NetMessage* Create(std::uint8_t ucType);

    NetSession* GetSession() const { return m_pSession; }

private:
    NetSession* m_pSession;
    NetMsgUdpPort m_kUdpPort;
    NetMsgConnectAck m_kConnectAck;
    NetMsgDisconnect m_kDisconnect;
    NetMsgDiscoveryRequest m_kDiscoveryRequest;
    NetMsgDiscoveryReply m_kDiscoveryReply;
};
