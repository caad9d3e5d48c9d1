// NiIKController: turns a scene node into an inverse-kinematics joint with up to six
// degrees of freedom (translation along and rotation about its frame's axes), limits,
// soft limits, springs and damping, and a cached world transform that the solvers move
// without a scene update.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/animation/NiIKGoal.h"
#include "engine/animation/NiIKMaster.h"
#include "engine/core/NiMat3.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/NiVec3.h"

class NiAVObject;

class NiIKController : public NiTimeController {
    NI_DECLARE_CLASS(NiIKController)
    NI_DECLARE_CREATE_FUNCTION
public:
    static constexpr uint32_t DOF_COUNT = 6;
    // DOF numbers: 0-2 translation along X, Y, Z; 3-5 rotation about X, Y, Z.
    static constexpr uint32_t NO_DOF = 6;
    static constexpr uint8_t WORLD_VALID_BIT = 0x01;
    static constexpr uint8_t COMPARED_STATE_BIT = 0x02;
    // Largest rotation per step: 16 degrees.
    static constexpr float MAX_ROTATION_STEP_FRACTION = 0.0888889f;
    // Ranges narrower than this have no room for a soft limit.
    static constexpr float MIN_SOFT_RANGE = 0.00001f;

    NiIKController();
    ~NiIKController() override;

    // --- Degrees of freedom.
    uint8_t GetDofMask() const { return m_ucDofMask; }
    void SetDofMask(uint8_t ucMask);
    uint8_t GetDofCount() const { return m_ucDofCount; }
    // The DOF number of the n-th enabled DOF (NO_DOF when there is none).
    uint32_t DofAt(uint32_t n) const;

    // --- Links.
    NiIKMaster* GetMaster() const { return m_spMaster; }
    void SetMaster(NiIKMaster* pkMaster) { m_spMaster = pkMaster; }
    NiIKGoal* GetGoal() const { return m_spGoal; }
    void SetGoal(NiIKGoal* pkGoal) { m_spGoal = pkGoal; }
    // The NiIKController of the same master on the target's parent node (the last one in
    // list order), found afresh each time so that it always matches the scene.
    NiIKController* GetParentIK() const;
    // Goals whose effector is this joint or lies below it (rebuilt by every solve).
    std::vector<NiIKGoal*>& GoalList() { return m_kGoalList; }
    NiAVObject* GetTargetObject() const;

    // --- Cached world transform.
    const NiMat3& GetCachedRotation() const { return m_kWorldRotation; }
    const NiVec3& GetCachedPosition() const { return m_kWorldPosition; }
    float GetCachedScale() const { return m_fWorldScale; }
    bool IsWorldValid() const { return (m_ucState & WORLD_VALID_BIT) != 0; }
    void SetCachedWorld(const NiMat3& kRotation, const NiVec3& kPosition);
    // Column i of the parent frame's rotation (parent joint, else parent node, else own).
    NiVec3 ParentAxis(uint32_t i) const;
    float ParentScale() const;
    NiVec3 OwnAxis(uint32_t i) const { return m_kWorldRotation.GetColumn(static_cast<int>(i)); }
    // From the parent frame down through every joint below.
    void RecomputeWorld();
    void PropagateWorld(const NiMat3& kR, const NiVec3& kP, float fS);
    void EnsureWorld();
    void InvalidateWorld();
    void ClearGoalLists();

    // --- Solver steps.
    // Applies one delta per enabled DOF (spring, damping, limits, soft limits; rotations
    // at most 16 degrees) to the target's local transform; with a goal list the cached
    // transforms of this joint and of the goals' effectors follow. The deltas are left
    // holding what was applied. pkWorldShift and pkWorldTurn, when given, receive the
    // world-space translation and rotation that the joint and everything below it moved by.
    virtual void ApplyDeltas(float* pfDeltas, const std::vector<NiIKGoal*>* pkGoals,
                             NiVec3* pkWorldShift = nullptr, NiMat3* pkWorldTurn = nullptr);
    // Per enabled DOF a linear and an angular column for the goal's effector.
    virtual void JacobianColumns(const NiIKGoal* pkGoal, const NiVec3*& rpkLinear,
                                 const NiVec3*& rpkAngular);
    // Nothing to link: the parent joint is looked up when needed.
    virtual void LinkNeighbours() {}

    // --- Controller slots.
    // The chain's root joint (no parent joint) runs its master's solve.
    void AdvanceTo(float fTime) override;
    // Clamped controllers map times before or after their key range to -FLT_MAX or
    // +FLT_MAX.
    float ComputeLocalTime(float fTime) override;
    bool AcceptsTarget(NiObjectNET* pkObject) override;
    void AfterLinks(NiStream& kStream) override;

    // A copy of a scene carries no joints.
    NiObject* CreateCopy() override { return nullptr; }
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    // The goal's object, which the goal names without holding it.
    void ForEachUnownedLink(const std::function<void(const NiObject*)>& kVisit) const override;

    // --- Parameters (per DOF number).
    float m_afLower[DOF_COUNT] = {};
    float m_afUpper[DOF_COUNT] = {};
    float m_afSpringTarget[DOF_COUNT] = {};
    float m_afSpringGain[DOF_COUNT] = {1, 1, 1, 1, 1, 1};
    float m_afDamping[DOF_COUNT] = {};
    uint32_t m_uiChainIndex = 0;
    uint8_t m_ucLimitMask = 0;
    uint8_t m_ucSoftLimitMask = 0;
    uint8_t m_ucSpringMask = 0;
    uint8_t m_ucState = 0;
    NiVec3 m_kRestTranslation;
    NiMat3 m_kRestRotation = NiMat3::Identity;

private:
    // Spring, damping, limit and soft limit of one DOF at the current value c.
    float ShapeDelta(uint32_t uiDof, float fDelta, float fCurrent, float* pfNewValue) const;
    void ParentFrame(NiMat3& rkR, NiVec3& rkP, float& rfS) const;

    uint8_t m_ucDofMask = 0;
    uint8_t m_ucDofCount = 0;
    NiRef<NiIKMaster> m_spMaster;
    NiRef<NiIKGoal> m_spGoal;
    std::vector<NiVec3> m_kJacobian;
    std::vector<NiIKGoal*> m_kGoalList;
    NiMat3 m_kWorldRotation = NiMat3::Identity;
    NiVec3 m_kWorldPosition;
    float m_fWorldScale = 1.0f;
};
