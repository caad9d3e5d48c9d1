// NetFrameReader: the checked reader of a TCP byte stream of length-prefixed frames.
#include "game/net/NetFrameReader.h"

#include <algorithm>
#include <cstring>

NetFrameReader::NetFrameReader()
{
    std::memset(m_aucBuffer, 0, sizeof(m_aucBuffer));
}

void NetFrameReader::Commit(std::size_t uiCount)
{
    m_usFill = static_cast<std::uint16_t>(std::min<std::size_t>(kNetBufferSize, m_usFill + uiCount));
}

std::size_t NetFrameReader::Append(const std::uint8_t* pBytes, std::size_t uiCount)
{
    const std::size_t uiTaken = std::min(uiCount, GetFreeSize());
    if (uiTaken > 0)
        std::memcpy(GetFreeSpace(), pBytes, uiTaken);
    Commit(uiTaken);
    return uiTaken;
}

NetFrameReader::Result NetFrameReader::Next(std::uint8_t (&aucWork)[kNetBufferSize], std::uint16_t& usLength)
{
    usLength = 0;
    if (m_usFill < 2)
        return kNeedMore;
    const std::uint16_t usCount = static_cast<std::uint16_t>((m_aucBuffer[0] << 8) | m_aucBuffer[1]);
    if (usCount > kNetMaxFrameLength)
        return kTooLong;
    if (usCount > m_usFill - 2)
        return kNeedMore;
    std::memcpy(aucWork, m_aucBuffer + 2, usCount);
    std::memset(aucWork + usCount, 0, kNetBufferSize - usCount);
    const std::uint16_t usFrame = static_cast<std::uint16_t>(usCount + 2);
    m_usFill = static_cast<std::uint16_t>(m_usFill - usFrame);
    std::memmove(m_aucBuffer, m_aucBuffer + usFrame, m_usFill);
    usLength = usCount;
    return usCount == 0 ? kEmptyFrame : kFrame;
}
