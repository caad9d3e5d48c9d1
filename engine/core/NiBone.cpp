// NiBone: the skin transform along a chain of bones, and the copy.
#include "engine/core/NiBone.h"

#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiBone, NiNode)
NI_IMPLEMENT_CONCRETE_LOADER(NiBone)

NiBone::NiBone() = default;

void NiBone::UpdateSkinTransform() {
    const NiNode* pkParent = GetParent();
    if (pkParent && pkParent->IsExactly(&NiBone::ms_kTypeRecord)) {
        const SkinTransform& kUp = static_cast<const NiBone*>(pkParent)->m_kSkinTransform;
        m_kSkinTransform.rotate = kUp.rotate * m_localRotate;
        m_kSkinTransform.translate = kUp.translate + kUp.rotate * m_localTranslate * kUp.scale;
        m_kSkinTransform.scale = kUp.scale * m_fLocalScale;
    } else {
        m_kSkinTransform.rotate = m_localRotate;
        m_kSkinTransform.translate = m_localTranslate;
        m_kSkinTransform.scale = m_fLocalScale;
    }
}

void NiBone::UpdateDownward(float fTime) {
    UpdateControllersAndTransform(fTime);
    UpdateSkinTransform();
    for (uint32_t i = 0; i < GetChildCount(); ++i) {
        if (NiAVObject* pkChild = GetChildAt(i)) pkChild->UpdateDownward(fTime);
    }
    MergeChildBounds();
}

NiObject* NiBone::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiBone* pkCopy = new NiBone;
    CopyInto(pkCopy);
    pkCopy->m_kSkinTransform = m_kSkinTransform;
    return pkCopy;
}
