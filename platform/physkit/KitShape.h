// Collision shapes of the physics kit: static triangle surfaces, convex hulls, boxes and
// balls. Shapes are shared: an object holds its shape for as long as it lives.
#pragma once

#include "platform/physkit/KitTypes.h"

#include <memory>
#include <string>
#include <vector>

class btCollisionShape;
class btTriangleMesh;
struct btTriangleInfoMap;

class KitShape {
public:
    enum Kind { KIT_SURFACE, KIT_CONVEX, KIT_BOX, KIT_BALL };
    // Contacts are kept up to this distance apart (metres); a ball's bounds reach this far
    // beyond its surface so that whatever it rests on is examined every step.
    static constexpr float CONTACT_REACH = 0.02f;

    ~KitShape();
    KitShape(const KitShape&) = delete;
    KitShape& operator=(const KitShape&) = delete;

    // A box of the given full size, centred on its origin. Null when a size is not
    // positive or not a number.
    static std::shared_ptr<KitShape> CreateBox(const KitVec3& kSize);
    // A ball of the given radius. Null when the radius is not positive.
    static std::shared_ptr<KitShape> CreateBall(float fRadius);
    // The convex hull of a point set, computed by qhull ("Qs Pp C-0 W1e-14 E1.0e-18"; when
    // that fails, once more with the input joggled, "QJ"). Null, with the reason in
    // pkError, when the points span no volume or are not numbers.
    static std::shared_ptr<KitShape> CreateConvexHull(const std::vector<KitVec3>& kPoints,
                                                      std::string* pkError = nullptr);

    Kind GetKind() const { return m_eKind; }
    // Box: full size; ball: radius in x; hull: extent of its vertices.
    const KitVec3& GetSize() const { return m_kSize; }
    // Vertices of a hull as qhull gave them.
    const std::vector<KitVec3>& GetHullVertices() const { return m_kHull; }
    int GetTriangleCount() const { return m_iTriangles; }

    btCollisionShape* GetNative() const { return m_pkShape.get(); }

private:
    friend class KitSurfaceBuilder;
    KitShape(Kind eKind, std::unique_ptr<btCollisionShape> pkShape);

    Kind m_eKind;
    std::unique_ptr<btCollisionShape> m_pkShape;
    std::unique_ptr<btTriangleMesh> m_pkMesh;
    std::unique_ptr<btTriangleInfoMap> m_pkEdgeInfo;
    KitVec3 m_kSize;
    std::vector<KitVec3> m_kHull;
    int m_iTriangles = 0;
};

// Takes triangles one by one and compiles them into a static surface.
class KitSurfaceBuilder {
public:
    KitSurfaceBuilder();
    ~KitSurfaceBuilder();
    KitSurfaceBuilder(const KitSurfaceBuilder&) = delete;
    KitSurfaceBuilder& operator=(const KitSurfaceBuilder&) = delete;

    // Triangles with a point that is not a number, or of no area, are dropped.
    void AddTriangle(const KitVec3& kA, const KitVec3& kB, const KitVec3& kC);
    int GetTriangleCount() const { return m_iTriangles; }
    // The surface of every triangle added so far (null when there is none); the builder
    // is empty afterwards.
    std::shared_ptr<KitShape> Compile();

private:
    std::unique_ptr<btTriangleMesh> m_pkMesh;
    int m_iTriangles = 0;
};
