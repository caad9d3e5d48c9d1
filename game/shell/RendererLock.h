// The renderer lock: the loading screen's drawing thread holds it for each whole drawing
// tick, and the main thread holds it around every renderer call it makes while a loading
// screen may be drawing (the race's load, the menus' screen changes). One GL context can
// be current on one thread only, and the renderer's state is not shared safely.
#pragma once

#include <mutex>

std::recursive_mutex& GetRendererLock();

// Holds the renderer lock for its scope.
class CRendererLock {
public:
    CRendererLock() : m_kLock(GetRendererLock()) {}

private:
    std::lock_guard<std::recursive_mutex> m_kLock;
};
