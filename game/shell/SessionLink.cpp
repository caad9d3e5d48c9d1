// The installed session controller.
#include "game/shell/SessionLink.h"

namespace {

ISessionLink* g_pkSession = nullptr;

}  // namespace

ISessionLink* GetSessionLink() { return g_pkSession; }
void SetSessionLink(ISessionLink* pkSession) { g_pkSession = pkSession; }
