// NiForce: chain ownership and chain copies.
#include "engine/animation/NiForce.h"

#include "engine/core/NiClassLoaderMap.h"

NI_IMPLEMENT_CLASS(NiForce, NiObject)
NI_IMPLEMENT_ABSTRACT_LOADER(NiForce)

NiForce::~NiForce() {
    NiRef<NiForce> spForce = std::move(m_spNext);
    while (spForce && spForce->GetRefCount() == 1) {
        NiRef<NiForce> spNext = std::move(spForce->m_spNext);
        spForce = std::move(spNext);
    }
}

NiObject* NiForce::CreateCopy() {
    NiForce* pkHead = CopyOne();
    NiForce* pkTail = pkHead;
    for (const NiForce* pkForce = m_spNext; pkForce && pkTail; pkForce = pkForce->m_spNext) {
        NiForce* pkCopy = pkForce->CopyOne();
        pkTail->m_spNext = pkCopy;
        if (pkCopy) pkCopy->m_bChained = true;
        pkTail = pkCopy;
    }
    return pkHead;
}
