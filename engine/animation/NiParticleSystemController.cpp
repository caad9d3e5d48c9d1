// NiParticleSystemController: emission, simulation, collisions and spawning; record, copy.
#include "engine/animation/NiParticleSystemController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/animation/NiColorKey.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMath.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"
#include "engine/geometry/NiParticles.h"
#include "platform/win32/Crt.h"

NI_IMPLEMENT_CLASS(NiParticleSystemController, NiTimeController)

namespace {

// Key-time steps shorter than this change nothing.
constexpr float MIN_STEP = 0.0001f;
// Target scales below this stop the world-space carry for a step.
constexpr float MIN_SCALE = 0.0001f;
// Rotation periods shorter than this give no rotation.
constexpr float MIN_PERIOD = 0.0001f;
// Pre-run steps per second of pre-run time.
constexpr float PRE_RUN_STEPS_PER_SECOND = 5.0f;
// The work a pre-run may take: at most this many steps, and this much work in particle
// steps (see PreRunSteps). A file's pre-run time and capacity cost nothing to write, so
// a few bytes could otherwise ask for hours of work; a longer pre-run takes fewer, longer
// steps over the same time.
constexpr uint64_t PRE_RUN_MAX_STEPS = 1024;
constexpr uint64_t PRE_RUN_PARTICLE_STEPS = 1u << 20;
// Copying one object of a particle's mesh (and letting it go), in particle steps: what a
// copy into a new holder costs beside moving one particle through a step.
constexpr uint64_t MESH_OBJECT_WORK = 64;
// The bytes one object of a mesh copy is counted for in the budget.
constexpr uint64_t MESH_OBJECT_BYTES = 256;
// Largest tilt of axis emission along each side axis.
constexpr float JITTER = 0.05f;

// Link ids a particle-system record reads, kept until its links are resolved.
class NiParticleSystemLinkRecord : public NiLinkRecord {
public:
    uint32_t m_uiTemplateMesh = 0;
    uint32_t m_uiColorData = 0;
    std::vector<uint32_t> m_kGenerationMeshes;
    std::vector<uint32_t> m_kRecordMeshes;
    std::vector<uint32_t> m_kForces;
    std::vector<uint32_t> m_kColliders;
};

bool ReadIdList(NiStream& kStream, std::vector<uint32_t>& rkIds, const char* pcWhat) {
    uint32_t uiCount = 0;
    if (!kStream.ReadUInt32(uiCount) || !kStream.CheckCount(uiCount, 4, pcWhat)) return false;
    rkIds.resize(uiCount);
    return kStream.ReadUInt32Array(rkIds.data(), uiCount);
}

// The objects a copy of the mesh makes, about: every object of its tree with its
// properties and controllers (particle systems among them take their own pools and
// meshes from the budget as they are copied).
uint64_t MeshObjects(NiAVObject* pkMesh) {
    uint64_t uiObjects = 0;
    std::vector<NiAVObject*> kPending;
    if (pkMesh) kPending.push_back(pkMesh);
    while (!kPending.empty()) {
        NiAVObject* pkObject = kPending.back();
        kPending.pop_back();
        ++uiObjects;
        for (const NiRefListNode<NiProperty>* p = &pkObject->GetPropertyList(); p; p = p->GetNext()) {
            if (p->GetItem()) ++uiObjects;
        }
        for (NiTimeController* p = pkObject->FirstController(); p; p = p->GetNext()) ++uiObjects;
        if (NiNode* pkNode = NiCastTo<NiNode>(pkObject)) {
            for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) {
                if (NiAVObject* pkChild = pkNode->GetChildAt(i)) kPending.push_back(pkChild);
            }
        }
    }
    return uiObjects;
}

// The budget shared by the particle systems of the file being loaded.
std::shared_ptr<NiParticleBudget> FileBudget(NiStream& kStream) {
    const void* pvKey = &NiParticleSystemController::ms_kTypeRecord;
    auto spBudget = std::static_pointer_cast<NiParticleBudget>(kStream.GetLoadState(pvKey));
    if (!spBudget) {
        spBudget = std::make_shared<NiParticleBudget>();
        kStream.SetLoadState(pvKey, spBudget);
    }
    return spBudget;
}

// The forces of a chain, head first.
std::vector<NiForce*> ChainOf(NiForce* pkHead) {
    std::vector<NiForce*> kForces;
    for (NiForce* p = pkHead; p; p = p->GetNext()) kForces.push_back(p);
    return kForces;
}

void PushForce(NiRef<NiForce>& rspHead, NiForce* pkForce) {
    pkForce->SetNext(rspHead);
    pkForce->SetChained(true);
    rspHead = pkForce;
}

}  // namespace

bool NiParticleBudget::Take(uint64_t uiBytes) {
    if (uiBytes > LIMIT_BYTES - m_uiUsed) {
        if (!m_bReported) {
            m_bReported = true;
            NiOutputDebugString(
                "NiParticleSystemController: the particle systems of this scene file and their "
                "copies reached their limit of 64 MB: further pools stay empty and further "
                "particle meshes are not made\n");
        }
        return false;
    }
    m_uiUsed += uiBytes;
    return true;
}

void NiParticleBudget::Give(uint64_t uiBytes) { m_uiUsed -= std::min(uiBytes, m_uiUsed); }

void NiParticleSystemController::CreateFromStream(NiStream& kStream, NiObject*& rpkObject) {
    auto* pkObject = new NiParticleSystemController;
    pkObject->m_spBudget = FileBudget(kStream);
    kStream.StartObject(pkObject, new NiParticleSystemLinkRecord);
    rpkObject = pkObject;
    pkObject->ReadFromStream(kStream);
}

bool NiParticleSystemController::RegisterLoader() {
    static bool s_bRegistered = false;
    if (s_bRegistered) return false;
    s_bRegistered = true;
    NiClassLoaderMap::Insert("NiParticleSystemController", &CreateFromStream);
    return true;
}

NiParticleSystemController::NiParticleSystemController()
    : m_spBudget(std::make_shared<NiParticleBudget>()) {
    SetFlagBit(true, WORLD_SPACE_BIT);
    SetEmitterMode(1);
    CrtSrand(RANDOM_SEED);
}

NiParticleSystemController::~NiParticleSystemController() {
    SetMaxParticles(0);
    m_spBudget->Give(m_uiMeshCopyBytes);
}

float NiParticleSystemController::RandomUnit() {
    return static_cast<float>(CrtRand()) / static_cast<float>(CRT_RAND_MAX);
}

float NiParticleSystemController::RandomSigned() {
    return static_cast<float>(CrtRand()) * 2.0f / static_cast<float>(CRT_RAND_MAX) - 1.0f;
}

// ------------------------------------------------------------------------ configuration

void NiParticleSystemController::SetMaxParticles(uint32_t uiCount) {
    uiCount = std::min(uiCount, MAX_PARTICLE_CAPACITY);
    for (uint32_t i = 0; i < m_kHolders.size(); ++i) ReleaseHolder(i);
    m_kHolders.clear();
    m_kStoredRecords.clear();
    m_uiLiveCount = 0;
    // The arrays' bytes and a stored record per particle count against the budget; a pool
    // it cannot hold stays empty, so that nested systems cannot multiply their pools.
    const uint64_t uiSlotBytes = sizeof(float) * 2 + sizeof(uint32_t) * 3 + sizeof(NiVec3) * 2 +
                                 sizeof(Rotation) + sizeof(NiRef<NiNode>) + sizeof(NiParticleRecord);
    m_spBudget->Give(uiSlotBytes * m_uiMaxParticles);
    if (!m_spBudget->Take(uiSlotBytes * uiCount)) uiCount = 0;
    m_uiMaxParticles = uiCount;
    m_kRotationSpeeds.assign(uiCount, 0.0f);
    m_kAges.assign(uiCount, 0.0f);
    m_kGenerations.assign(uiCount, 0);
    m_kOwnPositions.assign(uiCount, NiVec3());
    m_kVelocities.assign(uiCount, NiVec3());
    m_kRotations.assign(uiCount, Rotation());
    m_kHolders.resize(uiCount);
    m_kHolderBytes.assign(uiCount, 0);
    m_kHolderEntries.assign(uiCount, 0);
}

void NiParticleSystemController::SetMeshCount(uint32_t uiCount) {
    m_kGenerationMeshes.clear();
    m_kGenerationMeshes.resize(uiCount);
}

void NiParticleSystemController::SetEmitterAxis(const NiVec3& kAxis) {
    m_kEmitterAxis = kAxis;
    m_kEmitterAxis.NormalizeInPlace();
    const NiVec3& a = kAxis;
    const float ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
    m_kSideAxis1 = (ax >= ay && ax >= az) ? NiVec3(a.y, -a.x, 0.0f) : NiVec3(0.0f, -a.z, a.y);
    m_kSideAxis1.NormalizeInPlace();
    m_kSideAxis2 = m_kEmitterAxis.Cross(m_kSideAxis1);
}

void NiParticleSystemController::BindTarget() {
    m_pkParticlesTarget = nullptr;
    m_pkMeshParent = nullptr;
    NiObjectNET* pkTarget = GetTarget();
    if (auto* pkParticles = NiCastTo<NiParticles>(pkTarget)) {
        NiParticlesData* pkData = pkParticles->ParticlesData();
        SetMaxParticles(pkData ? pkData->m_usVertices : 0);
        m_pkParticlesTarget = pkParticles;
        UpdateTargetData(false);
    } else if (auto* pkNode = NiCastTo<NiNode>(pkTarget)) {
        m_pkMeshParent = pkNode;
    }
    DropMeshesHoldingTarget();
}

bool NiParticleSystemController::HoldsTarget(const NiAVObject* pkMesh) const {
    const NiAVObject* pkTarget = NiCastTo<NiAVObject>(GetTarget());
    for (const NiAVObject* pkAbove = pkTarget; pkMesh && pkAbove; pkAbove = pkAbove->GetParent()) {
        if (pkAbove == pkMesh) return true;
    }
    return false;
}

void NiParticleSystemController::DropMeshesHoldingTarget() {
    if (HoldsTarget(m_spTemplateMesh)) m_spTemplateMesh = nullptr;
    for (NiRef<NiAVObject>& rspMesh : m_kGenerationMeshes) {
        if (HoldsTarget(rspMesh)) rspMesh = nullptr;
    }
    for (NiParticleRecord& rkRecord : m_kStoredRecords) {
        if (HoldsTarget(rkRecord.m_spMesh)) rkRecord.m_spMesh = nullptr;
    }
}

void NiParticleSystemController::AddForce(NiForce* pkForce) {
    if (pkForce && !pkForce->IsChained()) PushForce(m_spForces, pkForce);
}

void NiParticleSystemController::AddCollider(NiForce* pkForce) {
    if (pkForce && !pkForce->IsChained()) PushForce(m_spColliders, pkForce);
}

void NiParticleSystemController::SetStoredRecords(std::vector<NiParticleRecord> kRecords) {
    m_kStoredRecords = std::move(kRecords);
}

NiVec3* NiParticleSystemController::PositionArray() const {
    if (m_pkParticlesTarget && GetTarget() == m_pkParticlesTarget) {
        NiParticlesData* pkData = m_pkParticlesTarget->ParticlesData();
        if (pkData && pkData->m_pVertex && pkData->m_usVertices >= m_uiMaxParticles) {
            return pkData->m_pVertex;
        }
    }
    return const_cast<NiVec3*>(m_kOwnPositions.data());
}

void NiParticleSystemController::UpdateTargetData(bool bRadius) {
    if (!m_pkParticlesTarget || GetTarget() != m_pkParticlesTarget) return;
    NiParticlesData* pkData = m_pkParticlesTarget->ParticlesData();
    if (!pkData) return;
    pkData->m_usActive = static_cast<uint16_t>(std::min<uint32_t>(pkData->m_usVertices, m_uiLiveCount));
    if (bRadius) pkData->m_fRadius = m_fSize * 0.5f;
    pkData->MarkChanged();
}

// ------------------------------------------------------------------------ controller slots

bool NiParticleSystemController::AcceptsTarget(NiObjectNET* pkObject) { return pkObject != nullptr; }

void NiParticleSystemController::AfterLinks(NiStream& kStream) {
    NiTimeController::AfterLinks(kStream);
    if (!kStream.HasFailed()) DropMeshesHoldingThis(kStream);
    BindTarget();
}

void NiParticleSystemController::DropMeshesHoldingThis(NiStream& kStream) {
    auto Drop = [&](NiRef<NiAVObject>& rspMesh) {
        NiObject* pkMesh = rspMesh;
        if (!pkMesh || !kStream.HoldsThroughLinks(&pkMesh, 1, this)) return;
        NiOutputDebugString(
            "NiParticleSystemController: mesh link dropped: the mesh holds the controller\n");
        rspMesh = nullptr;
    };
    Drop(m_spTemplateMesh);
    for (NiRef<NiAVObject>& rspMesh : m_kGenerationMeshes) Drop(rspMesh);
    for (NiParticleRecord& rkRecord : m_kStoredRecords) Drop(rkRecord.m_spMesh);
}

void NiParticleSystemController::AttachToTarget(NiObjectNET* pkTarget) {
    NiRef<NiParticleSystemController> spHold = this;  // the base may drop the last holder
    NiTimeController::AttachToTarget(pkTarget);
    BindTarget();
}

void NiParticleSystemController::TargetWorld(NiMat3& rkR, NiVec3& rkT, float& rfS) const {
    const NiAVObject* pkObject = m_pkParticlesTarget
                                     ? static_cast<const NiAVObject*>(m_pkParticlesTarget)
                                     : static_cast<const NiAVObject*>(m_pkMeshParent);
    if (!pkObject || GetTarget() != pkObject) {
        rkR = NiMat3::Identity;
        rkT = NiVec3();
        rfS = 1.0f;
        return;
    }
    if (const NiNode* pkParent = pkObject->GetParent()) {
        rfS = pkObject->m_fLocalScale * pkParent->m_worldScale;
        rkR = pkParent->m_worldRotate * pkObject->m_localRotate;
        rkT = pkParent->m_worldRotate * pkObject->m_localTranslate * pkParent->m_worldScale +
              pkParent->m_worldTranslate;
    } else {
        rfS = pkObject->m_fLocalScale;
        rkR = pkObject->m_localRotate;
        rkT = pkObject->m_localTranslate;
    }
}

void NiParticleSystemController::TakePreviousTransform() {
    TargetWorld(m_kPrevRotation, m_kPrevTranslation, m_fPrevScale);
}

void NiParticleSystemController::AdvanceTo(float fTime) {
    if (!IsActive() || fTime == GetLastTime()) return;
    const float fKeyTime = ComputeLocalTime(fTime);
    if (m_fLastUpdateTime <= 0.0f || fTime == 0.0f) {
        m_fLastUpdateTime = fKeyTime;
        TakePreviousTransform();
        Reset();
        return;
    }
    if (std::fabs(fKeyTime - m_fLastUpdateTime) < MIN_STEP) return;
    if (fKeyTime < m_fLastUpdateTime) {
        while (m_uiLiveCount > 0) RemoveParticle(m_uiLiveCount - 1);
        m_fLastUpdateTime = GetLoKeyTime();
        TakePreviousTransform();
        Reset();
    }
    Simulate(fKeyTime);
    m_fLastUpdateTime = fKeyTime;
}

// ------------------------------------------------------------------------ simulation

void NiParticleSystemController::Reset() {
    DropMeshesHoldingTarget();
    for (const NiParticleRecord& kRecord : m_kStoredRecords) AddFromRecord(kRecord);
    for (NiForce* p = m_spColliders; p; p = p->GetNext()) p->ResetWorld();
    for (NiForce* p = m_spForces; p; p = p->GetNext()) p->ResetWorld();
    if (m_fPreRunTime > 0.0f) {
        const uint32_t uiSteps = PreRunSteps();
        const float fStep = m_fPreRunTime / static_cast<float>(uiSteps);
        const float fSaved = m_fLastUpdateTime;
        m_fLastUpdateTime = GetLoKeyTime() - m_fPreRunTime;
        for (uint32_t i = 0; i < uiSteps; ++i) {
            Simulate(m_fLastUpdateTime + fStep);
            m_fLastUpdateTime += fStep;
        }
        m_fLastUpdateTime = fSaved;
    }
}

uint32_t NiParticleSystemController::PreRunSteps() const {
    const uint64_t uiWanted = std::clamp<uint64_t>(
        static_cast<uint64_t>(std::min(m_fPreRunTime * PRE_RUN_STEPS_PER_SECOND, 1.0e6f)), 1,
        PRE_RUN_MAX_STEPS);
    // Every step moves each particle through the forces and the colliders.
    uint64_t uiMove = std::max<uint32_t>(1, m_uiMaxParticles);
    for (NiForce* p = m_spForces; p; p = p->GetNext()) uiMove += m_uiMaxParticles;
    for (NiForce* p = m_spColliders; p; p = p->GetNext()) uiMove += m_uiMaxParticles;
    // With holders, each birth (or spawn) copies a mesh into a new holder, and a step's
    // births look through the target's children for empty entries: a pool of 2000 born
    // again at every step would otherwise cost as much as a pool of many thousands.
    double dHolderWork = 0.0;
    uint64_t uiSpawnsPerStep = 0;
    if (m_pkMeshParent && GetTarget() == m_pkMeshParent) {
        // The largest mesh a birth or spawn copies; stored records' meshes go in as they are.
        uint64_t uiMesh = 0;
        bool bMesh = m_spTemplateMesh != nullptr;
        if (m_spTemplateMesh) {
            uiMesh = MeshObjects(m_spTemplateMesh);
            for (NiAVObject* pkMesh : m_kGenerationMeshes) {
                if (pkMesh) uiMesh = std::max(uiMesh, MeshObjects(pkMesh));
            }
        }
        for (const NiParticleRecord& kRecord : m_kStoredRecords) {
            if (kRecord.m_spMesh) bMesh = true;
        }
        if (bMesh) {
            uiMove += static_cast<uint64_t>(m_pkMeshParent->GetChildCount()) + m_uiMaxParticles;
            dHolderWork = static_cast<double>((1 + uiMesh) * MESH_OBJECT_WORK);
            const uint16_t usAction = GetCollisionAction();
            if (m_uiMaxGenerations > 0 &&
                (usAction == COLLIDE_DIE_AND_SPAWN || usAction == COLLIDE_BOUNCE_SPAWN_ON_DEATH)) {
                uiSpawnsPerStep = m_uiMaxParticles;
            }
        }
    }
    // The work of a pre-run in n steps; it grows with n.
    const double dRecords = static_cast<double>(m_kStoredRecords.size());
    auto Work = [&](uint64_t n) {
        const double dStep = static_cast<double>(m_fPreRunTime) / static_cast<double>(n);
        double dBirths = 0.0;
        if ((GetFlags() >> EMIT_BY_LIFESPAN_BIT) & 1u) {
            if (m_fLifespan > 0.0f) dBirths = dStep / m_fLifespan * m_uiMaxParticles;
        } else {
            dBirths = dStep * m_fBirthRate;
        }
        if (!(dBirths >= 0.0)) dBirths = 0.0;
        dBirths = std::min(std::floor(std::min(dBirths, 1.0e12)) + 1.0,
                           static_cast<double>(m_uiMaxParticles));
        const double dMade = dRecords + static_cast<double>(n) * (dBirths + uiSpawnsPerStep);
        return static_cast<double>(n * uiMove) + dMade * dHolderWork;
    };
    // The most steps, up to the wanted count, whose work stays within the limit.
    uint64_t uiLow = 1, uiHigh = uiWanted;
    while (uiLow < uiHigh) {
        const uint64_t uiMid = (uiLow + uiHigh + 1) / 2;
        if (Work(uiMid) <= static_cast<double>(PRE_RUN_PARTICLE_STEPS)) uiLow = uiMid;
        else uiHigh = uiMid - 1;
    }
    return static_cast<uint32_t>(uiLow);
}

bool NiParticleSystemController::FindCollision(NiVec3& rkPosition, NiVec3& rkVelocity,
                                               float fStep, bool bSkipZero) {
    bool bHit = false;
    float fBestLeft = -1.0f;
    NiVec3 kBestPos, kBestVel;
    for (NiForce* p = m_spColliders; p; p = p->GetNext()) {
        NiVec3 kPos = rkPosition;
        NiVec3 kVel = rkVelocity;
        float fLeft = fStep;
        if (!p->Apply(kPos, kVel, fLeft, 0.0f)) continue;
        if (bSkipZero && fLeft == 0.0f) continue;
        if (!bHit || fLeft > fBestLeft) {
            bHit = true;
            fBestLeft = fLeft;
            kBestPos = kPos;
            kBestVel = kVel;
        }
    }
    if (bHit) {
        rkPosition = kBestPos + kBestVel * fBestLeft;
        rkVelocity = kBestVel;
    }
    return bHit;
}

void NiParticleSystemController::ApplyForces(NiVec3& rkPosition, NiVec3& rkVelocity, float fStep,
                                             float fKeyTime) {
    for (NiForce* p = m_spForces; p; p = p->GetNext()) {
        float fForceStep = fStep;
        p->Apply(rkPosition, rkVelocity, fForceStep, fKeyTime);
    }
}

NiParticleRecord NiParticleSystemController::TakeRecord(uint32_t i) const {
    NiParticleRecord kRecord;
    kRecord.m_fRotationSpeed = m_kRotationSpeeds[i];
    kRecord.m_fAge = m_kAges[i];
    kRecord.m_uiGeneration = m_kGenerations[i];
    kRecord.m_kPosition = PositionArray()[i];
    kRecord.m_kVelocity = m_kVelocities[i];
    kRecord.m_fAngle = m_kRotations[i].fAngle;
    kRecord.m_kAxis = m_kRotations[i].kAxis;
    return kRecord;
}

void NiParticleSystemController::MakeHolder(uint32_t i, NiAVObject* pkMesh, bool bCopy,
                                            const NiVec3& kPosition) {
    m_kHolders[i] = nullptr;
    m_kHolderBytes[i] = 0;
    // Holders hang under the target node; a particles target has none to hang them on.
    if (!pkMesh || !m_pkMeshParent || GetTarget() != m_pkMeshParent) return;
    if (HoldsTarget(pkMesh)) return;
    // The holder and the objects of the mesh copy count against the budget.
    const uint64_t uiBytes = (1 + (bCopy ? MeshObjects(pkMesh) : 0)) * MESH_OBJECT_BYTES;
    if (uiBytes > UINT32_MAX || !m_spBudget->Take(uiBytes)) return;
    NiRef<NiAVObject> spMesh = bCopy ? NiCastTo<NiAVObject>(pkMesh->MakeCopy()) : pkMesh;
    if (!spMesh) {
        m_spBudget->Give(uiBytes);
        return;
    }
    auto* pkHolder = new NiNode;
    pkHolder->InsertChild(spMesh);
    pkHolder->m_localTranslate = kPosition;
    const uint32_t uiEntry = m_pkMeshParent->GetFirstEmptyChildIndex();
    m_pkMeshParent->InsertChild(pkHolder);
    m_kHolderEntries[i] = uiEntry;
    pkHolder->RefreshPropertyState();
    pkHolder->RefreshEffectState();
    m_kHolders[i] = pkHolder;
    m_kHolderBytes[i] = static_cast<uint32_t>(uiBytes);
}

void NiParticleSystemController::ReleaseHolder(uint32_t i) {
    // A holder's parent is alive while it is set (a node clears it when it goes away).
    if (NiNode* pkHolder = m_kHolders[i]) {
        if (NiNode* pkParent = pkHolder->GetParent()) {
            // A node holds a child in one entry only: when the holder is still in the entry
            // it was put in, that is the entry RemoveChild would find by its search.
            const uint32_t uiEntry = m_kHolderEntries[i];
            if (pkParent->GetChildAt(uiEntry) == pkHolder) pkParent->RemoveChildAt(uiEntry);
            else pkParent->RemoveChild(pkHolder);
        }
        m_kHolders[i] = nullptr;
    }
    m_spBudget->Give(m_kHolderBytes[i]);
    m_kHolderBytes[i] = 0;
}

NiAVObject* NiParticleSystemController::CopyMeshForCopy(NiAVObject* pkMesh) {
    if (!pkMesh) return nullptr;
    const uint64_t uiBytes = MeshObjects(pkMesh) * MESH_OBJECT_BYTES;
    if (!m_spBudget->Take(uiBytes)) return nullptr;
    NiAVObject* pkCopy = NiCastTo<NiAVObject>(pkMesh->MakeCopy());
    if (pkCopy) m_uiMeshCopyBytes += uiBytes;
    else m_spBudget->Give(uiBytes);
    return pkCopy;
}

void NiParticleSystemController::ColourAndSize(uint32_t i) {
    NiParticlesData* pkData = nullptr;
    if (m_pkParticlesTarget && GetTarget() == m_pkParticlesTarget) {
        pkData = m_pkParticlesTarget->ParticlesData();
    }
    if (pkData && pkData->m_pColor && i < pkData->m_usVertices && m_spColorData &&
        m_spColorData->GetNumKeys() > 0) {
        pkData->m_pColor[i] = ParticleColour(m_kAges[i]);
    }
    if (m_fGrowTime != 0.0f || m_fFadeTime != 0.0f) {
        const float fFactor = SizeFactor(m_kAges[i], m_kGenerations[i]);
        if (pkData && pkData->m_pSizes && i < pkData->m_usVertices) {
            pkData->m_pSizes[i] = fFactor;
        } else if (m_kHolders[i]) {
            m_kHolders[i]->m_fLocalScale = std::fabs(fFactor);
        }
    }
}

float NiParticleSystemController::SizeFactor(float fAge, uint32_t uiGeneration) const {
    if (uiGeneration == 0 && m_fGrowTime != 0.0f && fAge <= m_fGrowTime) {
        return std::max(fAge, 0.0f) / m_fGrowTime;
    }
    if (uiGeneration < m_uiMaxGenerations || m_fFadeTime == 0.0f ||
        fAge <= m_fLifespan - m_fFadeTime) {
        return 1.0f;
    }
    return 1.0f - (std::min(fAge, m_fLifespan) - (m_fLifespan - m_fFadeTime)) / m_fFadeTime;
}

NiRgba NiParticleSystemController::ParticleColour(float fAge) {
    if (!m_spColorData || m_spColorData->GetNumKeys() == 0) return NiRgba(1, 1, 1, 1);
    const float fT = m_fLifespan != 0.0f ? fAge / m_fLifespan : 0.0f;
    NiRgba kColour = NiColorKeyTable::Evaluate(fT, m_spColorData->GetKeys(),
                                               m_spColorData->GetKeyType(),
                                               m_spColorData->GetNumKeys(), m_uiColorCursor);
    kColour.r = std::clamp(kColour.r, 0.0f, 1.0f);
    kColour.g = std::clamp(kColour.g, 0.0f, 1.0f);
    kColour.b = std::clamp(kColour.b, 0.0f, 1.0f);
    kColour.a = std::clamp(kColour.a, 0.0f, 1.0f);
    return kColour;
}

void NiParticleSystemController::RemoveParticle(uint32_t i) {
    if (i >= m_uiLiveCount) return;
    ReleaseHolder(i);
    const uint32_t uiLast = m_uiLiveCount - 1;
    if (i != uiLast) {
        NiVec3* pkPositions = PositionArray();
        m_kAges[i] = m_kAges[uiLast];
        m_kGenerations[i] = m_kGenerations[uiLast];
        pkPositions[i] = pkPositions[uiLast];
        m_kVelocities[i] = m_kVelocities[uiLast];
        m_kRotations[i] = m_kRotations[uiLast];
        m_kRotationSpeeds[i] = m_kRotationSpeeds[uiLast];
        m_kHolders[i] = std::move(m_kHolders[uiLast]);
        m_kHolders[uiLast] = nullptr;
        m_kHolderBytes[i] = m_kHolderBytes[uiLast];
        m_kHolderBytes[uiLast] = 0;
        m_kHolderEntries[i] = m_kHolderEntries[uiLast];
    }
    m_uiLiveCount = uiLast;
}

void NiParticleSystemController::SpawnFromRecord(const NiParticleRecord& kRecord) {
    if (kRecord.m_uiGeneration >= m_uiMaxGenerations) return;
    // Full arrays take no further particle.
    if (m_uiLiveCount >= m_uiMaxParticles) return;
    const uint32_t i = m_uiLiveCount;
    m_kAges[i] = kRecord.m_fAge - m_fLifespan;
    m_kGenerations[i] = kRecord.m_uiGeneration + 1;
    PositionArray()[i] = kRecord.m_kPosition;
    m_kVelocities[i] = kRecord.m_kVelocity;
    m_kRotations[i] = {kRecord.m_fAngle, kRecord.m_kAxis};
    m_kRotationSpeeds[i] = kRecord.m_fRotationSpeed;
    if (m_spTemplateMesh) {
        NiAVObject* pkMesh = m_spTemplateMesh;
        if (!m_kGenerationMeshes.empty()) {
            const size_t uiMesh =
                std::min<size_t>(m_kGenerations[i] - 1, m_kGenerationMeshes.size() - 1);
            pkMesh = m_kGenerationMeshes[uiMesh];
        }
        MakeHolder(i, pkMesh, true, kRecord.m_kPosition);
        if (m_kHolders[i]) m_kHolders[i]->m_localRotate.MakeRotation(kRecord.m_fAngle, kRecord.m_kAxis);
    }
    ColourAndSize(i);
    ++m_uiLiveCount;
    UpdateTargetData(false);
}

void NiParticleSystemController::AddFromRecord(const NiParticleRecord& kRecord) {
    if (m_uiLiveCount >= m_uiMaxParticles) return;
    const uint32_t i = m_uiLiveCount;
    PositionArray()[i] = kRecord.m_kPosition;
    const float fU = RandomUnit();
    m_kVelocities[i] =
        kRecord.m_kVelocity * (fU * m_fSpeedSpread - m_fSpeedSpread * 0.5f + m_fSpeed);
    m_kRotations[i] = {kRecord.m_fAngle, kRecord.m_kAxis};
    m_kRotationSpeeds[i] = kRecord.m_fRotationSpeed;
    m_kAges[i] = 0.0f;
    m_kGenerations[i] = 0;
    if (kRecord.m_spMesh) MakeHolder(i, kRecord.m_spMesh, false, kRecord.m_kPosition);
    else MakeHolder(i, m_spTemplateMesh, true, kRecord.m_kPosition);
    ++m_uiLiveCount;
    UpdateTargetData(false);
}

void NiParticleSystemController::Simulate(float fKeyTime) {
    const float t = fKeyTime - m_fLastUpdateTime;
    NiMat3 kD = NiMat3::Identity;
    NiVec3 kShift;
    float fRatio = 1.0f;
    const bool bWorld = (GetFlags() >> WORLD_SPACE_BIT) & 1u;

    // 1. Carry particles, forces and colliders against the target's motion.
    if (bWorld) {
        NiMat3 kR1;
        NiVec3 kT1;
        float fS1 = 1.0f;
        TargetWorld(kR1, kT1, fS1);
        kD = kR1.TransposeTimes(m_kPrevRotation);
        if (fS1 >= MIN_SCALE) {
            fRatio = m_fPrevScale / fS1;
            kShift = kR1.Transpose() * (m_kPrevTranslation - kT1) / fS1;
        } else {
            fRatio = 0.0f;
            kShift = NiVec3();
        }
        m_kPrevRotation = kR1;
        m_kPrevTranslation = kT1;
        m_fPrevScale = fS1;
        for (NiForce* p = m_spColliders; p; p = p->GetNext()) p->Transform(kD, kShift, fRatio);
        for (NiForce* p = m_spForces; p; p = p->GetNext()) p->Transform(kD, kShift, fRatio);
    }

    const uint16_t usAction = GetCollisionAction();
    // Spawns per step are bounded by the capacity, so that a chain of die-and-spawn
    // particles with a huge generation limit cannot keep one step busy.
    uint32_t uiSpawnBudget = m_uiMaxParticles;
    auto Spawn = [&](const NiParticleRecord& kRecord) {
        if (uiSpawnBudget == 0) return;
        --uiSpawnBudget;
        SpawnFromRecord(kRecord);
    };

    // 2. Deaths of age; their next generation is spawned once the dead are gone.
    std::vector<NiParticleRecord> kDead;
    for (uint32_t i = 0; i < m_uiLiveCount;) {
        if (m_kAges[i] + t > m_fLifespan) {
            if (usAction == COLLIDE_BOUNCE_SPAWN_ON_DEATH) kDead.push_back(TakeRecord(i));
            RemoveParticle(i);
        } else {
            ++i;
        }
    }
    for (const NiParticleRecord& kRecord : kDead) Spawn(kRecord);

    // 3. Move, collide, turn, push, age, colour and size the live particles.
    NiVec3* pkPositions = PositionArray();
    for (uint32_t i = 0; i < m_uiLiveCount;) {
        NiVec3& rkPos = pkPositions[i];
        NiVec3& rkVel = m_kVelocities[i];
        if (bWorld) {
            rkPos = kD * rkPos * fRatio + kShift;
            rkVel = kD * rkVel * fRatio;
        }
        const bool bHit = FindCollision(rkPos, rkVel, t, false);
        Rotation& rkRot = m_kRotations[i];
        if (m_kHolders[i]) m_kHolders[i]->m_localRotate.MakeRotation(rkRot.fAngle, rkRot.kAxis);
        rkRot.fAngle += t * m_kRotationSpeeds[i];
        if (rkRot.fAngle > NiTwoPi) rkRot.fAngle -= NiTwoPi;
        if (!bHit) {
            rkPos += rkVel * t;
        } else if (usAction == COLLIDE_DIE || usAction == COLLIDE_DIE_AND_SPAWN) {
            NiParticleRecord kRecord = TakeRecord(i);
            RemoveParticle(i);
            if (usAction == COLLIDE_DIE_AND_SPAWN) Spawn(kRecord);
            continue;
        }
        ApplyForces(rkPos, rkVel, t, fKeyTime);
        if (m_kHolders[i]) m_kHolders[i]->m_localTranslate = rkPos;
        m_kAges[i] += t;
        ColourAndSize(i);
        ++i;
    }

    // 4. How many to emit.
    uint32_t uiEmit = 0;
    if (m_fEmitStopTime != -1.0f && fKeyTime > m_fEmitStopTime) {
        m_fEmitRemainder = 0.0f;
    } else {
        float fWanted = 0.0f;
        if ((GetFlags() >> EMIT_BY_LIFESPAN_BIT) & 1u) {
            // A lifespan of 0 gives no rate to emit by.
            if (m_fLifespan > 0.0f) fWanted = t / m_fLifespan * static_cast<float>(m_uiMaxParticles);
        } else {
            fWanted = t * m_fBirthRate;
        }
        const float fTotal = fWanted + m_fEmitRemainder;
        const uint32_t uiFree = m_uiMaxParticles - m_uiLiveCount;
        if (!(fTotal >= 0.0f)) {
            m_fEmitRemainder = 0.0f;
        } else if (fTotal >= static_cast<float>(uiFree) + 1.0f) {
            uiEmit = uiFree;
            m_fEmitRemainder = 0.0f;
        } else {
            uiEmit = static_cast<uint32_t>(fTotal);
            m_fEmitRemainder = fTotal - static_cast<float>(uiEmit);
            if (uiEmit > uiFree) {
                uiEmit = uiFree;
                m_fEmitRemainder = 0.0f;
            }
        }
    }

    // 5. The new particles, at the end of the live ones. Particles of the next
    // generation that they spawn wait until the step's new particles are in place.
    pkPositions = PositionArray();
    std::vector<NiParticleRecord> kSpawned;
    const uint16_t usMode = GetEmitterMode();
    const uint16_t usRotationMode = GetRotationMode();
    for (uint32_t j = 0; j < uiEmit;) {
        const uint32_t i = m_uiLiveCount + j;
        const float fAge = t - RandomUnit() * t;
        const float fSpeedOffset = RandomUnit() * m_fSpeedSpread - m_fSpeedSpread * 0.5f;
        NiVec3 kVel;
        bool bScale = true;
        if (usMode == 0) {
            const float s = m_fSpeedSpread;
            const float fX = RandomUnit() * s - s * 0.5f;
            const float fY = RandomUnit() * s - s * 0.5f;
            const float fZ = s * 0.5f - RandomUnit() * s - m_fSpeed;
            kVel = NiVec3(fX, fY, fZ);
            bScale = false;
        } else if (usMode == 1 && usRotationMode == 3) {
            const float fDecl = RandomSigned() * m_fDeclinationSpread + m_fDeclination;
            const float fPlanar = RandomSigned() * m_fPlanarAngleSpread + m_fPlanarAngle;
            kVel = NiVec3(std::sin(fPlanar) * std::sin(fDecl), std::cos(fPlanar) * std::sin(fDecl),
                          std::cos(fDecl));
            kVel.x *= (1.0f + RandomSigned() * fSpeedOffset) * m_fSpeed;
            kVel.y *= (1.0f + RandomSigned() * fSpeedOffset) * m_fSpeed;
            kVel.z *= (1.0f + RandomSigned() * fSpeedOffset) * m_fSpeed;
            bScale = false;
        } else if (usMode == 1) {
            float fJ1 = 0.0f, fJ2 = 0.0f;
            if (m_fDirectionJitter != 0.0f) {
                fJ1 = JITTER - RandomUnit() * 2.0f * JITTER;
                fJ2 = JITTER - RandomUnit() * 2.0f * JITTER;
            }
            kVel = m_kEmitterAxis + m_kSideAxis1 * fJ1 + m_kSideAxis2 * fJ2;
        } else {
            const float fX = 0.5f - RandomUnit();
            const float fY = 0.5f - RandomUnit();
            const float fZ = 0.5f - RandomUnit();
            kVel = NiVec3(fX, fY, fZ);
        }
        if (bScale) {
            kVel.NormalizeInPlace();
            kVel *= m_fSpeed + fSpeedOffset;
        }

        NiVec3 kAxis = m_kRotationAxis;
        if (m_uiFixedRotationAxis == 0) {
            const float fX = RandomSigned();
            const float fY = RandomSigned();
            const float fZ = RandomSigned();
            kAxis = NiVec3(fX, fY, fZ);
            kAxis.NormalizeInPlace();
        }
        const float fAngle = usRotationMode == 1 ? RandomUnit() * NiTwoPi : 0.0f;
        const float fPeriod = (1.0f + RandomUnit() * m_fRotationPeriodSpread) * m_fRotationPeriod;
        const float fTurnSpeed = std::fabs(fPeriod) >= MIN_PERIOD ? NiTwoPi / fPeriod : 0.0f;
        const float fPX = RandomUnit() * m_fEmitterWidth - m_fEmitterWidth * 0.5f;
        const float fPY = RandomUnit() * m_fEmitterHeight - m_fEmitterHeight * 0.5f;
        NiVec3 kPos(fPX, fPY, 0.0f);

        m_kAges[i] = fAge;
        m_kGenerations[i] = 0;
        m_kRotations[i] = {fAngle, kAxis};
        m_kRotationSpeeds[i] = fTurnSpeed;

        const bool bHit = FindCollision(kPos, kVel, fAge, true);
        if (!bHit) {
            kPos += kVel * fAge;
        } else if (usAction == COLLIDE_DIE || usAction == COLLIDE_DIE_AND_SPAWN) {
            if (usAction == COLLIDE_DIE_AND_SPAWN) {
                pkPositions[i] = kPos;
                m_kVelocities[i] = kVel;
                kSpawned.push_back(TakeRecord(i));
            }
            --uiEmit;
            continue;
        }
        ApplyForces(kPos, kVel, fAge, fKeyTime);
        pkPositions[i] = kPos;
        m_kVelocities[i] = kVel;
        MakeHolder(i, m_spTemplateMesh, true, kPos);
        ColourAndSize(i);
        ++j;
    }

    // 6. The new particles join the live ones; then their spawns.
    m_uiLiveCount += uiEmit;
    for (const NiParticleRecord& kRecord : kSpawned) Spawn(kRecord);
    UpdateTargetData(true);
}

// ------------------------------------------------------------------------ record

namespace {

void ReadRecord(NiStream& kStream, NiParticleRecord& rkRecord, uint32_t& ruiMesh) {
    kStream.ReadFloat(rkRecord.m_fRotationSpeed);
    kStream.ReadFloat(rkRecord.m_fAge);
    kStream.ReadUInt32(rkRecord.m_uiGeneration);
    rkRecord.m_kPosition.ReadFromStream(kStream);
    rkRecord.m_kVelocity.ReadFromStream(kStream);
    kStream.ReadLinkId(ruiMesh);
    kStream.ReadFloat(rkRecord.m_fAngle);
    rkRecord.m_kAxis.ReadFromStream(kStream);
}

void WriteRecord(NiStream& kStream, const NiParticleRecord& kRecord) {
    kStream.WriteFloat(kRecord.m_fRotationSpeed);
    kStream.WriteFloat(kRecord.m_fAge);
    kStream.WriteUInt32(kRecord.m_uiGeneration);
    kRecord.m_kPosition.WriteToStream(kStream);
    kRecord.m_kVelocity.WriteToStream(kStream);
    kStream.WriteLinkId(kRecord.m_spMesh);
    kStream.WriteFloat(kRecord.m_fAngle);
    kRecord.m_kAxis.WriteToStream(kStream);
}

// Forces of a chain from its tail to its head: read back, each pushed at the head, they
// rebuild the chain in the same order.
void WriteChain(NiStream& kStream, NiForce* pkHead) {
    std::vector<NiForce*> kForces = ChainOf(pkHead);
    kStream.WriteUInt32(static_cast<uint32_t>(kForces.size()));
    for (auto it = kForces.rbegin(); it != kForces.rend(); ++it) kStream.WriteLinkId(*it);
}

}  // namespace

void NiParticleSystemController::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    auto* pkRecord = dynamic_cast<NiParticleSystemLinkRecord*>(kStream.GetCurrentLinkRecord());
    NiParticleSystemLinkRecord kScratch;
    if (!pkRecord) pkRecord = &kScratch;

    uint32_t uiMax = 0;
    kStream.ReadUInt32(uiMax);
    if (uiMax > MAX_PARTICLE_CAPACITY) {
        kStream.Fail(NI_STREAM_BAD_VALUE, "NiParticleSystemController maximum particles above 65535");
        return;
    }
    SetMaxParticles(uiMax);
    kStream.ReadFloat(m_fSize);
    kStream.ReadFloat(m_fSpeed);
    kStream.ReadFloat(m_fSpeedSpread);
    kStream.ReadFloat(m_fLifespan);
    kStream.ReadFloat(m_afSpare[1]);
    kStream.ReadFloat(m_fBirthRate);
    kStream.ReadFloat(m_fEmitterWidth);
    kStream.ReadFloat(m_fEmitterHeight);
    kStream.ReadFloat(m_afSpare[0]);
    kStream.ReadFloat(m_afSpare[2]);
    kStream.ReadFloat(m_afSpare[3]);
    kStream.ReadFloat(m_fDirectionJitter);
    NiVec3 kAxis;
    kAxis.ReadFromStream(kStream);
    SetEmitterAxis(kAxis);
    kStream.ReadUInt32(m_uiMaxGenerations);
    kStream.ReadFloat(m_fRotationPeriod);
    kStream.ReadFloat(m_fRotationPeriodSpread);
    kStream.ReadUInt32(m_uiFixedRotationAxis);
    kStream.ReadFloat(m_fSpareValue);
    m_kRotationAxis.ReadFromStream(kStream);
    kStream.ReadFloat(m_fPreRunTime);
    kStream.ReadFloat(m_fEmitStopTime);
    kStream.ReadFloat(m_fDeclinationSpread);
    kStream.ReadFloat(m_fDeclination);
    kStream.ReadFloat(m_fPlanarAngleSpread);
    kStream.ReadFloat(m_fPlanarAngle);
    kStream.ReadLinkId(pkRecord->m_uiTemplateMesh);
    if (pkRecord->m_uiTemplateMesh != 0) {
        if (!ReadIdList(kStream, pkRecord->m_kGenerationMeshes, "mesh count")) return;
        SetMeshCount(static_cast<uint32_t>(pkRecord->m_kGenerationMeshes.size()));
    }
    uint32_t uiHasRecords = 0;
    kStream.ReadUInt32(uiHasRecords);
    if (uiHasRecords != 0) {
        if (!kStream.CheckCount(uiMax, RECORD_STREAM_BYTES, "stored particle count")) return;
        // A pool the budget left empty keeps no records; their bytes are read all the same.
        const bool bKeep = m_uiMaxParticles == uiMax;
        std::vector<NiParticleRecord> kRecords(bKeep ? uiMax : 0);
        pkRecord->m_kRecordMeshes.assign(bKeep ? uiMax : 0, 0);
        NiParticleRecord kSkipped;
        uint32_t uiSkippedMesh = 0;
        for (uint32_t i = 0; i < uiMax; ++i) {
            if (bKeep) ReadRecord(kStream, kRecords[i], pkRecord->m_kRecordMeshes[i]);
            else ReadRecord(kStream, kSkipped, uiSkippedMesh);
        }
        m_kStoredRecords = std::move(kRecords);
    }
    if (!ReadIdList(kStream, pkRecord->m_kForces, "force count")) return;
    if (!ReadIdList(kStream, pkRecord->m_kColliders, "collider count")) return;
    kStream.ReadLinkId(pkRecord->m_uiColorData);
    kStream.ReadFloat(m_fGrowTime);
    kStream.ReadFloat(m_fFadeTime);
}

void NiParticleSystemController::ResolveLinks(NiStream& kStream) {
    NiTimeController::ResolveLinks(kStream);
    auto* pkRecord = dynamic_cast<NiParticleSystemLinkRecord*>(kStream.GetCurrentLinkRecord());
    if (!pkRecord) return;
    m_spTemplateMesh = kStream.LookupLinkAs<NiAVObject>(pkRecord->m_uiTemplateMesh);
    if (m_spTemplateMesh) {
        for (size_t i = 0; i < pkRecord->m_kGenerationMeshes.size() && i < m_kGenerationMeshes.size(); ++i) {
            m_kGenerationMeshes[i] = kStream.LookupLinkAs<NiAVObject>(pkRecord->m_kGenerationMeshes[i]);
        }
    }
    for (size_t i = 0; i < pkRecord->m_kRecordMeshes.size() && i < m_kStoredRecords.size(); ++i) {
        m_kStoredRecords[i].m_spMesh = kStream.LookupLinkAs<NiAVObject>(pkRecord->m_kRecordMeshes[i]);
    }
    auto Chain = [&](const std::vector<uint32_t>& kIds, NiRef<NiForce>& rspHead) {
        for (uint32_t uiId : kIds) {
            NiForce* pkForce = kStream.LookupLinkAs<NiForce>(uiId);
            if (!pkForce) continue;
            // A force in two chains (or twice in one) would link the chains into a loop.
            if (pkForce->IsChained()) {
                kStream.Fail(NI_STREAM_BAD_VALUE, "NiForce named by two particle chains");
                return;
            }
            PushForce(rspHead, pkForce);
        }
    };
    Chain(pkRecord->m_kForces, m_spForces);
    Chain(pkRecord->m_kColliders, m_spColliders);
    SetColorData(kStream.LookupLinkAs<NiColorData>(pkRecord->m_uiColorData));
}

bool NiParticleSystemController::CollectForWrite(NiStream& kStream) {
    if (!NiTimeController::CollectForWrite(kStream)) return false;
    if (m_spTemplateMesh) {
        m_spTemplateMesh->CollectForWrite(kStream);
        for (NiAVObject* pkMesh : m_kGenerationMeshes) {
            if (pkMesh) pkMesh->CollectForWrite(kStream);
        }
    }
    for (const NiParticleRecord& kRecord : m_kStoredRecords) {
        if (kRecord.m_spMesh) kRecord.m_spMesh->CollectForWrite(kStream);
    }
    for (NiForce* p = m_spForces; p; p = p->GetNext()) p->CollectForWrite(kStream);
    for (NiForce* p = m_spColliders; p; p = p->GetNext()) p->CollectForWrite(kStream);
    if (m_spColorData) m_spColorData->CollectForWrite(kStream);
    return true;
}

void NiParticleSystemController::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteUInt32(m_uiMaxParticles);
    kStream.WriteFloat(m_fSize);
    kStream.WriteFloat(m_fSpeed);
    kStream.WriteFloat(m_fSpeedSpread);
    kStream.WriteFloat(m_fLifespan);
    kStream.WriteFloat(m_afSpare[1]);
    kStream.WriteFloat(m_fBirthRate);
    kStream.WriteFloat(m_fEmitterWidth);
    kStream.WriteFloat(m_fEmitterHeight);
    kStream.WriteFloat(m_afSpare[0]);
    kStream.WriteFloat(m_afSpare[2]);
    kStream.WriteFloat(m_afSpare[3]);
    kStream.WriteFloat(m_fDirectionJitter);
    m_kEmitterAxis.WriteToStream(kStream);
    kStream.WriteUInt32(m_uiMaxGenerations);
    kStream.WriteFloat(m_fRotationPeriod);
    kStream.WriteFloat(m_fRotationPeriodSpread);
    kStream.WriteUInt32(m_uiFixedRotationAxis);
    kStream.WriteFloat(m_fSpareValue);
    m_kRotationAxis.WriteToStream(kStream);
    kStream.WriteFloat(m_fPreRunTime);
    kStream.WriteFloat(m_fEmitStopTime);
    kStream.WriteFloat(m_fDeclinationSpread);
    kStream.WriteFloat(m_fDeclination);
    kStream.WriteFloat(m_fPlanarAngleSpread);
    kStream.WriteFloat(m_fPlanarAngle);
    kStream.WriteLinkId(m_spTemplateMesh);
    if (kStream.GetLinkIdFor(m_spTemplateMesh) != 0) {
        kStream.WriteUInt32(static_cast<uint32_t>(m_kGenerationMeshes.size()));
        for (NiAVObject* pkMesh : m_kGenerationMeshes) kStream.WriteLinkId(pkMesh);
    }
    // Records are stored one per particle of capacity, or not at all.
    const bool bRecords = !m_kStoredRecords.empty() && m_kStoredRecords.size() == m_uiMaxParticles;
    kStream.WriteUInt32(bRecords ? 1u : 0u);
    if (bRecords) {
        for (const NiParticleRecord& kRecord : m_kStoredRecords) WriteRecord(kStream, kRecord);
    }
    WriteChain(kStream, m_spForces);
    WriteChain(kStream, m_spColliders);
    kStream.WriteLinkId(m_spColorData);
    kStream.WriteFloat(m_fGrowTime);
    kStream.WriteFloat(m_fFadeTime);
}

NiObject* NiParticleSystemController::CreateCopy() {
    auto* pkCopy = new NiParticleSystemController;
    CopyMembers(pkCopy);
    pkCopy->SetFlagField(GetFlags() >> 4, OWN_FLAG_BITS >> 4, 4);
    pkCopy->m_fSize = m_fSize;
    pkCopy->m_fSpeed = m_fSpeed;
    pkCopy->m_fSpeedSpread = m_fSpeedSpread;
    pkCopy->m_fLifespan = m_fLifespan;
    pkCopy->m_fBirthRate = m_fBirthRate;
    pkCopy->m_fEmitterWidth = m_fEmitterWidth;
    pkCopy->m_fEmitterHeight = m_fEmitterHeight;
    for (int i = 0; i < 4; ++i) pkCopy->m_afSpare[i] = m_afSpare[i];
    pkCopy->m_fDirectionJitter = m_fDirectionJitter;
    pkCopy->m_uiMaxGenerations = m_uiMaxGenerations;
    pkCopy->m_fRotationPeriod = m_fRotationPeriod;
    pkCopy->m_fRotationPeriodSpread = m_fRotationPeriodSpread;
    pkCopy->m_uiFixedRotationAxis = m_uiFixedRotationAxis;
    pkCopy->m_fSpareValue = m_fSpareValue;
    pkCopy->m_kRotationAxis = m_kRotationAxis;
    pkCopy->m_fPreRunTime = m_fPreRunTime;
    pkCopy->m_fEmitStopTime = m_fEmitStopTime;
    pkCopy->m_fDeclinationSpread = m_fDeclinationSpread;
    pkCopy->m_fDeclination = m_fDeclination;
    pkCopy->m_fPlanarAngleSpread = m_fPlanarAngleSpread;
    pkCopy->m_fPlanarAngle = m_fPlanarAngle;
    pkCopy->m_fGrowTime = m_fGrowTime;
    pkCopy->m_fFadeTime = m_fFadeTime;
    // The copy's pool and mesh copies come out of the same budget as this one's.
    pkCopy->m_spBudget = m_spBudget;
    pkCopy->SetMeshCount(GetMeshCount());
    pkCopy->SetMaxParticles(m_uiMaxParticles);
    pkCopy->SetEmitterAxis(m_kEmitterAxis);
    if (m_spColorData) pkCopy->SetColorData(static_cast<NiColorData*>(m_spColorData->CreateCopy()));
    if (m_spForces) {
        auto* pkForces = static_cast<NiForce*>(m_spForces->MakeCopy());
        pkForces->SetChained(true);
        pkCopy->m_spForces = pkForces;
    }
    if (m_spColliders) {
        auto* pkColliders = static_cast<NiForce*>(m_spColliders->MakeCopy());
        pkColliders->SetChained(true);
        pkCopy->m_spColliders = pkColliders;
    }
    pkCopy->m_spTemplateMesh = pkCopy->CopyMeshForCopy(m_spTemplateMesh);
    for (size_t i = 0; i < m_kGenerationMeshes.size(); ++i) {
        pkCopy->m_kGenerationMeshes[i] = pkCopy->CopyMeshForCopy(m_kGenerationMeshes[i]);
    }
    // A copy whose pool the budget left empty has no room for the records either.
    if (pkCopy->m_uiMaxParticles == m_uiMaxParticles) {
        std::vector<NiParticleRecord> kRecords = m_kStoredRecords;
        for (NiParticleRecord& rkRecord : kRecords) {
            rkRecord.m_spMesh = pkCopy->CopyMeshForCopy(rkRecord.m_spMesh);
        }
        pkCopy->m_kStoredRecords = std::move(kRecords);
    }
    // Bind without resizing: the copy keeps the source's capacity.
    NiObjectNET* pkTarget = pkCopy->GetTarget();
    pkCopy->m_pkParticlesTarget = NiCastTo<NiParticles>(pkTarget);
    pkCopy->m_pkMeshParent = pkCopy->m_pkParticlesTarget ? nullptr : NiCastTo<NiNode>(pkTarget);
    return pkCopy;
}

bool NiParticleSystemController::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTimeController::IsEqualTo(pkOther)) return false;
    const auto* pkP = NiCastTo<NiParticleSystemController>(pkOther);
    if (!pkP) return false;
    if (m_uiMaxParticles != pkP->m_uiMaxParticles || GetMeshCount() != pkP->GetMeshCount() ||
        (GetFlags() & OWN_FLAG_BITS) != (pkP->GetFlags() & OWN_FLAG_BITS))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (m_afSpare[i] != pkP->m_afSpare[i]) return false;
    }
    if (m_fSize != pkP->m_fSize || m_fSpeed != pkP->m_fSpeed ||
        m_fSpeedSpread != pkP->m_fSpeedSpread || m_fLifespan != pkP->m_fLifespan ||
        m_fBirthRate != pkP->m_fBirthRate || m_fEmitterWidth != pkP->m_fEmitterWidth ||
        m_fEmitterHeight != pkP->m_fEmitterHeight || m_fDirectionJitter != pkP->m_fDirectionJitter ||
        !(m_kEmitterAxis == pkP->m_kEmitterAxis) || m_uiMaxGenerations != pkP->m_uiMaxGenerations ||
        m_fRotationPeriod != pkP->m_fRotationPeriod ||
        m_fRotationPeriodSpread != pkP->m_fRotationPeriodSpread ||
        m_uiFixedRotationAxis != pkP->m_uiFixedRotationAxis || m_fSpareValue != pkP->m_fSpareValue ||
        !(m_kRotationAxis == pkP->m_kRotationAxis) || m_fPreRunTime != pkP->m_fPreRunTime ||
        m_fEmitStopTime != pkP->m_fEmitStopTime || m_fDeclinationSpread != pkP->m_fDeclinationSpread ||
        m_fDeclination != pkP->m_fDeclination || m_fPlanarAngleSpread != pkP->m_fPlanarAngleSpread ||
        m_fPlanarAngle != pkP->m_fPlanarAngle || m_fGrowTime != pkP->m_fGrowTime ||
        m_fFadeTime != pkP->m_fFadeTime)
        return false;
    const NiColorData* pkA = m_spColorData;
    const NiColorData* pkB = pkP->m_spColorData;
    if (!pkA || !pkB) return !pkA && !pkB;
    return pkA->IsEqualTo(pkB);
}

void NiParticleSystemController::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTimeController::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiParticleSystemController"));
}

void NiParticleSystemController::ForEachUnownedLink(
    const std::function<void(const NiObject*)>& kVisit) const {
    if (m_pkMeshParent) kVisit(m_pkMeshParent);
}
