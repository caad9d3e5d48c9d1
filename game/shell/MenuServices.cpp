// The installed menu services.
#include "game/shell/MenuServices.h"

namespace {

IMenuServices* g_pkMenuServices = nullptr;

} // namespace

void SetMenuServices(IMenuServices* pkServices)
{
    g_pkMenuServices = pkServices;
}

IMenuServices* GetMenuServices()
{
    return g_pkMenuServices;
}
