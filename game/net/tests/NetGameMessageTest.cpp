// The game's message catalogue: golden bytes of the 24 messages, the kart state's scales,
// message 11's mask, message 17's lengths, the hello's token, and what the checks refuse.
#include "game/career/CGameDescription.h"
#include "game/net/CNetMessageFactory.h"
#include "game/net/NetGameMessages.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds expected bytes by hand, apart from the message cursor.
struct ByteBuilder {
    Bytes k;
    ByteBuilder& U8(unsigned v)
    {
        k.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    ByteBuilder& U32(std::uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            k.push_back(static_cast<std::uint8_t>(v >> s));
        return *this;
    }
    ByteBuilder& F32(float f) { return U32(std::bit_cast<std::uint32_t>(f)); }
    ByteBuilder& Str(const char* pc)
    {
        for (; *pc; ++pc)
            k.push_back(static_cast<std::uint8_t>(*pc));
        return U8(0);
    }
};

Bytes Encode(NetMessage& kMessage)
{
    std::uint8_t aucBuffer[kNetBufferSize];
    const std::uint16_t n = kMessage.Encode(aucBuffer, sizeof(aucBuffer));
    return Bytes(aucBuffer, aucBuffer + n);
}

// Decodes as the receive paths do: from a zero-padded 4096-byte buffer.
NetMessage* Decode(CNetMessageFactory& kFactory, const Bytes& kBytes)
{
    std::uint8_t aucBuffer[kNetBufferSize] = {};
    std::copy(kBytes.begin(), kBytes.end(), aucBuffer);
    NetMessage* pMessage = kFactory.Create(aucBuffer[0]);
    if (pMessage)
        pMessage->Read(aucBuffer, sizeof(aucBuffer));
    return pMessage;
}

CReplayFrame SampleFrame()
{
    CReplayFrame kFrame;
    kFrame.m_kPosition = NiVec3(1.0f, 2.0f, 3.0f);
    kFrame.m_kRotation = NiQuat(1.0f, 0.0f, 0.0f, 0.0f);
    kFrame.m_kVelocity = NiVec3(16.0f, -16.0f, 0.1f);
    kFrame.m_fRpm = 50.0f;
    kFrame.m_fSteering = 1.0f;
    kFrame.m_fPedal = -1.0f;
    kFrame.m_fSpeed = 10.0f;
    return kFrame;
}

// The sample frame's 35 bytes with a top-speed scale of 100.
ByteBuilder& SampleState(ByteBuilder& b)
{
    b.F32(1.0f).F32(2.0f).F32(3.0f).F32(1.0f).F32(0.0f).F32(0.0f).F32(0.0f);
    // velocity 16 -> 127, -16 -> -127, 0.1 -> 0; first value 50/100 -> 127; steering +1 -> 255;
    // pedal -1 -> 0; 10 m/s -> 52
    return b.U8(0x7F).U8(0x81).U8(0x00).U8(0x7F).U8(0xFF).U8(0x00).U8(52);
}

struct GoldenCase {
    const char* pcName;
    std::function<std::unique_ptr<NetMessage>()> kMake;
    Bytes kBytes;
};

template <typename M>
std::unique_ptr<NetMessage> Make(const std::function<void(M&)>& kFill)
{
    auto p = std::make_unique<M>();
    kFill(*p);
    return p;
}

std::vector<GoldenCase> GoldenCases()
{
    std::vector<GoldenCase> k;
    k.push_back({"0 hello", [] { return Make<NetMsgHello>([](auto& m) {
                     m.m_kToken = GetNetIdentificationToken();
                     m.m_kName = "Ann";
                     m.m_ucColour = 3;
                     m.m_ucKartNumber = 42;
                 }); },
                 ByteBuilder().U8(0).Str("KartNet/LAN-0001").Str("Ann").U8(3).U8(42).k});
    k.push_back({"1 server info request", [] { return Make<NetMsgServerInfoRequest>([](auto& m) {
                     m.SetSequence(1);
                     m.m_uiStamp = 0x3F800000;
                 }); },
                 {0x01, 0, 0, 0, 1, 0x3F, 0x80, 0, 0}});
    k.push_back({"2 server info", [] { return Make<NetMsgServerInfo>([](auto& m) {
                     m.SetSequence(2);
                     m.m_kInfo.m_uiPortOrStamp = 0x3F800000;
                     m.m_kInfo.m_kServerName = "Box";
                     m.m_kInfo.m_ucPlayerCount = 3;
                     m.m_kInfo.m_bJoinable = true;
                 }); },
                 {0x02, 0, 0, 0, 2, 0x3F, 0x80, 0, 0, 'B', 'o', 'x', 0, 3, 1}});
    k.push_back({"3 join refused", [] { return std::make_unique<NetMsgJoinRefused>(); }, {0x03}});
    k.push_back({"4 join request", [] { return Make<NetMsgJoinRequest>([](auto& m) { m.SetSequence(5); }); },
                 {0x04, 0, 0, 0, 5}});
    k.push_back({"5 join go-ahead", [] { return Make<NetMsgJoinGoAhead>([](auto& m) { m.SetSequence(6); }); },
                 {0x05, 0, 0, 0, 6}});
    k.push_back({"6 join accepted", [] { return Make<NetMsgJoinAccepted>([](auto& m) {
                     m.m_kEntry.m_kProfile.PlayerId = 7;
                     m.m_kEntry.m_kProfile.Name = "Ann";
                     m.m_kEntry.m_kProfile.TypeSkin = 3;
                     m.m_kEntry.m_kProfile.KartNumber = 42;
                     m.m_kEntry.m_ucPoles = 1;
                     m.m_kEntry.m_ucWins = 2;
                     m.m_kEntry.m_ucSeconds = 3;
                     m.m_kEntry.m_ucThirds = 4;
                     m.m_kEntry.m_ucPoints = 44;
                 }); },
                 {0x06, 7, 'A', 'n', 'n', 0, 3, 42, 1, 2, 3, 4, 44}});
    k.push_back({"7 player left", [] { return Make<NetMsgPlayerLeft>([](auto& m) { m.m_ucSlot = 6; }); }, {0x07, 6}});
    k.push_back({"8 chat to server", [] { return Make<NetMsgChatToServer>([](auto& m) {
                     m.m_ucSlot = 5;
                     m.m_kText = "hi";
                 }); },
                 {0x08, 5, 'h', 'i', 0}});
    k.push_back({"9 chat, empty text", [] { return Make<NetMsgChat>([](auto& m) { m.m_ucSlot = 5; }); }, {0x09, 5, 0}});
    {
        ByteBuilder b;
        b.U8(0x0A).U32(7);
        k.push_back({"10 kart state", [] { return Make<NetMsgKartState>([](auto& m) {
                         m.SetSequence(7);
                         m.SetFrame(SampleFrame(), 100.0f);
                     }); },
                     SampleState(b).k});
    }
    {
        ByteBuilder b;
        b.U8(0x0B).U32(8).U8(0x24); // karts 2 and 5
        SampleState(b);
        SampleState(b);
        k.push_back({"11 all kart states", [] { return Make<NetMsgAllKartStates>([](auto& m) {
                         m.SetSequence(8);
                         m.m_fTopSpeedScale = 100.0f;
                         m.AddState(5, SampleFrame());
                         m.AddState(2, SampleFrame());
                     }); },
                     b.k});
    }
    k.push_back({"12 game settings", [] { return Make<NetMsgGameSettings>([](auto& m) {
                     m.m_kSettings.m_iKartCategory = 1;
                     m.m_kSettings.m_iDescriptionHead = 5;
                     m.m_kSettings.m_iCurrentCircuit = 1;
                     m.m_kSettings.m_kCircuits = {{3, 0, 0, 4}, {3, 1, 2, 9}};
                 }); },
                 {0x0C, 1, 5, 1, 3, 2, 0, 0, 4, 1, 2, 9}});
    k.push_back({"13 profile change", [] { return Make<NetMsgProfileChange>([](auto& m) {
                     m.SetSequence(9);
                     m.m_ucSlot = 6;
                     m.m_bReady = true;
                     m.m_ucColour = 2;
                     m.m_ucKartNumber = 99;
                 }); },
                 {0x0D, 0, 0, 0, 9, 6, 1, 2, 99}});
    k.push_back({"14 profile update", [] { return Make<NetMsgProfileUpdate>([](auto& m) {
                     m.SetSequence(10);
                     m.m_ucSlot = 7;
                     m.m_ucColour = 0;
                     m.m_ucKartNumber = 1;
                 }); },
                 {0x0E, 0, 0, 0, 10, 7, 0, 0, 1}});
    k.push_back({"15 player list", [] { return Make<NetMsgPlayerList>([](auto& m) {
                     CPilotProfile a;
                     a.PlayerId = 7;
                     a.KartNumber = 12;
                     a.TypeSkin = 1;
                     CPilotProfile b;
                     b.PlayerId = 6;
                     b.KartNumber = 5;
                     b.TypeSkin = 2;
                     m.m_kList.m_kPlayers = {a, b};
                     m.m_kList.m_aucStartOrder[0] = 6;
                     m.m_kList.m_aucStartOrder[1] = 7;
                 }); },
                 {0x0F, 2, 6, 7, 12, 1, 12, 7, 6, 5, 2, 5}});
    k.push_back({"16 race clock", [] { return Make<NetMsgRaceClock>([](auto& m) {
                     m.SetSequence(11);
                     m.m_kClock.m_fClock = -3.0f;
                 }); },
                 {0x10, 0, 0, 0, 11, 0xC0, 0x40, 0, 0}});
    k.push_back({"17 pilot events A and C", [] { return Make<NetMsgPilotEventToServer>([](auto& m) {
                     m.SetSequence(12);
                     m.m_ucSlot = 6;
                     m.m_bEventA = true;
                     m.m_ucValueA = 1;
                     m.m_bEventC = true;
                     m.m_ucValueC = 1;
                 }); },
                 {0x11, 0, 0, 0, 12, 6, 1, 1, 0, 1, 1}});
    k.push_back({"18 pilot event B", [] { return Make<NetMsgPilotEvent>([](auto& m) {
                     m.SetSequence(13);
                     m.m_ucSlot = 6;
                     m.m_bEventB = true;
                 }); },
                 {0x12, 0, 0, 0, 13, 6, 0, 1, 0}});
    k.push_back({"19 kart status to server", [] { return Make<NetMsgKartStatusToServer>([](auto& m) {
                     m.m_ucSlot = 6;
                     m.m_fClock = 42.5f;
                     m.m_ucStatus = 2;
                 }); },
                 {0x13, 6, 0x42, 0x2A, 0, 0, 2}});
    k.push_back({"20 kart status", [] { return Make<NetMsgKartStatus>([](auto& m) {
                     m.m_ucSlot = 5;
                     m.m_fClock = 42.5f;
                 }); },
                 {0x14, 5, 0x42, 0x2A, 0, 0, 0}});
    k.push_back({"21 lap event", [] { return Make<NetMsgLapEvent>([](auto& m) {
                     m.m_ucSlot = 5;
                     m.m_cLap = -1;
                     m.m_fLapTime = 61.25f;
                     m.m_bCounted = true;
                 }); },
                 {0x15, 5, 0xFF, 0x42, 0x75, 0, 0, 1}});
    {
        ByteBuilder b;
        b.U8(0x16);
        for (int i = 0; i < 8; ++i)
            b.F32(10.0f + i).F32(60.0f + i).F32(i < 3 ? 180.0f + i : 0.0f).U8(7 - i);
        k.push_back({"22 race results", [] { return Make<NetMsgRaceResults>([](auto& m) {
                         for (int i = 0; i < 8; ++i) {
                             m.m_kResults.m_afSpeed[i] = 10.0f + i;
                             m.m_kResults.m_afBestLap[i] = 60.0f + i;
                             m.m_kResults.m_afRaceTime[i] = i < 3 ? 180.0f + i : 0.0f;
                             m.m_kResults.m_aucOrder[i] = static_cast<std::uint8_t>(7 - i);
                         }
                     }); },
                     b.k});
    }
    k.push_back({"23 back to lobby", [] { return std::make_unique<NetMsgBackToLobby>(); }, {0x17}});
    return k;
}

TEST(NetGameMessageTest, EveryMessageWritesItsGoldenBytesAndReadsThemBack)
{
    CNetMessageFactory kFactory;
    kFactory.SetTopSpeedScale(100.0f);
    const std::vector<GoldenCase> kCases = GoldenCases();
    ASSERT_EQ(kCases.size(), 24u);
    for (const GoldenCase& kCase : kCases) {
        SCOPED_TRACE(kCase.pcName);
        std::unique_ptr<NetMessage> pkMessage = kCase.kMake();
        EXPECT_EQ(Encode(*pkMessage), kCase.kBytes);
        // The factory's object of the type reads the bytes, counting them all, and writes
        // them again unchanged.
        std::uint8_t aucBuffer[kNetBufferSize] = {};
        std::copy(kCase.kBytes.begin(), kCase.kBytes.end(), aucBuffer);
        NetMessage* pReceived = kFactory.Create(kCase.kBytes[0]);
        ASSERT_NE(pReceived, nullptr);
        EXPECT_EQ(pReceived->GetDeliveryClass(), pkMessage->GetDeliveryClass());
        EXPECT_EQ(pReceived->Read(aucBuffer, sizeof(aucBuffer)), kCase.kBytes.size());
        EXPECT_EQ(Encode(*pReceived), kCase.kBytes);
    }
}

TEST(NetGameMessageTest, DeliveryClassesFollowTheCatalogue)
{
    CNetMessageFactory kFactory;
    const std::vector<int> kSequenced = {1, 2, 4, 5, 10, 11, 13, 14, 16, 17, 18};
    for (int iType = 0; iType < kNetGameMessageCount; ++iType) {
        NetMessage* pMessage = kFactory.Create(static_cast<std::uint8_t>(iType));
        ASSERT_NE(pMessage, nullptr) << iType;
        const bool bSequenced = std::find(kSequenced.begin(), kSequenced.end(), iType) != kSequenced.end();
        EXPECT_EQ(pMessage->GetDeliveryClass(), bSequenced ? kNetDeliverySequenced : kNetDeliveryReliable) << iType;
    }
    EXPECT_EQ(kFactory.Create(24), nullptr);
    EXPECT_EQ(kFactory.Create(252), nullptr);
    EXPECT_NE(kFactory.Create(249), nullptr); // the transport's own stay
}

TEST(NetGameMessageTest, KartStateScalesAndClampsEachField)
{
    constexpr float kScale = 100.0f;
    struct Case {
        const char* pcField;
        std::function<void(CReplayFrame&, float)> kSet;
        float fValue;
        int iOffset;
        std::uint8_t ucByte;
        std::function<float(const CReplayFrame&)> kGet;
        float fBack;
    };
    auto Vx = [](CReplayFrame& f, float v) { f.m_kVelocity.x = v; };
    auto GetVx = [](const CReplayFrame& f) { return f.m_kVelocity.x; };
    auto Speed = [](CReplayFrame& f, float v) { f.m_fSpeed = v; };
    auto GetSpeed = [](const CReplayFrame& f) { return f.m_fSpeed; };
    auto Steer = [](CReplayFrame& f, float v) { f.m_fSteering = v; };
    auto GetSteer = [](const CReplayFrame& f) { return f.m_fSteering; };
    auto Pedal = [](CReplayFrame& f, float v) { f.m_fPedal = v; };
    auto GetPedal = [](const CReplayFrame& f) { return f.m_fPedal; };
    auto Rpm = [](CReplayFrame& f, float v) { f.m_fRpm = v; };
    auto GetRpm = [](const CReplayFrame& f) { return f.m_fRpm; };
    const float kVStep = 1.0f / 7.9375f;
    const float kSpeedStep = 1.0f / (1.45f * 3.6f);
    const Case akCases[] = {
        {"velocity 16", Vx, 16.0f, 28, 127, GetVx, 16.0f},
        {"velocity 100", Vx, 100.0f, 28, 127, GetVx, 16.0f},
        {"velocity -16", Vx, -16.0f, 28, 0x81, GetVx, -16.0f},
        {"velocity 0.1", Vx, 0.1f, 28, 0, GetVx, 0.0f},
        {"velocity -0.2 truncates toward zero", Vx, -0.2f, 28, 0xFF, GetVx, -kVStep},
        {"velocity NaN", Vx, std::numeric_limits<float>::quiet_NaN(), 28, 0, GetVx, 0.0f},
        {"speed of 300 km/h", Speed, 300.0f / (1.45f * 3.6f), 34, 255, GetSpeed, 255.0f * kSpeedStep},
        {"speed negative", Speed, -5.0f, 34, 0, GetSpeed, 0.0f},
        {"speed 10", Speed, 10.0f, 34, 52, GetSpeed, 52.0f * kSpeedStep},
        {"steering -1", Steer, -1.0f, 32, 0, GetSteer, -1.0f},
        {"steering +1", Steer, 1.0f, 32, 255, GetSteer, 1.0f},
        {"pedal +1", Pedal, 1.0f, 33, 255, GetPedal, 1.0f},
        {"pedal 0", Pedal, 0.0f, 33, 127, GetPedal, 127.0f * 2.0f / 255.0f - 1.0f},
        {"first value at the scale keeps its low 8 bits", Rpm, 100.0f, 31, 255, GetRpm, 100.0f},
        {"first value half", Rpm, 50.0f, 31, 127, GetRpm, 127.0f * 100.0f / 255.0f},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcField);
        CReplayFrame kFrame;
        c.kSet(kFrame, c.fValue);
        std::uint8_t aucState[kNetKartStateSize];
        EncodeNetKartState(kFrame, kScale, aucState);
        EXPECT_EQ(aucState[c.iOffset], c.ucByte);
        CReplayFrame kBack;
        DecodeNetKartState(aucState, kScale, kBack);
        EXPECT_NEAR(c.kGet(kBack), c.fBack, 1e-4f);
    }

    // The fields that do not travel keep what the receiving record held.
    CReplayFrame kReceiver;
    kReceiver.m_iGear = 4;
    kReceiver.m_akWheelPosition[2] = NiVec3(9.0f, 9.0f, 9.0f);
    std::uint8_t aucState[kNetKartStateSize];
    EncodeNetKartState(SampleFrame(), kScale, aucState);
    DecodeNetKartState(aucState, kScale, kReceiver);
    EXPECT_EQ(kReceiver.m_iGear, 4);
    EXPECT_EQ(kReceiver.m_akWheelPosition[2].x, 9.0f);
    EXPECT_EQ(kReceiver.m_kPosition.y, 2.0f);
}

TEST(NetGameMessageTest, AllKartStatesTakesOneStatePerMaskBitInKartOrder)
{
    CNetMessageFactory kFactory;
    struct Case {
        std::uint8_t ucMask;
        std::size_t uiPayload;
    };
    for (const Case& c : {Case{0x00, 1}, Case{0x01, 36}, Case{0x80, 36}, Case{0x7F, 1 + 7 * 35}, Case{0xFF, 1 + 8 * 35}}) {
        NetMsgAllKartStates kOut;
        for (int i = 0; i < 8; ++i)
            if (c.ucMask & (1u << i)) {
                CReplayFrame kFrame;
                kFrame.m_kPosition.x = static_cast<float>(i); // says whose state it is
                kOut.AddState(i, kFrame);
            }
        const Bytes kBytes = Encode(kOut);
        EXPECT_EQ(kBytes.size(), 5 + c.uiPayload) << int(c.ucMask);
        auto* pIn = static_cast<NetMsgAllKartStates*>(Decode(kFactory, kBytes));
        EXPECT_EQ(pIn->m_ucMask, c.ucMask);
        int k = 0;
        for (int i = 0; i < 8; ++i)
            if (c.ucMask & (1u << i)) {
                EXPECT_EQ(pIn->m_akFrames[k++].m_kPosition.x, static_cast<float>(i));
            }
    }
}

TEST(NetGameMessageTest, PilotEventsCarryTheirValuesOnlyWithTheirEvents)
{
    CNetMessageFactory kFactory;
    struct Case {
        bool bA, bB, bC;
        std::size_t uiPayload;
    };
    for (const Case& c : {Case{false, false, false, 4}, Case{true, false, false, 5}, Case{false, true, true, 5},
                          Case{true, true, true, 6}}) {
        NetMsgPilotEvent kOut;
        kOut.m_ucSlot = 3;
        kOut.m_bEventA = c.bA;
        kOut.m_ucValueA = 9;
        kOut.m_bEventB = c.bB;
        kOut.m_bEventC = c.bC;
        kOut.m_ucValueC = 1;
        const Bytes kBytes = Encode(kOut);
        // Header of a sequenced message (type and sequence number), then the payload.
        EXPECT_EQ(kBytes.size(), 5 + c.uiPayload);
        auto* pIn = static_cast<NetMsgPilotEvent*>(Decode(kFactory, kBytes));
        EXPECT_EQ(pIn->m_bEventA, c.bA);
        EXPECT_EQ(pIn->m_ucValueA, c.bA ? 9 : 0);
        EXPECT_EQ(pIn->m_bEventB, c.bB);
        EXPECT_EQ(pIn->m_bEventC, c.bC);
    }
}

TEST(NetGameMessageTest, HelloAcceptsOnlyOurTokenOfExactlySixteenCharacters)
{
    CNetMessageFactory kFactory;
    const std::string kOurs = GetNetIdentificationToken();
    ASSERT_EQ(kOurs.size(), kNetTokenLength);
    std::string kOneOff = kOurs;
    kOneOff[7] ^= 1;
    struct Case {
        std::string kToken;
        bool bValid;
    };
    for (const Case& c : {Case{kOurs, true}, Case{kOurs.substr(0, 15), false}, Case{kOurs + "1", false},
                          Case{kOneOff, false}, Case{"", false}}) {
        NetMsgHello kOut;
        kOut.m_kToken = c.kToken;
        kOut.m_kName = "Bo";
        auto* pIn = static_cast<NetMsgHello*>(Decode(kFactory, Encode(kOut)));
        EXPECT_EQ(pIn->IsValid(), c.bValid) << c.kToken;
        EXPECT_EQ(pIn->m_kName, "Bo");
    }
}

TEST(NetGameMessageTest, TextsFromPeersAreCutAndCleaned)
{
    CNetMessageFactory kFactory;
    NetMsgChat kChat;
    kChat.m_kText = std::string(500, 'x') + "|\n";
    auto* pChat = static_cast<NetMsgChat*>(Decode(kFactory, Encode(kChat)));
    EXPECT_EQ(pChat->m_kText, std::string(kNetChatLength, 'x'));

    NetMsgJoinAccepted kJoined;
    kJoined.m_kEntry.m_kProfile.Name = "A|b\x01\x7f" "c";
    auto* pJoined = static_cast<NetMsgJoinAccepted*>(Decode(kFactory, Encode(kJoined)));
    EXPECT_EQ(pJoined->m_kEntry.m_kProfile.Name, "Abc");
    kJoined.m_kEntry.m_kProfile.Name = std::string(200, 'n');
    pJoined = static_cast<NetMsgJoinAccepted*>(Decode(kFactory, Encode(kJoined)));
    EXPECT_EQ(pJoined->m_kEntry.m_kProfile.Name.size(), kNetNameLength);
    // The fields behind a long name are still where they belong.
    EXPECT_EQ(pJoined->m_kEntry.m_ucPoints, 255);
}

// What arrives with a kart number, colour, racing number, count or value out of range is
// not valid, whatever its bytes say otherwise.
TEST(NetGameMessageTest, ChecksRefuseOutOfRangeFields)
{
    CNetMessageFactory kFactory;
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* pcName;
        Bytes kBytes;
        bool bValid;
    };
    ByteBuilder kStateNaN;
    kStateNaN.U8(0x0A).U32(1).F32(kNaN);
    ByteBuilder kStatesInf;
    kStatesInf.U8(0x0B).U32(1).U8(0x02);
    SampleState(kStatesInf);
    kStatesInf.k[5 + 1 + 12] = 0x7F; // rotation w becomes +inf
    kStatesInf.k[5 + 1 + 13] = 0x80;
    kStatesInf.k[5 + 1 + 14] = 0;
    kStatesInf.k[5 + 1 + 15] = 0;
    ByteBuilder kNineCircuits;
    kNineCircuits.U8(0x0C).U8(0).U8(0).U8(0).U8(1).U8(9);
    for (int i = 0; i < 9; ++i)
        kNineCircuits.U8(0).U8(0).U8(i);
    ByteBuilder kNinePlayers;
    kNinePlayers.U8(0x0F).U8(9);
    for (int i = 0; i < 9; ++i)
        kNinePlayers.U8(i % 8).U8(i % 8).U8(1).U8(0).U8(1);
    const Case akCases[] = {
        {"6 slot 8", {0x06, 8, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"6 colour 8", {0x06, 5, 0, 8, 0, 0, 0, 0, 0, 0}, false},
        {"6 racing number 100", {0x06, 5, 0, 0, 100, 0, 0, 0, 0, 0}, false},
        {"6 in range", {0x06, 5, 'a', 0, 7, 99, 0, 0, 0, 0, 0}, true},
        {"7 slot 255", {0x07, 255}, false},
        {"9 slot 8", {0x09, 8, 'x', 0}, false},
        {"10 NaN position", kStateNaN.k, false},
        {"11 infinite rotation", kStatesInf.k, false},
        {"12 nine circuits", kNineCircuits.k, true},
        {"12 no circuit", {0x0C, 0, 0, 0, 1, 0}, false},
        {"12 track 10", {0x0C, 0, 0, 0, 1, 1, 0, 0, 10}, false},
        {"12 kart category 3", {0x0C, 3, 0, 0, 1, 1, 0, 0, 1}, false},
        {"12 weather 4", {0x0C, 0, 0, 0, 1, 1, 0, 4, 1}, false},
        {"12 no lap", {0x0C, 0, 0, 0, 0, 1, 0, 0, 1}, false},
        {"12 current circuit past the list", {0x0C, 0, 0, 1, 1, 1, 0, 0, 1}, false},
        {"12 long layout 2", {0x0C, 0, 0, 0, 1, 1, 2, 0, 1}, false},
        {"13 slot 9", {0x0D, 0, 0, 0, 1, 9, 1, 0, 0}, false},
        {"14 colour 200", {0x0E, 0, 0, 0, 1, 1, 1, 200, 0}, false},
        {"15 nine players", kNinePlayers.k, false},
        {"15 slot twice", {0x0F, 2, 7, 7, 1, 0, 1, 6, 7, 2, 0, 2}, false},
        {"15 grid byte 8", {0x0F, 1, 8, 7, 1, 0, 1}, false},
        {"16 NaN clock", ByteBuilder().U8(0x10).U32(1).F32(kNaN).k, false},
        {"16 infinite clock", ByteBuilder().U8(0x10).U32(1).F32(-kInf).k, false},
        {"17 slot 8", {0x11, 0, 0, 0, 1, 8, 0, 0, 0}, false},
        {"19 NaN clock", ByteBuilder().U8(0x13).U8(1).F32(kNaN).U8(0).k, false},
        {"21 NaN lap time", ByteBuilder().U8(0x15).U8(1).U8(1).F32(kNaN).U8(1).k, false},
        {"22 NaN best lap", ByteBuilder().U8(0x16).F32(1).F32(kNaN).k, false},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcName);
        NetMessage* pMessage = Decode(kFactory, c.kBytes);
        ASSERT_NE(pMessage, nullptr);
        bool bValid = true;
        switch (pMessage->GetType()) {
        case kNetMsgJoinAccepted: bValid = static_cast<NetMsgJoinAccepted*>(pMessage)->IsValid(); break;
        case kNetMsgPlayerLeft: bValid = static_cast<NetMsgPlayerLeft*>(pMessage)->IsValid(); break;
        case kNetMsgChat: bValid = static_cast<NetMsgChat*>(pMessage)->IsValid(); break;
        case kNetMsgKartState: bValid = static_cast<NetMsgKartState*>(pMessage)->IsValid(); break;
        case kNetMsgAllKartStates: bValid = static_cast<NetMsgAllKartStates*>(pMessage)->IsValid(); break;
        case kNetMsgGameSettings: bValid = static_cast<NetMsgGameSettings*>(pMessage)->IsValid(); break;
        case kNetMsgProfileChange:
        case kNetMsgProfileUpdate: bValid = static_cast<NetMsgProfileFields*>(pMessage)->IsValid(); break;
        case kNetMsgPlayerList: bValid = static_cast<NetMsgPlayerList*>(pMessage)->IsValid(); break;
        case kNetMsgRaceClock: bValid = static_cast<NetMsgRaceClock*>(pMessage)->IsValid(); break;
        case kNetMsgPilotEventToServer: bValid = static_cast<NetMsgPilotEventFields*>(pMessage)->IsValid(); break;
        case kNetMsgKartStatusToServer: bValid = static_cast<NetMsgKartStatusFields*>(pMessage)->IsValid(); break;
        case kNetMsgLapEvent: bValid = static_cast<NetMsgLapEvent*>(pMessage)->IsValid(); break;
        case kNetMsgRaceResults: bValid = static_cast<NetMsgRaceResults*>(pMessage)->IsValid(); break;
        default: FAIL();
        }
        EXPECT_EQ(bValid, c.bValid);
    }
}

TEST(NetGameMessageTest, PlayerListKeepsTheSecondRacingNumberAndStartOrder)
{
    CNetMessageFactory kFactory;
    auto* pList = static_cast<NetMsgPlayerList*>(Decode(kFactory, {0x0F, 2, 6, 7, 12, 1, 13, 7, 6, 5, 2, 5}));
    ASSERT_EQ(pList->m_kList.m_kPlayers.size(), 2u);
    EXPECT_EQ(pList->m_kList.m_kPlayers[0].KartNumber, 13);
    EXPECT_EQ(pList->m_kList.m_kPlayers[0].Name, "");
    EXPECT_EQ(pList->m_kList.m_aucStartOrder[0], 6);
    EXPECT_EQ(pList->m_kList.m_aucStartOrder[1], 7);
    EXPECT_EQ(pList->m_kList.m_aucStartOrder[2], START_ORDER_UNSET);
    // A later list starts empty.
    pList = static_cast<NetMsgPlayerList*>(Decode(kFactory, {0x0F, 0}));
    EXPECT_TRUE(pList->m_kList.m_kPlayers.empty());
}

} // namespace
