// NiEffectState: effect lists sorted by index, copy, equality, and the shared last state.
#include "engine/core/NiEffectState.h"

#include "engine/core/NiDynamicEffect.h"

NiEffectState* NiEffectState::ms_pkFirstLive = nullptr;
NiRef<NiEffectState> NiEffectState::LastShared;

NiEffectState::NiEffectState() {
    m_pkNextLive = ms_pkFirstLive;
    if (ms_pkFirstLive) ms_pkFirstLive->m_pkPrevLive = this;
    ms_pkFirstLive = this;
}

NiEffectState::~NiEffectState() {
    if (m_pkPrevLive) m_pkPrevLive->m_pkNextLive = m_pkNextLive;
    else ms_pkFirstLive = m_pkNextLive;
    if (m_pkNextLive) m_pkNextLive->m_pkPrevLive = m_pkPrevLive;
    FreeList(m_pkLights);
    FreeList(m_pkProjectedLights);
    FreeList(m_pkProjectedShadows);
}

void NiEffectState::InsertByIndex(NiEffectStateEntry*& rpkList, NiDynamicEffect* pkEffect) {
    if (!pkEffect) return;
    int32_t iIndex = pkEffect->effectIndex;
    NiEffectStateEntry** ppLink = &rpkList;
    while (*ppLink && (*ppLink)->effect->effectIndex < iIndex) ppLink = &(*ppLink)->next;
    if (*ppLink && (*ppLink)->effect->effectIndex == iIndex) return;
    NiEffectStateEntry* pkEntry = new NiEffectStateEntry;
    pkEntry->effect = pkEffect;
    pkEntry->next = *ppLink;
    *ppLink = pkEntry;
}

void NiEffectState::AddEffect(NiDynamicEffect* pkEffect) {
    if (!pkEffect) return;
    int iKind = pkEffect->GetDynamicEffectKind();
    if (iKind >= NiDynamicEffect::AMBIENT_LIGHT && iKind <= NiDynamicEffect::SPOT_LIGHT) {
        InsertByIndex(m_pkLights, pkEffect);
        return;
    }
    if (iKind != NiDynamicEffect::TEXTURE_EFFECT) return;
    switch (pkEffect->GetEffectTextureMode()) {
        case NiDynamicEffect::PROJECTED_LIGHT: InsertByIndex(m_pkProjectedLights, pkEffect); break;
        case NiDynamicEffect::PROJECTED_SHADOW: InsertByIndex(m_pkProjectedShadows, pkEffect); break;
        case NiDynamicEffect::ENVIRONMENT_MAP: m_pkEnvironmentMap = pkEffect; break;
        case NiDynamicEffect::FOG_MAP: m_pkFogMap = pkEffect; break;
        default: break;
    }
}

NiEffectState* NiEffectState::Copy() const {
    NiEffectState* pkCopy = new NiEffectState;
    pkCopy->m_pkLights = CopyList(m_pkLights);
    pkCopy->m_pkProjectedLights = CopyList(m_pkProjectedLights);
    pkCopy->m_pkProjectedShadows = CopyList(m_pkProjectedShadows);
    pkCopy->m_pkEnvironmentMap = m_pkEnvironmentMap;
    pkCopy->m_pkFogMap = m_pkFogMap;
    return pkCopy;
}

bool NiEffectState::Equals(const NiEffectState* pkOther) const {
    if (!pkOther) return false;
    return m_pkEnvironmentMap == pkOther->m_pkEnvironmentMap && m_pkFogMap == pkOther->m_pkFogMap &&
           SameList(m_pkLights, pkOther->m_pkLights) &&
           SameList(m_pkProjectedLights, pkOther->m_pkProjectedLights) &&
           SameList(m_pkProjectedShadows, pkOther->m_pkProjectedShadows);
}

void NiEffectState::ForgetEffect(const NiDynamicEffect* pkEffect) {
    for (NiEffectState* p = ms_pkFirstLive; p; p = p->m_pkNextLive) {
        RemoveFromList(p->m_pkLights, pkEffect);
        RemoveFromList(p->m_pkProjectedLights, pkEffect);
        RemoveFromList(p->m_pkProjectedShadows, pkEffect);
        if (p->m_pkEnvironmentMap == pkEffect) p->m_pkEnvironmentMap = nullptr;
        if (p->m_pkFogMap == pkEffect) p->m_pkFogMap = nullptr;
    }
}

void NiEffectState::FreeList(NiEffectStateEntry*& rpkList) {
    while (rpkList) {
        NiEffectStateEntry* pkNext = rpkList->next;
        delete rpkList;
        rpkList = pkNext;
    }
}

NiEffectStateEntry* NiEffectState::CopyList(const NiEffectStateEntry* pkList) {
    NiEffectStateEntry* pkHead = nullptr;
    NiEffectStateEntry** ppTail = &pkHead;
    for (const NiEffectStateEntry* p = pkList; p; p = p->next) {
        *ppTail = new NiEffectStateEntry{nullptr, p->effect};
        ppTail = &(*ppTail)->next;
    }
    return pkHead;
}

bool NiEffectState::SameList(const NiEffectStateEntry* pkA, const NiEffectStateEntry* pkB) {
    for (; pkA && pkB; pkA = pkA->next, pkB = pkB->next) {
        if (pkA->effect != pkB->effect) return false;
    }
    return !pkA && !pkB;
}

void NiEffectState::RemoveFromList(NiEffectStateEntry*& rpkList, const NiDynamicEffect* pkEffect) {
    for (NiEffectStateEntry** ppLink = &rpkList; *ppLink;) {
        if ((*ppLink)->effect == pkEffect) {
            NiEffectStateEntry* pkGone = *ppLink;
            *ppLink = pkGone->next;
            delete pkGone;
        } else {
            ppLink = &(*ppLink)->next;
        }
    }
}
