// Debug output sink and message box presenter with standard-error defaults.
#include "platform/win32/Win32Debug.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {
std::mutex g_kHookLock;
KartDebugSink g_kDebugSink;
KartMessageBoxPresenter g_kPresenter;
} // namespace

void OutputDebugStringA(LPCSTR lpOutputString)
{
    if (!lpOutputString)
        return;
    KartDebugSink kSink;
    {
        std::lock_guard<std::mutex> kGuard(g_kHookLock);
        kSink = g_kDebugSink;
    }
    if (kSink) {
        kSink(lpOutputString);
        return;
    }
    std::fputs(lpOutputString, stderr);
    std::fflush(stderr);
}

KartDebugSink KartSetDebugOutputSink(KartDebugSink kSink)
{
    std::lock_guard<std::mutex> kGuard(g_kHookLock);
    return std::exchange(g_kDebugSink, std::move(kSink));
}

int KartFirstButtonOf(UINT uType)
{
    switch (uType & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

int KartStderrMessageBox(const char* pcText, const char* pcCaption, UINT uType)
{
    std::fprintf(stderr, "%s: %s\n", pcCaption ? pcCaption : "Error", pcText ? pcText : "");
    std::fflush(stderr);
    return KartFirstButtonOf(uType);
}

int MessageBoxA(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    KartMessageBoxPresenter kPresenter;
    {
        std::lock_guard<std::mutex> kGuard(g_kHookLock);
        kPresenter = g_kPresenter;
    }
    const char* pcText = lpText ? lpText : "";
    // Windows shows "Error" when no caption is given.
    const char* pcCaption = lpCaption ? lpCaption : "Error";
    if (kPresenter)
        return kPresenter(pcText, pcCaption, uType);
    return KartStderrMessageBox(pcText, pcCaption, uType);
}

KartMessageBoxPresenter KartSetMessageBoxPresenter(KartMessageBoxPresenter kPresenter)
{
    std::lock_guard<std::mutex> kGuard(g_kHookLock);
    return std::exchange(g_kPresenter, std::move(kPresenter));
}
