// CNetMessageFactory: the table of the game's received-message objects.
#include "game/net/CNetMessageFactory.h"

#include "game/net/NetGameMessages.h"

// {74726B4B-454E-4C54-9C1D-40E2C3A7F501}
const std::uint8_t CNetMessageFactory::kProtocolId[16] = {0x4B, 0x6B, 0x72, 0x74, 0x4E, 0x45, 0x54, 0x4C,
                                                          0x9C, 0x1D, 0x40, 0xE2, 0xC3, 0xA7, 0xF5, 0x01};

CNetMessageFactory::CNetMessageFactory(NetSession* pSession) : NetMessageFactory(pSession)
{
    m_apMessages[kNetMsgHello] = std::make_unique<NetMsgHello>();
    m_apMessages[kNetMsgServerInfoRequest] = std::make_unique<NetMsgServerInfoRequest>();
    m_apMessages[kNetMsgServerInfo] = std::make_unique<NetMsgServerInfo>();
    m_apMessages[kNetMsgJoinRefused] = std::make_unique<NetMsgJoinRefused>();
    m_apMessages[kNetMsgJoinRequest] = std::make_unique<NetMsgJoinRequest>();
    m_apMessages[kNetMsgJoinGoAhead] = std::make_unique<NetMsgJoinGoAhead>();
    m_apMessages[kNetMsgJoinAccepted] = std::make_unique<NetMsgJoinAccepted>();
    m_apMessages[kNetMsgPlayerLeft] = std::make_unique<NetMsgPlayerLeft>();
    m_apMessages[kNetMsgChatToServer] = std::make_unique<NetMsgChatToServer>();
    m_apMessages[kNetMsgChat] = std::make_unique<NetMsgChat>();
    m_apMessages[kNetMsgKartState] = std::make_unique<NetMsgKartState>();
    m_apMessages[kNetMsgAllKartStates] = std::make_unique<NetMsgAllKartStates>();
    m_apMessages[kNetMsgGameSettings] = std::make_unique<NetMsgGameSettings>();
    m_apMessages[kNetMsgProfileChange] = std::make_unique<NetMsgProfileChange>();
    m_apMessages[kNetMsgProfileUpdate] = std::make_unique<NetMsgProfileUpdate>();
    m_apMessages[kNetMsgPlayerList] = std::make_unique<NetMsgPlayerList>();
    m_apMessages[kNetMsgRaceClock] = std::make_unique<NetMsgRaceClock>();
    m_apMessages[kNetMsgPilotEventToServer] = std::make_unique<NetMsgPilotEventToServer>();
    m_apMessages[kNetMsgPilotEvent] = std::make_unique<NetMsgPilotEvent>();
    m_apMessages[kNetMsgKartStatusToServer] = std::make_unique<NetMsgKartStatusToServer>();
    m_apMessages[kNetMsgKartStatus] = std::make_unique<NetMsgKartStatus>();
    m_apMessages[kNetMsgLapEvent] = std::make_unique<NetMsgLapEvent>();
    m_apMessages[kNetMsgRaceResults] = std::make_unique<NetMsgRaceResults>();
    m_apMessages[kNetMsgBackToLobby] = std::make_unique<NetMsgBackToLobby>();
}

CNetMessageFactory::~CNetMessageFactory() = default;

NetMessage* CNetMessageFactory::Create(std::uint8_t ucType)
{
    if (NetMessage* pMessage = m_apMessages[ucType].get()) {
        pMessage->ResetCursor();
        return pMessage;
    }
    return NetMessageFactory::Create(ucType);
}

void CNetMessageFactory::SetTopSpeedScale(float fScale)
{
    static_cast<NetMsgKartState*>(m_apMessages[kNetMsgKartState].get())->m_fTopSpeedScale = fScale;
    static_cast<NetMsgAllKartStates*>(m_apMessages[kNetMsgAllKartStates].get())->m_fTopSpeedScale = fScale;
}
