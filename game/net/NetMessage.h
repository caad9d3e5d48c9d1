// NetMessage: the root of every network message, its big-endian field cursor, and the four
// delivery-class bases (datagram, fast, sequenced, reliable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

class NetConnection;

// Size of every receive and encode buffer; a datagram holds at most this many bytes.
constexpr std::size_t kNetBufferSize = 4096;
// Largest encoded message inside a TCP frame (the buffer less the two count bytes).
constexpr std::size_t kNetMaxFrameLength = kNetBufferSize - 2;

enum NetDeliveryClass : int {
    kNetDeliveryDatagram = 0,
    kNetDeliveryFast = 1,
    kNetDeliverySequenced = 2,
    kNetDeliveryReliable = 3,
};

class NetMessage {
public:
    virtual ~NetMessage() = default;

    // Clears the cursor and the source connection; the sender address stays.
    virtual void ResetCursor();
    // Decodes from uiSize bytes (the receive paths pass a zero-padded 4096-byte buffer).
    // Fields that run past the end read as zeros and strings stop there. Answers the bytes
    // consumed; 0 means the message is not to be handed on.
    virtual std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize);
    // Encodes into a buffer of uiCapacity bytes; answers the bytes written. A message that
    // does not fit is marked (see Encode) and nothing is written past the buffer.
    virtual std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity);
    virtual int GetDeliveryClass() const = 0;

    // Write, answering 0 when the message did not fit into the buffer whole.
    std::uint16_t Encode(std::uint8_t* pBuffer, std::size_t uiCapacity);

    // Stores the connection and takes its address as the sender address.
    void SetSource(NetConnection* pConnection);
    NetConnection* GetSource() const { return m_pSource; }

    std::uint8_t GetType() const { return m_ucType; }
    const std::string& GetSenderAddress() const { return m_kSenderAddress; }
    void SetSenderAddress(const std::string& kAddress) { m_kSenderAddress = kAddress; }

    // Reads the bytes up to the first zero (or the end of the input); keeps at most
    // uiMaxKept of them. Answers the bytes consumed (length plus one with the zero).
    std::uint16_t ReadString(std::string& text, std::size_t uiMaxKept = std::numeric_limits<std::size_t>::max());
    // Writes the bytes and one zero byte; answers the length plus one.
    std::uint16_t WriteString(const std::string& kText);

protected:
    NetMessage() = default;
    explicit NetMessage(std::uint8_t ucType) : m_ucType(ucType) {}

    // The cursor's field forms; each answers its size on the wire.
    std::uint16_t ReadUInt8(std::uint8_t& ucValue);
    std::uint16_t ReadInt8(std::int8_t& cValue);
    std::uint16_t ReadUInt16(std::uint16_t& usValue);
    std::uint16_t ReadUInt32(std::uint32_t& uiValue);
    std::uint16_t ReadInt32(std::int32_t& iValue);
    std::uint16_t ReadFloat(float& fValue);
    std::uint16_t ReadFlag(bool& bValue);
    std::uint16_t WriteUInt8(std::uint8_t ucValue);
    std::uint16_t WriteInt8(std::int8_t cValue);
    std::uint16_t WriteUInt16(std::uint16_t usValue);
    std::uint16_t WriteUInt32(std::uint32_t uiValue);
    std::uint16_t WriteInt32(std::int32_t iValue);
    std::uint16_t WriteFloat(float fValue);
    std::uint16_t WriteFlag(bool bValue);

    // True when a read ran past the end of its input since the last Read began.
    bool HasReadPastEnd() const { return m_bPastEnd; }

    std::uint8_t m_ucType = 255;
    // Read or write position; during Read it only ever reads.
    std::uint8_t* m_pCursor = nullptr;
    NetConnection* m_pSource = nullptr;
    std::string m_kSenderAddress;

private:
    std::uint8_t NextByte();
    void PutByte(std::uint8_t ucValue);

    std::uint8_t* m_pEnd = nullptr;
    bool m_bPastEnd = false;
};

class NetDatagramMessage : public NetMessage {
public:
    int GetDeliveryClass() const override { return kNetDeliveryDatagram; }

protected:
    using NetMessage::NetMessage;
};

class NetFastMessage : public NetMessage {
public:
    int GetDeliveryClass() const override { return kNetDeliveryFast; }

protected:
    using NetMessage::NetMessage;
};

// Carries a sequence number right after the type byte.
class NetSequencedMessage : public NetFastMessage {
public:
    std::uint16_t Read(const std::uint8_t* pBytes, std::size_t uiSize) override;
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override;
    int GetDeliveryClass() const override { return kNetDeliverySequenced; }

    std::uint32_t GetSequence() const { return m_uiSequence; }
    void SetSequence(std::uint32_t uiSequence) { m_uiSequence = uiSequence; }

protected:
    using NetFastMessage::NetFastMessage;

    std::uint32_t m_uiSequence = 0;
};

class NetReliableMessage : public NetFastMessage {
public:
    int GetDeliveryClass() const override { return kNetDeliveryReliable; }

protected:
    using NetFastMessage::NetFastMessage;
};
