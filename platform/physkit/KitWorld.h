// The world of the physics kit: objects, car pieces, the collision filter, contact
// listeners, per-step controllers and ray casts, advanced in fixed internal steps.
#pragma once

#include "platform/physkit/KitObject.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class KitCarPiece;

// Consulted for every pair of objects whose bounds overlap, at every internal step (so a
// change of its answers takes effect at once, also for pairs already touching).
class KitCollisionFilter {
public:
    virtual ~KitCollisionFilter() = default;
    virtual bool ShouldCollide(const KitObject& kA, const KitObject& kB) = 0;
};

struct KitWorldDesc {
    float fStep = 1.0f / 85.0f;
    KitVec3 kGravity{0.0f, -9.81f, 0.0f};
    // Contact points closer than this count as touching.
    float fCollisionTolerance = 0.01f;
    // The largest rotation of a movable convex object in one internal step (radians); balls
    // are not limited.
    float fRotationLimit = 2.3561945f;
    // Internal steps one Step may take; time beyond them is dropped.
    int iMaxSubSteps = 8;
    // Rolling resistance of a wheel on its axle (KitAxle): a torque against the wheel's spin
    // of coefficient × the wheel's support force × its radius. Rolling at the rolling speed or
    // faster (m/s at the wheel's rim), the first coefficient; standing (slower than the
    // breakaway speed), up to the second, which holds a car with no torque on its axles on a
    // slope whose gradient is under it; in between, from the one to the other with the speed,
    // so that a car set down on a slope or rolling slowly comes to rest there.
    float fRollingResistance = 0.015f;
    float fRollingBreakaway = 0.05f;
    float fRollingSpeed = 0.3f;
    float fBreakawaySpeed = 0.05f;
};

// One ray of a cast: from start along the unit direction, for the length.
struct KitRay {
    KitVec3 kStart;
    KitVec3 kDirection;
    float fLength = 0.0f;
    // Results.
    bool bHit = false;
    float fDistance = 0.0f;
    KitObject* pkHit = nullptr;
    KitVec3 kNormal;
};

class KitWorld {
public:
    explicit KitWorld(const KitWorldDesc& kDesc = KitWorldDesc());
    ~KitWorld();
    KitWorld(const KitWorld&) = delete;
    KitWorld& operator=(const KitWorld&) = delete;

    const KitWorldDesc& GetDesc() const { return m_kDesc; }
    void SetGravity(const KitVec3& kGravity);
    const KitVec3& GetGravity() const { return m_kDesc.kGravity; }
    float GetGravityLength() const;
    void SetCollisionTolerance(float f) { m_kDesc.fCollisionTolerance = f; }
    void SetRotationLimit(float f) { m_kDesc.fRotationLimit = f; }

    // The world owns its filter and deletes it with itself.
    void SetCollisionFilter(std::unique_ptr<KitCollisionFilter> pkFilter);
    KitCollisionFilter* GetCollisionFilter() const { return m_pkFilter.get(); }

    // Null on a missing shape.
    KitObject* CreateFixedObject(const std::string& kName, std::shared_ptr<KitShape> pkShape,
                                 const KitVec3& kTranslation, KitMaterial* pkMaterial);
    // Null when the mass is not above 0 (or not a number) or the shape is not convex.
    KitObject* CreateMovableObject(const KitMovableTemplate& kTemplate, const KitPose& kPose);
    // Null when the mass or the radius is not above 0.
    KitObject* CreateBall(const KitBallTemplate& kTemplate, const KitVec3& kPosition);
    // Deletes the object with every car piece attached to it; its current contacts end
    // first (every listener still installed hears of it).
    void DeleteObject(KitObject* pkObject);
    int GetObjectCount() const { return static_cast<int>(m_kObjects.size()); }

    // Car pieces are created by their own classes (KitCar.h); the world owns them.
    template <class T, class... Args>
    T* CreatePiece(Args&&... args)
    {
        auto pk = std::unique_ptr<T>(new T(*this, std::forward<Args>(args)...));
        T* pkRaw = pk.get();
        AddPiece(std::move(pk));
        return pkRaw;
    }
    void DeletePiece(KitCarPiece* pkPiece);

    // Advances by the elapsed time in internal steps of the fixed step (at most the
    // descriptor's count); answers the steps taken. Before each step: materials, object
    // forces and damping, car pieces, controllers; after it: contact events.
    int Step(float fElapsed);
    // Internal steps since creation.
    long GetStepCount() const { return m_lStepCount; }
    // Internal steps the last call of Step took.
    int GetLastSteps() const { return m_iLastSteps; }

    // Casts every ray. With a non-empty include list only those objects are tested;
    // objects of the exclude list and objects without collision detection never are.
    void CastRays(KitRay* pkRays, int iCount, const std::vector<const KitObject*>& kInclude,
                  const std::vector<const KitObject*>& kExclude) const;

    btDiscreteDynamicsWorld* GetNative() const { return m_pkWorld.get(); }
    static KitObject* FromNative(const void* pvCollisionObject);

private:
    struct PairState {
        KitObject* pkA = nullptr;
        KitObject* pkB = nullptr;
        bool bTouching = false;
        std::unique_ptr<KitFrictionContact> pkFrictionA;
        std::unique_ptr<KitFrictionContact> pkFrictionB;
    };
    using PairKey = std::pair<const KitObject*, const KitObject*>;

    void AddPiece(std::unique_ptr<KitCarPiece> pkPiece);
    void PreStep(float fStep);
    void PostStep(float fStep);
    void EndPair(PairState& kPair);
    KitObject* AddObject(std::unique_ptr<KitObject> pkObject);

    KitWorldDesc m_kDesc;
    float m_fPending = 0.0f;
    long m_lStepCount = 0;
    int m_iLastSteps = 0;
    std::unique_ptr<btDefaultCollisionConfiguration> m_pkConfig;
    std::unique_ptr<btCollisionDispatcher> m_pkDispatcher;
    std::unique_ptr<btBroadphaseInterface> m_pkBroadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_pkSolver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_pkWorld;
    std::unique_ptr<KitCollisionFilter> m_pkFilter;
    std::vector<std::unique_ptr<KitObject>> m_kObjects;
    std::vector<std::unique_ptr<KitCarPiece>> m_kPieces;
    // Ordered by creation sequence, so contact events come in the same order every run.
    std::map<std::pair<long, long>, PairState> m_kPairs;
    std::map<const KitObject*, long> m_kSequence;
    long m_lNextSequence = 0;
};
