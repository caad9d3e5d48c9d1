// The WinSock layer on loopback: datagrams, non-blocking TCP with WinSock's connect and
// accept behaviour, error codes, address helpers, host lookup and the interface list.
#include "platform/winsock/WinsockFaults.h"
#include "platform/winsock/winsock2.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// The tests live inside the layer's namespace so its names hide the C library's.
namespace ws2 {
namespace {

sockaddr_in Address(u_long uiHostOrder, u_short usPort)
{
    sockaddr_in kAddr{};
    kAddr.sin_family = AF_INET;
    kAddr.sin_port = htons(usPort);
    kAddr.sin_addr.s_addr = htonl(uiHostOrder);
    return kAddr;
}

const sockaddr* Raw(const sockaddr_in& kAddr)
{
    return reinterpret_cast<const sockaddr*>(&kAddr);
}

u_short LocalPort(SOCKET s)
{
    sockaddr_in kAddr{};
    int iLength = sizeof(kAddr);
    EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&kAddr), &iLength), 0);
    return ntohs(kAddr.sin_port);
}

void SetNonBlocking(SOCKET s)
{
    u_long uiOn = 1;
    ASSERT_EQ(ioctlsocket(s, FIONBIO, &uiOn), 0);
}

SOCKET BoundUdp(u_long uiHost = INADDR_LOOPBACK)
{
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    EXPECT_NE(s, INVALID_SOCKET);
    const sockaddr_in kAddr = Address(uiHost, 0);
    EXPECT_EQ(bind(s, Raw(kAddr), sizeof(kAddr)), 0);
    SetNonBlocking(s);
    return s;
}

SOCKET Listener(u_short usPort = 0)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(s, INVALID_SOCKET);
    SetNonBlocking(s);
    const sockaddr_in kAddr = Address(INADDR_LOOPBACK, usPort);
    EXPECT_EQ(bind(s, Raw(kAddr), sizeof(kAddr)), 0);
    EXPECT_EQ(listen(s, SOMAXCONN), 0);
    return s;
}

// Polls a non-blocking call until it stops answering WSAEWOULDBLOCK (at most 2 s).
template <typename Call>
int Retry(Call kCall)
{
    const auto kEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int iResult = kCall();
    while (iResult == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK && std::chrono::steady_clock::now() < kEnd) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        iResult = kCall();
    }
    return iResult;
}

// Zero-time-out select of one socket for writing and exceptions, repeated until either
// shows (at most 2 s). Answers 'w', 'x' or 0.
char WaitConnect(SOCKET s)
{
    const auto kEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < kEnd) {
        fd_set kWrite;
        fd_set kExcept;
        FdZero(&kWrite);
        FdZero(&kExcept);
        FdSet(s, &kWrite);
        FdSet(s, &kExcept);
        const timeval kZero{0, 0};
        const int iReady = select(0, nullptr, &kWrite, &kExcept, &kZero);
        EXPECT_GE(iReady, 0);
        if (FdIsSet(s, &kExcept))
            return 'x';
        if (FdIsSet(s, &kWrite))
            return 'w';
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

class WinSockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA kData;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &kData), 0);
        EXPECT_EQ(kData.wVersion, MAKEWORD(2, 0));
    }
    void TearDown() override
    {
        ClearFaults();
        WSACleanup();
    }
};

TEST_F(WinSockTest, DatagramsTravelOnLoopbackAndAnEmptySocketWouldBlock)
{
    SOCKET a = BoundUdp();
    SOCKET b = BoundUdp();
    char acBuffer[64];
    sockaddr_in kFrom{};
    int iFromLength = sizeof(kFrom);
    EXPECT_EQ(recvfrom(b, acBuffer, sizeof(acBuffer), 0, reinterpret_cast<sockaddr*>(&kFrom), &iFromLength), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    const sockaddr_in kTo = Address(INADDR_LOOPBACK, LocalPort(b));
    ASSERT_EQ(sendto(a, "hello", 5, 0, Raw(kTo), sizeof(kTo)), 5);
    const int iRead = Retry([&] { return recvfrom(b, acBuffer, sizeof(acBuffer), 0, reinterpret_cast<sockaddr*>(&kFrom), &iFromLength); });
    ASSERT_EQ(iRead, 5);
    EXPECT_EQ(std::string(acBuffer, 5), "hello");
    EXPECT_EQ(ntohl(kFrom.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ(ntohs(kFrom.sin_port), LocalPort(a));
    closesocket(a);
    closesocket(b);
}

TEST_F(WinSockTest, AnOversizedDatagramIsReportedAsTooLongWithItsHeadKept)
{
    SOCKET a = BoundUdp();
    SOCKET b = BoundUdp();
    const std::vector<char> kBig(5000, 'x');
    const sockaddr_in kTo = Address(INADDR_LOOPBACK, LocalPort(b));
    ASSERT_EQ(sendto(a, kBig.data(), static_cast<int>(kBig.size()), 0, Raw(kTo), sizeof(kTo)), 5000);
    char acBuffer[4096];
    sockaddr_in kFrom{};
    int iFromLength = sizeof(kFrom);
    EXPECT_EQ(Retry([&] { return recvfrom(b, acBuffer, sizeof(acBuffer), 0, reinterpret_cast<sockaddr*>(&kFrom), &iFromLength); }),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    EXPECT_EQ(acBuffer[4095], 'x');
    closesocket(a);
    closesocket(b);
}

TEST_F(WinSockTest, NonBlockingConnectCompletesAndAcceptKeepsNonBlockingMode)
{
    SOCKET listener = Listener();
    sockaddr_in kPeer{};
    int iPeerLength = sizeof(kPeer);
    EXPECT_EQ(accept(listener, reinterpret_cast<sockaddr*>(&kPeer), &iPeerLength), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    SetNonBlocking(client);
    const sockaddr_in kTo = Address(INADDR_LOOPBACK, LocalPort(listener));
    const int iConnect = connect(client, Raw(kTo), sizeof(kTo));
    if (iConnect == SOCKET_ERROR) {
        EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    }
    EXPECT_EQ(WaitConnect(client), 'w');

    SOCKET server = INVALID_SOCKET;
    const auto kEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (server == INVALID_SOCKET && std::chrono::steady_clock::now() < kEnd)
        server = accept(listener, reinterpret_cast<sockaddr*>(&kPeer), &iPeerLength);
    ASSERT_NE(server, INVALID_SOCKET);
    EXPECT_EQ(ntohs(kPeer.sin_port), LocalPort(client));

    // The accepted socket does not block: an empty read would block.
    char acBuffer[16];
    EXPECT_EQ(recv(server, acBuffer, sizeof(acBuffer), 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    ASSERT_EQ(send(client, "abc", 3, 0), 3);
    EXPECT_EQ(Retry([&] { return recv(server, acBuffer, sizeof(acBuffer), 0); }), 3);

    // The peer closes: recv answers 0, and sending to it never raises a signal.
    closesocket(client);
    EXPECT_EQ(Retry([&] { return recv(server, acBuffer, sizeof(acBuffer), 0); }), 0);
    int iResult = 0;
    for (int i = 0; i < 50 && iResult != SOCKET_ERROR; ++i)
        iResult = send(server, "xyz", 3, 0);
    EXPECT_EQ(iResult, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    closesocket(server);
    closesocket(listener);
}

TEST_F(WinSockTest, AFailedConnectShowsAsAnExceptionWithItsError)
{
    // A port with nobody listening: take one, then free it.
    SOCKET probe = Listener();
    const u_short usPort = LocalPort(probe);
    closesocket(probe);

    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    SetNonBlocking(client);
    const sockaddr_in kTo = Address(INADDR_LOOPBACK, usPort);
    const int iConnect = connect(client, Raw(kTo), sizeof(kTo));
    if (iConnect == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
        // The system may refuse a loopback connect at once.
        EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    } else {
        EXPECT_EQ(WaitConnect(client), 'x');
        int iError = 0;
        int iLength = sizeof(iError);
        ASSERT_EQ(getsockopt(client, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&iError), &iLength), 0);
        EXPECT_EQ(iError, WSAECONNREFUSED);
    }
    closesocket(client);
}

TEST_F(WinSockTest, AListeningPortCanBeTakenAgainWhileOldConnectionsLinger)
{
    SOCKET listener = Listener();
    const u_short usPort = LocalPort(listener);
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in kTo = Address(INADDR_LOOPBACK, usPort);
    ASSERT_EQ(connect(client, Raw(kTo), sizeof(kTo)), 0);
    SOCKET server = Retry([&] {
        SOCKET s = accept(listener, nullptr, nullptr);
        return s == INVALID_SOCKET ? SOCKET_ERROR : static_cast<int>(s);
    });
    ASSERT_NE(server, static_cast<SOCKET>(SOCKET_ERROR));
    // The server side closes first, so its end of the connection lingers in TIME_WAIT.
    closesocket(static_cast<SOCKET>(server));
    closesocket(listener);
    closesocket(client);

    SOCKET again = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in kAddr = Address(INADDR_LOOPBACK, usPort);
    EXPECT_EQ(bind(again, Raw(kAddr), sizeof(kAddr)), 0) << WSAGetLastError();
    EXPECT_EQ(listen(again, SOMAXCONN), 0);
    // ...but two listeners on one port are still refused.
    SOCKET second = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_EQ(bind(second, Raw(kAddr), sizeof(kAddr)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
    closesocket(second);
    closesocket(again);
}

TEST_F(WinSockTest, DottedAddressesAndByteOrder)
{
    struct Case {
        const char* pcText;
        u_long uiHostOrder;
    };
    const Case akCases[] = {
        {"127.0.0.1", 0x7F000001u}, {"10.0.0.2", 0x0A000002u}, {"255.255.255.255", 0xFFFFFFFFu},
        {"0.0.0.0", 0u},           {"localhost", INADDR_NONE},  {"1.2.3", INADDR_NONE},
        {"1.2.3.4.5", INADDR_NONE}, {"256.1.1.1", INADDR_NONE}, {"1.2.3.4 ", INADDR_NONE},
        {"", INADDR_NONE},
    };
    for (const Case& c : akCases)
        EXPECT_EQ(ntohl(inet_addr(c.pcText)), c.uiHostOrder) << c.pcText;
    EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);

    const u_short usNet = htons(33300);
    unsigned char abBytes[2];
    std::memcpy(abBytes, &usNet, 2);
    EXPECT_EQ(abBytes[0], 0x82);
    EXPECT_EQ(abBytes[1], 0x14);
    EXPECT_EQ(ntohs(usNet), 33300);
    EXPECT_EQ(ntohl(htonl(0x01020304u)), 0x01020304u);
}

TEST_F(WinSockTest, HostLookupIsSafeOnSeveralThreads)
{
    std::vector<std::thread> kThreads;
    std::atomic<int> iFound{0};
    for (int i = 0; i < 4; ++i)
        kThreads.emplace_back([&] {
            for (int j = 0; j < 5; ++j) {
                hostent* pkHost = gethostbyname("localhost");
                if (pkHost && pkHost->h_length == 4 && pkHost->h_addr_list[0]) {
                    u_long uiAddress;
                    std::memcpy(&uiAddress, pkHost->h_addr_list[0], 4);
                    if ((ntohl(uiAddress) >> 24) == 127)
                        ++iFound;
                }
            }
        });
    for (std::thread& t : kThreads)
        t.join();
    EXPECT_EQ(iFound.load(), 20);

    EXPECT_EQ(gethostbyname("no-such-host.invalid"), nullptr);
    EXPECT_NE(WSAGetLastError(), 0);
    char acName[255];
    EXPECT_EQ(gethostname(acName, sizeof(acName)), 0);
    EXPECT_GT(std::strlen(acName), 0u);
}

TEST_F(WinSockTest, InterfaceListNamesLoopbackWithItsDirectedBroadcast)
{
    INTERFACE_INFO akInfo[32];
    DWORD dwBytes = 0;
    ASSERT_EQ(WSAIoctl(INVALID_SOCKET, SIO_GET_INTERFACE_LIST, nullptr, 0, akInfo, sizeof(akInfo), &dwBytes, nullptr, nullptr), 0);
    const std::size_t uiCount = dwBytes / sizeof(INTERFACE_INFO);
    bool bLoopback = false;
    for (std::size_t i = 0; i < uiCount; ++i)
        if ((akInfo[i].iiFlags & IFF_LOOPBACK) && ntohl(akInfo[i].iiAddress.AddressIn.sin_addr.s_addr) == INADDR_LOOPBACK) {
            bLoopback = true;
            EXPECT_EQ(ntohl(akInfo[i].iiBroadcastAddress.AddressIn.sin_addr.s_addr), 0x7FFFFFFFu);
        }
    EXPECT_TRUE(bLoopback);
}

TEST_F(WinSockTest, ADirectedBroadcastOnLoopbackReachesASocketBoundToAnyAddress)
{
    SOCKET receiver = BoundUdp(INADDR_ANY);
    SOCKET sender = BoundUdp(INADDR_ANY);
    const BOOL bOn = TRUE;
    ASSERT_EQ(setsockopt(sender, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&bOn), sizeof(bOn)), 0);
    const sockaddr_in kTo = Address(0x7FFFFFFFu, LocalPort(receiver));
    ASSERT_EQ(sendto(sender, "?", 1, 0, Raw(kTo), sizeof(kTo)), 1) << WSAGetLastError();
    char acBuffer[8];
    EXPECT_EQ(Retry([&] { return recvfrom(receiver, acBuffer, sizeof(acBuffer), 0, nullptr, nullptr); }), 1);
    closesocket(sender);
    closesocket(receiver);
}

TEST_F(WinSockTest, InjectedFaultsFailTheChosenCallsOnly)
{
    InjectFault(FaultCall::SendTo, WSAENOBUFS, 1);
    SOCKET a = BoundUdp();
    const sockaddr_in kTo = Address(INADDR_LOOPBACK, LocalPort(a));
    EXPECT_EQ(sendto(a, "x", 1, 0, Raw(kTo), sizeof(kTo)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOBUFS);
    EXPECT_EQ(sendto(a, "x", 1, 0, Raw(kTo), sizeof(kTo)), 1);
    closesocket(a);

    InjectFault(FaultCall::Startup, WSASYSNOTREADY, 1);
    WSADATA kData;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 0), &kData), WSASYSNOTREADY);
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 0), &kData), 0);
    WSACleanup();
}

} // namespace
} // namespace ws2
