// NetHostLookup: one host-name lookup on a thread of its own.
#include "game/net/NetHostLookup.h"

#include "game/net/NetConnection.h"
#include "platform/win32/windows.h"
#include "platform/winsock/winsock2.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<int> g_iRunning{0};
}

std::mutex& NetHostLookup::HandOverLock()
{
    static std::mutex s_kLock;
    return s_kLock;
}

int NetHostLookup::GetRunningCount()
{
    return g_iRunning.load();
}

NetHostLookup::NetHostLookup(NetResolvingConnection* pConnection, const std::string& kHostName)
    : m_pConnection(pConnection), m_kHostName(kHostName)
{
}

bool NetHostLookup::Begin(NetResolvingConnection* pConnection, const std::string& kHostName)
{
    auto* pLookup = new NetHostLookup(pConnection, kHostName);
    {
        std::lock_guard<std::mutex> kLock(HandOverLock());
        pConnection->m_pLookup = pLookup;
    }
    ++g_iRunning;
    HANDLE hThread = nullptr;
    {
        std::lock_guard<std::mutex> kGate(pLookup->m_kStartGate);
        hThread = pLookup->m_kStarter.Start(pLookup);
    }
    if (!hThread) {
        --g_iRunning;
        std::lock_guard<std::mutex> kLock(HandOverLock());
        pConnection->m_pLookup = nullptr;
        delete pLookup;
        return false;
    }
    // Nobody waits for the thread.
    CloseHandle(hThread);
    return true;
}

unsigned int NetHostLookup::Run()
{
    { std::lock_guard<std::mutex> kGate(m_kStartGate); }

    // The host record belongs to this thread: the address is copied out as a value.
    bool bFound = false;
    std::uint32_t uiAddress = 0;
    int iError = 0;
    if (ws2::hostent* pkHost = ws2::gethostbyname(m_kHostName.c_str())) {
        if (pkHost->h_addrtype == ws2::AF_INET && pkHost->h_length == 4 && pkHost->h_addr_list &&
            pkHost->h_addr_list[0]) {
            ws2::u_long uiNetwork = 0;
            std::memcpy(&uiNetwork, pkHost->h_addr_list[0], 4);
            uiAddress = ws2::ntohl(uiNetwork);
            bFound = true;
        }
    }
    if (!bFound)
        iError = ws2::WSAGetLastError() ? ws2::WSAGetLastError() : ws2::WSAHOST_NOT_FOUND;

    {
        std::lock_guard<std::mutex> kLock(HandOverLock());
        if (m_pConnection) {
            m_pConnection->m_pLookup = nullptr;
            m_pConnection->m_bHasLookupResult = bFound;
            m_pConnection->m_uiLookupResult = uiAddress;
            m_pConnection->m_iLookupError = iError;
            m_pConnection->m_bLookupDone = true;
        }
    }
    delete this;
    --g_iRunning;
    return 0;
}
