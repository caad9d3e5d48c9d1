// Fuzz target: arbitrary bytes as a TCP stream of frames and as single datagrams, decoded by
// the frame reader and every message form. Decoding must stay inside its input, and a
// decoded message must encode to bytes that decode to the same message again.
#include "game/net/NetAddress.h"
#include "game/net/NetFrameReader.h"
#include "game/net/NetMessageFactory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every field form of the cursor, in a sequenced message.
class AllFieldsMessage : public NetSequencedMessage {
public:
    AllFieldsMessage() : NetSequencedMessage(1) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override
    {
        std::uint16_t n = NetSequencedMessage::Read(pBytes, uiSize);
        n += ReadUInt8(m_uc);
        n += ReadInt8(m_c);
        n += ReadUInt16(m_us);
        n += ReadString(m_kFirst, 31);
        n += ReadUInt32(m_ui);
        n += ReadInt32(m_i);
        n += ReadFloat(m_f);
        n += ReadFlag(m_b);
        n += ReadString(m_kSecond);
        return n;
    }
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override
    {
        std::uint16_t n = NetSequencedMessage::Write(pBuffer, uiCapacity);
        n += WriteUInt8(m_uc);
        n += WriteInt8(m_c);
        n += WriteUInt16(m_us);
        n += WriteString(m_kFirst);
        n += WriteUInt32(m_ui);
        n += WriteInt32(m_i);
        n += WriteFloat(m_f);
        n += WriteFlag(m_b);
        n += WriteString(m_kSecond);
        return n;
    }
    std::uint8_t m_uc = 0;
    std::int8_t m_c = 0;
    std::uint16_t m_us = 0;
    std::string m_kFirst;
    std::uint32_t m_ui = 0;
    std::int32_t m_i = 0;
    float m_f = 0;
    bool m_b = false;
    std::string m_kSecond;
};

class FuzzFactory : public NetMessageFactory {
public:
    const std::uint8_t* GetProtocolId() const override
    {
        static const std::uint8_t s_aucId[16] = {};
        return s_aucId;
    }
    NetMessage* Create(std::uint8_t ucType) override
    {
        if (ucType == 1) {
            m_kAll.ResetCursor();
            return &m_kAll;
        }
        return NetMessageFactory::Create(ucType);
    }
    AllFieldsMessage m_kAll;
};

FuzzFactory g_kFactory;

// Decodes, re-encodes and decodes again: the two encodings must agree.
void CheckMessage(NetMessage* pMessage, const std::uint8_t* pBytes, std::size_t uiSize)
{
    if (!pMessage)
        return;
    pMessage->Read(pBytes, uiSize);
    std::uint8_t aucFirst[kNetBufferSize];
    const std::uint16_t usFirst = pMessage->Encode(aucFirst, sizeof(aucFirst));
    if (usFirst == 0)
        return;
    pMessage->Read(aucFirst, usFirst);
    std::uint8_t aucSecond[kNetBufferSize];
    const std::uint16_t usSecond = pMessage->Encode(aucSecond, sizeof(aucSecond));
    if (usSecond != usFirst || std::memcmp(aucFirst, aucSecond, usFirst) != 0)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    // As one datagram, read straight from the exact input (no padding behind it).
    if (uiSize > 0) {
        std::vector<std::uint8_t> kExact(pData, pData + uiSize);
        CheckMessage(g_kFactory.Create(kExact[0]), kExact.data(), kExact.size());
        CheckMessage(g_kFactory.Create(1), kExact.data(), kExact.size());
    }

    // As a TCP stream cut into chunks whose sizes come from the input itself.
    NetFrameReader kReader;
    std::uint8_t aucWork[kNetBufferSize];
    std::size_t uiAt = 0;
    NetFrameReader::Result eResult = NetFrameReader::kNeedMore;
    while (uiAt < uiSize && eResult != NetFrameReader::kTooLong) {
        const std::size_t uiChunk = 1 + pData[uiAt] % 97;
        const std::size_t uiTaken = kReader.Append(pData + uiAt, std::min(uiChunk, uiSize - uiAt));
        if (uiTaken == 0)
            __builtin_trap(); // a full reader always holds a complete frame
        uiAt += uiTaken;
        std::uint16_t usLength = 0;
        while ((eResult = kReader.Next(aucWork, usLength)) == NetFrameReader::kFrame ||
               eResult == NetFrameReader::kEmptyFrame) {
            if (eResult == NetFrameReader::kFrame)
                CheckMessage(g_kFactory.Create(aucWork[0]), aucWork, kNetBufferSize);
        }
        // kTooLong: the connection would close here.
    }

    // The address texts too.
    std::string kHost;
    std::uint16_t usPort = 0;
    SplitNetAddress(std::string(reinterpret_cast<const char*>(pData), uiSize), kHost, usPort);
    return 0;
}
