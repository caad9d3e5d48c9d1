// NetHostLookup: one host-name lookup on a thread of its own. It hands its result to the
// connection that waits for it under one lock, and frees itself when done; a connection
// that goes away first detaches itself and the lookup then touches nothing.
#pragma once

#include "game/shell/ThreadStarter.h"

#include <mutex>
#include <string>

class NetResolvingConnection;

class NetHostLookup : public IRunnable {
public:
    // Starts a lookup of the name for the connection and stores it there. False when no
    // thread could be started (nothing is then pending).
    static bool Begin(NetResolvingConnection* pConnection, const std::string& kHostName);

    // Lookups whose thread has not finished yet (for shutdown and tests).
    static int GetRunningCount();

    // The thread's body: looks the name up, hands the first IPv4 address over, frees itself.
    unsigned int Run() override;

private:
    friend class NetResolvingConnection;

    NetHostLookup(NetResolvingConnection* pConnection, const std::string& kHostName);

    // Guards the hand-over fields of every lookup and its connection.
    static std::mutex& HandOverLock();

    NetResolvingConnection* m_pConnection; // cleared when the connection goes first
    ThreadStarter m_kStarter;
    std::string m_kHostName;
    // Held by Begin while the thread is being started, so that the job cannot free itself
    // (and its starter) before the starter has stored the thread's id.
    std::mutex m_kStartGate;
};
