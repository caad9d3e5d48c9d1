// CTrackCollision: the track's fixed kit objects: ground meshes, kerb bumpers, and the
// border walls and off-track strips built from the ".COLL" file.
#pragma once

#include "game/race/CKitObjectStore.h"
#include "game/race/CTrackBorderData.h"
#include "engine/core/NiVec3.h"
#include "platform/physkit/KitWorld.h"

#include <string>
#include <vector>

class NiAVObject;
class NiNode;

class CTrackCollision {
public:
    // Wall height above the out-points.
    static constexpr float WALL_HEIGHT = 10.0f;
    // Bumpers are raised by this over their first node.
    static constexpr float BUMPER_LIFT = 0.03f;

    // Reads the ".COLL" file of the track and builds the walls (material "borders") and,
    // unless the ground kind is 11, the strips (material named after the kind). A missing
    // file, or one with no inner in-points, builds nothing. A damaged file builds nothing
    // either: what is wrong with it goes into kError and to the debug output as a load error,
    // and the race goes on without walls or strips (kError is empty otherwise).
    void Build(KitWorld& kWorld, CKitObjectStore& kStore, float fBorderFriction,
               float fBorderElasticity, float fStripFriction, float fStripElasticity,
               int iGroundKind, const std::string& kTrackPath, std::string& kError);

    // The out-point lines handed to the AI as its border lines.
    const std::vector<NiVec3>& GetInnerBorder() const { return m_kInnerBorder; }
    const std::vector<NiVec3>& GetOuterBorder() const { return m_kOuterBorder; }
    const std::vector<KitObject*>& GetWalls() const { return m_kWalls; }
    const std::vector<KitObject*>& GetStrips() const { return m_kStrips; }

    // Builds runs from one side's lists (exposed for tests): each run is the list of point
    // indices it spans.
    static std::vector<std::vector<int>> MakeRuns(const ScriptArray<int>& kOutSector, int iCount);

private:
    void BuildSide(KitWorld& kWorld, CKitObjectStore& kStore, const CTrackBorderData::Side& kSide,
                   KitMaterial* pkWall, KitMaterial* pkStrip, int iStripKind);

    std::vector<NiVec3> m_kInnerBorder;
    std::vector<NiVec3> m_kOuterBorder;
    std::vector<KitObject*> m_kWalls;
    std::vector<KitObject*> m_kStrips;
};

// Adds every triangle of the object's geometry (a shape directly, a node through its
// children), in world coordinates minus the origin, to the builder; answers the count.
int CollectWorldTriangles(const NiAVObject* pkObject, const NiVec3& kOrigin,
                          KitSurfaceBuilder& kBuilder);

// A ground object from a node: a fixed object named after the node from all its triangles
// relative to its world translation, placed there, SurfaceInfo {8, 4}. Null without
// triangles.
KitObject* CreateGroundObject(KitWorld& kWorld, CKitObjectStore& kStore, const NiAVObject& kNode,
                              float fFriction, float fElasticity);
// The bumper object: every node under the root whose name contains "vibreur NN" for NN in
// 1..iMaxNumber, as one fixed object "bumpers" at the first such node's translation raised
// by 0.03, SurfaceInfo {8, 5}. Null when no node matches.
KitObject* CreateBumperObject(KitWorld& kWorld, CKitObjectStore& kStore, const NiNode& kRoot,
                              float fFriction, float fElasticity, int iMaxNumber = 34);
