// The game's 24 messages: their fields in wire order and the checks of what arrived.
#include "game/net/NetGameMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Version of the game's message set; a build that speaks another one is refused at the hello.
constexpr int kProtocolVersion = 1;

std::uint16_t Sum(std::initializer_list<std::uint16_t> kCounts)
{
    unsigned uiTotal = 0;
    for (std::uint16_t us : kCounts)
        uiTotal += us;
    return static_cast<std::uint16_t>(uiTotal);
}

} // namespace

const std::string& GetNetIdentificationToken()
{
    // "KartNet/LAN-0001": the game, the kind of network and the message set's version.
    static const std::string s_kToken = [] {
        char acVersion[8];
        std::snprintf(acVersion, sizeof(acVersion), "%04d", kProtocolVersion);
        return std::string("KartNet/") + "LAN-" + acVersion;
    }();
    return s_kToken;
}

void CleanNetText(std::string& text)
{
    std::string kClean;
    kClean.reserve(text.size());
    for (char c : text) {
        const unsigned char uc = static_cast<unsigned char>(c);
        if (uc < 0x20 || uc == 0x7F || c == '|')
            continue;
        kClean.push_back(c);
    }
    text.swap(kClean);
}

bool IsNetSlot(int iSlot)
{
    return iSlot >= 0 && iSlot < MAX_KARTS;
}

bool IsNetColour(int iColour)
{
    return iColour >= 0 && iColour < COLOUR_COUNT;
}

bool IsNetRacingNumber(int iNumber)
{
    return iNumber >= 0 && iNumber < RACING_NUMBER_LIMIT;
}

// --- 0

std::uint16_t NetMsgHello::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetReliableMessage::Read(pBytes, uiSize);
    // One character more than a token has, so that a longer one is seen as such.
    const std::uint16_t usToken = ReadString(m_kToken, kNetTokenLength + 1);
    const std::uint16_t usName = ReadString(m_kName, kNetNameLength);
    CleanNetText(m_kName);
    return Sum({n, usToken, usName, ReadUInt8(m_ucColour), ReadUInt8(m_ucKartNumber)});
}

std::uint16_t NetMsgHello::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetReliableMessage::Write(pBuffer, uiCapacity);
    return Sum({n, WriteString(m_kToken), WriteString(m_kName), WriteUInt8(m_ucColour), WriteUInt8(m_ucKartNumber)});
}

bool NetMsgHello::IsValid() const
{
    return m_kToken == GetNetIdentificationToken() && IsNetColour(m_ucColour) && IsNetRacingNumber(m_ucKartNumber);
}

CPilotProfile NetMsgHello::GetProfile() const
{
    CPilotProfile kProfile;
    kProfile.Name = m_kName;
    kProfile.TypeSkin = m_ucColour;
    kProfile.KartNumber = m_ucKartNumber;
    return kProfile;
}

// --- 1, 2

std::uint16_t NetMsgServerInfoRequest::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetSequencedMessage::Read(pBytes, uiSize);
    return Sum({n, ReadUInt32(m_uiStamp)});
}

std::uint16_t NetMsgServerInfoRequest::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetSequencedMessage::Write(pBuffer, uiCapacity);
    return Sum({n, WriteUInt32(m_uiStamp)});
}

std::uint16_t NetMsgServerInfo::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetSequencedMessage::Read(pBytes, uiSize);
    const std::uint16_t usStamp = ReadUInt32(m_kInfo.m_uiPortOrStamp);
    const std::uint16_t usName = ReadString(m_kInfo.m_kServerName, kNetNameLength);
    CleanNetText(m_kInfo.m_kServerName);
    return Sum({n, usStamp, usName, ReadUInt8(m_kInfo.m_ucPlayerCount), ReadFlag(m_kInfo.m_bJoinable)});
}

std::uint16_t NetMsgServerInfo::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetSequencedMessage::Write(pBuffer, uiCapacity);
    return Sum({n, WriteUInt32(m_kInfo.m_uiPortOrStamp), WriteString(m_kInfo.m_kServerName),
                WriteUInt8(m_kInfo.m_ucPlayerCount), WriteFlag(m_kInfo.m_bJoinable)});
}

// --- 6

std::uint16_t NetMsgJoinAccepted::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetReliableMessage::Read(pBytes, uiSize);
    CPilotProfile& kProfile = m_kEntry.m_kProfile;
    kProfile = CPilotProfile();
    std::uint8_t ucColour = 0;
    const std::uint16_t usSlot = ReadUInt8(kProfile.PlayerId);
    const std::uint16_t usName = ReadString(kProfile.Name, kNetNameLength);
    CleanNetText(kProfile.Name);
    const std::uint16_t usRest = Sum({ReadUInt8(ucColour), ReadUInt8(kProfile.KartNumber),
                                      ReadUInt8(m_kEntry.m_ucPoles), ReadUInt8(m_kEntry.m_ucWins),
                                      ReadUInt8(m_kEntry.m_ucSeconds), ReadUInt8(m_kEntry.m_ucThirds),
                                      ReadUInt8(m_kEntry.m_ucPoints)});
    kProfile.TypeSkin = ucColour;
    return Sum({n, usSlot, usName, usRest});
}

std::uint16_t NetMsgJoinAccepted::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetReliableMessage::Write(pBuffer, uiCapacity);
    const CPilotProfile& kProfile = m_kEntry.m_kProfile;
    return Sum({n, WriteUInt8(kProfile.PlayerId), WriteString(kProfile.Name),
                WriteUInt8(static_cast<std::uint8_t>(kProfile.TypeSkin)), WriteUInt8(kProfile.KartNumber),
                WriteUInt8(m_kEntry.m_ucPoles), WriteUInt8(m_kEntry.m_ucWins), WriteUInt8(m_kEntry.m_ucSeconds),
                WriteUInt8(m_kEntry.m_ucThirds), WriteUInt8(m_kEntry.m_ucPoints)});
}

bool NetMsgJoinAccepted::IsValid() const
{
    const CPilotProfile& kProfile = m_kEntry.m_kProfile;
    return IsNetSlot(kProfile.PlayerId) && IsNetColour(kProfile.TypeSkin) && IsNetRacingNumber(kProfile.KartNumber);
}

// --- 7, 8, 9

std::uint16_t NetMsgPlayerLeft::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetReliableMessage::Read(pBytes, uiSize);
    return Sum({n, ReadUInt8(m_ucSlot)});
}

std::uint16_t NetMsgPlayerLeft::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetReliableMessage::Write(pBuffer, uiCapacity);
    return Sum({n, WriteUInt8(m_ucSlot)});
}

std::uint16_t NetMsgChatLine::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetReliableMessage::Read(pBytes, uiSize);
    const std::uint16_t usSlot = ReadUInt8(m_ucSlot);
    const std::uint16_t usText = ReadString(m_kText, kNetChatLength);
    CleanNetText(m_kText);
    return Sum({n, usSlot, usText});
}

std::uint16_t NetMsgChatLine::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetReliableMessage::Write(pBuffer, uiCapacity);
    return Sum({n, WriteUInt8(m_ucSlot), WriteString(m_kText)});
}

// --- 10, 11

void NetMsgKartState::SetFrame(const CReplayFrame& kFrame, float fTopSpeedScale)
{
    EncodeNetKartState(kFrame, fTopSpeedScale, m_aucState);
    m_kFrame = kFrame;
}

std::uint16_t NetMsgKartState::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetSequencedMessage::Read(pBytes, uiSize);
    for (std::uint8_t& uc : m_aucState)
        ReadUInt8(uc);
    DecodeNetKartState(m_aucState, m_fTopSpeedScale, m_kFrame);
    return static_cast<std::uint16_t>(n + kNetKartStateSize);
}

std::uint16_t NetMsgKartState::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetSequencedMessage::Write(pBuffer, uiCapacity);
    for (std::uint8_t uc : m_aucState)
        WriteUInt8(uc);
    return static_cast<std::uint16_t>(n + kNetKartStateSize);
}

void NetMsgAllKartStates::AddState(int iSlot, const CReplayFrame& kFrame)
{
    std::uint8_t aucState[kNetKartStateSize];
    EncodeNetKartState(kFrame, m_fTopSpeedScale, aucState);
    AddEncodedState(iSlot, aucState);
}

void NetMsgAllKartStates::AddEncodedState(int iSlot, const std::uint8_t aucState[kNetKartStateSize])
{
    if (!IsNetSlot(iSlot) || (m_ucMask & (1u << iSlot)))
        return;
    // Entries stay in mask order: the new state goes between the lower and the higher ones.
    int iIndex = 0;
    for (int i = 0; i < iSlot; ++i)
        iIndex += (m_ucMask >> i) & 1;
    for (int k = GetStateCount(); k > iIndex; --k)
        std::copy(m_aaucStates[k - 1], m_aaucStates[k - 1] + kNetKartStateSize, m_aaucStates[k]);
    std::copy(aucState, aucState + kNetKartStateSize, m_aaucStates[iIndex]);
    m_ucMask = static_cast<std::uint8_t>(m_ucMask | (1u << iSlot));
}

int NetMsgAllKartStates::GetStateCount() const
{
    int iCount = 0;
    for (int i = 0; i < MAX_KARTS; ++i)
        iCount += (m_ucMask >> i) & 1;
    return iCount;
}

bool NetMsgAllKartStates::IsValid() const
{
    const int iCount = GetStateCount();
    for (int k = 0; k < iCount; ++k)
        if (!IsNetKartStateFinite(m_aaucStates[k]))
            return false;
    return true;
}

std::uint16_t NetMsgAllKartStates::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetSequencedMessage::Read(pBytes, uiSize);
    const std::uint16_t usMask = ReadUInt8(m_ucMask);
    const int iCount = GetStateCount();
    for (int k = 0; k < iCount; ++k) {
        for (std::uint8_t& uc : m_aaucStates[k])
            ReadUInt8(uc);
        DecodeNetKartState(m_aaucStates[k], m_fTopSpeedScale, m_akFrames[k]);
    }
    return static_cast<std::uint16_t>(n + usMask + iCount * kNetKartStateSize);
}

std::uint16_t NetMsgAllKartStates::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetSequencedMessage::Write(pBuffer, uiCapacity);
    const std::uint16_t usMask = WriteUInt8(m_ucMask);
    const int iCount = GetStateCount();
    for (int k = 0; k < iCount; ++k)
        for (std::uint8_t uc : m_aaucStates[k])
            WriteUInt8(uc);
    return static_cast<std::uint16_t>(n + usMask + iCount * kNetKartStateSize);
}

// --- 12

std::uint16_t NetMsgGameSettings::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetReliableMessage::Read(pBytes, uiSize);
    std::uint8_t ucCategory = 0;
    std::uint8_t ucHead = 0;
    std::uint8_t ucCurrent = 0;
    std::uint8_t ucLaps = 0;
    std::uint8_t ucCount = 0;
    const std::uint16_t usHead = Sum({ReadUInt8(ucCategory), ReadUInt8(ucHead), ReadUInt8(ucCurrent),
                                      ReadUInt8(ucLaps), ReadUInt8(ucCount)});
    m_kSettings.m_iKartCategory = ucCategory;
    m_kSettings.m_iDescriptionHead = ucHead;
    m_kSettings.m_iCurrentCircuit = ucCurrent;
    m_kSettings.m_kCircuits.assign(ucCount, CNetGameSettings::CircuitEntry());
    for (CNetGameSettings::CircuitEntry& kEntry : m_kSettings.m_kCircuits) {
        std::uint8_t ucWeather = 0;
        ReadUInt8(kEntry.ucLong);
        ReadUInt8(ucWeather);
        ReadUInt8(kEntry.ucTrack);
        kEntry.iWeather = ucWeather;
        kEntry.ucLaps = ucLaps; // sent once for all circuits
    }
    return static_cast<std::uint16_t>(n + usHead + 3u * ucCount);
}

std::uint16_t NetMsgGameSettings::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetReliableMessage::Write(pBuffer, uiCapacity);
    const auto& kCircuits = m_kSettings.m_kCircuits;
    // At most 255 circuits fit the count byte; the rest would not be announced.
    const std::size_t uiCount = std::min<std::size_t>(kCircuits.size(), 255);
    const std::uint8_t ucLaps = kCircuits.empty() ? 0 : kCircuits.front().ucLaps;
    const std::uint16_t usHead =
        Sum({WriteUInt8(static_cast<std::uint8_t>(m_kSettings.m_iKartCategory)),
             WriteUInt8(static_cast<std::uint8_t>(m_kSettings.m_iDescriptionHead)),
             WriteUInt8(static_cast<std::uint8_t>(m_kSettings.m_iCurrentCircuit)), WriteUInt8(ucLaps),
             WriteUInt8(static_cast<std::uint8_t>(uiCount))});
    for (std::size_t i = 0; i < uiCount; ++i) {
        WriteUInt8(kCircuits[i].ucLong);
        WriteUInt8(static_cast<std::uint8_t>(kCircuits[i].iWeather));
        WriteUInt8(kCircuits[i].ucTrack);
    }
    return static_cast<std::uint16_t>(n + usHead + 3u * uiCount);
}

// --- 13, 14

std::uint16_t NetMsgProfileFields::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetSequencedMessage::Read(pBytes, uiSize);
    return Sum({n, ReadUInt8(m_ucSlot), ReadFlag(m_bReady), ReadUInt8(m_ucColour), ReadUInt8(m_ucKartNumber)});
}

std::uint16_t NetMsgProfileFields::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetSequencedMessage::Write(pBuffer, uiCapacity);
    return Sum({n, WriteUInt8(m_ucSlot), WriteFlag(m_bReady), WriteUInt8(m_ucColour), WriteUInt8(m_ucKartNumber)});
}

bool NetMsgProfileFields::IsValid() const
{
    return IsNetSlot(m_ucSlot) && IsNetColour(m_ucColour) && IsNetRacingNumber(m_ucKartNumber);
}

CPilotProfile NetMsgProfileFields::GetProfile() const
{
    CPilotProfile kProfile;
    kProfile.PlayerId = m_ucSlot;
    kProfile.ReadyLoadGame = m_bReady;
    kProfile.TypeSkin = m_ucColour;
    kProfile.KartNumber = m_ucKartNumber;
    return kProfile;
}

void NetMsgProfileFields::SetProfile(const CPilotProfile& kProfile)
{
    m_ucSlot = kProfile.PlayerId;
    m_bReady = kProfile.ReadyLoadGame;
    m_ucColour = static_cast<std::uint8_t>(kProfile.TypeSkin);
    m_ucKartNumber = kProfile.KartNumber;
}

// --- 15

std::uint16_t NetMsgPlayerList::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetReliableMessage::Read(pBytes, uiSize);
    std::uint8_t ucCount = 0;
    const std::uint16_t usCount = ReadUInt8(ucCount);
    m_kList = CNetPlayerList();
    for (unsigned i = 0; i < ucCount; ++i) {
        CPilotProfile kPlayer;
        std::uint8_t ucGrid = 0;
        std::uint8_t ucColour = 0;
        ReadUInt8(ucGrid);
        ReadUInt8(kPlayer.PlayerId);
        ReadUInt8(kPlayer.KartNumber);
        ReadUInt8(ucColour);
        ReadUInt8(kPlayer.KartNumber); // the second copy wins
        kPlayer.TypeSkin = ucColour;
        if (i < static_cast<unsigned>(MAX_KARTS))
            m_kList.m_aucStartOrder[i] = ucGrid;
        m_kList.m_kPlayers.push_back(kPlayer);
    }
    return static_cast<std::uint16_t>(n + usCount + 5u * ucCount);
}

std::uint16_t NetMsgPlayerList::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetReliableMessage::Write(pBuffer, uiCapacity);
    const std::size_t uiCount = std::min<std::size_t>(m_kList.m_kPlayers.size(), MAX_KARTS);
    const std::uint16_t usCount = WriteUInt8(static_cast<std::uint8_t>(uiCount));
    for (std::size_t i = 0; i < uiCount; ++i) {
        const CPilotProfile& kPlayer = m_kList.m_kPlayers[i];
        WriteUInt8(m_kList.m_aucStartOrder[i]);
        WriteUInt8(kPlayer.PlayerId);
        WriteUInt8(kPlayer.KartNumber);
        WriteUInt8(static_cast<std::uint8_t>(kPlayer.TypeSkin));
        WriteUInt8(kPlayer.KartNumber);
    }
    return static_cast<std::uint16_t>(n + usCount + 5u * uiCount);
}

// --- 16

std::uint16_t NetMsgRaceClock::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetSequencedMessage::Read(pBytes, uiSize);
    return Sum({n, ReadFloat(m_kClock.m_fClock)});
}

std::uint16_t NetMsgRaceClock::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetSequencedMessage::Write(pBuffer, uiCapacity);
    return Sum({n, WriteFloat(m_kClock.m_fClock)});
}

bool NetMsgRaceClock::IsValid() const
{
    return std::isfinite(m_kClock.m_fClock);
}

// --- 17, 18

std::uint16_t NetMsgPilotEventFields::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetSequencedMessage::Read(pBytes, uiSize);
    unsigned uiCount = ReadUInt8(m_ucSlot);
    uiCount += ReadFlag(m_bEventA);
    m_ucValueA = 0;
    if (m_bEventA)
        uiCount += ReadUInt8(m_ucValueA);
    uiCount += ReadFlag(m_bEventB);
    uiCount += ReadFlag(m_bEventC);
    m_ucValueC = 0;
    if (m_bEventC)
        uiCount += ReadUInt8(m_ucValueC);
    return static_cast<std::uint16_t>(n + uiCount);
}

std::uint16_t NetMsgPilotEventFields::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetSequencedMessage::Write(pBuffer, uiCapacity);
    unsigned uiCount = WriteUInt8(m_ucSlot);
    uiCount += WriteFlag(m_bEventA);
    if (m_bEventA)
        uiCount += WriteUInt8(m_ucValueA);
    uiCount += WriteFlag(m_bEventB);
    uiCount += WriteFlag(m_bEventC);
    if (m_bEventC)
        uiCount += WriteUInt8(m_ucValueC);
    return static_cast<std::uint16_t>(n + uiCount);
}

// --- 19, 20

std::uint16_t NetMsgKartStatusFields::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetReliableMessage::Read(pBytes, uiSize);
    return Sum({n, ReadUInt8(m_ucSlot), ReadFloat(m_fClock), ReadUInt8(m_ucStatus)});
}

std::uint16_t NetMsgKartStatusFields::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetReliableMessage::Write(pBuffer, uiCapacity);
    return Sum({n, WriteUInt8(m_ucSlot), WriteFloat(m_fClock), WriteUInt8(m_ucStatus)});
}

bool NetMsgKartStatusFields::IsValid() const
{
    return IsNetSlot(m_ucSlot) && std::isfinite(m_fClock);
}

// --- 21

std::uint16_t NetMsgLapEvent::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    const std::uint16_t n = NetReliableMessage::Read(pBytes, uiSize);
    return Sum({n, ReadUInt8(m_ucSlot), ReadInt8(m_cLap), ReadFloat(m_fLapTime), ReadFlag(m_bCounted)});
}

std::uint16_t NetMsgLapEvent::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    const std::uint16_t n = NetReliableMessage::Write(pBuffer, uiCapacity);
    return Sum({n, WriteUInt8(m_ucSlot), WriteInt8(m_cLap), WriteFloat(m_fLapTime), WriteFlag(m_bCounted)});
}

bool NetMsgLapEvent::IsValid() const
{
    return IsNetSlot(m_ucSlot) && std::isfinite(m_fLapTime);
}

// --- 22

std::uint16_t NetMsgRaceResults::Read(const std::uint8_t* pBytes, std::size_t uiSize)
{
    unsigned uiCount = NetReliableMessage::Read(pBytes, uiSize);
    for (int i = 0; i < MAX_KARTS; ++i) {
        uiCount += ReadFloat(m_kResults.m_afSpeed[i]);
        uiCount += ReadFloat(m_kResults.m_afBestLap[i]);
        uiCount += ReadFloat(m_kResults.m_afRaceTime[i]);
        uiCount += ReadUInt8(m_kResults.m_aucOrder[i]);
    }
    return static_cast<std::uint16_t>(uiCount);
}

std::uint16_t NetMsgRaceResults::Write(std::uint8_t* pBuffer, std::size_t uiCapacity)
{
    unsigned uiCount = NetReliableMessage::Write(pBuffer, uiCapacity);
    for (int i = 0; i < MAX_KARTS; ++i) {
        uiCount += WriteFloat(m_kResults.m_afSpeed[i]);
        uiCount += WriteFloat(m_kResults.m_afBestLap[i]);
        uiCount += WriteFloat(m_kResults.m_afRaceTime[i]);
        uiCount += WriteUInt8(m_kResults.m_aucOrder[i]);
    }
    return static_cast<std::uint16_t>(uiCount);
}

bool NetMsgRaceResults::IsValid() const
{
    for (int i = 0; i < MAX_KARTS; ++i)
        if (!std::isfinite(m_kResults.m_afSpeed[i]) || !std::isfinite(m_kResults.m_afBestLap[i]) ||
            !std::isfinite(m_kResults.m_afRaceTime[i]))
            return false;
    return true;
}
