// The race's loading screen slot.
#include "game/shell/GameLinks.h"

namespace {

std::unique_ptr<ILoadingScreen>& Slot() {
    static std::unique_ptr<ILoadingScreen> s_pkScreen;
    return s_pkScreen;
}

}  // namespace

ILoadingScreen* GetCurrentLoadingScreen() { return Slot().get(); }

void SetCurrentLoadingScreen(std::unique_ptr<ILoadingScreen> pkScreen) {
    // A screen replaced while open is stopped before it goes.
    if (Slot()) Slot()->Stop();
    Slot() = std::move(pkScreen);
}

std::unique_ptr<ILoadingScreen> TakeCurrentLoadingScreen() { return std::move(Slot()); }

void SetLoadingProgress(float fTarget) {
    if (ILoadingScreen* pkScreen = GetCurrentLoadingScreen()) pkScreen->SetProgressTarget(fTarget);
}
