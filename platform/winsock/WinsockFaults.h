// Test aid: makes chosen socket calls fail with a chosen WinSock error, so that callers'
// failure paths can be driven without a broken network, and shows where datagrams go.
#pragma once

#include <cstdint>

namespace ws2 {

enum class FaultCall { Startup, Socket, Bind, Listen, Accept, Connect, Send, Recv, SendTo, RecvFrom };

// The next iCount calls of the kind fail with iError (without touching the socket).
void InjectFault(FaultCall eCall, int iError, int iCount = 1);
void ClearFaults();

// Called with the destination (IPv4 address and port, host byte order) of every sendto with
// a valid address, before an injected fault or the send itself; nullptr stops it. Process-wide.
using SendToWatch = void (*)(std::uint32_t uiAddress, std::uint16_t usPort);
void SetSendToWatch(SendToWatch pfnWatch);

} // namespace ws2
