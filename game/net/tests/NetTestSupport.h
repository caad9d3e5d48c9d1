// Shared fixtures of the transport tests: a factory with one test message per delivery
// class, a recording handler, a bounded tick loop, a free port finder and a raw peer that
// speaks the wire format by hand.
#pragma once

#include "game/net/NetMessageFactory.h"
#include "game/net/NetSession.h"
#include "platform/win32/windows.h"
#include "platform/winsock/winsock2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

enum TestType : std::uint8_t {
    kFastType = 10,
    kSequencedType = 11,
    kReliableType = 12,
    kDatagramType = 13,
    kOtherSequencedType = 14,
};

// A value and a text, whatever the class.
template <typename Base, std::uint8_t Type>
class ValueMessage : public Base {
public:
    ValueMessage() : Base(Type) {}
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override
    {
        std::uint16_t n = Base::Read(pBytes, uiSize);
        n = static_cast<std::uint16_t>(n + this->ReadUInt32(m_uiValue));
        return static_cast<std::uint16_t>(n + this->ReadString(m_kText));
    }
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override
    {
        std::uint16_t n = Base::Write(pBuffer, uiCapacity);
        n = static_cast<std::uint16_t>(n + this->WriteUInt32(m_uiValue));
        return static_cast<std::uint16_t>(n + this->WriteString(m_kText));
    }
    std::uint32_t m_uiValue = 0;
    std::string m_kText;
};

using FastMessage = ValueMessage<NetFastMessage, kFastType>;
using SequencedMessage = ValueMessage<NetSequencedMessage, kSequencedType>;
using ReliableMessage = ValueMessage<NetReliableMessage, kReliableType>;
using DatagramMessage = ValueMessage<NetDatagramMessage, kDatagramType>;
using OtherSequencedMessage = ValueMessage<NetSequencedMessage, kOtherSequencedType>;

class TestFactory : public NetMessageFactory {
public:
    const std::uint8_t* GetProtocolId() const override
    {
        static const std::uint8_t s_aucId[16] = {0x6B, 0x61, 0x72, 0x74, 0x2D, 0x74, 0x65, 0x73,
                                                 0x74, 0x2D, 0x70, 0x72, 0x6F, 0x74, 0x6F, 0x31};
        return s_aucId;
    }
    NetMessage* Create(std::uint8_t ucType) override
    {
        NetMessage* pMessage = nullptr;
        switch (ucType) {
        case kFastType: pMessage = &m_kFast; break;
        case kSequencedType: pMessage = &m_kSequenced; break;
        case kReliableType: pMessage = &m_kReliable; break;
        case kDatagramType: pMessage = &m_kDatagram; break;
        case kOtherSequencedType: pMessage = &m_kOtherSequenced; break;
        default: return NetMessageFactory::Create(ucType);
        }
        pMessage->ResetCursor();
        return pMessage;
    }
    FastMessage m_kFast;
    SequencedMessage m_kSequenced;
    ReliableMessage m_kReliable;
    DatagramMessage m_kDatagram;
    OtherSequencedMessage m_kOtherSequenced;
};

// What a handler saw of one message.
struct Seen {
    std::uint8_t ucType = 0;
    NetConnection* pSource = nullptr;
    std::string kSender;
    std::uint32_t uiValue = 0;
    std::uint32_t uiSequence = 0;
    std::string kText;
};

class Recorder : public NetMessageHandler {
public:
    explicit Recorder(bool bTake = true) : m_bTake(bTake) {}
    bool OnMessage(NetMessage* pMessage) override
    {
        Seen kSeen;
        kSeen.ucType = pMessage->GetType();
        kSeen.pSource = pMessage->GetSource();
        kSeen.kSender = pMessage->GetSenderAddress();
        switch (kSeen.ucType) {
        case kFastType: Copy(static_cast<FastMessage*>(pMessage), kSeen); break;
        case kSequencedType:
            Copy(static_cast<SequencedMessage*>(pMessage), kSeen);
            kSeen.uiSequence = static_cast<SequencedMessage*>(pMessage)->GetSequence();
            break;
        case kReliableType: Copy(static_cast<ReliableMessage*>(pMessage), kSeen); break;
        case kDatagramType: Copy(static_cast<DatagramMessage*>(pMessage), kSeen); break;
        case kOtherSequencedType:
            Copy(static_cast<OtherSequencedMessage*>(pMessage), kSeen);
            kSeen.uiSequence = static_cast<OtherSequencedMessage*>(pMessage)->GetSequence();
            break;
        default: break;
        }
        m_kSeen.push_back(kSeen);
        if (m_kOnMessage)
            m_kOnMessage(pMessage);
        return m_bTake;
    }
    void Register(NetSession& kSession, std::initializer_list<std::uint8_t> kTypes)
    {
        for (std::uint8_t ucType : kTypes)
            kSession.AddHandler(ucType, this);
    }
    std::size_t Count(std::uint8_t ucType) const
    {
        std::size_t n = 0;
        for (const Seen& k : m_kSeen)
            n += k.ucType == ucType;
        return n;
    }
    const Seen* Last(std::uint8_t ucType) const
    {
        for (auto it = m_kSeen.rbegin(); it != m_kSeen.rend(); ++it)
            if (it->ucType == ucType)
                return &*it;
        return nullptr;
    }

    std::vector<Seen> m_kSeen;
    bool m_bTake;
    std::function<void(NetMessage*)> m_kOnMessage;

private:
    template <typename M>
    static void Copy(M* pMessage, Seen& kSeen)
    {
        kSeen.uiValue = pMessage->m_uiValue;
        kSeen.kText = pMessage->m_kText;
    }
};

// Ticks every session (1 ms apart) until the condition holds; at most 5 s and 5000 rounds.
inline bool TickUntil(std::initializer_list<NetSession*> kSessions, const std::function<bool()>& kDone)
{
    const auto kEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int i = 0; i < 5000 && std::chrono::steady_clock::now() < kEnd; ++i) {
        if (kDone())
            return true;
        for (NetSession* pSession : kSessions)
            pSession->Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return kDone();
}

// Ticks every session a fixed number of rounds, letting loopback traffic arrive.
inline void TickRounds(std::initializer_list<NetSession*> kSessions, int iRounds)
{
    for (int i = 0; i < iRounds; ++i) {
        for (NetSession* pSession : kSessions)
            pSession->Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A port that is free for both TCP and UDP on any address at the time of the call.
inline std::uint16_t FreePort()
{
    for (int iTry = 0; iTry < 50; ++iTry) {
        ws2::SOCKET hUdp = ws2::socket(ws2::AF_INET, ws2::SOCK_DGRAM, ws2::IPPROTO_UDP);
        ws2::sockaddr_in kAddr{};
        kAddr.sin_family = ws2::AF_INET;
        ws2::bind(hUdp, reinterpret_cast<ws2::sockaddr*>(&kAddr), sizeof(kAddr));
        int iLength = sizeof(kAddr);
        ws2::getsockname(hUdp, reinterpret_cast<ws2::sockaddr*>(&kAddr), &iLength);
        ws2::SOCKET hTcp = ws2::socket(ws2::AF_INET, ws2::SOCK_STREAM, ws2::IPPROTO_TCP);
        const bool bTcpFree = ws2::bind(hTcp, reinterpret_cast<ws2::sockaddr*>(&kAddr), sizeof(kAddr)) == 0;
        ws2::closesocket(hTcp);
        ws2::closesocket(hUdp);
        if (bTcpFree)
            return ws2::ntohs(kAddr.sin_port);
    }
    ADD_FAILURE() << "no free port";
    return 0;
}

// A session with the test factory, started and opened on an ephemeral UDP port.
struct Node {
    Node()
    {
        kSession.Start(&kFactory);
        kSession.Open(0);
    }
    ~Node() { kSession.Stop(); }
    NetEndpoint& Endpoint() { return *kSession.GetEndpoint(); }

    TestFactory kFactory;
    NetGameSession kSession;
    Recorder kRecorder;
};

// A peer that speaks the wire format by hand over its own TCP and UDP sockets.
class RawPeer {
public:
    RawPeer()
    {
        m_hUdp = ws2::socket(ws2::AF_INET, ws2::SOCK_DGRAM, ws2::IPPROTO_UDP);
        ws2::sockaddr_in kAddr{};
        kAddr.sin_family = ws2::AF_INET;
        kAddr.sin_addr.s_addr = ws2::htonl(ws2::INADDR_LOOPBACK);
        ws2::bind(m_hUdp, reinterpret_cast<ws2::sockaddr*>(&kAddr), sizeof(kAddr));
        int iLength = sizeof(kAddr);
        ws2::getsockname(m_hUdp, reinterpret_cast<ws2::sockaddr*>(&kAddr), &iLength);
        m_usUdpPort = ws2::ntohs(kAddr.sin_port);
        ws2::u_long uiOn = 1;
        ws2::ioctlsocket(m_hUdp, ws2::FIONBIO, &uiOn);
    }
    ~RawPeer()
    {
        CloseTcp();
        ws2::closesocket(m_hUdp);
    }
    // A blocking connect to 127.0.0.1:port; the socket is then made non-blocking.
    bool Connect(std::uint16_t usPort)
    {
        m_hTcp = ws2::socket(ws2::AF_INET, ws2::SOCK_STREAM, ws2::IPPROTO_TCP);
        ws2::sockaddr_in kTo{};
        kTo.sin_family = ws2::AF_INET;
        kTo.sin_port = ws2::htons(usPort);
        kTo.sin_addr.s_addr = ws2::htonl(ws2::INADDR_LOOPBACK);
        if (ws2::connect(m_hTcp, reinterpret_cast<ws2::sockaddr*>(&kTo), sizeof(kTo)) != 0)
            return false;
        ws2::u_long uiOn = 1;
        ws2::ioctlsocket(m_hTcp, ws2::FIONBIO, &uiOn);
        const int iOn = 1; // every write goes out at once
        ws2::setsockopt(m_hTcp, ws2::IPPROTO_TCP, ws2::TCP_NODELAY, reinterpret_cast<const char*>(&iOn), sizeof(iOn));
        return true;
    }
    void CloseTcp()
    {
        if (m_hTcp != ws2::INVALID_SOCKET)
            ws2::closesocket(m_hTcp);
        m_hTcp = ws2::INVALID_SOCKET;
    }
    bool SendBytes(const std::vector<std::uint8_t>& kBytes)
    {
        return ws2::send(m_hTcp, reinterpret_cast<const char*>(kBytes.data()), static_cast<int>(kBytes.size()), 0) ==
               static_cast<int>(kBytes.size());
    }
    bool SendDatagram(const std::vector<std::uint8_t>& kBytes, std::uint16_t usPort)
    {
        ws2::sockaddr_in kTo{};
        kTo.sin_family = ws2::AF_INET;
        kTo.sin_port = ws2::htons(usPort);
        kTo.sin_addr.s_addr = ws2::htonl(ws2::INADDR_LOOPBACK);
        return ws2::sendto(m_hUdp, reinterpret_cast<const char*>(kBytes.data()), static_cast<int>(kBytes.size()), 0,
                           reinterpret_cast<ws2::sockaddr*>(&kTo), sizeof(kTo)) == static_cast<int>(kBytes.size());
    }
    // Everything that arrived on the TCP socket so far.
    std::vector<std::uint8_t> ReadAll()
    {
        std::vector<std::uint8_t> kOut;
        char acBuffer[4096];
        for (int i = 0; i < 100; ++i) {
            const int n = ws2::recv(m_hTcp, acBuffer, sizeof(acBuffer), 0);
            if (n <= 0)
                break;
            kOut.insert(kOut.end(), acBuffer, acBuffer + n);
        }
        return kOut;
    }
    // The port announcement frame (249) for this peer's UDP socket.
    std::vector<std::uint8_t> Greeting() const
    {
        return {0, 3, 249, static_cast<std::uint8_t>(m_usUdpPort >> 8), static_cast<std::uint8_t>(m_usUdpPort)};
    }
    std::string UdpAddress() const { return "127.0.0.1:" + std::to_string(m_usUdpPort); }

    ws2::SOCKET m_hTcp = ws2::INVALID_SOCKET;
    ws2::SOCKET m_hUdp = ws2::INVALID_SOCKET;
    std::uint16_t m_usUdpPort = 0;
};

// Encoded bytes of a message, and the same as one TCP frame.
inline std::vector<std::uint8_t> Encoded(NetMessage& kMessage)
{
    std::uint8_t aucBuffer[kNetBufferSize];
    const std::uint16_t n = kMessage.Encode(aucBuffer, sizeof(aucBuffer));
    return std::vector<std::uint8_t>(aucBuffer, aucBuffer + n);
}

inline std::vector<std::uint8_t> Framed(NetMessage& kMessage)
{
    std::vector<std::uint8_t> kBody = Encoded(kMessage);
    std::vector<std::uint8_t> kFrame = {static_cast<std::uint8_t>(kBody.size() >> 8),
                                        static_cast<std::uint8_t>(kBody.size())};
    kFrame.insert(kFrame.end(), kBody.begin(), kBody.end());
    return kFrame;
}

template <typename M = SequencedMessage>
std::vector<std::uint8_t> SequencedBytes(std::uint32_t uiSequence, std::uint32_t uiValue)
{
    M kMessage;
    kMessage.SetSequence(uiSequence);
    kMessage.m_uiValue = uiValue;
    return Encoded(kMessage);
}

} // namespace nettest
