// NetMessageFactory: the received-message objects of the five system types.
#include "game/net/NetMessageFactory.h"

NetMessage* NetMessageFactory::Create(std::uint8_t ucType)
{
    NetMessage* pMessage = nullptr;
    switch (ucType) {
    case kNetMsgUdpPort: pMessage = &m_kUdpPort; break;
    case kNetMsgConnectAck: pMessage = &m_kConnectAck; break;
    case kNetMsgDisconnect: pMessage = &m_kDisconnect; break;
    case kNetMsgDiscoveryRequest: pMessage = &m_kDiscoveryRequest; break;
    case kNetMsgDiscoveryReply: pMessage = &m_kDiscoveryReply; break;
    default: return nullptr;
    }
    pMessage->ResetCursor();
    return pMessage;
}
