// The transport's own messages: only the UDP-port message has a payload.
#include "game/net/NetSystemMessages.h"

std::uint16_t NetMsgUdpPort::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t usCount = NetReliableMessage::Read(pBytes, uiSize);
    return static_cast<std::uint16_t>(usCount + ReadUInt16(m_usPort));
}

std::uint16_t NetMsgUdpPort::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t usCount = NetReliableMessage::Write(pBuffer, uiCapacity);
    return static_cast<std::uint16_t>(usCount + WriteUInt16(m_usPort));
}
