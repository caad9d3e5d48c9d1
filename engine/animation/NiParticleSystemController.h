// NiParticleSystemController: emits particles from a rectangle of its target's frame,
// moves them under its forces and colliders, ages, colours and sizes them, and removes or
// re-spawns them when they die or collide. Its target is NiParticles data (one vertex per
// particle) or a node (one holder node per particle carrying a copy of a template mesh).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animation/NiColorData.h"
#include "engine/animation/NiForce.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiMat3.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/NiVec3.h"

class NiNode;
class NiParticles;

// One particle's state in transit: a stored record placed at every reset, or a dying
// particle handed to the spawn step. In a stored record the velocity is a direction.
struct NiParticleRecord {
    float m_fRotationSpeed = 0.0f;
    float m_fAge = 0.0f;
    uint32_t m_uiGeneration = 0;
    NiVec3 m_kPosition;
    NiVec3 m_kVelocity;
    NiRef<NiAVObject> m_spMesh;
    float m_fAngle = 0.0f;
    NiVec3 m_kAxis;
};

// What the particle systems of one scene file, and every copy made from them, may hold at
// once: their pools and the meshes their particles carry, in bytes (mesh copies
// estimated by their objects). A few bytes of a file can otherwise ask for any amount: a
// pool of 200 particles whose mesh carries a system of 65535 copies that pool with
// every particle, and a third level multiplies again.
class NiParticleBudget {
public:
    // Far above what any of our pools needs (a full pool of 65535 particles takes about
    // 8 MB).
    static constexpr uint64_t LIMIT_BYTES = 64ull << 20;
    // False, and nothing taken, when the bytes would pass the limit; the first refusal
    // writes a debug line.
    bool Take(uint64_t uiBytes);
    void Give(uint64_t uiBytes);
    uint64_t GetUsed() const { return m_uiUsed; }

private:
    uint64_t m_uiUsed = 0;
    bool m_bReported = false;
};

class NiParticleSystemController : public NiTimeController {
    NI_DECLARE_CLASS(NiParticleSystemController)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Flag bits above the controller's own.
    static constexpr uint16_t EMIT_BY_LIFESPAN_BIT = 4;
    static constexpr uint16_t WORLD_SPACE_BIT = 5;
    static constexpr uint16_t EMITTER_MODE_POS = 6;
    static constexpr uint16_t EMITTER_MODE_MASK = 0x3;
    static constexpr uint16_t COLLISION_ACTION_POS = 8;
    static constexpr uint16_t COLLISION_ACTION_MASK = 0x7;
    static constexpr uint16_t ROTATION_MODE_POS = 11;
    static constexpr uint16_t ROTATION_MODE_MASK = 0xF;
    // Bits 4 to 14: the ones copied and compared.
    static constexpr uint16_t OWN_FLAG_BITS = 0x7FF0;
    enum CollisionAction : uint16_t {
        COLLIDE_BOUNCE = 0,
        COLLIDE_DIE = 1,
        COLLIDE_DIE_AND_SPAWN = 2,
        COLLIDE_BOUNCE_SPAWN_ON_DEATH = 3,
    };
    // Capacity limit: a particles target holds at most 65535 vertices, and a file may not
    // ask for more storage than that.
    static constexpr uint32_t MAX_PARTICLE_CAPACITY = 65535;
    // Size of a stored record in a file.
    static constexpr uint32_t RECORD_STREAM_BYTES = 56;
    // Seed of the shared random generator, set by every new controller.
    static constexpr unsigned int RANDOM_SEED = 13;

    // Defaults; reseeds the shared random generator with 13.
    NiParticleSystemController();
    ~NiParticleSystemController() override;

    // --- Operations of the emitter.
    // Frees every per-particle array, releases the holders and the stored records; no live
    // particles; arrays for n particles (n is capped at MAX_PARTICLE_CAPACITY). A pool the
    // budget cannot hold any more is left empty (capacity 0).
    void SetMaxParticles(uint32_t uiCount);
    // Releases the generation meshes and makes n empty entries.
    void SetMeshCount(uint32_t uiCount);
    // Unit emitter axis (zero when shorter than 1e-6) and its two side axes.
    void SetEmitterAxis(const NiVec3& kAxis);
    // Looks at the target: particles data sizes the arrays to its vertex count (stored
    // records dropped); a node becomes the parent of the particle holders.
    void BindTarget();
    // A mesh that is the target or a node above it: as a particle's mesh it would hang
    // inside itself, and the controller (held by the target) would hold what holds it, a
    // loop never freed. Such meshes (a file may link any node) are dropped at binding and
    // at every reset, and get no holder.
    bool HoldsTarget(const NiAVObject* pkMesh) const;
    void DropMeshesHoldingTarget();
    // The same for a loaded file, whatever the target: a mesh that holds this controller
    // through its links (the node whose controller list holds it, a node above that, ...)
    // is dropped once the links are resolved.
    void DropMeshesHoldingThis(NiStream& kStream);
    void AddForce(NiForce* pkForce);     // at the head of the chain
    void AddCollider(NiForce* pkForce);  // at the head of the chain
    // Stored records, placed at every reset (taken over).
    void SetStoredRecords(std::vector<NiParticleRecord> kRecords);

    // --- Controller slots.
    // First use and time 0 reset without simulating; a backwards jump empties and resets;
    // otherwise each new key time simulates the elapsed step.
    void AdvanceTo(float fTime) override;
    void AttachToTarget(NiObjectNET* pkTarget) override;
    bool AcceptsTarget(NiObjectNET* pkObject) override;
    void AfterLinks(NiStream& kStream) override;

    // --- Steps (public for the tests; AdvanceTo runs them).
    void Reset();
    // The steps a pre-run takes: trunc(pre-run time × 5), at least 1, or fewer and longer
    // ones when that many would pass a fixed amount of work (see the source).
    uint32_t PreRunSteps() const;
    void Simulate(float fKeyTime);
    void RemoveParticle(uint32_t uiIndex);
    void SpawnFromRecord(const NiParticleRecord& kRecord);
    void AddFromRecord(const NiParticleRecord& kRecord);
    float SizeFactor(float fAge, uint32_t uiGeneration) const;
    NiRgba ParticleColour(float fAge);

    // --- Record, copy, comparison.
    NiObject* CreateCopy() override;
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    // The node that receives the particle meshes, named without being held.
    void ForEachUnownedLink(const std::function<void(const NiObject*)>& kVisit) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // --- State seen by tests and tools.
    uint32_t GetMaxParticles() const { return m_uiMaxParticles; }
    uint32_t GetLiveCount() const { return m_uiLiveCount; }
    uint32_t GetMeshCount() const { return static_cast<uint32_t>(m_kGenerationMeshes.size()); }
    float GetEmitRemainder() const { return m_fEmitRemainder; }
    float GetLastUpdateTime() const { return m_fLastUpdateTime; }
    const NiVec3& GetEmitterAxis() const { return m_kEmitterAxis; }
    const NiVec3& GetSideAxis1() const { return m_kSideAxis1; }
    const NiVec3& GetSideAxis2() const { return m_kSideAxis2; }
    NiForce* GetForces() const { return m_spForces; }
    NiForce* GetColliders() const { return m_spColliders; }
    NiParticles* GetParticlesTarget() const { return m_pkParticlesTarget; }
    NiNode* GetMeshParent() const { return m_pkMeshParent; }
    const std::vector<NiParticleRecord>& GetStoredRecords() const { return m_kStoredRecords; }
    NiVec3 GetPosition(uint32_t i) const { return PositionArray()[i]; }
    const NiVec3& GetVelocity(uint32_t i) const { return m_kVelocities[i]; }
    float GetAge(uint32_t i) const { return m_kAges[i]; }
    uint32_t GetGeneration(uint32_t i) const { return m_kGenerations[i]; }
    float GetAngle(uint32_t i) const { return m_kRotations[i].fAngle; }
    float GetRotationSpeed(uint32_t i) const { return m_kRotationSpeeds[i]; }
    NiNode* GetHolder(uint32_t i) const { return m_kHolders[i]; }
    NiAVObject* GetTemplateMesh() const { return m_spTemplateMesh; }
    NiAVObject* GetGenerationMesh(uint32_t i) const {
        return i < m_kGenerationMeshes.size() ? m_kGenerationMeshes[i].Get() : nullptr;
    }
    void SetTemplateMesh(NiAVObject* pkMesh) { m_spTemplateMesh = pkMesh; }
    void SetGenerationMesh(uint32_t i, NiAVObject* pkMesh) {
        if (i < m_kGenerationMeshes.size()) m_kGenerationMeshes[i] = pkMesh;
    }
    void SetColorData(NiColorData* pkData) {
        m_spColorData = pkData;
        m_uiColorCursor = 0;
    }
    uint16_t GetEmitterMode() const { return (GetFlags() >> EMITTER_MODE_POS) & EMITTER_MODE_MASK; }
    uint16_t GetCollisionAction() const {
        return (GetFlags() >> COLLISION_ACTION_POS) & COLLISION_ACTION_MASK;
    }
    uint16_t GetRotationMode() const {
        return (GetFlags() >> ROTATION_MODE_POS) & ROTATION_MODE_MASK;
    }
    void SetEmitterMode(uint16_t us) { SetFlagField(us, EMITTER_MODE_MASK, EMITTER_MODE_POS); }
    void SetCollisionAction(uint16_t us) {
        SetFlagField(us, COLLISION_ACTION_MASK, COLLISION_ACTION_POS);
    }
    void SetRotationMode(uint16_t us) { SetFlagField(us, ROTATION_MODE_MASK, ROTATION_MODE_POS); }

    // --- Parameters (the record's fields).
    float m_fSize = 1.0f;
    float m_fSpeed = 1.0f;
    float m_fSpeedSpread = 0.0f;
    float m_fLifespan = 0.0f;
    float m_fBirthRate = 1.0f;
    float m_fEmitterWidth = 1.0f;
    float m_fEmitterHeight = 1.0f;
    float m_afSpare[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // streamed, copied and compared only
    float m_fDirectionJitter = 0.0f;
    uint32_t m_uiMaxGenerations = 0;
    float m_fRotationPeriod = 0.0f;
    float m_fRotationPeriodSpread = 0.0f;
    uint32_t m_uiFixedRotationAxis = 0;
    float m_fSpareValue = 0.0f;
    NiVec3 m_kRotationAxis{1.0f, 0.0f, 0.0f};
    float m_fPreRunTime = 0.0f;
    float m_fEmitStopTime = -1.0f;
    float m_fDeclinationSpread = 0.0f;
    float m_fDeclination = 0.0f;
    float m_fPlanarAngleSpread = 0.0f;
    float m_fPlanarAngle = 0.0f;
    float m_fGrowTime = 0.0f;
    float m_fFadeTime = 0.0f;

private:
    struct Rotation {
        float fAngle = 0.0f;
        NiVec3 kAxis;
    };
    // Positions live in the particles data when it holds one vertex per particle.
    NiVec3* PositionArray() const;
    // The world transform of the particles target (else the mesh parent), computed from
    // its parent's world transform and its local one.
    void TargetWorld(NiMat3& rkR, NiVec3& rkT, float& rfS) const;
    void TakePreviousTransform();
    NiParticleRecord TakeRecord(uint32_t uiIndex) const;
    // The collider that a particle hits first during the step (the largest time left
    // after its hit); false when none hits or (bSkipZero) the time left is 0.
    bool FindCollision(NiVec3& rkPosition, NiVec3& rkVelocity, float fStep, bool bSkipZero);
    void ApplyForces(NiVec3& rkPosition, NiVec3& rkVelocity, float fStep, float fKeyTime);
    // Particle i's holder: a new node carrying the mesh (or a copy of it) at the
    // position, under the mesh parent; none when there is nowhere to hang it or the
    // budget cannot hold it.
    void MakeHolder(uint32_t i, NiAVObject* pkMesh, bool bCopy, const NiVec3& kPosition);
    // Takes particle i's holder out of the mesh parent and lets it go.
    void ReleaseHolder(uint32_t i);
    // A copy of a mesh this controller keeps (template, generation or record mesh) for a
    // copy of it; null when the budget cannot hold it.
    NiAVObject* CopyMeshForCopy(NiAVObject* pkMesh);
    void ColourAndSize(uint32_t uiIndex);
    void UpdateTargetData(bool bRadius);
    // Draws of the shared generator: u in [0, 1], r in [-1, 1].
    static float RandomUnit();
    static float RandomSigned();

    uint32_t m_uiMaxParticles = 0;
    uint32_t m_uiLiveCount = 0;
    std::vector<NiRef<NiAVObject>> m_kGenerationMeshes;
    NiRef<NiAVObject> m_spTemplateMesh;
    NiVec3 m_kEmitterAxis{0.0f, 0.0f, -1.0f};
    NiVec3 m_kSideAxis1{1.0f, 0.0f, 0.0f};
    NiVec3 m_kSideAxis2{0.0f, 1.0f, 0.0f};
    float m_fLastUpdateTime = -1.0f;
    float m_fEmitRemainder = 0.0f;

    std::vector<float> m_kRotationSpeeds;
    std::vector<float> m_kAges;
    std::vector<uint32_t> m_kGenerations;
    std::vector<NiVec3> m_kOwnPositions;
    std::vector<NiVec3> m_kVelocities;
    std::vector<Rotation> m_kRotations;
    std::vector<NiRef<NiNode>> m_kHolders;
    // Per particle: the bytes its holder took from the budget, and the mesh parent's entry
    // it was put in (so that its removal need not search the parent's children).
    std::vector<uint32_t> m_kHolderBytes;
    std::vector<uint32_t> m_kHolderEntries;

    NiRef<NiForce> m_spForces;
    NiRef<NiForce> m_spColliders;

    NiMat3 m_kPrevRotation = NiMat3::Identity;
    NiVec3 m_kPrevTranslation;
    float m_fPrevScale = 1.0f;

    std::vector<NiParticleRecord> m_kStoredRecords;
    NiRef<NiColorData> m_spColorData;
    uint32_t m_uiColorCursor = 0;

    NiParticles* m_pkParticlesTarget = nullptr;
    NiNode* m_pkMeshParent = nullptr;

    // Shared by the controllers of one scene file and their copies; a controller made in
    // code starts one of its own.
    std::shared_ptr<NiParticleBudget> m_spBudget;
    // Bytes taken for the meshes this copy's template, generation and record meshes copied.
    uint64_t m_uiMeshCopyBytes = 0;
};
