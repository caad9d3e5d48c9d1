// Objects of the physics kit on Bullet rigid bodies.
#include "platform/physkit/KitObject.h"

#include "platform/physkit/KitWorld.h"

#include <btBulletDynamicsCommon.h>

namespace {

btVector3 ToBt(const KitVec3& k) { return btVector3(k.x, k.y, k.z); }
KitVec3 FromBt(const btVector3& k) { return {k.x(), k.y(), k.z()}; }

} // namespace

KitObject::KitObject(KitWorld& kWorld, Kind eKind, std::string kName)
    : m_pkWorld(&kWorld), m_eKind(eKind), m_kName(std::move(kName))
{
}

KitObject::~KitObject() = default;

void KitObject::EnableCollision(bool bEnable)
{
    m_bCollision = bEnable;
    if (bEnable)
        Wake();
}

void KitObject::EnableSimulation(bool bEnable)
{
    if (m_eKind == KIT_FIXED || bEnable == m_bSimulation)
        return;
    m_bSimulation = bEnable;
    btDiscreteDynamicsWorld* pkWorld = m_pkWorld->GetNative();
    pkWorld->removeRigidBody(m_pkBody.get());
    btRigidBody& kBody = *m_pkBody;
    if (!bEnable) {
        // Frozen: an immovable body that others still meet.
        kBody.setLinearVelocity(btVector3(0, 0, 0));
        kBody.setAngularVelocity(btVector3(0, 0, 0));
        kBody.setCollisionFlags(kBody.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        kBody.setMassProps(0.0f, btVector3(0, 0, 0));
        kBody.setActivationState(DISABLE_DEACTIVATION);
    } else {
        // The world clears the forces of moving bodies only: what car pieces pushed on the
        // frozen body (an anti-roll bar on a kart frozen on a slope, every step for minutes)
        // would all act in its first step, spinning it hundreds of turns a second.
        kBody.clearForces();
        kBody.setCollisionFlags(kBody.getCollisionFlags() &
                                ~btCollisionObject::CF_KINEMATIC_OBJECT);
        const KitVec3 kInertia = m_kInertia;
        kBody.setMassProps(m_fMass, ToBt(kInertia));
        kBody.forceActivationState(m_bSleepAllowed ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    }
    kBody.updateInertiaTensor();
    pkWorld->addRigidBody(m_pkBody.get());
}

void KitObject::Wake()
{
    if (m_pkBody)
        m_pkBody->activate(true);
}

void KitObject::SetSleepAllowed(bool bAllowed)
{
    m_bSleepAllowed = bAllowed;
    if (m_eKind == KIT_FIXED || !m_bSimulation)
        return;
    m_pkBody->forceActivationState(bAllowed ? ACTIVE_TAG : DISABLE_DEACTIVATION);
}

void KitObject::SetPose(const KitPose& kPose)
{
    btTransform kOrigin(btQuaternion(kPose.rotation.x, kPose.rotation.y, kPose.rotation.z,
                                     kPose.rotation.w),
                        ToBt(kPose.position));
    btTransform kBody = kOrigin * btTransform(btQuaternion::getIdentity(), ToBt(m_kMassCenter));
    m_pkBody->setWorldTransform(kBody);
    m_pkBody->setInterpolationWorldTransform(kBody);
    Wake();
}

KitPose KitObject::GetPose() const
{
    const btTransform kOrigin = m_pkBody->getWorldTransform() *
        btTransform(btQuaternion::getIdentity(), -ToBt(m_kMassCenter));
    const btQuaternion q = kOrigin.getRotation();
    return {FromBt(kOrigin.getOrigin()), {q.w(), q.x(), q.y(), q.z()}};
}

void KitObject::ClearVelocities()
{
    m_pkBody->setLinearVelocity(btVector3(0, 0, 0));
    m_pkBody->setAngularVelocity(btVector3(0, 0, 0));
}

void KitObject::AddAngularVelocity(const KitVec3& kWorld)
{
    if (m_eKind == KIT_FIXED || !m_bSimulation)
        return;
    m_pkBody->setAngularVelocity(m_pkBody->getAngularVelocity() + ToBt(kWorld));
    Wake();
}

void KitObject::SetLinearVelocity(const KitVec3& kWorld)
{
    if (m_eKind == KIT_FIXED || !m_bSimulation)
        return;
    m_pkBody->setLinearVelocity(ToBt(kWorld));
    Wake();
}

void KitObject::SetAngularVelocity(const KitVec3& kWorld)
{
    if (m_eKind == KIT_FIXED || !m_bSimulation)
        return;
    m_pkBody->setAngularVelocity(ToBt(kWorld));
    Wake();
}

KitVec3 KitObject::GetLinearVelocity() const
{
    return FromBt(m_pkBody->getLinearVelocity());
}

KitVec3 KitObject::GetAngularVelocity() const
{
    return FromBt(m_pkBody->getAngularVelocity());
}

KitVec3 KitObject::ToWorldPoint(const KitVec3& kLocal) const
{
    const KitPose kPose = GetPose();
    const btTransform kT(btQuaternion(kPose.rotation.x, kPose.rotation.y, kPose.rotation.z,
                                      kPose.rotation.w),
                         ToBt(kPose.position));
    return FromBt(kT * ToBt(kLocal));
}

KitVec3 KitObject::ToWorldDirection(const KitVec3& kLocal) const
{
    return FromBt(m_pkBody->getWorldTransform().getBasis() * ToBt(kLocal));
}

KitVec3 KitObject::ToLocalPoint(const KitVec3& kWorld) const
{
    const KitPose kPose = GetPose();
    const btTransform kT(btQuaternion(kPose.rotation.x, kPose.rotation.y, kPose.rotation.z,
                                      kPose.rotation.w),
                         ToBt(kPose.position));
    return FromBt(kT.invXform(ToBt(kWorld)));
}

KitVec3 KitObject::ToLocalDirection(const KitVec3& kWorld) const
{
    return FromBt(ToBt(kWorld) * m_pkBody->getWorldTransform().getBasis());
}

void KitObject::SetRotationInertia(const KitVec3& kInertia)
{
    if (m_eKind == KIT_FIXED || !(kInertia.x > 0.0f && kInertia.y > 0.0f && kInertia.z > 0.0f))
        return;
    m_kInertia = kInertia;
    if (!m_bSimulation)
        return;
    m_pkBody->setMassProps(m_fMass, ToBt(kInertia));
    m_pkBody->updateInertiaTensor();
}

KitVec3 KitObject::GetRotationInertia() const
{
    return m_kInertia;
}

void KitObject::SetLinearDamping(float fDamping)
{
    m_pkBody->setDamping(fDamping, 0.0f);
}
