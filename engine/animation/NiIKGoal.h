// NiIKGoal: where an inverse-kinematics effector should be and how it should be turned,
// with the errors the solvers reduce.
#pragma once

#include <cstdint>

#include "engine/core/NiMat3.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiVec3.h"

class NiAVObject;
class NiIKController;

class NiIKGoal : public NiObject {
    NI_DECLARE_CLASS(NiIKGoal)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Flag bits: 0-2 position along world X, Y, Z; 3-5 orientation about X, Y, Z; 6 add
    // the position offset; 7 apply the orientation offset.
    static constexpr uint32_t POSITION_BITS = 0x07;
    static constexpr uint32_t ORIENTATION_BITS = 0x38;
    static constexpr uint32_t POSITION_OFFSET_BIT = 6;
    static constexpr uint32_t ORIENTATION_OFFSET_BIT = 7;

    // Position X, Y, Z constrained.
    NiIKGoal();
    ~NiIKGoal() override;

    uint32_t GetFlags() const { return m_uiFlags; }
    // Sets or clears one bit; a position bit also sets the constraint axis: the single
    // constrained (or single free) axis, zero when none or all are constrained.
    void SetFlag(uint32_t uiBit, bool bOn);
    // Position bits that are clear (3: no position goal).
    uint32_t DisabledPositionAxes() const;

    NiAVObject* GetGoalObject() const { return m_pkGoalObject; }
    void SetGoalObject(NiAVObject* pkObject) { m_pkGoalObject = pkObject; }
    NiIKController* GetEffector() const { return m_pkEffector; }
    // The previous effector loses its goal; the controller's goal becomes this one.
    void SetEffector(NiIKController* pkController);
    // Called by a controller that stops being this goal's effector.
    void ForgetEffector(const NiIKController* pkController) {
        if (m_pkEffector == pkController) m_pkEffector = nullptr;
    }

    NiVec3 TargetPosition() const;
    NiMat3 TargetRotation() const;
    NiVec3 EffectorPosition() const;
    NiMat3 EffectorRotation() const;
    // Target minus effector position, reduced to the constrained axes.
    virtual NiVec3 PositionError() const;
    // The angle times the world axis that turns the effector into the target, reduced to
    // the constrained axes.
    virtual NiVec3 OrientationError() const;

    // Goals are shared by copies.
    NiObject* CreateCopy() override { return this; }
    // Record: flags, weights, position offset, orientation offset (row-major), constraint
    // axis, goal object's link id.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    // Drops a goal object that the file's top-level objects do not hold.
    void AfterLinks(NiStream& kStream) override;
    // The goal object is the scene's: it is written with the scene (as none when it is
    // not part of the written objects).
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    float m_fPositionWeight = 1.0f;
    float m_fOrientationWeight = 1.0f;
    NiVec3 m_kPositionOffset;
    NiMat3 m_kOrientationOffset = NiMat3::Identity;
    NiVec3 m_kConstraintAxis;

private:
    uint32_t m_uiFlags = 0;
    NiAVObject* m_pkGoalObject = nullptr;
    NiIKController* m_pkEffector = nullptr;
};
