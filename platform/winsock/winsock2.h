// WinSock 2 as the network transport calls it: non-blocking TCP and UDP sockets, broadcast,
// select on one socket, host-name lookup and the WinSock error codes. Backed by POSIX
// sockets. Everything lives in namespace ws2 because the C library already declares
// functions and macros of the same names (socket, select, FD_SET...).
#pragma once

#include "platform/win32/Win32Types.h"

#include <cstdint>

namespace ws2 {

using SOCKET = std::uintptr_t;
using u_short = std::uint16_t;
using u_long = std::uint32_t;
using u_int = unsigned int;

constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>(0);
constexpr int SOCKET_ERROR = -1;

// Address families, socket types, protocols (the values WinSock uses).
constexpr int AF_INET = 2;
constexpr int SOCK_STREAM = 1;
constexpr int SOCK_DGRAM = 2;
constexpr int IPPROTO_TCP = 6;
constexpr int IPPROTO_UDP = 17;

// Socket options.
constexpr int SOL_SOCKET = 0xFFFF;
constexpr int SO_REUSEADDR = 0x0004;
constexpr int SO_KEEPALIVE = 0x0008;
constexpr int SO_BROADCAST = 0x0020;
constexpr int SO_LINGER = 0x0080;
constexpr int SO_DONTLINGER = ~SO_LINGER;
constexpr int SO_ERROR = 0x1007;
constexpr int SO_TYPE = 0x1008;
constexpr int TCP_NODELAY = 0x0001;
constexpr int SOMAXCONN = 0x7FFFFFFF;

// ioctlsocket commands.
constexpr long FIONBIO = 0x8004667EL;

// Well-known addresses (host byte order).
constexpr u_long INADDR_ANY = 0x00000000u;
constexpr u_long INADDR_LOOPBACK = 0x7F000001u;
constexpr u_long INADDR_BROADCAST = 0xFFFFFFFFu;
constexpr u_long INADDR_NONE = 0xFFFFFFFFu;

// Error codes answered by WSAGetLastError.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAEPROCLIM = 10067;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

struct in_addr {
    u_long s_addr; // network byte order
};

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

// 16 bytes, laid out as WinSock's.
struct sockaddr_in {
    short sin_family;
    u_short sin_port; // network byte order
    in_addr sin_addr;
    char sin_zero[8];
};

struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list; // each entry points to h_length bytes in network byte order
};

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

// WinSock's FD_SETSIZE (64); the C library defines a macro of that name.
constexpr u_int kFdSetSize = 64;
struct fd_set {
    u_int fd_count;
    SOCKET fd_array[kFdSetSize];
};

struct timeval {
    long tv_sec;
    long tv_usec;
};

// WinSock's FD_ZERO, FD_SET and FD_ISSET (the C library's macros of those names would
// swallow ours).
void FdZero(fd_set* pSet);
void FdSet(SOCKET s, fd_set* pSet);
bool FdIsSet(SOCKET s, const fd_set* pSet);

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
int WSACleanup();
// The calling thread's last socket error.
int WSAGetLastError();
void WSASetLastError(int iError);

SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
int bind(SOCKET s, const sockaddr* name, int namelen);
int listen(SOCKET s, int backlog);
// The accepted socket takes the listening socket's non-blocking mode, as on WinSock.
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
// A non-blocking connect that has not finished yet fails with WSAEWOULDBLOCK.
int connect(SOCKET s, const sockaddr* name, int namelen);
// A socket whose connect failed is reported in the exception set, never as writable.
int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout);
// Never raises a signal when the peer has gone; the call fails with WSAECONNRESET.
int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);
// A datagram longer than the buffer fails with WSAEMSGSIZE (its first len bytes are kept).
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);
int ioctlsocket(SOCKET s, long cmd, u_long* argp);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
int getsockname(SOCKET s, sockaddr* name, int* namelen);

// Dotted a.b.c.d to a network-order address; INADDR_NONE when the text is not one.
u_long inet_addr(const char* cp);
// Thread-safe: the record lives in storage of the calling thread until its next call.
// Answers IPv4 addresses only.
hostent* gethostbyname(const char* name);
int gethostname(char* name, int namelen);

u_short htons(u_short v);
u_short ntohs(u_short v);
u_long htonl(u_long v);
u_long ntohl(u_long v);

// WSAIoctl with SIO_GET_INTERFACE_LIST: one INTERFACE_INFO per IPv4 interface.
constexpr DWORD SIO_GET_INTERFACE_LIST = 0x4004747Fu;
constexpr u_long IFF_UP = 0x1;
constexpr u_long IFF_BROADCAST = 0x2;
constexpr u_long IFF_LOOPBACK = 0x4;
constexpr u_long IFF_POINTTOPOINT = 0x8;
constexpr u_long IFF_MULTICAST = 0x10;
union sockaddr_gen {
    sockaddr Address;
    sockaddr_in AddressIn;
};
struct INTERFACE_INFO {
    u_long iiFlags;
    sockaddr_gen iiAddress;
    sockaddr_gen iiBroadcastAddress; // the directed broadcast address
    sockaddr_gen iiNetmask;
};
int WSAIoctl(SOCKET s, DWORD dwIoControlCode, void* lpvInBuffer, DWORD cbInBuffer, void* lpvOutBuffer,
             DWORD cbOutBuffer, DWORD* lpcbBytesReturned, void* lpOverlapped, void* lpCompletionRoutine);

} // namespace ws2
