// NiEffectState: the reference-counted record of the dynamic effects that reach one object,
// lights and projections sorted by effect index.
#pragma once

#include <cstdint>

#include "engine/core/NiRef.h"

class NiDynamicEffect;

// One entry of an effect list.
struct NiEffectStateEntry {
    NiEffectStateEntry* next = nullptr;
    NiDynamicEffect* effect = nullptr;
};

// Held through NiRef<NiEffectState>. The state keeps plain pointers to its effects (no
// references); an effect that is destroyed removes itself from every state in existence
// (ForgetEffect), so a kept state never points at a freed effect.
class NiEffectState {
public:
    NiEffectState();
    virtual ~NiEffectState();
    NiEffectState(const NiEffectState&) = delete;
    NiEffectState& operator=(const NiEffectState&) = delete;

    void AddRef() { ++m_iRefCount; }
    void DecRefCount() {
        if (--m_iRefCount == 0) delete this;
    }
    int32_t GetRefCount() const { return m_iRefCount; }

    // Files the effect: a light (kinds 0-3) into the light list; a texture effect by its
    // texture mode (projected light, projected shadow, environment map, fog map; a later
    // map replaces an earlier one; other modes are ignored). Null does nothing.
    void AddEffect(NiDynamicEffect* pkEffect);
    // A new state (count 0) with copies of the three lists and the same maps.
    NiEffectState* Copy() const;
    // Same maps, and the same effects in the same order in each list.
    bool Equals(const NiEffectState* pkOther) const;

    // Inserts the effect by ascending effect index; an effect whose index is already in
    // the list is not inserted again.
    static void InsertByIndex(NiEffectStateEntry*& rpkList, NiDynamicEffect* pkEffect);

    const NiEffectStateEntry* GetLights() const { return m_pkLights; }
    const NiEffectStateEntry* GetProjectedLights() const { return m_pkProjectedLights; }
    const NiEffectStateEntry* GetProjectedShadows() const { return m_pkProjectedShadows; }
    NiDynamicEffect* GetEnvironmentMap() const { return m_pkEnvironmentMap; }
    NiDynamicEffect* GetFogMap() const { return m_pkFogMap; }

    // Removes the effect from every state in existence (the effect is being destroyed).
    static void ForgetEffect(const NiDynamicEffect* pkEffect);

    // The state that consecutive shapes with equal effects share within one refresh.
    static NiRef<NiEffectState> LastShared;

private:
    static void FreeList(NiEffectStateEntry*& rpkList);
    static NiEffectStateEntry* CopyList(const NiEffectStateEntry* pkList);
    static bool SameList(const NiEffectStateEntry* pkA, const NiEffectStateEntry* pkB);
    static void RemoveFromList(NiEffectStateEntry*& rpkList, const NiDynamicEffect* pkEffect);

    int32_t m_iRefCount = 0;
    NiEffectStateEntry* m_pkLights = nullptr;
    NiEffectStateEntry* m_pkProjectedLights = nullptr;
    NiEffectStateEntry* m_pkProjectedShadows = nullptr;
    NiDynamicEffect* m_pkEnvironmentMap = nullptr;
    NiDynamicEffect* m_pkFogMap = nullptr;

    // Every state in existence, so that a destroyed effect can leave them all.
    NiEffectState* m_pkPrevLive = nullptr;
    NiEffectState* m_pkNextLive = nullptr;
    static NiEffectState* ms_pkFirstLive;
};
