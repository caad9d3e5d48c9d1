// An object of the physics kit: a fixed object on a static surface, a movable convex
// object or a ball. The world creates and deletes objects; the game keeps plain pointers.
#pragma once

#include "platform/physkit/KitShape.h"
#include "platform/physkit/KitTypes.h"

#include <memory>
#include <string>

class btRigidBody;
class btCompoundShape;
class KitWorld;
class KitObject;

// One impact of an object with another, reported to the object's collision listener when
// the two begin to touch.
//  - point: mean world position of the touching contact points.
//  - impact: the velocity change the contact gave this object in the internal step in
//    which the two began to touch (sum of the normal and friction impulses on this object
//    over its contact points, divided by its mass; zero for a fixed object).
//  - velocity: this object's linear velocity at the start of that step, before the contact
//    acted (the speed it hit with).
//  - valid: true when the contact had at least one touching point (always, for events the
//    world sends; the flag lets a listener tell a real contact from an empty one without
//    testing coordinates).
struct KitImpact {
    KitObject* pkOther = nullptr;
    KitVec3 kPoint;
    KitVec3 kImpact;
    KitVec3 kVelocity;
    bool bValid = false;
};

class KitCollisionListener {
public:
    virtual ~KitCollisionListener() = default;
    virtual void OnImpactBegin(KitObject& kSelf, const KitImpact& kImpact) = 0;
    virtual void OnImpactEnd(KitObject& kSelf, KitObject& kOther) = 0;
};

// A contact seen by a friction listener. Its energy is the work done by friction while
// the surfaces slide: for every contact point and internal step, the friction impulse
// along each friction direction times the sliding speed along it (J), summed over the
// steps since the last TakeEnergy.
class KitFrictionContact {
public:
    KitObject* GetOther() const { return m_pkOther; }
    // The energy since the last read; the count starts again at 0.
    float TakeEnergy()
    {
        const float f = m_fEnergy;
        m_fEnergy = 0.0f;
        return f;
    }
    float PeekEnergy() const { return m_fEnergy; }

private:
    friend class KitWorld;
    KitObject* m_pkOther = nullptr;
    float m_fEnergy = 0.0f;
};

class KitFrictionListener {
public:
    virtual ~KitFrictionListener() = default;
    virtual void OnFrictionBegin(KitObject& kSelf, KitFrictionContact& kContact) = 0;
    // The contact is destroyed right after this call.
    virtual void OnFrictionEnd(KitObject& kSelf, KitFrictionContact& kContact) = 0;
};

// A game controller run for its object before every internal step.
class KitController {
public:
    virtual ~KitController() = default;
    virtual void Simulate(KitObject& kObject, float fStep) = 0;
};

// What a movable convex object is made of.
struct KitMovableTemplate {
    std::string kName;
    std::shared_ptr<KitShape> pkShape;  // box or convex hull
    float fMass = 0.0f;                 // must be above 0
    KitVec3 kMassCenter;                // offset of the mass centre from the object's origin
    KitVec3 kInertiaFactors{1.0f, 1.0f, 1.0f};  // scale the shape's rotation inertia
    float fLinearDamping = 0.0f;
    KitVec3 kAngularDamping;            // per local axis
    KitMaterial* pkMaterial = nullptr;
};

struct KitBallTemplate {
    std::string kName;
    float fRadius = 0.0f;
    float fMass = 0.0f;            // must be above 0
    float fRotationInertia = 0.0f; // about every axis; 0 means that of a solid ball
    float fRotationDamping = 0.0f;
    KitMaterial* pkMaterial = nullptr;
};

class KitObject {
public:
    enum Kind { KIT_FIXED, KIT_MOVABLE, KIT_BALL };

    ~KitObject();
    KitObject(const KitObject&) = delete;
    KitObject& operator=(const KitObject&) = delete;

    Kind GetKind() const { return m_eKind; }
    const std::string& GetName() const { return m_kName; }
    KitWorld& GetWorld() const { return *m_pkWorld; }

    // The game's pointer carried by the object (read back by filters and listeners).
    void* GetClientData() const { return m_pvClient; }
    void SetClientData(void* pv) { m_pvClient = pv; }

    // Without collision detection the object meets nothing and rays pass through it.
    void EnableCollision(bool bEnable);
    bool IsCollisionEnabled() const { return m_bCollision; }
    // Without simulation the object stays where it is (movable objects only).
    void EnableSimulation(bool bEnable);
    bool IsSimulationEnabled() const { return m_bSimulation; }
    void Wake();
    // Objects may fall asleep when at rest; a kart body may not.
    void SetSleepAllowed(bool bAllowed);

    void SetPose(const KitPose& kPose);
    KitPose GetPose() const;
    void ClearVelocities();
    void AddAngularVelocity(const KitVec3& kWorld);
    void SetLinearVelocity(const KitVec3& kWorld);
    void SetAngularVelocity(const KitVec3& kWorld);
    KitVec3 GetLinearVelocity() const;
    KitVec3 GetAngularVelocity() const;
    // 0 for a fixed object.
    float GetMass() const { return m_fMass; }
    // The force the object's contacts pushed it up with (against gravity) in the last
    // internal step: what it rests on carries this much of it.
    float GetSupportForce() const { return m_fSupport; }

    // Points and directions between the object's own axes and the world.
    KitVec3 ToWorldPoint(const KitVec3& kLocal) const;
    KitVec3 ToWorldDirection(const KitVec3& kLocal) const;
    KitVec3 ToLocalPoint(const KitVec3& kWorld) const;
    KitVec3 ToLocalDirection(const KitVec3& kWorld) const;

    void SetMaterial(KitMaterial* pkMaterial) { m_pkMaterial = pkMaterial; }
    KitMaterial* GetMaterial() const { return m_pkMaterial; }
    // Rotation inertia about the local axes (a ball: the same about each); changes at run
    // time are taken at once. Values not above 0 are ignored.
    void SetRotationInertia(const KitVec3& kInertia);
    KitVec3 GetRotationInertia() const;
    // Per-axis rotation damping: each internal step the local angular velocity about
    // axis i is multiplied by (1 − d_i)^h, d_i clamped to [0, 1].
    void SetAngularDamping(const KitVec3& kDamping) { m_kAngularDamping = kDamping; }
    KitVec3 GetAngularDamping() const { return m_kAngularDamping; }
    void SetLinearDamping(float fDamping);

    // A force (world axes, at the mass centre) applied at every internal step until changed.
    void SetConstantForce(const KitVec3& kForce) { m_kConstantForce = kForce; }
    // A torque (world axes) applied at every internal step while the object's spin about
    // the torque's axis is below the limit.
    void SetConstantTorque(const KitVec3& kTorque, float fSpinLimit)
    {
        m_kConstantTorque = kTorque;
        m_fTorqueSpinLimit = fSpinLimit;
    }

    void SetCollisionListener(KitCollisionListener* pk) { m_pkCollisionListener = pk; }
    KitCollisionListener* GetCollisionListener() const { return m_pkCollisionListener; }
    void SetFrictionListener(KitFrictionListener* pk) { m_pkFrictionListener = pk; }
    KitFrictionListener* GetFrictionListener() const { return m_pkFrictionListener; }
    void SetController(KitController* pk) { m_pkController = pk; }
    KitController* GetController() const { return m_pkController; }
    // The body a wheel is joined to by an axle (KitAxle sets it), else null. A wheel meets a
    // barrier as part of that body (KitWorld.cpp).
    KitObject* GetCarrier() const { return m_pkCarrier; }
    void SetCarrier(KitObject* pk) { m_pkCarrier = pk; }
    // How many axles joined to this body have a torque on them (KitAxle keeps the count):
    // while any has, the body's wheels resist rolling by the rolling coefficient alone.
    int GetTorquedAxles() const { return m_iTorquedAxles; }
    void AddTorquedAxles(int iChange) { m_iTorquedAxles += iChange; }

    btRigidBody* GetNative() const { return m_pkBody.get(); }
    // Offset of the mass centre from the object's origin, in its own axes.
    const KitVec3& GetMassCenter() const { return m_kMassCenter; }
    const std::shared_ptr<KitShape>& GetShape() const { return m_pkShape; }

private:
    friend class KitWorld;
    KitObject(KitWorld& kWorld, Kind eKind, std::string kName);

    KitWorld* m_pkWorld;
    Kind m_eKind;
    std::string m_kName;
    void* m_pvClient = nullptr;
    bool m_bCollision = true;
    bool m_bSimulation = true;
    bool m_bSleepAllowed = true;
    float m_fMass = 0.0f;
    KitVec3 m_kInertia;
    KitVec3 m_kStepStartVelocity;
    float m_fSupport = 0.0f;
    KitVec3 m_kMassCenter;
    KitVec3 m_kAngularDamping;
    KitVec3 m_kConstantForce;
    KitVec3 m_kConstantTorque;
    float m_fTorqueSpinLimit = 0.0f;
    KitMaterial* m_pkMaterial = nullptr;
    KitCollisionListener* m_pkCollisionListener = nullptr;
    KitFrictionListener* m_pkFrictionListener = nullptr;
    KitController* m_pkController = nullptr;
    KitObject* m_pkCarrier = nullptr;
    int m_iTorquedAxles = 0;
    std::shared_ptr<KitShape> m_pkShape;
    std::unique_ptr<btCompoundShape> m_pkCompound;
    std::unique_ptr<btRigidBody> m_pkBody;
};
