// Wire format: big-endian field encodings with their extremes, the sequence number, strings,
// short and unterminated input, oversized messages, the system messages, the frame reader
// and the address texts.
#include "game/net/NetAddress.h"
#include "game/net/NetFrameReader.h"
#include "game/net/NetMessage.h"
#include "game/net/NetSystemMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Every field form once, in a sequenced message.
class AllFieldsMessage : public NetSequencedMessage {
public:
    AllFieldsMessage() : NetSequencedMessage(42) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override
    {
        std::uint16_t n = NetSequencedMessage::Read(pBytes, uiSize);
        n += ReadUInt8(m_uc);
        n += ReadInt8(m_c);
        n += ReadUInt16(m_us);
        n += ReadUInt32(m_ui);
        n += ReadInt32(m_i);
        n += ReadFloat(m_f);
        n += ReadFlag(m_b);
        n += ReadString(m_s);
        n += ReadUInt16(m_usTail);
        return n;
    }
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override
    {
        std::uint16_t n = NetSequencedMessage::Write(pBuffer, uiCapacity);
        n += WriteUInt8(m_uc);
        n += WriteInt8(m_c);
        n += WriteUInt16(m_us);
        n += WriteUInt32(m_ui);
        n += WriteInt32(m_i);
        n += WriteFloat(m_f);
        n += WriteFlag(m_b);
        n += WriteString(m_s);
        n += WriteUInt16(m_usTail);
        return n;
    }
    std::uint8_t m_uc = 0;
    std::int8_t m_c = 0;
    std::uint16_t m_us = 0;
    std::uint32_t m_ui = 0;
    std::int32_t m_i = 0;
    float m_f = 0;
    bool m_b = false;
    std::string m_s;
    std::uint16_t m_usTail = 0;
};

class TextMessage : public NetReliableMessage {
public:
    TextMessage() : NetReliableMessage(7) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override
    {
        const std::uint16_t n = NetReliableMessage::Read(pBytes, uiSize);
        return static_cast<std::uint16_t>(n + ReadString(m_kText, 31) + ReadUInt32(m_uiAfter));
    }
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override
    {
        const std::uint16_t n = NetReliableMessage::Write(pBuffer, uiCapacity);
        return static_cast<std::uint16_t>(n + WriteString(m_kText) + WriteUInt32(m_uiAfter));
    }
    std::string m_kText;
    std::uint32_t m_uiAfter = 0;
};

std::vector<std::uint8_t> EncodeAll(NetMessage& kMessage)
{
    std::uint8_t aucBuffer[kNetBufferSize];
    const std::uint16_t usCount = kMessage.Encode(aucBuffer, sizeof(aucBuffer));
    return std::vector<std::uint8_t>(aucBuffer, aucBuffer + usCount);
}

TEST(NetMessageTest, EveryFieldRoundTripsBigEndianWithItsExtremes)
{
    struct Case {
        std::uint32_t uiSequence;
        std::uint8_t uc;
        std::int8_t c;
        std::uint16_t us;
        std::uint32_t ui;
        std::int32_t i;
        float f;
        bool b;
        const char* pcText;
    };
    const Case akCases[] = {
        {0, 0, 0, 0, 0, 0, 0.0f, false, ""},
        {1, 255, -128, 65535, 0xFFFFFFFFu, std::numeric_limits<std::int32_t>::min(), -0.0f, true, "x"},
        {0xFFFFFFFFu, 128, 127, 0x8000, 0x80000000u, std::numeric_limits<std::int32_t>::max(),
         std::numeric_limits<float>::max(), true, "with space"},
        {0x01020304u, 1, -1, 33300, 0x01020304u, -1, std::numeric_limits<float>::denorm_min(), false, "\xC3\xA9t\xC3\xA9"},
        {7, 2, 3, 4, 5, 6, -std::numeric_limits<float>::infinity(), true, "inf"},
    };
    for (const Case& c : akCases) {
        AllFieldsMessage kOut;
        kOut.SetSequence(c.uiSequence);
        kOut.m_uc = c.uc;
        kOut.m_c = c.c;
        kOut.m_us = c.us;
        kOut.m_ui = c.ui;
        kOut.m_i = c.i;
        kOut.m_f = c.f;
        kOut.m_b = c.b;
        kOut.m_s = c.pcText;
        kOut.m_usTail = 0xBEEF;
        const std::vector<std::uint8_t> kBytes = EncodeAll(kOut);
        ASSERT_EQ(kBytes.size(), 1 + 4 + 1 + 1 + 2 + 4 + 4 + 4 + 1 + std::strlen(c.pcText) + 1 + 2) << c.pcText;

        AllFieldsMessage kIn;
        EXPECT_EQ(kIn.Read(kBytes.data(), kBytes.size()), kBytes.size());
        EXPECT_EQ(kIn.GetType(), 42);
        EXPECT_EQ(kIn.GetSequence(), c.uiSequence);
        EXPECT_EQ(kIn.m_uc, c.uc);
        EXPECT_EQ(kIn.m_c, c.c);
        EXPECT_EQ(kIn.m_us, c.us);
        EXPECT_EQ(kIn.m_ui, c.ui);
        EXPECT_EQ(kIn.m_i, c.i);
        EXPECT_EQ(std::memcmp(&kIn.m_f, &c.f, 4), 0) << "float bits differ";
        EXPECT_EQ(kIn.m_b, c.b);
        EXPECT_EQ(kIn.m_s, c.pcText);
        EXPECT_EQ(kIn.m_usTail, 0xBEEF);
    }
}

TEST(NetMessageTest, BytesOnTheWireAreMostSignificantFirst)
{
    AllFieldsMessage kOut;
    kOut.SetSequence(1);
    kOut.m_us = 33300;
    kOut.m_ui = 0x11223344u;
    kOut.m_i = -2;
    kOut.m_f = 1.0f;
    kOut.m_b = true;
    const std::vector<std::uint8_t> kBytes = EncodeAll(kOut);
    const std::vector<std::uint8_t> kExpected = {
        42,   0x00, 0x00, 0x00, 0x01, // type, sequence 1
        0,    0,                      // u8, i8
        0x82, 0x14,                   // 33300
        0x11, 0x22, 0x33, 0x44,       // u32
        0xFF, 0xFF, 0xFF, 0xFE,       // -2
        0x3F, 0x80, 0x00, 0x00,       // 1.0f
        1,                            // flag
        0x00,                         // empty string
        0x00, 0x00,                   // tail
    };
    EXPECT_EQ(kBytes, kExpected);
}

TEST(NetMessageTest, ShortInputReadsZerosAndNeverPastItsEnd)
{
    // A message cut in the middle of its 32-bit field: the missing bytes, and every later
    // field, read as zeros.
    const std::uint8_t aucCut[] = {42, 0, 0, 0, 9, 5, 0xFB, 0x82, 0x14, 0x11, 0x22};
    // Heap copy of exactly that size, so a read past it would be seen by the sanitizer.
    std::vector<std::uint8_t> kExact(aucCut, aucCut + sizeof(aucCut));
    AllFieldsMessage kIn;
    kIn.m_s = "stale";
    kIn.Read(kExact.data(), kExact.size());
    EXPECT_EQ(kIn.GetSequence(), 9u);
    EXPECT_EQ(kIn.m_uc, 5);
    EXPECT_EQ(kIn.m_c, -5);
    EXPECT_EQ(kIn.m_us, 33300);
    EXPECT_EQ(kIn.m_ui, 0x11220000u);
    EXPECT_EQ(kIn.m_i, 0);
    EXPECT_EQ(kIn.m_f, 0.0f);
    EXPECT_FALSE(kIn.m_b);
    EXPECT_EQ(kIn.m_s, "");
    EXPECT_EQ(kIn.m_usTail, 0);

    // A text with no zero byte before the end of the input stops there; the length cap
    // keeps only the first 31 characters of a long text.
    std::vector<std::uint8_t> kUnterminated(kNetBufferSize, 'a');
    kUnterminated[0] = 7;
    TextMessage kText;
    kText.Read(kUnterminated.data(), kUnterminated.size());
    EXPECT_EQ(kText.m_kText, std::string(31, 'a'));
    EXPECT_EQ(kText.m_uiAfter, 0u);
}

TEST(NetMessageTest, AMessageThatDoesNotFitIsRefusedWithoutWritingPastTheBuffer)
{
    TextMessage kBig;
    kBig.m_kText = std::string(kNetMaxFrameLength, 'z');
    std::vector<std::uint8_t> kBuffer(kNetMaxFrameLength + 8, 0xAA);
    EXPECT_EQ(kBig.Encode(kBuffer.data(), kNetMaxFrameLength), 0);
    EXPECT_EQ(kBuffer[kNetMaxFrameLength], 0xAA);

    // The largest text that fits: type + text + zero + 4 bytes.
    kBig.m_kText = std::string(kNetMaxFrameLength - 6, 'z');
    EXPECT_EQ(kBig.Encode(kBuffer.data(), kNetMaxFrameLength), kNetMaxFrameLength);
}

TEST(NetMessageTest, SystemMessagesHaveTheirTypesClassesAndSizes)
{
    struct Case {
        NetMessage* pMessage;
        std::uint8_t ucType;
        int iClass;
        std::size_t uiSize;
    };
    NetMsgUdpPort kPort;
    kPort.m_usPort = 33300;
    NetMsgConnectAck kAck;
    NetMsgDisconnect kGone;
    NetMsgDiscoveryRequest kRequest;
    NetMsgDiscoveryReply kReply;
    const Case akCases[] = {
        {&kPort, 249, kNetDeliveryReliable, 3},     {&kAck, 250, kNetDeliveryReliable, 1},
        {&kGone, 251, kNetDeliveryReliable, 1},     {&kRequest, 253, kNetDeliveryDatagram, 1},
        {&kReply, 254, kNetDeliveryDatagram, 1},
    };
    for (const Case& c : akCases) {
        const std::vector<std::uint8_t> kBytes = EncodeAll(*c.pMessage);
        ASSERT_EQ(kBytes.size(), c.uiSize);
        EXPECT_EQ(kBytes[0], c.ucType);
        EXPECT_EQ(c.pMessage->GetDeliveryClass(), c.iClass);
    }
    const std::vector<std::uint8_t> kPortBytes = EncodeAll(kPort);
    EXPECT_EQ(kPortBytes, (std::vector<std::uint8_t>{249, 0x82, 0x14}));
    NetMsgUdpPort kBack;
    kBack.Read(kPortBytes.data(), kPortBytes.size());
    EXPECT_EQ(kBack.m_usPort, 33300);
}

TEST(NetFrameReaderTest, FramesSplitOrMergedComeOutWholeAndInOrder)
{
    // Three frames: "A" (1 byte), an empty frame, and "BCD".
    const std::vector<std::uint8_t> kStream = {0, 1, 'A', 0, 0, 0, 3, 'B', 'C', 'D'};
    std::uint8_t aucWork[kNetBufferSize];
    std::uint16_t usLength = 0;

    // One byte at a time: each frame appears only with its last byte.
    NetFrameReader kSlow;
    std::vector<std::string> kSeen;
    std::vector<std::size_t> kAtByte;
    for (std::size_t i = 0; i < kStream.size(); ++i) {
        ASSERT_EQ(kSlow.Append(&kStream[i], 1), 1u);
        for (NetFrameReader::Result e; (e = kSlow.Next(aucWork, usLength)) != NetFrameReader::kNeedMore;) {
            kSeen.emplace_back(reinterpret_cast<char*>(aucWork), usLength);
            kAtByte.push_back(i);
        }
    }
    EXPECT_EQ(kSeen, (std::vector<std::string>{"A", "", "BCD"}));
    EXPECT_EQ(kAtByte, (std::vector<std::size_t>{2, 4, 9}));

    // All in one read: the same frames in the same order, the work buffer zero-padded.
    NetFrameReader kFast;
    kFast.Append(kStream.data(), kStream.size());
    EXPECT_EQ(kFast.Next(aucWork, usLength), NetFrameReader::kFrame);
    EXPECT_EQ(aucWork[0], 'A');
    EXPECT_EQ(aucWork[1], 0);
    EXPECT_EQ(kFast.Next(aucWork, usLength), NetFrameReader::kEmptyFrame);
    EXPECT_EQ(kFast.Next(aucWork, usLength), NetFrameReader::kFrame);
    EXPECT_EQ(usLength, 3);
    EXPECT_EQ(aucWork[3], 0);
    EXPECT_EQ(kFast.Next(aucWork, usLength), NetFrameReader::kNeedMore);
    EXPECT_EQ(kFast.GetFill(), 0);
}

TEST(NetFrameReaderTest, ACountBeyondTheBufferIsReportedAtOnce)
{
    NetFrameReader kReader;
    const std::uint8_t aucHead[] = {0x13, 0x88, 1, 2, 3}; // 5000
    kReader.Append(aucHead, sizeof(aucHead));
    std::uint8_t aucWork[kNetBufferSize];
    std::uint16_t usLength = 0;
    EXPECT_EQ(kReader.Next(aucWork, usLength), NetFrameReader::kTooLong);

    // The largest frame that fits fills the buffer exactly.
    NetFrameReader kFull;
    std::vector<std::uint8_t> kFrame(kNetBufferSize, 9);
    kFrame[0] = 0x0F;
    kFrame[1] = 0xFE; // 4094
    EXPECT_EQ(kFull.Append(kFrame.data(), kFrame.size()), kNetBufferSize);
    EXPECT_EQ(kFull.Append(kFrame.data(), 1), 0u);
    EXPECT_EQ(kFull.Next(aucWork, usLength), NetFrameReader::kFrame);
    EXPECT_EQ(usLength, kNetMaxFrameLength);
}

TEST(NetAddressTest, AddressTextsAreMadeAndSplit)
{
    EXPECT_EQ(FormatNetAddress(0x7F000001u, 33300), "127.0.0.1:33300");
    EXPECT_EQ(FormatNetAddress(0xFFFFFFFFu, 65535), "255.255.255.255:65535");
    EXPECT_EQ(FormatNetAddress(0x0A000002u, 0), "10.0.0.2:0");

    struct Case {
        const char* pcText;
        const char* pcHost;
        std::uint16_t usPort;
    };
    const Case akCases[] = {
        {"10.0.0.2", "10.0.0.2", 33300}, {"server:4000", "server", 4000}, {"a:b:25", "a:b", 25},
        {"host:", "host", 33300},        {"host:65536", "host", 33300},  {"host:12x", "host", 33300},
        {"host:-1", "host", 33300},      {":80", "", 80},                {"", "", 33300},
        {"h:0", "h", 0},
    };
    for (const Case& c : akCases) {
        std::string kHost = "old";
        std::uint16_t usPort = 1;
        EXPECT_TRUE(SplitNetAddress(c.pcText, kHost, usPort));
        EXPECT_EQ(kHost, c.pcHost) << c.pcText;
        EXPECT_EQ(usPort, c.usPort) << c.pcText;
    }
}

} // namespace
