// Shapes on Bullet; convex hulls through qhull.
#include "platform/physkit/KitShape.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <cmath>
#include <cstdio>

namespace {

bool IsFinite(const KitVec3& k)
{
    return std::isfinite(k.x) && std::isfinite(k.y) && std::isfinite(k.z);
}

// Runs qhull once with the option string; the hull's vertices or false.
bool RunQhull(std::vector<coordT>& kCoords, int iCount, const char* pcOptions,
              std::vector<KitVec3>& kOut)
{
    std::FILE* pkSink = std::fopen("/dev/null", "w");
    qhT kQh;
    qhT* qh = &kQh;
    qh_zero(qh, pkSink);
    char acOptions[128];
    std::snprintf(acOptions, sizeof(acOptions), "%s", pcOptions);
    const int iExit = qh_new_qhull(qh, 3, iCount, kCoords.data(), False, acOptions, nullptr,
                                   pkSink);
    if (iExit == 0) {
        vertexT* vertex;
        FORALLvertices
        {
            kOut.push_back({static_cast<float>(vertex->point[0]),
                            static_cast<float>(vertex->point[1]),
                            static_cast<float>(vertex->point[2])});
        }
    }
    int iLong = 0;
    int iTotal = 0;
    qh_freeqhull(qh, !qh_ALL);
    qh_memfreeshort(qh, &iLong, &iTotal);
    if (pkSink)
        std::fclose(pkSink);
    return iExit == 0 && kOut.size() >= 4;
}

// A ball whose bounds reach a little beyond its surface. A ball resting on a surface
// touches it only at its lowest point: with bounds that end exactly there, the surface's
// triangles under it are examined in one step and missed in the next (their bounds no
// longer overlap by a rounding error), the contact is lost for a step and the ball drops
// into the surface. The reach lets every surface within the contact distance be examined.
class ReachingSphereShape final : public btSphereShape {
public:
    ReachingSphereShape(btScalar fRadius, btScalar fReach) : btSphereShape(fRadius), m_fReach(fReach) {}
    void getAabb(const btTransform& t, btVector3& kMin, btVector3& kMax) const override
    {
        btSphereShape::getAabb(t, kMin, kMax);
        const btVector3 kReach(m_fReach, m_fReach, m_fReach);
        kMin -= kReach;
        kMax += kReach;
    }

private:
    btScalar m_fReach;
};

} // namespace

KitShape::KitShape(Kind eKind, std::unique_ptr<btCollisionShape> pkShape)
    : m_eKind(eKind), m_pkShape(std::move(pkShape))
{
}

KitShape::~KitShape() = default;

std::shared_ptr<KitShape> KitShape::CreateBox(const KitVec3& kSize)
{
    if (!IsFinite(kSize) || !(kSize.x > 0.0f && kSize.y > 0.0f && kSize.z > 0.0f))
        return nullptr;
    auto pkBox = std::make_unique<btBoxShape>(
        btVector3(kSize.x * 0.5f, kSize.y * 0.5f, kSize.z * 0.5f));
    std::shared_ptr<KitShape> pkShape(new KitShape(KIT_BOX, std::move(pkBox)));
    pkShape->m_kSize = kSize;
    return pkShape;
}

std::shared_ptr<KitShape> KitShape::CreateBall(float fRadius)
{
    if (!std::isfinite(fRadius) || !(fRadius > 0.0f))
        return nullptr;
    std::shared_ptr<KitShape> pkShape(
        new KitShape(KIT_BALL, std::make_unique<ReachingSphereShape>(fRadius, KitShape::CONTACT_REACH)));
    pkShape->m_kSize = {fRadius, fRadius, fRadius};
    return pkShape;
}

std::shared_ptr<KitShape> KitShape::CreateConvexHull(const std::vector<KitVec3>& kPoints,
                                                     std::string* pkError)
{
    auto Fail = [pkError](const char* pcWhy) {
        if (pkError)
            *pkError = pcWhy;
        return std::shared_ptr<KitShape>();
    };
    if (kPoints.size() < 4)
        return Fail("a convex hull needs at least four points");
    std::vector<coordT> kCoords;
    kCoords.reserve(kPoints.size() * 3);
    KitVec3 kMin = kPoints[0];
    KitVec3 kMax = kPoints[0];
    for (const KitVec3& k : kPoints) {
        if (!IsFinite(k))
            return Fail("a hull point is not a number");
        kCoords.push_back(k.x);
        kCoords.push_back(k.y);
        kCoords.push_back(k.z);
        kMin = {std::fmin(kMin.x, k.x), std::fmin(kMin.y, k.y), std::fmin(kMin.z, k.z)};
        kMax = {std::fmax(kMax.x, k.x), std::fmax(kMax.y, k.y), std::fmax(kMax.z, k.z)};
    }
    const int iCount = static_cast<int>(kPoints.size());
    std::vector<KitVec3> kHull;
    if (!RunQhull(kCoords, iCount, "qhull Qs Pp C-0 W1e-14 E1.0e-18", kHull)) {
        // Flat or nearly flat input: joggle it by a millionth of its extent.
        const double dExtent = std::fmax(std::fmax(kMax.x - kMin.x, kMax.y - kMin.y),
                                         kMax.z - kMin.z);
        if (!(dExtent > 0.0))
            return Fail("the hull points coincide");
        char acOptions[96];
        std::snprintf(acOptions, sizeof(acOptions), "qhull Qs QJ%G C-0 Pp W1e-14 E1.0e-18",
                      dExtent * 1e-6);
        kHull.clear();
        if (!RunQhull(kCoords, iCount, acOptions, kHull))
            return Fail("qhull found no hull");
    }
    auto pkNative = std::make_unique<btConvexHullShape>();
    for (const KitVec3& k : kHull)
        pkNative->addPoint(btVector3(k.x, k.y, k.z), false);
    pkNative->recalcLocalAabb();
    pkNative->setMargin(0.005f);
    std::shared_ptr<KitShape> pkShape(new KitShape(KIT_CONVEX, std::move(pkNative)));
    pkShape->m_kSize = {kMax.x - kMin.x, kMax.y - kMin.y, kMax.z - kMin.z};
    pkShape->m_kHull = std::move(kHull);
    return pkShape;
}

KitSurfaceBuilder::KitSurfaceBuilder() : m_pkMesh(std::make_unique<btTriangleMesh>()) {}

KitSurfaceBuilder::~KitSurfaceBuilder() = default;

void KitSurfaceBuilder::AddTriangle(const KitVec3& kA, const KitVec3& kB, const KitVec3& kC)
{
    if (!IsFinite(kA) || !IsFinite(kB) || !IsFinite(kC))
        return;
    const btVector3 a(kA.x, kA.y, kA.z);
    const btVector3 b(kB.x, kB.y, kB.z);
    const btVector3 c(kC.x, kC.y, kC.z);
    if ((b - a).cross(c - a).length2() < 1e-12f)
        return;
    m_pkMesh->addTriangle(a, b, c, false);
    ++m_iTriangles;
}

std::shared_ptr<KitShape> KitSurfaceBuilder::Compile()
{
    if (m_iTriangles == 0)
        return nullptr;
    auto pkMesh = std::move(m_pkMesh);
    m_pkMesh = std::make_unique<btTriangleMesh>();
    auto pkNative = std::make_unique<btBvhTriangleMeshShape>(pkMesh.get(), true);
    // Edge information lets balls and boxes slide across triangle edges without bumps.
    auto pkInfo = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(pkNative.get(), pkInfo.get());
    std::shared_ptr<KitShape> pkShape(new KitShape(KitShape::KIT_SURFACE, std::move(pkNative)));
    pkShape->m_pkMesh = std::move(pkMesh);
    pkShape->m_pkEdgeInfo = std::move(pkInfo);
    pkShape->m_iTriangles = m_iTriangles;
    m_iTriangles = 0;
    return pkShape;
}
