// NiBoundingVolume: an object's own collision volume, and the process-wide dispatch table
// through which every volume test, reader and factory is looked up by volume kind.
#pragma once

#include <cstdint>

#include "engine/core/NiBoundSphere.h"
#include "engine/core/NiMat3.h"
#include "engine/core/NiVec3.h"

class NiStream;

// Abstract volume, owned by the AV object that holds it (not reference-counted).
class NiBoundingVolume {
public:
    static constexpr int KIND_COUNT = 6;

    virtual ~NiBoundingVolume() = default;
    // Writes the volume's own record, beginning with its kind number as CreateFromStream
    // reads it.
    virtual void WriteToStream(NiStream& kStream) const = 0;
    // The kind, 0 to 5.
    virtual int GetKind() const = 0;
    // This world-space volume becomes the model volume under the world transform.
    virtual void UpdateWorld(const NiBoundingVolume& kModel, const NiMat3& kRotate,
                             const NiVec3& kTranslate, float fScale) = 0;
    // A new volume of the same kind, for world-space use; the caller owns it.
    virtual NiBoundingVolume* CreateWorldCopy() const = 0;
    // False when the two volumes are alike.
    virtual bool Compare(const NiBoundingVolume& kOther) const = 0;

    // --- Queries through the dispatch table. Kinds or pairs without a function answer
    // false (tests) or null (readers and factories). Volumes made here belong to the
    // caller.
    // Reads a u32 kind; outside 0..5, or without a reader for the kind: null.
    static NiBoundingVolume* CreateFromStream(NiStream& kStream);
    // The pair function for (A, B), else the one for (B, A) with the operands exchanged.
    static bool TestIntersect(float fTime, const NiBoundingVolume& kA, const NiVec3& kVelA,
                              const NiBoundingVolume& kB, const NiVec3& kVelB);
    // As TestIntersect; in the exchanged call each normal still lands in its own output.
    static bool FindIntersect(float fTime, const NiBoundingVolume& kA, const NiVec3& kVelA,
                              const NiBoundingVolume& kB, const NiVec3& kVelB,
                              float& rfContactTime, NiVec3& rkPoint, bool bWantNormals,
                              NiVec3& rkNormalA, NiVec3& rkNormalB);
    static bool TestTriangle(float fTime, const NiBoundingVolume& kVolume, const NiVec3& kVel,
                             const NiVec3& kV0, const NiVec3& kV1, const NiVec3& kV2,
                             const NiVec3& kTriVel);
    static bool FindTriangle(float fTime, const NiBoundingVolume& kVolume, const NiVec3& kVel,
                             const NiVec3& kV0, const NiVec3& kV1, const NiVec3& kV2,
                             const NiVec3& kTriVel, float& rfContactTime, NiVec3& rkPoint,
                             bool bWantNormals, NiVec3& rkVolumeNormal, NiVec3& rkTriNormal);
    static NiBoundingVolume* CreateFromSphere(const NiBoundSphere& kSphere);
    static NiBoundingVolume* CreateFromPoints(uint32_t uiCount, const NiVec3* pkPoints);
};

// The dispatch table: readers by kind, the pair and triangle function tables (a pair
// (a, b) at a * 6 + b) and the two factories. Every entry is empty at start-up; no volume
// kind of this system fills it, so every query gives its empty answer.
struct NiBoundingVolumeDispatchTable {
    using Reader = NiBoundingVolume* (*)(NiStream& kStream);
    using PairTest = bool (*)(float fTime, const NiBoundingVolume& kA, const NiVec3& kVelA,
                              const NiBoundingVolume& kB, const NiVec3& kVelB);
    using PairFind = bool (*)(float fTime, const NiBoundingVolume& kA, const NiVec3& kVelA,
                              const NiBoundingVolume& kB, const NiVec3& kVelB,
                              float& rfContactTime, NiVec3& rkPoint, bool bWantNormals,
                              NiVec3& rkNormalA, NiVec3& rkNormalB);
    using TriangleTest = bool (*)(float fTime, const NiBoundingVolume& kVolume,
                                  const NiVec3& kVel, const NiVec3& kV0, const NiVec3& kV1,
                                  const NiVec3& kV2, const NiVec3& kTriVel);
    using TriangleFind = bool (*)(float fTime, const NiBoundingVolume& kVolume,
                                  const NiVec3& kVel, const NiVec3& kV0, const NiVec3& kV1,
                                  const NiVec3& kV2, const NiVec3& kTriVel,
                                  float& rfContactTime, NiVec3& rkPoint, bool bWantNormals,
                                  NiVec3& rkVolumeNormal, NiVec3& rkTriNormal);
    using FromSphere = NiBoundingVolume* (*)(float fRadius, const NiBoundSphere& kSphere);
    using FromPoints = NiBoundingVolume* (*)(uint32_t uiCount, const NiVec3* pkPoints);

    static constexpr int PAIR_COUNT = NiBoundingVolume::KIND_COUNT * NiBoundingVolume::KIND_COUNT;

    Reader readers[NiBoundingVolume::KIND_COUNT] = {};
    const PairTest* pairTests = nullptr;          // PAIR_COUNT entries, or none
    const PairFind* pairFinds = nullptr;          // PAIR_COUNT entries, or none
    const TriangleTest* triangleTests = nullptr;  // KIND_COUNT entries, or none
    const TriangleFind* triangleFinds = nullptr;  // KIND_COUNT entries, or none
    FromSphere fromSphere = nullptr;
    FromPoints fromPoints = nullptr;
};

extern NiBoundingVolumeDispatchTable NiBoundingVolumeDispatch;
