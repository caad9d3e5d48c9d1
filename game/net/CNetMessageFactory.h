// CNetMessageFactory: the message factory of the game: one received-message object of each
// of the 24 game message types (besides the transport's own five), and the game's protocol
// identifier.
#pragma once

#include "game/net/NetMessageFactory.h"

#include <array>
#include <memory>

class CNetMessageFactory : public NetMessageFactory {
public:
    // The game's 16-byte protocol identifier in GUID form.
    static const std::uint8_t kProtocolId[16];

    explicit CNetMessageFactory(NetSession* pSession = nullptr);
    ~CNetMessageFactory() override;

    const std::uint8_t* GetProtocolId() const override { return kProtocolId; }
    // The game's object of the type, else the transport's, else none.
    NetMessage* Create(std::uint8_t ucType) override;

    // The physics driver's scale of the kart states' first value, for the received states.
    void SetTopSpeedScale(float fScale);

private:
    std::array<std::unique_ptr<NetMessage>, 256> m_apMessages;
};
