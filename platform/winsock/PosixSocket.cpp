// The POSIX side of the WinSock layer: system calls and errno-to-WinSock error mapping.
#include "platform/winsock/PosixSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ws2::posix {

namespace {

// WinSock error numbers (kept literal here: this file never sees the WinSock header).
int WsaFromErrno(int iErrno)
{
    switch (iErrno) {
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: case EPERM: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: case ENFILE: return 10024;
    case EWOULDBLOCK: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case EOPNOTSUPP: return 10045;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: case EPIPE: return 10054;
    case ENOBUFS: case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    default: return 10022; // WSAEINVAL for anything without a WinSock twin
    }
}

int Fail(int& iError)
{
    iError = WsaFromErrno(errno);
    return -1;
}

sockaddr_in ToSockaddr(const Endpoint& kWhere)
{
    sockaddr_in kAddr{};
    kAddr.sin_family = AF_INET;
    kAddr.sin_port = kWhere.usPort;
    kAddr.sin_addr.s_addr = kWhere.uiAddress;
    return kAddr;
}

Endpoint FromSockaddr(const sockaddr_in& kAddr)
{
    return Endpoint{kAddr.sin_addr.s_addr, kAddr.sin_port};
}

bool Translate(Option eOption, int& iLevel, int& iName)
{
    switch (eOption) {
    case Option::ReuseAddress: iLevel = SOL_SOCKET; iName = SO_REUSEADDR; return true;
    case Option::KeepAlive: iLevel = SOL_SOCKET; iName = SO_KEEPALIVE; return true;
    case Option::Broadcast: iLevel = SOL_SOCKET; iName = SO_BROADCAST; return true;
    case Option::Error: iLevel = SOL_SOCKET; iName = SO_ERROR; return true;
    case Option::Type: iLevel = SOL_SOCKET; iName = SO_TYPE; return true;
    case Option::NoDelay: iLevel = IPPROTO_TCP; iName = TCP_NODELAY; return true;
    case Option::DontLinger: case Option::Linger: iLevel = SOL_SOCKET; iName = SO_LINGER; return true;
    }
    return false;
}

} // namespace

int Socket(Kind eKind, int& iError)
{
    const int iFd = eKind == Kind::Stream ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP)
                                          : ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    return iFd < 0 ? Fail(iError) : iFd;
}

int Close(int iFd, int& iError)
{
    return ::close(iFd) < 0 ? Fail(iError) : 0;
}

int Bind(int iFd, const Endpoint& kWhere, int& iError)
{
    const sockaddr_in kAddr = ToSockaddr(kWhere);
    return ::bind(iFd, reinterpret_cast<const sockaddr*>(&kAddr), sizeof(kAddr)) < 0 ? Fail(iError) : 0;
}

int Listen(int iFd, int iBacklog, int& iError)
{
    if (iBacklog > SOMAXCONN || iBacklog < 0)
        iBacklog = SOMAXCONN;
    return ::listen(iFd, iBacklog) < 0 ? Fail(iError) : 0;
}

int Accept(int iFd, Endpoint& kPeer, int& iError)
{
    sockaddr_in kAddr{};
    socklen_t uiLength = sizeof(kAddr);
    const int iFlags = SOCK_CLOEXEC | (IsNonBlocking(iFd) ? SOCK_NONBLOCK : 0);
    const int iNew = ::accept4(iFd, reinterpret_cast<sockaddr*>(&kAddr), &uiLength, iFlags);
    if (iNew < 0)
        return Fail(iError);
    kPeer = FromSockaddr(kAddr);
    return iNew;
}

int Connect(int iFd, const Endpoint& kWhere, int& iError)
{
    const sockaddr_in kAddr = ToSockaddr(kWhere);
    if (::connect(iFd, reinterpret_cast<const sockaddr*>(&kAddr), sizeof(kAddr)) == 0)
        return 0;
    // A non-blocking connect under way is WinSock's "would block".
    if (errno == EINPROGRESS) {
        iError = WsaFromErrno(EWOULDBLOCK);
        return -1;
    }
    return Fail(iError);
}

long Send(int iFd, const void* pData, std::size_t uiSize, int& iError)
{
    const ssize_t iSent = ::send(iFd, pData, uiSize, MSG_NOSIGNAL);
    return iSent < 0 ? Fail(iError) : static_cast<long>(iSent);
}

long Recv(int iFd, void* pData, std::size_t uiSize, int& iError)
{
    const ssize_t iRead = ::recv(iFd, pData, uiSize, 0);
    return iRead < 0 ? Fail(iError) : static_cast<long>(iRead);
}

long SendTo(int iFd, const void* pData, std::size_t uiSize, const Endpoint& kWhere, int& iError)
{
    const sockaddr_in kAddr = ToSockaddr(kWhere);
    const ssize_t iSent = ::sendto(iFd, pData, uiSize, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&kAddr),
                                   sizeof(kAddr));
    return iSent < 0 ? Fail(iError) : static_cast<long>(iSent);
}

long RecvFrom(int iFd, void* pData, std::size_t uiSize, Endpoint& kFrom, int& iError)
{
    sockaddr_in kAddr{};
    socklen_t uiLength = sizeof(kAddr);
    // MSG_TRUNC answers the datagram's real length, so an oversized one can be told apart.
    const ssize_t iRead =
        ::recvfrom(iFd, pData, uiSize, MSG_TRUNC, reinterpret_cast<sockaddr*>(&kAddr), &uiLength);
    if (iRead < 0)
        return Fail(iError);
    kFrom = FromSockaddr(kAddr);
    if (static_cast<std::size_t>(iRead) > uiSize) {
        iError = WsaFromErrno(EMSGSIZE);
        return -1;
    }
    return static_cast<long>(iRead);
}

int SetNonBlocking(int iFd, bool bOn, int& iError)
{
    const int iFlags = ::fcntl(iFd, F_GETFL);
    if (iFlags < 0)
        return Fail(iError);
    const int iNew = bOn ? (iFlags | O_NONBLOCK) : (iFlags & ~O_NONBLOCK);
    return ::fcntl(iFd, F_SETFL, iNew) < 0 ? Fail(iError) : 0;
}

bool IsNonBlocking(int iFd)
{
    const int iFlags = ::fcntl(iFd, F_GETFL);
    return iFlags >= 0 && (iFlags & O_NONBLOCK) != 0;
}

int SetOption(int iFd, Option eOption, int iValue, int& iError)
{
    int iLevel = 0;
    int iName = 0;
    if (!Translate(eOption, iLevel, iName)) {
        iError = WsaFromErrno(ENOPROTOOPT);
        return -1;
    }
    if (iName == SO_LINGER) {
        // "Don't linger" on means the default close: no linger.
        linger kLinger{};
        kLinger.l_onoff = eOption == Option::DontLinger ? (iValue ? 0 : 1) : (iValue ? 1 : 0);
        kLinger.l_linger = 0;
        return ::setsockopt(iFd, iLevel, iName, &kLinger, sizeof(kLinger)) < 0 ? Fail(iError) : 0;
    }
    return ::setsockopt(iFd, iLevel, iName, &iValue, sizeof(iValue)) < 0 ? Fail(iError) : 0;
}

int GetOption(int iFd, Option eOption, int& iValue, int& iError)
{
    int iLevel = 0;
    int iName = 0;
    if (!Translate(eOption, iLevel, iName)) {
        iError = WsaFromErrno(ENOPROTOOPT);
        return -1;
    }
    if (iName == SO_LINGER) {
        linger kLinger{};
        socklen_t uiLength = sizeof(kLinger);
        if (::getsockopt(iFd, iLevel, iName, &kLinger, &uiLength) < 0)
            return Fail(iError);
        iValue = eOption == Option::DontLinger ? !kLinger.l_onoff : kLinger.l_onoff;
        return 0;
    }
    socklen_t uiLength = sizeof(iValue);
    if (::getsockopt(iFd, iLevel, iName, &iValue, &uiLength) < 0)
        return Fail(iError);
    if (eOption == Option::Error)
        iValue = iValue ? WsaFromErrno(iValue) : 0;
    else if (eOption == Option::Type)
        iValue = iValue == SOCK_STREAM ? 1 : 2; // WinSock's SOCK_STREAM and SOCK_DGRAM
    return 0;
}

int LocalEndpoint(int iFd, Endpoint& kLocal, int& iError)
{
    sockaddr_in kAddr{};
    socklen_t uiLength = sizeof(kAddr);
    if (::getsockname(iFd, reinterpret_cast<sockaddr*>(&kAddr), &uiLength) < 0)
        return Fail(iError);
    kLocal = FromSockaddr(kAddr);
    return 0;
}

int PollConnect(int iFd, int& iSocketError, int& iError)
{
    pollfd kPoll{iFd, POLLOUT, 0};
    const int iReady = ::poll(&kPoll, 1, 0);
    if (iReady < 0)
        return Fail(iError);
    if (iReady == 0)
        return 0;
    // The system shows a failed connect as writable too; the error flag tells them apart.
    // SO_ERROR is left pending so that the caller can still read it.
    if ((kPoll.revents & POLLERR) != 0 || ((kPoll.revents & POLLHUP) != 0 && (kPoll.revents & POLLOUT) == 0)) {
        iSocketError = WsaFromErrno(ECONNREFUSED);
        return 2;
    }
    return (kPoll.revents & POLLOUT) ? 1 : 0;
}

int PollReadable(int iFd, int& iError)
{
    pollfd kPoll{iFd, POLLIN, 0};
    const int iReady = ::poll(&kPoll, 1, 0);
    if (iReady < 0)
        return Fail(iError);
    return iReady > 0 ? 1 : 0;
}

std::size_t LookUpHost(const char* pcName, std::uint32_t* puiAddresses, std::size_t uiMax, int& iError)
{
    addrinfo kHints{};
    kHints.ai_family = AF_INET;
    kHints.ai_socktype = SOCK_STREAM;
    addrinfo* pkList = nullptr;
    const int iResult = ::getaddrinfo(pcName, nullptr, &kHints, &pkList);
    if (iResult != 0) {
        iError = iResult == EAI_AGAIN ? 11002 : (iResult == EAI_FAIL ? 11003 : 11001);
        return 0;
    }
    std::size_t uiCount = 0;
    for (addrinfo* pkEntry = pkList; pkEntry && uiCount < uiMax; pkEntry = pkEntry->ai_next) {
        if (pkEntry->ai_family != AF_INET || !pkEntry->ai_addr)
            continue;
        const std::uint32_t uiAddress = reinterpret_cast<const sockaddr_in*>(pkEntry->ai_addr)->sin_addr.s_addr;
        bool bSeen = false;
        for (std::size_t i = 0; i < uiCount; ++i)
            bSeen = bSeen || puiAddresses[i] == uiAddress;
        if (!bSeen)
            puiAddresses[uiCount++] = uiAddress;
    }
    ::freeaddrinfo(pkList);
    if (uiCount == 0)
        iError = 11004; // WSANO_DATA: the name exists but has no IPv4 address
    return uiCount;
}

int HostName(char* pcName, std::size_t uiSize, int& iError)
{
    if (::gethostname(pcName, uiSize) < 0)
        return Fail(iError);
    if (uiSize > 0)
        pcName[uiSize - 1] = '\0';
    return 0;
}

int Interfaces(Interface* pkOut, std::size_t uiMax, int& iError)
{
    ifaddrs* pkList = nullptr;
    if (::getifaddrs(&pkList) < 0)
        return Fail(iError);
    std::size_t uiCount = 0;
    for (ifaddrs* pkEntry = pkList; pkEntry && uiCount < uiMax; pkEntry = pkEntry->ifa_next) {
        if (!pkEntry->ifa_addr || pkEntry->ifa_addr->sa_family != AF_INET)
            continue;
        Interface& kOut = pkOut[uiCount++];
        kOut = Interface{};
        kOut.uiAddress = reinterpret_cast<const sockaddr_in*>(pkEntry->ifa_addr)->sin_addr.s_addr;
        if (pkEntry->ifa_netmask)
            kOut.uiNetmask = reinterpret_cast<const sockaddr_in*>(pkEntry->ifa_netmask)->sin_addr.s_addr;
        kOut.bUp = (pkEntry->ifa_flags & IFF_UP) != 0;
        kOut.bLoopback = (pkEntry->ifa_flags & IFF_LOOPBACK) != 0;
        kOut.bBroadcast = (pkEntry->ifa_flags & IFF_BROADCAST) != 0;
        kOut.bPointToPoint = (pkEntry->ifa_flags & IFF_POINTOPOINT) != 0;
        kOut.bMulticast = (pkEntry->ifa_flags & IFF_MULTICAST) != 0;
        // The directed broadcast is the address with every host bit set.
        kOut.uiBroadcast = kOut.uiAddress | ~kOut.uiNetmask;
        if (kOut.bBroadcast && pkEntry->ifa_broadaddr && pkEntry->ifa_broadaddr->sa_family == AF_INET)
            kOut.uiBroadcast = reinterpret_cast<const sockaddr_in*>(pkEntry->ifa_broadaddr)->sin_addr.s_addr;
    }
    ::freeifaddrs(pkList);
    return static_cast<int>(uiCount);
}

} // namespace ws2::posix
