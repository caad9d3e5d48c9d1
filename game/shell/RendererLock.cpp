// The renderer lock.
#include "game/shell/RendererLock.h"

std::recursive_mutex& GetRendererLock() {
    static std::recursive_mutex s_kLock;
    return s_kLock;
}
