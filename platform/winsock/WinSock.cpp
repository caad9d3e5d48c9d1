// WinSock 2 calls on POSIX sockets: argument and constant translation, the thread's last
// error, WinSock's select semantics and the per-thread host record.
#include "platform/winsock/WinsockFaults.h"
#include "platform/winsock/winsock2.h"

#include "platform/winsock/PosixSocket.h"

#include <array>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace ws2 {

namespace {

thread_local int tl_iLastError = 0;

struct Fault {
    int iError = 0;
    int iCount = 0;
};
std::mutex g_kFaultLock;
std::array<Fault, 10> g_akFaults{};
SendToWatch g_pfnSendToWatch = nullptr; // under g_kFaultLock

// True (with the error set) when an injected failure is due for this call.
bool TakeFault(FaultCall eCall)
{
    std::lock_guard<std::mutex> kLock(g_kFaultLock);
    Fault& kFault = g_akFaults[static_cast<std::size_t>(eCall)];
    if (kFault.iCount <= 0)
        return false;
    --kFault.iCount;
    tl_iLastError = kFault.iError;
    return true;
}

int Fd(SOCKET s)
{
    return s > static_cast<SOCKET>(0x7FFFFFFF) ? -1 : static_cast<int>(s);
}

int Failed(int iError)
{
    tl_iLastError = iError;
    return SOCKET_ERROR;
}

bool ReadEndpoint(const sockaddr* pkName, int iLength, posix::Endpoint& kOut)
{
    if (!pkName || iLength < static_cast<int>(sizeof(sockaddr_in)))
        return false;
    sockaddr_in kIn;
    std::memcpy(&kIn, pkName, sizeof(kIn));
    if (kIn.sin_family != AF_INET)
        return false;
    kOut.uiAddress = kIn.sin_addr.s_addr;
    kOut.usPort = kIn.sin_port;
    return true;
}

void WriteEndpoint(const posix::Endpoint& kIn, sockaddr* pkOut, int* piLength)
{
    if (!pkOut || !piLength || *piLength < static_cast<int>(sizeof(sockaddr_in)))
        return;
    sockaddr_in kAddr{};
    kAddr.sin_family = AF_INET;
    kAddr.sin_port = kIn.usPort;
    kAddr.sin_addr.s_addr = kIn.uiAddress;
    std::memcpy(pkOut, &kAddr, sizeof(kAddr));
    *piLength = sizeof(kAddr);
}

bool TranslateOption(int iLevel, int iName, posix::Option& eOption)
{
    if (iLevel == SOL_SOCKET) {
        switch (iName) {
        case SO_REUSEADDR: eOption = posix::Option::ReuseAddress; return true;
        case SO_KEEPALIVE: eOption = posix::Option::KeepAlive; return true;
        case SO_BROADCAST: eOption = posix::Option::Broadcast; return true;
        case SO_DONTLINGER: eOption = posix::Option::DontLinger; return true;
        case SO_ERROR: eOption = posix::Option::Error; return true;
        case SO_TYPE: eOption = posix::Option::Type; return true;
        default: return false;
        }
    }
    if (iLevel == IPPROTO_TCP && iName == TCP_NODELAY) {
        eOption = posix::Option::NoDelay;
        return true;
    }
    return false;
}

bool Contains(const fd_set* pSet, SOCKET s)
{
    return pSet && FdIsSet(s, pSet);
}

} // namespace

void FdZero(fd_set* pSet)
{
    pSet->fd_count = 0;
}

void FdSet(SOCKET s, fd_set* pSet)
{
    if (FdIsSet(s, pSet) || pSet->fd_count >= kFdSetSize)
        return;
    pSet->fd_array[pSet->fd_count++] = s;
}

bool FdIsSet(SOCKET s, const fd_set* pSet)
{
    for (u_int i = 0; i < pSet->fd_count && i < kFdSetSize; ++i)
        if (pSet->fd_array[i] == s)
            return true;
    return false;
}

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData)
{
    if (TakeFault(FaultCall::Startup))
        return tl_iLastError;
    if (!lpWSAData)
        return WSAEFAULT;
    if (LOBYTE(wVersionRequested) < 1)
        return WSAVERNOTSUPPORTED;
    std::memset(lpWSAData, 0, sizeof(*lpWSAData));
    lpWSAData->wVersion = MAKEWORD(2, 2) < wVersionRequested ? MAKEWORD(2, 2) : wVersionRequested;
    lpWSAData->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(lpWSAData->szDescription, "POSIX sockets");
    std::strcpy(lpWSAData->szSystemStatus, "Running");
    lpWSAData->iMaxUdpDg = 65507;
    return 0;
}

int WSACleanup()
{
    return 0;
}

int WSAGetLastError()
{
    return tl_iLastError;
}

void WSASetLastError(int iError)
{
    tl_iLastError = iError;
}

SOCKET socket(int af, int type, int protocol)
{
    if (TakeFault(FaultCall::Socket))
        return INVALID_SOCKET;
    if (af != AF_INET) {
        tl_iLastError = WSAEAFNOSUPPORT;
        return INVALID_SOCKET;
    }
    posix::Kind eKind;
    if (type == SOCK_STREAM && (protocol == 0 || protocol == IPPROTO_TCP))
        eKind = posix::Kind::Stream;
    else if (type == SOCK_DGRAM && (protocol == 0 || protocol == IPPROTO_UDP))
        eKind = posix::Kind::Datagram;
    else {
        tl_iLastError = WSAEPROTONOSUPPORT;
        return INVALID_SOCKET;
    }
    int iError = 0;
    const int iFd = posix::Socket(eKind, iError);
    if (iFd < 0) {
        tl_iLastError = iError;
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(iFd);
}

int closesocket(SOCKET s)
{
    int iError = 0;
    if (Fd(s) < 0)
        return Failed(WSAENOTSOCK);
    return posix::Close(Fd(s), iError) < 0 ? Failed(iError) : 0;
}

int bind(SOCKET s, const sockaddr* name, int namelen)
{
    if (TakeFault(FaultCall::Bind))
        return SOCKET_ERROR;
    posix::Endpoint kWhere;
    if (!ReadEndpoint(name, namelen, kWhere))
        return Failed(WSAEFAULT);
    int iError = 0;
    int iType = 0;
    // A listening port must be bindable again while its old connections linger, as it is
    // under WinSock; datagram sockets keep the exclusive default.
    if (posix::GetOption(Fd(s), posix::Option::Type, iType, iError) == 0 && iType == SOCK_STREAM)
        posix::SetOption(Fd(s), posix::Option::ReuseAddress, 1, iError);
    return posix::Bind(Fd(s), kWhere, iError) < 0 ? Failed(iError) : 0;
}

int listen(SOCKET s, int backlog)
{
    if (TakeFault(FaultCall::Listen))
        return SOCKET_ERROR;
    int iError = 0;
    return posix::Listen(Fd(s), backlog, iError) < 0 ? Failed(iError) : 0;
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen)
{
    if (TakeFault(FaultCall::Accept))
        return INVALID_SOCKET;
    posix::Endpoint kPeer;
    int iError = 0;
    const int iFd = posix::Accept(Fd(s), kPeer, iError);
    if (iFd < 0) {
        tl_iLastError = iError;
        return INVALID_SOCKET;
    }
    WriteEndpoint(kPeer, addr, addrlen);
    return static_cast<SOCKET>(iFd);
}

int connect(SOCKET s, const sockaddr* name, int namelen)
{
    if (TakeFault(FaultCall::Connect))
        return SOCKET_ERROR;
    posix::Endpoint kWhere;
    if (!ReadEndpoint(name, namelen, kWhere))
        return Failed(WSAEFAULT);
    int iError = 0;
    return posix::Connect(Fd(s), kWhere, iError) < 0 ? Failed(iError) : 0;
}

int select(int /*nfds*/, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout)
{
    fd_set kRead{};
    fd_set kWrite{};
    fd_set kExcept{};
    const auto kDeadline = std::chrono::steady_clock::now() +
                           (timeout ? std::chrono::microseconds(timeout->tv_sec * 1000000L + timeout->tv_usec)
                                    : std::chrono::microseconds(0x7FFFFFFF));
    for (;;) {
        FdZero(&kRead);
        FdZero(&kWrite);
        FdZero(&kExcept);
        int iError = 0;
        if (readfds)
            for (u_int i = 0; i < readfds->fd_count && i < kFdSetSize; ++i) {
                const int iReady = posix::PollReadable(Fd(readfds->fd_array[i]), iError);
                if (iReady < 0)
                    return Failed(iError);
                if (iReady > 0)
                    FdSet(readfds->fd_array[i], &kRead);
            }
        // Writable and exception sets: a connect that failed goes to the exception set
        // only, the way WinSock reports it.
        fd_set kProbe{};
        if (writefds)
            for (u_int i = 0; i < writefds->fd_count && i < kFdSetSize; ++i)
                FdSet(writefds->fd_array[i], &kProbe);
        if (exceptfds)
            for (u_int i = 0; i < exceptfds->fd_count && i < kFdSetSize; ++i)
                FdSet(exceptfds->fd_array[i], &kProbe);
        for (u_int i = 0; i < kProbe.fd_count; ++i) {
            const SOCKET s = kProbe.fd_array[i];
            int iSocketError = 0;
            const int iState = posix::PollConnect(Fd(s), iSocketError, iError);
            if (iState < 0)
                return Failed(iError);
            if (iState == 1 && Contains(writefds, s))
                FdSet(s, &kWrite);
            else if (iState == 2 && Contains(exceptfds, s))
                FdSet(s, &kExcept);
        }
        const int iTotal = static_cast<int>(kRead.fd_count + kWrite.fd_count + kExcept.fd_count);
        if (iTotal > 0 || std::chrono::steady_clock::now() >= kDeadline) {
            if (readfds)
                *readfds = kRead;
            if (writefds)
                *writefds = kWrite;
            if (exceptfds)
                *exceptfds = kExcept;
            return iTotal;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int send(SOCKET s, const char* buf, int len, int /*flags*/)
{
    if (TakeFault(FaultCall::Send))
        return SOCKET_ERROR;
    if (len < 0 || (!buf && len > 0))
        return Failed(WSAEFAULT);
    int iError = 0;
    const long iSent = posix::Send(Fd(s), buf, static_cast<std::size_t>(len), iError);
    return iSent < 0 ? Failed(iError) : static_cast<int>(iSent);
}

int recv(SOCKET s, char* buf, int len, int /*flags*/)
{
    if (TakeFault(FaultCall::Recv))
        return SOCKET_ERROR;
    if (len < 0 || (!buf && len > 0))
        return Failed(WSAEFAULT);
    int iError = 0;
    const long iRead = posix::Recv(Fd(s), buf, static_cast<std::size_t>(len), iError);
    return iRead < 0 ? Failed(iError) : static_cast<int>(iRead);
}

int sendto(SOCKET s, const char* buf, int len, int /*flags*/, const sockaddr* to, int tolen)
{
    posix::Endpoint kWhere;
    const bool bValidTarget = ReadEndpoint(to, tolen, kWhere);
    if (bValidTarget) {
        SendToWatch pfnWatch = nullptr;
        {
            std::lock_guard<std::mutex> kLock(g_kFaultLock);
            pfnWatch = g_pfnSendToWatch;
        }
        if (pfnWatch)
            pfnWatch(ntohl(kWhere.uiAddress), ntohs(kWhere.usPort));
    }
    if (TakeFault(FaultCall::SendTo))
        return SOCKET_ERROR;
    if (!bValidTarget || len < 0 || (!buf && len > 0))
        return Failed(WSAEFAULT);
    int iError = 0;
    const long iSent = posix::SendTo(Fd(s), buf, static_cast<std::size_t>(len), kWhere, iError);
    return iSent < 0 ? Failed(iError) : static_cast<int>(iSent);
}

int recvfrom(SOCKET s, char* buf, int len, int /*flags*/, sockaddr* from, int* fromlen)
{
    if (TakeFault(FaultCall::RecvFrom))
        return SOCKET_ERROR;
    if (len < 0 || (!buf && len > 0))
        return Failed(WSAEFAULT);
    posix::Endpoint kFrom;
    int iError = 0;
    const long iRead = posix::RecvFrom(Fd(s), buf, static_cast<std::size_t>(len), kFrom, iError);
    if (iRead >= 0 || iError == WSAEMSGSIZE)
        WriteEndpoint(kFrom, from, fromlen);
    return iRead < 0 ? Failed(iError) : static_cast<int>(iRead);
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp)
{
    if (cmd != FIONBIO)
        return Failed(WSAEINVAL);
    if (!argp)
        return Failed(WSAEFAULT);
    int iError = 0;
    return posix::SetNonBlocking(Fd(s), *argp != 0, iError) < 0 ? Failed(iError) : 0;
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen)
{
    posix::Option eOption;
    if (!TranslateOption(level, optname, eOption))
        return Failed(WSAENOPROTOOPT);
    if (!optval || optlen < 1)
        return Failed(WSAEFAULT);
    int iValue = 0;
    if (optlen >= static_cast<int>(sizeof(int)))
        std::memcpy(&iValue, optval, sizeof(int));
    else
        iValue = static_cast<unsigned char>(optval[0]);
    int iError = 0;
    return posix::SetOption(Fd(s), eOption, iValue ? 1 : 0, iError) < 0 ? Failed(iError) : 0;
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen)
{
    posix::Option eOption;
    if (!TranslateOption(level, optname, eOption))
        return Failed(WSAENOPROTOOPT);
    if (!optval || !optlen || *optlen < static_cast<int>(sizeof(int)))
        return Failed(WSAEFAULT);
    int iValue = 0;
    int iError = 0;
    if (posix::GetOption(Fd(s), eOption, iValue, iError) < 0)
        return Failed(iError);
    std::memcpy(optval, &iValue, sizeof(int));
    *optlen = sizeof(int);
    return 0;
}

int getsockname(SOCKET s, sockaddr* name, int* namelen)
{
    if (!name || !namelen || *namelen < static_cast<int>(sizeof(sockaddr_in)))
        return Failed(WSAEFAULT);
    posix::Endpoint kLocal;
    int iError = 0;
    if (posix::LocalEndpoint(Fd(s), kLocal, iError) < 0)
        return Failed(iError);
    WriteEndpoint(kLocal, name, namelen);
    return 0;
}

u_long inet_addr(const char* cp)
{
    if (!cp)
        return INADDR_NONE;
    // Strictly a.b.c.d, each number a decimal 0..255.
    u_long uiHost = 0;
    int iParts = 0;
    const char* p = cp;
    while (iParts < 4) {
        if (*p < '0' || *p > '9')
            return INADDR_NONE;
        unsigned uiPart = 0;
        int iDigits = 0;
        while (*p >= '0' && *p <= '9') {
            uiPart = uiPart * 10 + static_cast<unsigned>(*p - '0');
            if (++iDigits > 3 || uiPart > 255)
                return INADDR_NONE;
            ++p;
        }
        uiHost = (uiHost << 8) | uiPart;
        ++iParts;
        if (iParts < 4) {
            if (*p != '.')
                return INADDR_NONE;
            ++p;
        }
    }
    if (*p != '\0')
        return INADDR_NONE;
    return htonl(uiHost);
}

hostent* gethostbyname(const char* name)
{
    constexpr std::size_t kMaxAddresses = 16;
    struct Record {
        hostent kEntry;
        char acName[256];
        char* apcAliases[1];
        std::uint32_t auiAddresses[kMaxAddresses];
        char* apcList[kMaxAddresses + 1];
    };
    thread_local Record tl_kRecord;
    if (!name) {
        tl_iLastError = WSAEFAULT;
        return nullptr;
    }
    int iError = 0;
    const std::size_t uiCount = posix::LookUpHost(name, tl_kRecord.auiAddresses, kMaxAddresses, iError);
    if (uiCount == 0) {
        tl_iLastError = iError;
        return nullptr;
    }
    Record& r = tl_kRecord;
    std::strncpy(r.acName, name, sizeof(r.acName) - 1);
    r.acName[sizeof(r.acName) - 1] = '\0';
    r.apcAliases[0] = nullptr;
    for (std::size_t i = 0; i < uiCount; ++i)
        r.apcList[i] = reinterpret_cast<char*>(&r.auiAddresses[i]);
    r.apcList[uiCount] = nullptr;
    r.kEntry.h_name = r.acName;
    r.kEntry.h_aliases = r.apcAliases;
    r.kEntry.h_addrtype = AF_INET;
    r.kEntry.h_length = 4;
    r.kEntry.h_addr_list = r.apcList;
    return &r.kEntry;
}

int gethostname(char* name, int namelen)
{
    if (!name || namelen <= 0)
        return Failed(WSAEFAULT);
    int iError = 0;
    return posix::HostName(name, static_cast<std::size_t>(namelen), iError) < 0 ? Failed(iError) : 0;
}

u_short htons(u_short v)
{
    const unsigned char abBytes[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    u_short usOut;
    std::memcpy(&usOut, abBytes, 2);
    return usOut;
}

u_short ntohs(u_short v)
{
    unsigned char abBytes[2];
    std::memcpy(abBytes, &v, 2);
    return static_cast<u_short>((abBytes[0] << 8) | abBytes[1]);
}

u_long htonl(u_long v)
{
    const unsigned char abBytes[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                      static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    u_long uiOut;
    std::memcpy(&uiOut, abBytes, 4);
    return uiOut;
}

u_long ntohl(u_long v)
{
    unsigned char abBytes[4];
    std::memcpy(abBytes, &v, 4);
    return (static_cast<u_long>(abBytes[0]) << 24) | (static_cast<u_long>(abBytes[1]) << 16) |
           (static_cast<u_long>(abBytes[2]) << 8) | abBytes[3];
}

int WSAIoctl(SOCKET /*s*/, DWORD dwIoControlCode, void* /*lpvInBuffer*/, DWORD /*cbInBuffer*/, void* lpvOutBuffer,
             DWORD cbOutBuffer, DWORD* lpcbBytesReturned, void* /*lpOverlapped*/, void* /*lpCompletionRoutine*/)
{
    if (dwIoControlCode != SIO_GET_INTERFACE_LIST)
        return Failed(WSAEINVAL);
    if (!lpvOutBuffer || !lpcbBytesReturned)
        return Failed(WSAEFAULT);
    constexpr std::size_t kMaxInterfaces = 32;
    posix::Interface akFound[kMaxInterfaces];
    int iError = 0;
    const int iCount = posix::Interfaces(akFound, kMaxInterfaces, iError);
    if (iCount < 0)
        return Failed(iError);
    const std::size_t uiRoom = cbOutBuffer / sizeof(INTERFACE_INFO);
    if (static_cast<std::size_t>(iCount) > uiRoom)
        return Failed(WSAEFAULT);
    auto* pkOut = static_cast<INTERFACE_INFO*>(lpvOutBuffer);
    for (int i = 0; i < iCount; ++i) {
        const posix::Interface& kIn = akFound[i];
        INTERFACE_INFO kInfo{};
        kInfo.iiFlags = (kIn.bUp ? IFF_UP : 0) | (kIn.bBroadcast ? IFF_BROADCAST : 0) |
                        (kIn.bLoopback ? IFF_LOOPBACK : 0) | (kIn.bPointToPoint ? IFF_POINTTOPOINT : 0) |
                        (kIn.bMulticast ? IFF_MULTICAST : 0);
        kInfo.iiAddress.AddressIn.sin_family = AF_INET;
        kInfo.iiAddress.AddressIn.sin_addr.s_addr = kIn.uiAddress;
        kInfo.iiBroadcastAddress.AddressIn.sin_family = AF_INET;
        kInfo.iiBroadcastAddress.AddressIn.sin_addr.s_addr = kIn.uiBroadcast;
        kInfo.iiNetmask.AddressIn.sin_family = AF_INET;
        kInfo.iiNetmask.AddressIn.sin_addr.s_addr = kIn.uiNetmask;
        pkOut[i] = kInfo;
    }
    *lpcbBytesReturned = static_cast<DWORD>(iCount * sizeof(INTERFACE_INFO));
    return 0;
}

void InjectFault(FaultCall eCall, int iError, int iCount)
{
    std::lock_guard<std::mutex> kLock(g_kFaultLock);
    g_akFaults[static_cast<std::size_t>(eCall)] = Fault{iError, iCount};
}

void ClearFaults()
{
    std::lock_guard<std::mutex> kLock(g_kFaultLock);
    g_akFaults.fill(Fault{});
}

void SetSendToWatch(SendToWatch pfnWatch)
{
    std::lock_guard<std::mutex> kLock(g_kFaultLock);
    g_pfnSendToWatch = pfnWatch;
}

} // namespace ws2
