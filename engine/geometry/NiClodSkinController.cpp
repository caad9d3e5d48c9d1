// NiClodSkinController: deformation of the active output slots of a level-of-detail shape.
#include "engine/geometry/NiClodSkinController.h"

#include <algorithm>

#include "engine/core/NiBone.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiClod.h"

NI_IMPLEMENT_CLASS(NiClodSkinController, NiTriShapeSkinController)
NI_IMPLEMENT_CONCRETE_LOADER(NiClodSkinController)

NiClod* NiClodSkinController::TargetClod() const {
    return NiCastTo<NiClod>(static_cast<NiObject*>(GetTarget()));
}

bool NiClodSkinController::AcceptsTarget(NiObjectNET* pkObject) {
    return pkObject && pkObject->DerivesFrom(&NiClod::ms_kTypeRecord);
}

NiGeometryData* NiClodSkinController::DeformedData() const {
    NiClod* pkClod = TargetClod();
    return pkClod ? pkClod->OutputData() : nullptr;
}

bool NiClodSkinController::NeedsDeform() const {
    if (m_bDeformPending) return true;
    NiClod* pkClod = TargetClod();
    return pkClod && pkClod->GetMesh() && pkClod->GetMesh()->HasChanged();
}

void NiClodSkinController::DeformVertices(NiVec3* pkOutput) {
    NiClod* pkClod = TargetClod();
    NiClodMesh* pkMesh = pkClod ? pkClod->GetMesh() : nullptr;
    NiClodData* pkData = pkClod ? pkClod->ClodData() : nullptr;
    NiTriShapeDynamicData* pkOut = pkClod ? pkClod->OutputData() : nullptr;
    if (!pkOutput || !pkMesh || !pkData || !pkOut) return;
    const uint32_t uiSlots = std::min<uint32_t>(pkOut->ActiveVertexCount(), pkOut->m_usVertices);
    for (uint32_t i = 0; i < uiSlots; ++i) pkOutput[i] = NiVec3::Zero;
    pkMesh->SetChanged(false);
    const NiClodWedge* pkWedges = pkData->GetWedges();
    const uint16_t usWedges = pkData->GetWedgeCount();
    const uint16_t usActiveWedges = pkMesh->m_usActiveWedges;
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        const NiBone* pkBone = m_ppBones[b];
        if (!pkBone) continue;
        const NiBone::SkinTransform& kXform = pkBone->GetSkinTransform();
        const NiMat3 kM = kXform.rotate.Scaled(kXform.scale);
        // Influences are stored by ascending vertex: the walk ends after the first one
        // beyond the active wedges.
        for (uint32_t j = 0; j < m_puiBoneVertexCounts[b]; ++j) {
            if (j > 0 && m_ppBoneVertices[b][j - 1] >= usActiveWedges) break;
            const uint16_t usWedge = m_ppBoneVertices[b][j];
            if (usWedge >= usWedges) continue;
            const uint16_t usSlot = pkWedges[usWedge].slot;
            if (usSlot >= uiSlots || pkMesh->m_pSlotOwners[usSlot] != usWedge) continue;
            const NiSkinRecord& r = m_ppBoneWeights[b][j];
            pkOutput[usSlot] += (kM * NiVec3(r.x, r.y, r.z) + kXform.translate) * r.weight;
        }
    }
}
