// The POSIX side of the WinSock layer, kept in a translation unit of its own so that the
// system's socket macros never meet the WinSock names. Values are neutral: the caller
// translates WinSock constants, and every failure answers a WinSock error code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ws2::posix {

enum class Kind { Stream, Datagram };
enum class Option { ReuseAddress, KeepAlive, Broadcast, DontLinger, Linger, Error, Type, NoDelay };

// Addresses and ports in network byte order.
struct Endpoint {
    std::uint32_t uiAddress = 0;
    std::uint16_t usPort = 0;
};

// Each answers >= 0 on success; on failure -1 with the WinSock error in iError.
int Socket(Kind eKind, int& iError);
int Close(int iFd, int& iError);
int Bind(int iFd, const Endpoint& kWhere, int& iError);
int Listen(int iFd, int iBacklog, int& iError);
int Accept(int iFd, Endpoint& kPeer, int& iError);
int Connect(int iFd, const Endpoint& kWhere, int& iError);
long Send(int iFd, const void* pData, std::size_t uiSize, int& iError);
long Recv(int iFd, void* pData, std::size_t uiSize, int& iError);
long SendTo(int iFd, const void* pData, std::size_t uiSize, const Endpoint& kWhere, int& iError);
long RecvFrom(int iFd, void* pData, std::size_t uiSize, Endpoint& kFrom, int& iError);
int SetNonBlocking(int iFd, bool bOn, int& iError);
bool IsNonBlocking(int iFd);
int SetOption(int iFd, Option eOption, int iValue, int& iError);
int GetOption(int iFd, Option eOption, int& iValue, int& iError);
int LocalEndpoint(int iFd, Endpoint& kLocal, int& iError);
// Zero time-out poll for writability of a connecting socket: 1 writable, 2 failed (the
// connect error stays pending for SO_ERROR), 0 not yet, -1 poll failed.
int PollConnect(int iFd, int& iSocketError, int& iError);
// Readable now (or an error pending).
int PollReadable(int iFd, int& iError);
// First IPv4 addresses of a host (up to uiMax); answers the count, 0 with iError when none.
std::size_t LookUpHost(const char* pcName, std::uint32_t* puiAddresses, std::size_t uiMax, int& iError);
int HostName(char* pcName, std::size_t uiSize, int& iError);

struct Interface {
    std::uint32_t uiAddress = 0; // network order
    std::uint32_t uiNetmask = 0;
    std::uint32_t uiBroadcast = 0; // directed broadcast
    bool bUp = false;
    bool bLoopback = false;
    bool bBroadcast = false;
    bool bPointToPoint = false;
    bool bMulticast = false;
};
// Up to uiMax IPv4 interfaces; answers the count, -1 with iError on failure.
int Interfaces(Interface* pkOut, std::size_t uiMax, int& iError);

} // namespace ws2::posix
