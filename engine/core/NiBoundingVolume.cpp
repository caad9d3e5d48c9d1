// NiBoundingVolume: lookups by kind in the dispatch table.
#include "engine/core/NiBoundingVolume.h"

#include "engine/core/NiStream.h"

NiBoundingVolumeDispatchTable NiBoundingVolumeDispatch;

namespace {
bool ValidKind(int iKind) { return iKind >= 0 && iKind < NiBoundingVolume::KIND_COUNT; }
int PairIndex(int iA, int iB) { return iA * NiBoundingVolume::KIND_COUNT + iB; }
}  // namespace

NiBoundingVolume* NiBoundingVolume::CreateFromStream(NiStream& kStream) {
    uint32_t uiKind = 0;
    if (!kStream.ReadUInt32(uiKind)) return nullptr;
    int iKind = static_cast<int32_t>(uiKind);
    if (!ValidKind(iKind) || !NiBoundingVolumeDispatch.readers[iKind]) return nullptr;
    return NiBoundingVolumeDispatch.readers[iKind](kStream);
}

bool NiBoundingVolume::TestIntersect(float fTime, const NiBoundingVolume& kA,
                                     const NiVec3& kVelA, const NiBoundingVolume& kB,
                                     const NiVec3& kVelB) {
    const auto* pTable = NiBoundingVolumeDispatch.pairTests;
    int iA = kA.GetKind(), iB = kB.GetKind();
    if (!pTable || !ValidKind(iA) || !ValidKind(iB)) return false;
    if (auto pfn = pTable[PairIndex(iA, iB)]) return pfn(fTime, kA, kVelA, kB, kVelB);
    if (auto pfn = pTable[PairIndex(iB, iA)]) return pfn(fTime, kB, kVelB, kA, kVelA);
    return false;
}

bool NiBoundingVolume::FindIntersect(float fTime, const NiBoundingVolume& kA,
                                     const NiVec3& kVelA, const NiBoundingVolume& kB,
                                     const NiVec3& kVelB, float& rfContactTime,
                                     NiVec3& rkPoint, bool bWantNormals, NiVec3& rkNormalA,
                                     NiVec3& rkNormalB) {
    const auto* pTable = NiBoundingVolumeDispatch.pairFinds;
    int iA = kA.GetKind(), iB = kB.GetKind();
    if (!pTable || !ValidKind(iA) || !ValidKind(iB)) return false;
    if (auto pfn = pTable[PairIndex(iA, iB)]) {
        return pfn(fTime, kA, kVelA, kB, kVelB, rfContactTime, rkPoint, bWantNormals,
                   rkNormalA, rkNormalB);
    }
    if (auto pfn = pTable[PairIndex(iB, iA)]) {
        return pfn(fTime, kB, kVelB, kA, kVelA, rfContactTime, rkPoint, bWantNormals,
                   rkNormalB, rkNormalA);
    }
    return false;
}

bool NiBoundingVolume::TestTriangle(float fTime, const NiBoundingVolume& kVolume,
                                    const NiVec3& kVel, const NiVec3& kV0, const NiVec3& kV1,
                                    const NiVec3& kV2, const NiVec3& kTriVel) {
    const auto* pTable = NiBoundingVolumeDispatch.triangleTests;
    int iKind = kVolume.GetKind();
    if (!pTable || !ValidKind(iKind) || !pTable[iKind]) return false;
    return pTable[iKind](fTime, kVolume, kVel, kV0, kV1, kV2, kTriVel);
}

bool NiBoundingVolume::FindTriangle(float fTime, const NiBoundingVolume& kVolume,
                                    const NiVec3& kVel, const NiVec3& kV0, const NiVec3& kV1,
                                    const NiVec3& kV2, const NiVec3& kTriVel,
                                    float& rfContactTime, NiVec3& rkPoint, bool bWantNormals,
                                    NiVec3& rkVolumeNormal, NiVec3& rkTriNormal) {
    const auto* pTable = NiBoundingVolumeDispatch.triangleFinds;
    int iKind = kVolume.GetKind();
    if (!pTable || !ValidKind(iKind) || !pTable[iKind]) return false;
    return pTable[iKind](fTime, kVolume, kVel, kV0, kV1, kV2, kTriVel, rfContactTime, rkPoint,
                         bWantNormals, rkVolumeNormal, rkTriNormal);
}

NiBoundingVolume* NiBoundingVolume::CreateFromSphere(const NiBoundSphere& kSphere) {
    auto pfn = NiBoundingVolumeDispatch.fromSphere;
    return pfn ? pfn(kSphere.radius, kSphere) : nullptr;
}

NiBoundingVolume* NiBoundingVolume::CreateFromPoints(uint32_t uiCount, const NiVec3* pkPoints) {
    auto pfn = NiBoundingVolumeDispatch.fromPoints;
    return pfn ? pfn(uiCount, pkPoints) : nullptr;
}
