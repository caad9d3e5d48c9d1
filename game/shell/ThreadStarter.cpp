// ThreadStarter: starts one thread for a runnable object and remembers the thread's id.
#include "game/shell/ThreadStarter.h"

namespace {

unsigned RunnableEntry(void* pArgument)
{
    return static_cast<IRunnable*>(pArgument)->Run();
}

} // namespace

HANDLE ThreadStarter::Start(IRunnable* pRunnable)
{
    unsigned uiThreadId = 0;
    const std::uintptr_t uiHandle = _beginthreadex(nullptr, 0, &RunnableEntry, pRunnable, 0, &uiThreadId);
    if (uiHandle == 0)
        return nullptr;
    m_uiThreadId = uiThreadId;
    return reinterpret_cast<HANDLE>(uiHandle);
}
