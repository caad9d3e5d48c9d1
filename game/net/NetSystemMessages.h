// The transport's own messages: the UDP-port handshake, the local disconnect notice and
// LAN discovery.
#pragma once

#include "game/net/NetMessage.h"

enum NetSystemMessageType : std::uint8_t {
    kNetMsgUdpPort = 249,
    kNetMsgConnectAck = 250,
    kNetMsgDisconnect = 251,
    kNetMsgDiscoveryRequest = 253,
    kNetMsgDiscoveryReply = 254,
};

// Types that only the transport itself makes (the closed notice): a message of such a type
// that comes from a socket is a forgery and is dropped.
inline bool IsLocalOnlyNetMessage(std::uint8_t ucType)
{
    return ucType == kNetMsgDisconnect;
}

// A client's first frame on a new TCP connection: the port of its UDP socket.
class NetMsgUdpPort : public NetReliableMessage {
public:
    NetMsgUdpPort() : NetReliableMessage(kNetMsgUdpPort) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;

    std::uint16_t m_usPort = 0;
};

// The server's answer to the first NetMsgUdpPort.
class NetMsgConnectAck : public NetReliableMessage {
public:
    NetMsgConnectAck() : NetReliableMessage(kNetMsgConnectAck) {}
};

// Never sent: made locally when a connection has closed, with it as the source.
class NetMsgDisconnect : public NetReliableMessage {
public:
    NetMsgDisconnect() : NetReliableMessage(kNetMsgDisconnect) {}
};

class NetMsgDiscoveryRequest : public NetDatagramMessage {
public:
    NetMsgDiscoveryRequest() : NetDatagramMessage(kNetMsgDiscoveryRequest) {}
};

class NetMsgDiscoveryReply : public NetDatagramMessage {
public:
    NetMsgDiscoveryReply() : NetDatagramMessage(kNetMsgDiscoveryReply) {}
};
