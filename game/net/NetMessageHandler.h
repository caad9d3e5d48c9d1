// NetMessageHandler: what receives messages from the network session.
#pragma once

class NetMessage;

class NetMessageHandler {
public:
    // True when the handler took the message; no later handler then sees it.
    virtual bool OnMessage(NetMessage* pMessage) = 0;

protected:
    ~NetMessageHandler() = default;
};
