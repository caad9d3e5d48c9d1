// The game's own 24 messages (types 0 to 23) on the transport's delivery-class bases: the
// join handshake, the lobby, the race setup, kart states, race events and results. Each
// reads and writes its fields in wire order; IsValid says whether what arrived may touch
// the game (kart numbers 0-7, colours 0-7, racing numbers 0-99, counts, finite floats).
#pragma once

#include "game/career/CNetRaceResults.h"
#include "game/career/CReplayFrame.h"
#include "game/net/CNetGameSettings.h"
#include "game/net/CNetPlayerEntry.h"
#include "game/net/CNetPlayerList.h"
#include "game/net/CNetRaceClock.h"
#include "game/net/CNetServerInfo.h"
#include "game/net/NetKartState.h"
#include "game/net/NetMessage.h"

#include <cstdint>
#include <string>

enum NetGameMessageType : std::uint8_t {
    kNetMsgHello = 0,
    kNetMsgServerInfoRequest = 1,
    kNetMsgServerInfo = 2,
    kNetMsgJoinRefused = 3,
    kNetMsgJoinRequest = 4,
    kNetMsgJoinGoAhead = 5,
    kNetMsgJoinAccepted = 6,
    kNetMsgPlayerLeft = 7,
    kNetMsgChatToServer = 8,
    kNetMsgChat = 9,
    kNetMsgKartState = 10,
    kNetMsgAllKartStates = 11,
    kNetMsgGameSettings = 12,
    kNetMsgProfileChange = 13,
    kNetMsgProfileUpdate = 14,
    kNetMsgPlayerList = 15,
    kNetMsgRaceClock = 16,
    kNetMsgPilotEventToServer = 17,
    kNetMsgPilotEvent = 18,
    kNetMsgKartStatusToServer = 19,
    kNetMsgKartStatus = 20,
    kNetMsgLapEvent = 21,
    kNetMsgRaceResults = 22,
    kNetMsgBackToLobby = 23,
    kNetGameMessageCount = 24,
};

// Longest texts kept from a peer: names (players and servers) and chat lines.
constexpr std::size_t kNetNameLength = 31;
constexpr std::size_t kNetChatLength = 127;
// Length of the identification token of the hello.
constexpr std::size_t kNetTokenLength = 16;

// The identification token both ends of a build make the same way.
const std::string& GetNetIdentificationToken();
// Drops control characters and the list column separator '|' from a text from a peer.
void CleanNetText(std::string& text);
// A kart number, colour and racing number as a profile may hold them.
bool IsNetSlot(int iSlot);
bool IsNetColour(int iColour);
bool IsNetRacingNumber(int iNumber);

// 0: token, name, colour, racing number.
class NetMsgHello : public NetReliableMessage {
public:
    NetMsgHello() : NetReliableMessage(kNetMsgHello) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    // The token is ours, exactly; colour and racing number are in range.
    bool IsValid() const;
    // Name, colour and racing number as a profile (kart number 0).
    CPilotProfile GetProfile() const;

    std::string m_kToken;
    std::string m_kName;
    std::uint8_t m_ucColour = 0;
    std::uint8_t m_ucKartNumber = 0;
};

// 1: the query of a searching machine, with its stamp.
class NetMsgServerInfoRequest : public NetSequencedMessage {
public:
    NetMsgServerInfoRequest() : NetSequencedMessage(kNetMsgServerInfoRequest) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;

    std::uint32_t m_uiStamp = 0;
};

// 2: the host's answer: the echoed stamp, its name, player count and joinable flag.
class NetMsgServerInfo : public NetSequencedMessage {
public:
    NetMsgServerInfo() : NetSequencedMessage(kNetMsgServerInfo) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    bool IsValid() const { return m_kInfo.m_ucPlayerCount <= 8; }

    CNetServerInfo m_kInfo;
};

class NetMsgJoinRefused : public NetReliableMessage {
public:
    NetMsgJoinRefused() : NetReliableMessage(kNetMsgJoinRefused) {}
};

class NetMsgJoinRequest : public NetSequencedMessage {
public:
    NetMsgJoinRequest() : NetSequencedMessage(kNetMsgJoinRequest) {}
};

class NetMsgJoinGoAhead : public NetSequencedMessage {
public:
    NetMsgJoinGoAhead() : NetSequencedMessage(kNetMsgJoinGoAhead) {}
};

// 6: a player who joined: kart number, name, colour, racing number and five counters.
class NetMsgJoinAccepted : public NetReliableMessage {
public:
    NetMsgJoinAccepted() : NetReliableMessage(kNetMsgJoinAccepted) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    bool IsValid() const;

    CNetPlayerEntry m_kEntry;
};

// 7: the kart number of a player who left.
class NetMsgPlayerLeft : public NetReliableMessage {
public:
    NetMsgPlayerLeft() : NetReliableMessage(kNetMsgPlayerLeft) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    bool IsValid() const { return IsNetSlot(m_ucSlot); }

    std::uint8_t m_ucSlot = 0;
};

// 8 and 9: a chat line with its sender's kart number.
class NetMsgChatLine : public NetReliableMessage {
public:
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    bool IsValid() const { return IsNetSlot(m_ucSlot); }

    std::uint8_t m_ucSlot = 0;
    std::string m_kText;

protected:
    using NetReliableMessage::NetReliableMessage;
};

class NetMsgChatToServer : public NetMsgChatLine {
public:
    NetMsgChatToServer() : NetMsgChatLine(kNetMsgChatToServer) {}
};

class NetMsgChat : public NetMsgChatLine {
public:
    NetMsgChat() : NetMsgChatLine(kNetMsgChat) {}
};

// 10: one kart state. The first value is scaled by the receiving machine's scale. The
// message keeps the state's bytes as they came or as they were made, so that a relay sends
// on exactly what it got (decoding and encoding again would lose a step of each byte).
class NetMsgKartState : public NetSequencedMessage {
public:
    NetMsgKartState() : NetSequencedMessage(kNetMsgKartState) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    bool IsValid() const { return IsNetKartStateFinite(m_aucState); }
    // Encodes the frame with the sender's scale.
    void SetFrame(const CReplayFrame& kFrame, float fTopSpeedScale);
    const CReplayFrame& GetFrame() const { return m_kFrame; }
    const std::uint8_t* GetState() const { return m_aucState; }

    // Scale of the first value for the states this object reads.
    float m_fTopSpeedScale = 1.0f;

private:
    CReplayFrame m_kFrame;
    std::uint8_t m_aucState[kNetKartStateSize] = {};
};

// 11: the presence mask and one kart state per set bit, lowest kart number first.
class NetMsgAllKartStates : public NetSequencedMessage {
public:
    NetMsgAllKartStates() : NetSequencedMessage(kNetMsgAllKartStates) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    bool IsValid() const;
    // Adds a kart number's state to the mask, in mask order: a frame encoded with the
    // message's scale, or bytes as they came from the kart's machine.
    void AddState(int iSlot, const CReplayFrame& kFrame);
    void AddEncodedState(int iSlot, const std::uint8_t aucState[kNetKartStateSize]);
    int GetStateCount() const;

    std::uint8_t m_ucMask = 0;
    // The states read, in mask order: entry k is the k-th set bit's.
    CReplayFrame m_akFrames[MAX_KARTS];
    float m_fTopSpeedScale = 1.0f;

private:
    std::uint8_t m_aaucStates[MAX_KARTS][kNetKartStateSize] = {};
};

// 12: the race settings for a joining player.
class NetMsgGameSettings : public NetReliableMessage {
public:
    NetMsgGameSettings() : NetReliableMessage(kNetMsgGameSettings) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    bool IsValid() const { return m_kSettings.IsValid(); }

    CNetGameSettings m_kSettings;
};

// 13 and 14: a player's ready flag, colour and racing number.
class NetMsgProfileFields : public NetSequencedMessage {
public:
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    bool IsValid() const;
    // The fields as a profile (no name).
    CPilotProfile GetProfile() const;
    void SetProfile(const CPilotProfile& kProfile);

    std::uint8_t m_ucSlot = 0;
    bool m_bReady = false;
    std::uint8_t m_ucColour = 0;
    std::uint8_t m_ucKartNumber = 0;

protected:
    using NetSequencedMessage::NetSequencedMessage;
};

class NetMsgProfileChange : public NetMsgProfileFields {
public:
    NetMsgProfileChange() : NetMsgProfileFields(kNetMsgProfileChange) {}
};

class NetMsgProfileUpdate : public NetMsgProfileFields {
public:
    NetMsgProfileUpdate() : NetMsgProfileFields(kNetMsgProfileUpdate) {}
};

// 15: the race setup: per player its grid byte, kart number, racing number and colour.
class NetMsgPlayerList : public NetReliableMessage {
public:
    NetMsgPlayerList() : NetReliableMessage(kNetMsgPlayerList) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    bool IsValid() const { return m_kList.IsValid(); }

    CNetPlayerList m_kList;
};

// 16: the host's race clock.
class NetMsgRaceClock : public NetSequencedMessage {
public:
    NetMsgRaceClock() : NetSequencedMessage(kNetMsgRaceClock) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    bool IsValid() const;

    CNetRaceClock m_kClock;
};

// 17 and 18: three pilot animation events of one kart; the value bytes travel only with
// their events.
class NetMsgPilotEventFields : public NetSequencedMessage {
public:
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    bool IsValid() const { return IsNetSlot(m_ucSlot); }

    std::uint8_t m_ucSlot = 0;
    bool m_bEventA = false;
    std::uint8_t m_ucValueA = 0;
    bool m_bEventB = false;
    bool m_bEventC = false;
    std::uint8_t m_ucValueC = 0;

protected:
    using NetSequencedMessage::NetSequencedMessage;
};

class NetMsgPilotEventToServer : public NetMsgPilotEventFields {
public:
    NetMsgPilotEventToServer() : NetMsgPilotEventFields(kNetMsgPilotEventToServer) {}
};

class NetMsgPilotEvent : public NetMsgPilotEventFields {
public:
    NetMsgPilotEvent() : NetMsgPilotEventFields(kNetMsgPilotEvent) {}
};

// 19 and 20: a kart's end status (0, 1 or 2) at the sender's race clock.
class NetMsgKartStatusFields : public NetReliableMessage {
public:
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    bool IsValid() const;

    std::uint8_t m_ucSlot = 0;
    float m_fClock = 0.0f;
    std::uint8_t m_ucStatus = 0;

protected:
    using NetReliableMessage::NetReliableMessage;
};

class NetMsgKartStatusToServer : public NetMsgKartStatusFields {
public:
    NetMsgKartStatusToServer() : NetMsgKartStatusFields(kNetMsgKartStatusToServer) {}
};

class NetMsgKartStatus : public NetMsgKartStatusFields {
public:
    NetMsgKartStatus() : NetMsgKartStatusFields(kNetMsgKartStatus) {}
};

// 21: a kart's lap as the host's physics reports it.
class NetMsgLapEvent : public NetReliableMessage {
public:
    NetMsgLapEvent() : NetReliableMessage(kNetMsgLapEvent) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    bool IsValid() const;

    std::uint8_t m_ucSlot = 0;
    std::int8_t m_cLap = 0;
    float m_fLapTime = 0.0f;
    bool m_bCounted = false;
};

// 22: the race results, interleaved by index: speed, best lap, race time, finishing order.
class NetMsgRaceResults : public NetReliableMessage {
public:
    NetMsgRaceResults() : NetReliableMessage(kNetMsgRaceResults) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    // Finite times and speeds. The order's places past the race's karts hold whatever the
    // host's start order held there: its readers look each kart number up in their roster.
    bool IsValid() const;

    CNetRaceResults m_kResults;
};

class NetMsgBackToLobby : public NetReliableMessage {
public:
    NetMsgBackToLobby() : NetReliableMessage(kNetMsgBackToLobby) {}
};
