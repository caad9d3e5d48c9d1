// Shared fixtures of the transport tests: a factory with one test message per delivery
// class, a recording handler, a bounded tick loop, a free port finder and a raw peer that
// speaks the wire format by hand.
#pragma once

#include "game/net/NetMessageFactory.h"
#include "game/net/NetSession.h"
#include "game/net/tools/RawNetPeer.h"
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

// A port that is free for both TCP and UDP at the time of the call.
inline std::uint16_t FreePort()
{
    const std::uint16_t usPort = rawnet::FreePort();
    if (usPort == 0)
        ADD_FAILURE() << "no free port";
    return usPort;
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
using RawPeer = rawnet::Peer;
using rawnet::Encoded;
using rawnet::Framed;

template <typename M = SequencedMessage>
std::vector<std::uint8_t> SequencedBytes(std::uint32_t uiSequence, std::uint32_t uiValue)
{
    M kMessage;
    kMessage.SetSequence(uiSequence);
    kMessage.m_uiValue = uiValue;
    return Encoded(kMessage);
}

} // namespace nettest
