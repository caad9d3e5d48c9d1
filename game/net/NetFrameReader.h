// NetFrameReader: the checked reader of a TCP byte stream of length-prefixed frames
// (a 16-bit big-endian count, then that many message bytes). Holds at most 4096 bytes of
// unparsed stream; hands each complete frame out in a zero-padded 4096-byte work buffer.
#pragma once

#include "game/net/NetMessage.h"

#include <cstddef>
#include <cstdint>

class NetFrameReader {
public:
    enum Result {
        kNeedMore,   // no complete frame yet
        kFrame,      // a frame was taken out into the work buffer
        kEmptyFrame, // a frame with a count of 0 was taken out; it holds no message
        kTooLong,    // the next count exceeds 4094: the stream can never complete it
    };

    NetFrameReader();

    // Room behind the unparsed bytes, for a receive call to fill; then Commit its count.
    std::uint8_t* GetFreeSpace() { return m_aucBuffer + m_usFill; }
    std::size_t GetFreeSize() const { return kNetBufferSize - m_usFill; }
    void Commit(std::size_t uiCount);
    // Copies as many bytes as there is room for; answers how many.
    std::size_t Append(const std::uint8_t* pBytes, std::size_t uiCount);

    // Takes the next complete frame out of the stream: its message bytes go to the front of
    // aucWork and the rest of aucWork is zeroed; usLength is their count.
    Result Next(std::uint8_t (&aucWork)[kNetBufferSize], std::uint16_t& usLength);

    std::uint16_t GetFill() const { return m_usFill; }
    void Clear() { m_usFill = 0; }

private:
    std::uint16_t m_usFill = 0;
    std::uint8_t m_aucBuffer[kNetBufferSize];
};
