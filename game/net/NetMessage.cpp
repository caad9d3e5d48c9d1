// NetMessage: the root of every network message and its big-endian field cursor.
#include "game/net/NetMessage.h"

#include "game/net/NetConnection.h"

#include <bit>

void NetMessage::ResetCursor()
{
    m_pCursor = nullptr;
    m_pEnd = nullptr;
    m_pSource = nullptr;
}

std::uint16_t NetMessage::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    // Read never writes through the cursor; it shares the pointer with Write.
    m_pCursor = const_cast<std::uint8_t*>(pBytes);
    m_pEnd = m_pCursor ? m_pCursor + uiSize : nullptr;
    m_bPastEnd = false;
    return ReadUInt8(m_ucType);
}

std::uint16_t NetMessage::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    m_pCursor = pBuffer;
    m_pEnd = pBuffer ? pBuffer + uiCapacity : nullptr;
    m_bPastEnd = false;
    return WriteUInt8(m_ucType);
}

std::uint16_t NetMessage::Encode(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t usCount = Write(pBuffer, uiCapacity);
    const bool bFits = !m_bPastEnd && usCount <= uiCapacity;
    m_pCursor = nullptr;
    m_pEnd = nullptr;
    return bFits ? usCount : 0;
}

void NetMessage::SetSource(NetConnection* pConnection)
{
    m_pSource = pConnection;
    if (pConnection)
        m_kSenderAddress = pConnection->GetAddress();
}

std::uint8_t NetMessage::NextByte()
{
    if (!m_pCursor || m_pCursor >= m_pEnd) {
        m_bPastEnd = true;
        return 0;
    }
    return *m_pCursor++;
}

void NetMessage::PutByte(std::uint8_t ucValue)
{
    if (!m_pCursor || m_pCursor >= m_pEnd) {
        m_bPastEnd = true;
        return;
    }
    *m_pCursor++ = ucValue;
}

std::uint16_t NetMessage::ReadString(std::string& text, std::size_t uiMaxKept)
{
    text.clear();
    std::uint16_t usConsumed = 0;
    while (m_pCursor && m_pCursor < m_pEnd) {
        const std::uint8_t ucByte = *m_pCursor++;
        ++usConsumed;
        if (ucByte == 0)
            return usConsumed;
        if (text.size() < uiMaxKept)
            text.push_back(static_cast<char>(ucByte));
    }
    // No zero byte before the end: the text is cut there.
    m_bPastEnd = true;
    return static_cast<std::uint16_t>(usConsumed + 1);
}

std::uint16_t NetMessage::WriteString(const std::string& kText)
{
    for (char c : kText)
        PutByte(static_cast<std::uint8_t>(c));
    PutByte(0);
    return static_cast<std::uint16_t>(kText.size() + 1);
}

std::uint16_t NetMessage::ReadUInt8(std::uint8_t& ucValue)
{
    ucValue = NextByte();
    return 1;
}

std::uint16_t NetMessage::ReadInt8(std::int8_t& cValue)
{
    cValue = static_cast<std::int8_t>(NextByte());
    return 1;
}

std::uint16_t NetMessage::ReadUInt16(std::uint16_t& usValue)
{
    const std::uint16_t usHigh = NextByte();
    usValue = static_cast<std::uint16_t>((usHigh << 8) | NextByte());
    return 2;
}

std::uint16_t NetMessage::ReadUInt32(std::uint32_t& uiValue)
{
    uiValue = 0;
    for (int i = 0; i < 4; ++i)
        uiValue = (uiValue << 8) | NextByte();
    return 4;
}

std::uint16_t NetMessage::ReadInt32(std::int32_t& iValue)
{
    std::uint32_t uiBits = 0;
    ReadUInt32(uiBits);
    iValue = static_cast<std::int32_t>(uiBits);
    return 4;
}

std::uint16_t NetMessage::ReadFloat(float& fValue)
{
    std::uint32_t uiBits = 0;
    ReadUInt32(uiBits);
    fValue = std::bit_cast<float>(uiBits);
    return 4;
}

std::uint16_t NetMessage::ReadFlag(bool& bValue)
{
    bValue = NextByte() != 0;
    return 1;
}

std::uint16_t NetMessage::WriteUInt8(std::uint8_t ucValue)
{
    PutByte(ucValue);
    return 1;
}

std::uint16_t NetMessage::WriteInt8(std::int8_t cValue)
{
    PutByte(static_cast<std::uint8_t>(cValue));
    return 1;
}

std::uint16_t NetMessage::WriteUInt16(std::uint16_t usValue)
{
    PutByte(static_cast<std::uint8_t>(usValue >> 8));
    PutByte(static_cast<std::uint8_t>(usValue));
    return 2;
}

std::uint16_t NetMessage::WriteUInt32(std::uint32_t uiValue)
{
    for (int iShift = 24; iShift >= 0; iShift -= 8)
        PutByte(static_cast<std::uint8_t>(uiValue >> iShift));
    return 4;
}

std::uint16_t NetMessage::WriteInt32(std::int32_t iValue)
{
    return WriteUInt32(static_cast<std::uint32_t>(iValue));
}

std::uint16_t NetMessage::WriteFloat(float fValue)
{
    return WriteUInt32(std::bit_cast<std::uint32_t>(fValue));
}

std::uint16_t NetMessage::WriteFlag(bool bValue)
{
    PutByte(bValue ? 1 : 0);
    return 1;
}

std::uint16_t NetSequencedMessage::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t usCount = NetFastMessage::Read(pBytes, uiSize);
    return static_cast<std::uint16_t>(usCount + ReadUInt32(m_uiSequence));
}

std::uint16_t NetSequencedMessage::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t usCount = NetFastMessage::Write(pBuffer, uiCapacity);
    return static_cast<std::uint16_t>(usCount + WriteUInt32(m_uiSequence));
}
