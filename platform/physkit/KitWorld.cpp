// The physics kit's world on Bullet's discrete dynamics world. Each internal step runs
// with a fixed time; the kit's own work (materials, forces, damping, car pieces,
// controllers) comes before it and the contact events after it.
#include "platform/physkit/KitWorld.h"

#include "platform/physkit/KitCar.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>

namespace {

btVector3 ToBt(const KitVec3& k) { return btVector3(k.x, k.y, k.z); }
KitVec3 FromBt(const btVector3& k) { return {k.x(), k.y(), k.z()}; }

bool IsSurface(const btCollisionObject* pk)
{
    return pk->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
}

// The second friction of a material acts across its object's local x axis: a contact that
// slides takes, as its friction, the product of the two materials' frictions scaled between
// 1 (sliding along the object's own z-y plane) and second / first friction (sliding along
// its x axis) by the squared share of the sliding across that axis. Only the coefficient
// changes: the friction directions stay the solver's own, so friction stays dissipative.
void SetSecondFriction(btManifoldPoint& kPoint, const btCollisionObject* pkObject,
                       const btCollisionObject* pkOther)
{
    const KitObject* pk = KitWorld::FromNative(pkObject);
    const KitMaterial* pkMaterial = pk ? pk->GetMaterial() : nullptr;
    if (!pkMaterial || !pkMaterial->IsSecondFrictionEnabled() || !(pkMaterial->GetFriction() > 0.0f))
        return;
    const btRigidBody* pkA = btRigidBody::upcast(pkObject);
    const btRigidBody* pkB = btRigidBody::upcast(pkOther);
    if (!pkA || !pkB)
        return;
    const btVector3 kAt = (kPoint.getPositionWorldOnA() + kPoint.getPositionWorldOnB()) * 0.5f;
    const btVector3 v = pkA->getVelocityInLocalPoint(kAt - pkA->getCenterOfMassPosition()) -
                        pkB->getVelocityInLocalPoint(kAt - pkB->getCenterOfMassPosition());
    const btVector3& n = kPoint.m_normalWorldOnB;
    const btVector3 t = v - n * n.dot(v);
    const float fSliding = t.length();
    if (fSliding < 1e-3f)
        return;
    const btVector3 kAxis = pkObject->getWorldTransform().getBasis().getColumn(0);
    const float fAcross = t.dot(kAxis) / fSliding;
    const float fRatio = pkMaterial->GetSecondFriction() / pkMaterial->GetFriction();
    kPoint.m_combinedFriction *= 1.0f + (fRatio - 1.0f) * fAcross * fAcross;
}

// The world position of a triangle's first corner and its unit normal (the winding's);
// false for a triangle with no area.
bool TriangleFace(const btCollisionObjectWrapper* pkTriangle, btVector3& v0, btVector3& f)
{
    const auto* pk = static_cast<const btTriangleShape*>(pkTriangle->getCollisionShape());
    const btTransform& kT = pkTriangle->getWorldTransform();
    v0 = kT * pk->m_vertices1[0];
    f = (kT * pk->m_vertices1[1] - v0).cross(kT * pk->m_vertices1[2] - v0);
    if (f.length2() < 1e-12f)
        return false;
    f.normalize();
    return true;
}

// A ball running onto the edge of a low step in a level surface (a kerb's edge a few
// centimetres over the road, the seam where one strip meets the next a little higher or
// level with it) rides onto it: the contact takes the face's normal and the depth of the
// ball's lowest point under the face (a gap when it is over it), so the ball is lifted onto
// the face instead of thrown. Along the edge's own normal, a rolling ball at 35 m/s meeting
// a 4 cm step took a kick of 17-19 m/s upwards, and a kart's wheel kicked so rolled the kart
// over; at a level seam, a wheel of a kart at 33 m/s a hair over the road met the next
// ground object's first edge 4 cm ahead, with a normal tilted 15 degrees against its travel,
// and the kart was thrown into a roll of 4 rad/s. Higher steps stay edges, and a ball moving
// off an edge (a wheel pressed beyond a strip's end into a wall) is left alone.
constexpr btScalar STEP_SHARE = 0.35f;     // highest step climbed, share of the radius
constexpr btScalar STEP_LEVEL = 0.85f;     // the face at most about 30 degrees off level
constexpr btScalar STEP_EDGE = 0.995f;     // cosine to the face's normal: nearer is a face contact
constexpr btScalar STEP_APPROACH = 1.0f;   // m/s toward the edge
void ClimbLowStep(btManifoldPoint& kPoint, const btCollisionObjectWrapper* pkA,
                  const btCollisionObjectWrapper* pkB)
{
    const bool bBallA = pkA->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    const btCollisionObjectWrapper* pkBall = bBallA ? pkA : pkB;
    const btCollisionObjectWrapper* pkFace = bBallA ? pkB : pkA;
    if (pkBall->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE ||
        pkFace->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE ||
        !pkFace->getCollisionObject()->isStaticOrKinematicObject())
        return;
    const KitObject* pkSurface = KitWorld::FromNative(pkFace->getCollisionObject());
    if (!pkSurface || (pkSurface->GetMaterial() && pkSurface->GetMaterial()->IsBarrier()))
        return;
    btVector3 v0, f;
    if (!TriangleFace(pkFace, v0, f))
        return;
    btVector3 kUp = -ToBt(pkSurface->GetWorld().GetGravity());
    kUp = kUp.length2() > 1e-12f ? kUp.normalized() : btVector3(0, 1, 0);
    if (f.dot(kUp) < 0.0f)
        f = -f;
    // The contact normal from the face toward the ball.
    const btVector3 n = bBallA ? kPoint.m_normalWorldOnB : -kPoint.m_normalWorldOnB;
    if (f.dot(kUp) < STEP_LEVEL || n.dot(f) > STEP_EDGE)
        return;
    const btScalar r = static_cast<const btSphereShape*>(pkBall->getCollisionShape())->getRadius();
    const btScalar h = r - (pkBall->getWorldTransform().getOrigin() - v0).dot(f);
    if (h > STEP_SHARE * r)
        return;
    // Running onto the edge: the ball's velocity along the face has a part toward the edge.
    const btRigidBody* pkBody = btRigidBody::upcast(pkBall->getCollisionObject());
    btVector3 kToward = -(n - f * n.dot(f));
    if (!pkBody || kToward.length2() < 1e-8f)
        return;
    kToward.normalize();
    if (pkBody->getLinearVelocity().dot(kToward) < STEP_APPROACH)
        return;
    kPoint.m_normalWorldOnB = bBallA ? f : -f;
    kPoint.m_distance1 = -h;
}

// A ball touches straight along the contact normal from its centre. The surfaces' edge
// correction turns a contact's normal without moving its point: left where the ball met the
// edge, off its lowest point, the point moves up or down as the ball spins and the contact
// reads that as the ball closing on the surface (a wheel rolling at 30 m/s across a
// triangle edge was thrown upwards at a metre a second, and the kart spun).
void CentreOnBall(btManifoldPoint& kPoint, const btCollisionObjectWrapper* pkA,
                  const btCollisionObjectWrapper* pkB)
{
    const btVector3& n = kPoint.m_normalWorldOnB; // from B towards A
    const btScalar d = kPoint.getDistance();
    if (pkA->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar r = static_cast<const btSphereShape*>(pkA->getCollisionShape())->getRadius();
        kPoint.m_positionWorldOnA = pkA->getWorldTransform().getOrigin() - n * r;
        kPoint.m_positionWorldOnB = kPoint.m_positionWorldOnA - n * d;
    } else if (pkB->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar r = static_cast<const btSphereShape*>(pkB->getCollisionShape())->getRadius();
        kPoint.m_positionWorldOnB = pkB->getWorldTransform().getOrigin() + n * r;
        kPoint.m_positionWorldOnA = kPoint.m_positionWorldOnB + n * d;
    } else {
        return;
    }
    kPoint.m_localPointA = pkA->getWorldTransform().invXform(kPoint.m_positionWorldOnA);
    kPoint.m_localPointB = pkB->getWorldTransform().invXform(kPoint.m_positionWorldOnB);
}

// The mass centre of what an object belongs to: a wheel's carrier body, else the object.
btVector3 CarrierCentre(const btCollisionObject* pk)
{
    const KitObject* pkObject = KitWorld::FromNative(pk);
    if (pkObject && pkObject->GetCarrier())
        return pkObject->GetCarrier()->GetNative()->getCenterOfMassPosition();
    return pk->getWorldTransform().getOrigin();
}

// A contact with a barrier's wall triangle takes the triangle's own normal, and the depth of
// the other object's deepest point under its plane. The surfaces' edge correction mends no
// edge where one run of wall meets the next (each its own object), nor any edge of a wall
// whose faces turn away from the track (one side's walls do): a kart sliding along a wall met
// the next face's first edge with a normal from that edge, nearly against its travel, and
// stopped from 16 m/s in one step. The wall faces the side of the other object's mass centre,
// for a wheel its carrier's: a wheel run into a wall at speed has its centre past the wall's
// plane after one step, and facing the wheel's own centre the wall pushed it on through.
void WallFaceContact(btManifoldPoint& kPoint, const btCollisionObjectWrapper* pkWall,
                     const btCollisionObjectWrapper* pkOther, bool bWallIsB)
{
    if (pkWall->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE ||
        !pkOther->getCollisionShape()->isConvex())
        return;
    btVector3 v0, f;
    if (!TriangleFace(pkWall, v0, f))
        return;
    const btTransform& kO = pkOther->getWorldTransform();
    if (f.dot(CarrierCentre(pkOther->getCollisionObject()) - v0) < 0.0f)
        f = -f;
    // The other object's point deepest toward the wall, margin included.
    const auto* pkConvex = static_cast<const btConvexShape*>(pkOther->getCollisionShape());
    const btVector3 kDeepest = kO * pkConvex->localGetSupportingVertex(kO.getBasis().transpose() * -f);
    const btScalar d = (kDeepest - v0).dot(f);
    if (bWallIsB) {
        kPoint.m_normalWorldOnB = f;
        kPoint.m_positionWorldOnA = kDeepest;
        kPoint.m_positionWorldOnB = kDeepest - f * d;
    } else {
        kPoint.m_normalWorldOnB = -f;
        kPoint.m_positionWorldOnB = kDeepest;
        kPoint.m_positionWorldOnA = kDeepest - f * d;
    }
    kPoint.m_distance1 = d;
}

// A contact with a barrier whose plane is not level: a level push, friction along the
// plane's horizontal direction only (the solver keeps directions marked as set), both at
// the height of the mass centre of the object that hit it, for a wheel its carrier's. A
// kart's body meets a barrier above its low mass centre: pushed there, a head-on hit stood
// it on its tail and a glancing one rolled it; friction up the barrier lifted a spinning
// wheel onto it. A kart leaning on a wall had its raised wheels pushed at their centres,
// above the body's mass centre, and the push leaned it over further.
void BarrierContact(btManifoldPoint& kPoint, const btCollisionObjectWrapper* pk0,
                    const btCollisionObjectWrapper* pk1)
{
    const KitObject* pkA = KitWorld::FromNative(pk0->getCollisionObject());
    const KitObject* pkB = KitWorld::FromNative(pk1->getCollisionObject());
    auto Barrier = [](const KitObject* pk) {
        return pk && pk->GetMaterial() && pk->GetMaterial()->IsBarrier();
    };
    if (!Barrier(pkA) && !Barrier(pkB))
        return;
    btVector3 kUp = -ToBt((pkA ? pkA : pkB)->GetWorld().GetGravity());
    kUp = kUp.length2() > 1e-12f ? kUp.normalized() : btVector3(0, 1, 0);
    const btVector3 kAlong = kPoint.m_normalWorldOnB.cross(kUp);
    // A level contact (the top of a barrier) keeps its usual friction and point.
    if (kAlong.length2() < 0.04f)
        return;
    WallFaceContact(kPoint, Barrier(pkB) ? pk1 : pk0, Barrier(pkB) ? pk0 : pk1, Barrier(pkB));
    // The push is level too: contacts at a barrier's edges come with tilted normals.
    btVector3& n = kPoint.m_normalWorldOnB;
    n = (n - kUp * n.dot(kUp)).normalized();
    kPoint.m_lateralFrictionDir1 = kAlong.normalized();
    kPoint.m_lateralFrictionDir2.setZero();
    kPoint.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
    // The other object's point moves up or down to its mass centre's height.
    const btCollisionObject* pkA0 = pk0->getCollisionObject();
    const btCollisionObject* pkB0 = pk1->getCollisionObject();
    const btScalar d = kPoint.getDistance();
    if (Barrier(pkB) && !pkA0->isStaticOrKinematicObject()) {
        const btVector3 kCentre = CarrierCentre(pkA0);
        btVector3& p = kPoint.m_positionWorldOnA;
        p += kUp * (kCentre - p).dot(kUp);
        kPoint.m_positionWorldOnB = p - n * d;
    } else if (Barrier(pkA) && !pkB0->isStaticOrKinematicObject()) {
        const btVector3 kCentre = CarrierCentre(pkB0);
        btVector3& p = kPoint.m_positionWorldOnB;
        p += kUp * (kCentre - p).dot(kUp);
        kPoint.m_positionWorldOnA = p + n * d;
    } else {
        return;
    }
    kPoint.m_localPointA = pkA0->getWorldTransform().invXform(kPoint.m_positionWorldOnA);
    kPoint.m_localPointB = pkB0->getWorldTransform().invXform(kPoint.m_positionWorldOnB);
}

// Contacts with static surfaces take the surface's own triangle normals at inner edges (a
// ball's contact then moves under its centre); then the second friction and barriers.
bool OnContactAdded(btManifoldPoint& kPoint, const btCollisionObjectWrapper* pk0, int iPart0,
                    int iIndex0, const btCollisionObjectWrapper* pk1, int iPart1, int iIndex1)
{
    if (IsSurface(pk0->getCollisionObject()))
        btAdjustInternalEdgeContacts(kPoint, pk0, pk1, iPart0, iIndex0);
    else if (IsSurface(pk1->getCollisionObject()))
        btAdjustInternalEdgeContacts(kPoint, pk1, pk0, iPart1, iIndex1);
    ClimbLowStep(kPoint, pk0, pk1);
    CentreOnBall(kPoint, pk0, pk1);
    SetSecondFriction(kPoint, pk0->getCollisionObject(), pk1->getCollisionObject());
    SetSecondFriction(kPoint, pk1->getCollisionObject(), pk0->getCollisionObject());
    BarrierContact(kPoint, pk0, pk1);
    return true;
}

// Pairs the filter refuses (or objects without collision detection) lose their contact
// manifolds at once, so a refusal also ends contacts already made.
void NearCallback(btBroadphasePair& kPair, btCollisionDispatcher& kDispatcher,
                  const btDispatcherInfo& kInfo)
{
    KitObject* pkA = KitWorld::FromNative(kPair.m_pProxy0->m_clientObject);
    KitObject* pkB = KitWorld::FromNative(kPair.m_pProxy1->m_clientObject);
    bool bAllowed = pkA && pkB && pkA->IsCollisionEnabled() && pkB->IsCollisionEnabled();
    if (bAllowed) {
        KitCollisionFilter* pkFilter = pkA->GetWorld().GetCollisionFilter();
        bAllowed = !pkFilter || pkFilter->ShouldCollide(*pkA, *pkB);
    }
    if (!bAllowed) {
        // Dropping the pair's algorithm releases its contact manifolds.
        if (kPair.m_algorithm) {
            kPair.m_algorithm->~btCollisionAlgorithm();
            kDispatcher.freeCollisionAlgorithm(kPair.m_algorithm);
            kPair.m_algorithm = nullptr;
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(kPair, kDispatcher, kInfo);
}

class FilteredRayCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    FilteredRayCallback(const btVector3& kFrom, const btVector3& kTo,
                        const std::vector<const KitObject*>& kInclude,
                        const std::vector<const KitObject*>& kExclude)
        : ClosestRayResultCallback(kFrom, kTo), m_kInclude(kInclude), m_kExclude(kExclude)
    {
    }
    bool needsCollision(btBroadphaseProxy* pkProxy) const override
    {
        const KitObject* pk = KitWorld::FromNative(pkProxy->m_clientObject);
        if (!pk || !pk->IsCollisionEnabled())
            return false;
        if (!m_kInclude.empty() &&
            std::find(m_kInclude.begin(), m_kInclude.end(), pk) == m_kInclude.end())
            return false;
        return std::find(m_kExclude.begin(), m_kExclude.end(), pk) == m_kExclude.end();
    }

private:
    const std::vector<const KitObject*>& m_kInclude;
    const std::vector<const KitObject*>& m_kExclude;
};

} // namespace

KitWorld::KitWorld(const KitWorldDesc& kDesc) : m_kDesc(kDesc)
{
    gContactAddedCallback = OnContactAdded;
    m_pkConfig = std::make_unique<btDefaultCollisionConfiguration>();
    m_pkDispatcher = std::make_unique<btCollisionDispatcher>(m_pkConfig.get());
    m_pkDispatcher->setNearCallback(NearCallback);
    m_pkBroadphase = std::make_unique<btDbvtBroadphase>();
    m_pkSolver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_pkWorld = std::make_unique<btDiscreteDynamicsWorld>(
        m_pkDispatcher.get(), m_pkBroadphase.get(), m_pkSolver.get(), m_pkConfig.get());
    m_pkWorld->setGravity(ToBt(kDesc.kGravity));
    m_pkWorld->getSolverInfo().m_numIterations = 20;
    m_pkWorld->getSolverInfo().m_splitImpulse = 1;
    // Friction along two directions at every contact point: with one (the default), a
    // rolling ball's sideways grip depends on an arbitrary direction and karts wander.
    m_pkWorld->getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    // Contacts whose friction directions are set (barriers) keep them.
    m_pkWorld->getSolverInfo().m_solverMode |= SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
}

KitWorld::~KitWorld()
{
    m_kPairs.clear();
    while (!m_kPieces.empty())
        DeletePiece(m_kPieces.back().get());
    for (auto& pkObject : m_kObjects)
        m_pkWorld->removeRigidBody(pkObject->m_pkBody.get());
    m_kObjects.clear();
    m_pkWorld.reset();
}

void KitWorld::SetGravity(const KitVec3& kGravity)
{
    m_kDesc.kGravity = kGravity;
    m_pkWorld->setGravity(ToBt(kGravity));
    for (auto& pkObject : m_kObjects)
        if (pkObject->m_eKind != KitObject::KIT_FIXED)
            pkObject->m_pkBody->setGravity(ToBt(kGravity));
}

float KitWorld::GetGravityLength() const
{
    return ToBt(m_kDesc.kGravity).length();
}

void KitWorld::SetCollisionFilter(std::unique_ptr<KitCollisionFilter> pkFilter)
{
    m_pkFilter = std::move(pkFilter);
}

KitObject* KitWorld::FromNative(const void* pvCollisionObject)
{
    if (!pvCollisionObject)
        return nullptr;
    return static_cast<KitObject*>(
        static_cast<const btCollisionObject*>(pvCollisionObject)->getUserPointer());
}

KitObject* KitWorld::AddObject(std::unique_ptr<KitObject> pkObject)
{
    btRigidBody* pkBody = pkObject->m_pkBody.get();
    pkBody->setUserPointer(pkObject.get());
    pkBody->setFriction(pkObject->m_pkMaterial ? pkObject->m_pkMaterial->GetFriction() : 0.5f);
    pkBody->setRestitution(pkObject->m_pkMaterial ? pkObject->m_pkMaterial->GetElasticity()
                                                  : 0.0f);
    m_pkWorld->addRigidBody(pkBody);
    m_kSequence[pkObject.get()] = m_lNextSequence++;
    m_kObjects.push_back(std::move(pkObject));
    return m_kObjects.back().get();
}

KitObject* KitWorld::CreateFixedObject(const std::string& kName, std::shared_ptr<KitShape> pkShape,
                                       const KitVec3& kTranslation, KitMaterial* pkMaterial)
{
    if (!pkShape)
        return nullptr;
    std::unique_ptr<KitObject> pkObject(new KitObject(*this, KitObject::KIT_FIXED, kName));
    btRigidBody::btRigidBodyConstructionInfo kInfo(0.0f, nullptr, pkShape->GetNative());
    kInfo.m_startWorldTransform.setOrigin(ToBt(kTranslation));
    pkObject->m_pkBody = std::make_unique<btRigidBody>(kInfo);
    if (pkShape->GetKind() == KitShape::KIT_SURFACE) {
        pkObject->m_pkBody->setCollisionFlags(pkObject->m_pkBody->getCollisionFlags() |
                                              btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    }
    pkObject->m_pkShape = std::move(pkShape);
    pkObject->m_pkMaterial = pkMaterial;
    return AddObject(std::move(pkObject));
}

KitObject* KitWorld::CreateMovableObject(const KitMovableTemplate& kTemplate, const KitPose& kPose)
{
    if (!std::isfinite(kTemplate.fMass) || !(kTemplate.fMass > 0.0f) || !kTemplate.pkShape)
        return nullptr;
    const KitShape::Kind eKind = kTemplate.pkShape->GetKind();
    if (eKind != KitShape::KIT_BOX && eKind != KitShape::KIT_CONVEX)
        return nullptr;
    std::unique_ptr<KitObject> pkObject(new KitObject(*this, KitObject::KIT_MOVABLE,
                                                      kTemplate.kName));
    pkObject->m_kMassCenter = kTemplate.kMassCenter;
    pkObject->m_pkCompound = std::make_unique<btCompoundShape>(false, 1);
    pkObject->m_pkCompound->addChildShape(
        btTransform(btQuaternion::getIdentity(), -ToBt(kTemplate.kMassCenter)),
        kTemplate.pkShape->GetNative());
    btVector3 kInertia;
    kTemplate.pkShape->GetNative()->calculateLocalInertia(kTemplate.fMass, kInertia);
    kInertia *= ToBt(kTemplate.kInertiaFactors);
    for (int i = 0; i < 3; ++i)
        if (!(kInertia[i] > 0.0f))
            kInertia[i] = 1e-4f;
    btRigidBody::btRigidBodyConstructionInfo kInfo(kTemplate.fMass, nullptr,
                                                   pkObject->m_pkCompound.get(), kInertia);
    kInfo.m_linearDamping = kTemplate.fLinearDamping;
    pkObject->m_pkBody = std::make_unique<btRigidBody>(kInfo);
    pkObject->m_fMass = kTemplate.fMass;
    pkObject->m_kInertia = FromBt(kInertia);
    pkObject->m_kAngularDamping = kTemplate.kAngularDamping;
    pkObject->m_pkShape = kTemplate.pkShape;
    pkObject->m_pkMaterial = kTemplate.pkMaterial;
    pkObject->SetPose(kPose);
    return AddObject(std::move(pkObject));
}

KitObject* KitWorld::CreateBall(const KitBallTemplate& kTemplate, const KitVec3& kPosition)
{
    if (!std::isfinite(kTemplate.fMass) || !(kTemplate.fMass > 0.0f))
        return nullptr;
    std::shared_ptr<KitShape> pkShape = KitShape::CreateBall(kTemplate.fRadius);
    if (!pkShape)
        return nullptr;
    std::unique_ptr<KitObject> pkObject(new KitObject(*this, KitObject::KIT_BALL,
                                                      kTemplate.kName));
    float fInertia = kTemplate.fRotationInertia;
    if (!(fInertia > 0.0f))
        fInertia = 0.4f * kTemplate.fMass * kTemplate.fRadius * kTemplate.fRadius;
    const btVector3 kInertia(fInertia, fInertia, fInertia);
    btRigidBody::btRigidBodyConstructionInfo kInfo(kTemplate.fMass, nullptr,
                                                   pkShape->GetNative(), kInertia);
    kInfo.m_startWorldTransform.setOrigin(ToBt(kPosition));
    pkObject->m_pkBody = std::make_unique<btRigidBody>(kInfo);
    pkObject->m_fMass = kTemplate.fMass;
    pkObject->m_kInertia = FromBt(kInertia);
    pkObject->m_kAngularDamping = {kTemplate.fRotationDamping, kTemplate.fRotationDamping,
                                   kTemplate.fRotationDamping};
    pkObject->m_pkShape = std::move(pkShape);
    pkObject->m_pkMaterial = kTemplate.pkMaterial;
    return AddObject(std::move(pkObject));
}

void KitWorld::DeleteObject(KitObject* pkObject)
{
    if (!pkObject)
        return;
    for (size_t i = m_kPieces.size(); i-- > 0;)
        if (m_kPieces[i]->Uses(pkObject))
            DeletePiece(m_kPieces[i].get());
    // Its contacts end first, so no listener keeps a contact with a deleted object.
    for (auto it = m_kPairs.begin(); it != m_kPairs.end();) {
        if (it->second.pkA == pkObject || it->second.pkB == pkObject) {
            EndPair(it->second);
            it = m_kPairs.erase(it);
        } else {
            ++it;
        }
    }
    m_pkWorld->removeRigidBody(pkObject->m_pkBody.get());
    m_kSequence.erase(pkObject);
    for (auto it = m_kObjects.begin(); it != m_kObjects.end(); ++it) {
        if (it->get() == pkObject) {
            m_kObjects.erase(it);
            break;
        }
    }
}

void KitWorld::AddPiece(std::unique_ptr<KitCarPiece> pkPiece)
{
    m_kPieces.push_back(std::move(pkPiece));
}

void KitWorld::DeletePiece(KitCarPiece* pkPiece)
{
    for (auto it = m_kPieces.begin(); it != m_kPieces.end(); ++it) {
        if (it->get() == pkPiece) {
            m_kPieces.erase(it);
            return;
        }
    }
}

int KitWorld::Step(float fElapsed)
{
    const float fStep = m_kDesc.fStep;
    m_iLastSteps = 0;
    if (!(fStep > 0.0f) || !std::isfinite(fElapsed) || fElapsed <= 0.0f)
        return 0;
    m_fPending += fElapsed;
    int iSteps = 0;
    while (m_fPending >= fStep * 0.999f && iSteps < m_kDesc.iMaxSubSteps) {
        PreStep(fStep);
        m_pkWorld->stepSimulation(fStep, 0, fStep);
        PostStep(fStep);
        m_fPending -= fStep;
        ++iSteps;
        ++m_lStepCount;
    }
    if (m_fPending >= fStep)
        m_fPending = 0.0f; // more time than the step cap allows is dropped
    if (m_fPending < 0.0f)
        m_fPending = 0.0f;
    m_iLastSteps = iSteps;
    return iSteps;
}

void KitWorld::PreStep(float fStep)
{
    const float fMaxSpin = m_kDesc.fRotationLimit / fStep;
    for (auto& pkObject : m_kObjects) {
        KitObject& kObject = *pkObject;
        btRigidBody& kBody = *kObject.m_pkBody;
        kObject.m_kStepStartVelocity = FromBt(kBody.getLinearVelocity());
        if (const KitMaterial* pkMaterial = kObject.m_pkMaterial) {
            kBody.setFriction(pkMaterial->GetFriction());
            kBody.setRestitution(pkMaterial->GetElasticity());
            // Contacts of an object with a second friction or of a barrier pass the contact
            // callback.
            if (pkMaterial->IsSecondFrictionEnabled() || pkMaterial->IsBarrier())
                kBody.setCollisionFlags(kBody.getCollisionFlags() |
                                        btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        }
        if (kObject.m_eKind == KitObject::KIT_FIXED || !kObject.m_bSimulation)
            continue;
        if (kObject.m_pkController)
            kObject.m_pkController->Simulate(kObject, fStep);
        kBody.applyCentralForce(ToBt(kObject.m_kConstantForce));
        const btVector3 kTorque = ToBt(kObject.m_kConstantTorque);
        if (kTorque.length2() > 0.0f) {
            const btVector3 kAxis = kTorque.normalized();
            if (std::fabs(kBody.getAngularVelocity().dot(kAxis)) < kObject.m_fTorqueSpinLimit)
                kBody.applyTorque(kTorque);
        }
        const KitVec3& kDamp = kObject.m_kAngularDamping;
        if (kDamp.x != 0.0f || kDamp.y != 0.0f || kDamp.z != 0.0f) {
            const btMatrix3x3& kBasis = kBody.getWorldTransform().getBasis();
            btVector3 kLocal = kBody.getAngularVelocity() * kBasis;
            const float af[3] = {kDamp.x, kDamp.y, kDamp.z};
            for (int i = 0; i < 3; ++i)
                kLocal[i] *= std::pow(1.0f - std::clamp(af[i], 0.0f, 1.0f), fStep);
            kBody.setAngularVelocity(kBasis * kLocal);
        }
        if (kObject.m_eKind == KitObject::KIT_MOVABLE) {
            const btVector3 kSpin = kBody.getAngularVelocity();
            const float fSpin = kSpin.length();
            if (fSpin > fMaxSpin)
                kBody.setAngularVelocity(kSpin * (fMaxSpin / fSpin));
        }
    }
    for (auto& pkPiece : m_kPieces)
        pkPiece->PreStep(fStep);
}

void KitWorld::EndPair(PairState& kPair)
{
    if (!kPair.bTouching)
        return;
    kPair.bTouching = false;
    if (KitCollisionListener* pk = kPair.pkA->GetCollisionListener())
        pk->OnImpactEnd(*kPair.pkA, *kPair.pkB);
    if (KitCollisionListener* pk = kPair.pkB->GetCollisionListener())
        pk->OnImpactEnd(*kPair.pkB, *kPair.pkA);
    if (kPair.pkFrictionA)
        if (KitFrictionListener* pk = kPair.pkA->GetFrictionListener())
            pk->OnFrictionEnd(*kPair.pkA, *kPair.pkFrictionA);
    if (kPair.pkFrictionB)
        if (KitFrictionListener* pk = kPair.pkB->GetFrictionListener())
            pk->OnFrictionEnd(*kPair.pkB, *kPair.pkFrictionB);
    kPair.pkFrictionA.reset();
    kPair.pkFrictionB.reset();
}

void KitWorld::PostStep(float fStep)
{
    const float fTolerance = m_kDesc.fCollisionTolerance;
    btVector3 kUp = -ToBt(m_kDesc.kGravity);
    kUp = kUp.length2() > 1e-12f ? kUp.normalized() : btVector3(0, 1, 0);
    for (auto& pkObject : m_kObjects)
        pkObject->m_fSupport = 0.0f;
    std::vector<std::pair<long, long>> kSeen;
    const int iManifolds = m_pkDispatcher->getNumManifolds();
    for (int m = 0; m < iManifolds; ++m) {
        btPersistentManifold* pkManifold = m_pkDispatcher->getManifoldByIndexInternal(m);
        KitObject* pk0 = FromNative(pkManifold->getBody0());
        KitObject* pk1 = FromNative(pkManifold->getBody1());
        if (!pk0 || !pk1)
            continue;
        // Impulse on object 0 (object 1 takes the opposite), mean point, friction work.
        btVector3 kImpulse(0, 0, 0);
        btVector3 kPoint(0, 0, 0);
        float fEnergy = 0.0f;
        int iTouching = 0;
        const btRigidBody& kBody0 = *pk0->m_pkBody;
        const btRigidBody& kBody1 = *pk1->m_pkBody;
        // The contact points were found before the step moved the bodies: the lever of a
        // point is taken from where the centre was then, or a rolling wheel would read the
        // distance it travelled in the step as slip against the ground.
        const btVector3 kStart0 =
            kBody0.getCenterOfMassPosition() - kBody0.getLinearVelocity() * fStep;
        const btVector3 kStart1 =
            kBody1.getCenterOfMassPosition() - kBody1.getLinearVelocity() * fStep;
        for (int p = 0; p < pkManifold->getNumContacts(); ++p) {
            const btManifoldPoint& kPt = pkManifold->getContactPoint(p);
            // A point found a little apart still touches when the solver pushed on it: the
            // objects would have met within the step. A kart's body run into a wall at 26 m/s
            // was stopped from 2 cm away and left no impact.
            if (kPt.getDistance() > fTolerance && !(kPt.getAppliedImpulse() > 0.0f))
                continue;
            ++iTouching;
            // The normal impulse's upward part supports object 0 (normal toward it) or 1.
            const float fUp = kPt.m_normalWorldOnB.dot(kUp) * kPt.getAppliedImpulse() / fStep;
            if (fUp > 0.0f)
                pk0->m_fSupport += fUp;
            else
                pk1->m_fSupport -= fUp;
            kImpulse += kPt.m_normalWorldOnB * kPt.getAppliedImpulse() +
                        kPt.m_lateralFrictionDir1 * kPt.m_appliedImpulseLateral1 +
                        kPt.m_lateralFrictionDir2 * kPt.m_appliedImpulseLateral2;
            kPoint += (kPt.getPositionWorldOnA() + kPt.getPositionWorldOnB()) * 0.5f;
            const btVector3 kRelative =
                kBody0.getVelocityInLocalPoint(kPt.getPositionWorldOnA() - kStart0) -
                kBody1.getVelocityInLocalPoint(kPt.getPositionWorldOnB() - kStart1);
            fEnergy += std::fabs(kPt.m_appliedImpulseLateral1 *
                                 kRelative.dot(kPt.m_lateralFrictionDir1)) +
                       std::fabs(kPt.m_appliedImpulseLateral2 *
                                 kRelative.dot(kPt.m_lateralFrictionDir2));
        }
        if (iTouching == 0)
            continue;
        kPoint /= static_cast<float>(iTouching);
        long l0 = m_kSequence[pk0];
        long l1 = m_kSequence[pk1];
        const bool bSwap = l1 < l0;
        const std::pair<long, long> kKey = bSwap ? std::make_pair(l1, l0) : std::make_pair(l0, l1);
        kSeen.push_back(kKey);
        PairState& kPair = m_kPairs[kKey];
        kPair.pkA = bSwap ? pk1 : pk0;
        kPair.pkB = bSwap ? pk0 : pk1;
        const btVector3 kImpulseA = bSwap ? -kImpulse : kImpulse;
        if (!kPair.bTouching) {
            kPair.bTouching = true;
            auto Report = [&](KitObject& kSelf, KitObject& kOther, const btVector3& kOnSelf) {
                if (KitCollisionListener* pk = kSelf.GetCollisionListener()) {
                    KitImpact kImpact;
                    kImpact.pkOther = &kOther;
                    kImpact.kPoint = FromBt(kPoint);
                    kImpact.kImpact = kSelf.m_fMass > 0.0f && kSelf.m_bSimulation
                                          ? FromBt(kOnSelf / kSelf.m_fMass)
                                          : KitVec3{};
                    kImpact.kVelocity = kSelf.m_kStepStartVelocity;
                    kImpact.bValid = true;
                    pk->OnImpactBegin(kSelf, kImpact);
                }
            };
            Report(*kPair.pkA, *kPair.pkB, kImpulseA);
            Report(*kPair.pkB, *kPair.pkA, -kImpulseA);
            if (KitFrictionListener* pk = kPair.pkA->GetFrictionListener()) {
                kPair.pkFrictionA = std::make_unique<KitFrictionContact>();
                kPair.pkFrictionA->m_pkOther = kPair.pkB;
                pk->OnFrictionBegin(*kPair.pkA, *kPair.pkFrictionA);
            }
            if (KitFrictionListener* pk = kPair.pkB->GetFrictionListener()) {
                kPair.pkFrictionB = std::make_unique<KitFrictionContact>();
                kPair.pkFrictionB->m_pkOther = kPair.pkA;
                pk->OnFrictionBegin(*kPair.pkB, *kPair.pkFrictionB);
            }
        }
        if (kPair.pkFrictionA)
            kPair.pkFrictionA->m_fEnergy += fEnergy;
        if (kPair.pkFrictionB)
            kPair.pkFrictionB->m_fEnergy += fEnergy;
    }
    std::sort(kSeen.begin(), kSeen.end());
    for (auto it = m_kPairs.begin(); it != m_kPairs.end();) {
        if (!std::binary_search(kSeen.begin(), kSeen.end(), it->first)) {
            EndPair(it->second);
            it = m_kPairs.erase(it);
        } else {
            ++it;
        }
    }
}

void KitWorld::CastRays(KitRay* pkRays, int iCount, const std::vector<const KitObject*>& kInclude,
                        const std::vector<const KitObject*>& kExclude) const
{
    for (int i = 0; i < iCount; ++i) {
        KitRay& kRay = pkRays[i];
        kRay.bHit = false;
        kRay.pkHit = nullptr;
        kRay.fDistance = 0.0f;
        const btVector3 kFrom = ToBt(kRay.kStart);
        const btVector3 kTo = kFrom + ToBt(kRay.kDirection) * kRay.fLength;
        if (!(kRay.fLength > 0.0f) || !std::isfinite(kTo.length2()))
            continue;
        FilteredRayCallback kCallback(kFrom, kTo, kInclude, kExclude);
        m_pkWorld->rayTest(kFrom, kTo, kCallback);
        if (kCallback.hasHit()) {
            kRay.bHit = true;
            kRay.fDistance = kCallback.m_closestHitFraction * kRay.fLength;
            kRay.pkHit = FromNative(kCallback.m_collisionObject);
            kRay.kNormal = FromBt(kCallback.m_hitNormalWorld);
        }
    }
}
