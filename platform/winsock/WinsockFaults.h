// Test aid: makes chosen socket calls fail with a chosen WinSock error, so that callers'
// failure paths can be driven without a broken network.
#pragma once

namespace ws2 {

enum class FaultCall { Startup, Socket, Bind, Listen, Accept, Connect, Send, Recv, SendTo, RecvFrom };

// The next iCount calls of the kind fail with iError (without touching the socket).
void InjectFault(FaultCall eCall, int iError, int iCount = 1);
void ClearFaults();

} // namespace ws2
