// Linked into every test program that holds the network code: its server searches go to the
// loopback broadcast, so no test sends a datagram off this machine. Set before main runs.
#include "game/net/NetAddress.h"

namespace {

const bool s_bSearchOnLoopback = [] {
    SetNetSearchBroadcast(kNetLoopbackBroadcast);
    return true;
}();

} // namespace
