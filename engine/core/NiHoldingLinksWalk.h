// NiHoldingLinksWalk: marks, for as long as it lives, a walk of CollectForWrite that follows
// only the links that hold their object. A class whose record also names objects it does
// not hold (written as their link ids) leaves those out of such a walk: NiStream's
// reference-loop check (HoldsThroughLinks) and a tool that shows what holds what use it.
#pragma once

class NiHoldingLinksWalk {
public:
    NiHoldingLinksWalk() : m_bOuter(ms_bActive) { ms_bActive = true; }
    ~NiHoldingLinksWalk() { ms_bActive = m_bOuter; }
    NiHoldingLinksWalk(const NiHoldingLinksWalk&) = delete;
    NiHoldingLinksWalk& operator=(const NiHoldingLinksWalk&) = delete;

    static bool IsActive() { return ms_bActive; }

private:
    static inline thread_local bool ms_bActive = false;
    bool m_bOuter;
};
