// NiForce: base of the particle forces and colliders; each keeps its parameters in the
// emitter's local frame and a world copy that the particle controller moves every step.
#pragma once

#include "engine/core/NiMat3.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiVec3.h"

class NiForce : public NiObject {
    NI_DECLARE_CLASS(NiForce)
public:
    NiForce() = default;
    // Releases the rest of the chain one force at a time (no recursion per link).
    ~NiForce() override;

    // Acts on one particle: changes the velocity in place; a collider may also move the
    // position to its hit point and shorten the time step to the time left after the
    // hit. True when the particle collided.
    virtual bool Apply(NiVec3& kPosition, NiVec3& kVelocity, float& fTimeStep, float fTime) = 0;
    // Moves the world values: points by rotation × scale × point + translation,
    // directions by rotation × direction.
    virtual void Transform(const NiMat3& kRotation, const NiVec3& kTranslation, float fScale) = 0;
    // World values = local values.
    virtual void ResetWorld() = 0;

    NiForce* GetNext() const { return m_spNext; }
    void SetNext(NiForce* pkNext) { m_spNext = pkNext; }
    // Whether a chain already holds this force (a force belongs to one chain at most).
    bool IsChained() const { return m_bChained; }
    void SetChained(bool bChained) { m_bChained = bChained; }

    // A copy of this force and of every force after it (the whole chain), made one force
    // at a time through CopyOne.
    NiObject* CreateCopy() override;

protected:
    // A copy of this force's own fields, without a next force.
    virtual NiForce* CopyOne() const = 0;

private:
    NiRef<NiForce> m_spNext;
    bool m_bChained = false;
};

// Moves a point and a direction as NiForce::Transform describes.
inline NiVec3 NiForceMovePoint(const NiMat3& kR, const NiVec3& kT, float fS, const NiVec3& kP) {
    return kR * (kP * fS) + kT;
}
