// CTrackCollision: ground and bumper objects from the scene, walls and strips from the
// border file.
#include "game/race/CTrackCollision.h"

#include "engine/core/NiNode.h"
#include "engine/geometry/NiTriBasedGeom.h"
#include "platform/win32/Win32Debug.h"

#include <cstdio>
#include <cstring>

namespace {

KitVec3 ToKit(const NiVec3& k) { return {k.x, k.y, k.z}; }
NiVec3 ToNi(const ScriptVec3& k) { return {k[0], k[1], k[2]}; }

NiVec3 ToWorld(const NiAVObject& kObject, const NiVec3& kModel)
{
    return (kObject.m_worldRotate * kModel.Scale(kObject.m_worldScale)).Add(kObject.m_worldTranslate);
}

void CollectMatches(const NiAVObject* pkObject, const char* pcText,
                    std::vector<const NiAVObject*>& kOut)
{
    if (!pkObject)
        return;
    const char* pcName = pkObject->GetNameText();
    if (pcName && std::strstr(pcName, pcText)) {
        kOut.push_back(pkObject);
        return;
    }
    if (const NiNode* pkNode = NiCastTo<NiNode>(pkObject))
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
            CollectMatches(pkNode->GetChildAt(i), pcText, kOut);
}

} // namespace

int CollectWorldTriangles(const NiAVObject* pkObject, const NiVec3& kOrigin,
                          KitSurfaceBuilder& kBuilder)
{
    if (!pkObject)
        return 0;
    int iCount = 0;
    if (const NiTriBasedGeom* pkShape = NiCastTo<NiTriBasedGeom>(pkObject)) {
        const NiTriBasedGeomData* pkData = pkShape->DrawnTriData();
        const uint16_t usTriangles = pkData ? pkData->ActiveTriangleCount() : 0;
        for (uint16_t t = 0; t < usTriangles; ++t) {
            NiVec3* apk[3] = {};
            pkShape->ModelTriangle(t, apk[0], apk[1], apk[2]);
            if (!apk[0] || !apk[1] || !apk[2])
                continue;
            KitVec3 ak[3];
            for (int i = 0; i < 3; ++i)
                ak[i] = ToKit(ToWorld(*pkShape, *apk[i]).Minus(kOrigin));
            kBuilder.AddTriangle(ak[0], ak[1], ak[2]);
            ++iCount;
        }
    } else if (const NiNode* pkNode = NiCastTo<NiNode>(pkObject)) {
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
            iCount += CollectWorldTriangles(pkNode->GetChildAt(i), kOrigin, kBuilder);
    }
    return iCount;
}

KitObject* CreateGroundObject(KitWorld& kWorld, CKitObjectStore& kStore, const NiAVObject& kNode,
                              float fFriction, float fElasticity)
{
    KitSurfaceBuilder kBuilder;
    CollectWorldTriangles(&kNode, kNode.m_worldTranslate, kBuilder);
    std::shared_ptr<KitShape> pkShape = kBuilder.Compile();
    if (!pkShape)
        return nullptr;
    kStore.KeepShape(pkShape);
    const char* pcName = kNode.GetNameText() ? kNode.GetNameText() : "";
    KitMaterial* pkMaterial = kStore.NewMaterial(pcName, fFriction, fElasticity);
    KitObject* pkObject = kWorld.CreateFixedObject(pcName, pkShape, ToKit(kNode.m_worldTranslate),
                                                   pkMaterial);
    if (pkObject)
        pkObject->SetClientData(kStore.NewSurfaceInfo(SURFACE_OWNER_TRACK, SURFACE_GROUND));
    return pkObject;
}

KitObject* CreateBumperObject(KitWorld& kWorld, CKitObjectStore& kStore, const NiNode& kRoot,
                              float fFriction, float fElasticity, int iMaxNumber)
{
    std::vector<const NiAVObject*> kNodes;
    for (int n = 1; n <= iMaxNumber; ++n) {
        char acName[32];
        std::snprintf(acName, sizeof(acName), "%s %02d", "vibreur", n);
        CollectMatches(&kRoot, acName, kNodes);
    }
    if (kNodes.empty())
        return nullptr;
    const NiVec3 kOrigin = kNodes[0]->m_worldTranslate;
    KitSurfaceBuilder kBuilder;
    for (const NiAVObject* pkNode : kNodes)
        CollectWorldTriangles(pkNode, kOrigin, kBuilder);
    std::shared_ptr<KitShape> pkShape = kBuilder.Compile();
    if (!pkShape)
        return nullptr;
    kStore.KeepShape(pkShape);
    KitMaterial* pkMaterial = kStore.NewMaterial("bumpers", fFriction, fElasticity);
    const KitVec3 kAt{kOrigin.x, kOrigin.y + CTrackCollision::BUMPER_LIFT, kOrigin.z};
    KitObject* pkObject = kWorld.CreateFixedObject("bumpers", pkShape, kAt, pkMaterial);
    if (pkObject)
        pkObject->SetClientData(kStore.NewSurfaceInfo(SURFACE_OWNER_TRACK, SURFACE_BUMPERS));
    return pkObject;
}

std::vector<std::vector<int>> CTrackCollision::MakeRuns(const ScriptArray<int>& kOutSector,
                                                        int iCount)
{
    std::vector<std::vector<int>> kRuns;
    if (iCount <= 0 || kOutSector.GetCount() < iCount)
        return kRuns;
    std::vector<int> kRun;
    int iSector = kOutSector.GetAt(0);
    for (int k = 0; k < iCount; ++k) {
        kRun.push_back(k);
        if (kOutSector.GetAt(k) != iSector || k == iCount - 1) {
            kRuns.push_back(kRun);
            kRun.assign(1, k);
            iSector = kOutSector.GetAt(k);
        }
    }
    // The run started at the last point is dropped.
    return kRuns;
}

void CTrackCollision::BuildSide(KitWorld& kWorld, CKitObjectStore& kStore,
                                const CTrackBorderData::Side& kSide, KitMaterial* pkWall,
                                KitMaterial* pkStrip, int iStripKind)
{
    const int iCount = kSide.m_kOutPoints.GetCount();
    for (const std::vector<int>& kRun : MakeRuns(kSide.m_kOutSector, iCount)) {
        KitSurfaceBuilder kWalls;
        KitSurfaceBuilder kStrips;
        for (size_t j = 0; j + 1 < kRun.size(); ++j) {
            const int k = kRun[j];
            const int k1 = kRun[j + 1];
            const NiVec3 P = ToNi(kSide.m_kOutPoints.GetAt(k));
            const NiVec3 Q = ToNi(kSide.m_kOutPoints.GetAt(k1));
            const NiVec3 kUp(0.0f, WALL_HEIGHT, 0.0f);
            kWalls.AddTriangle(ToKit(P), ToKit(P.Add(kUp)), ToKit(Q.Add(kUp)));
            kWalls.AddTriangle(ToKit(P), ToKit(Q.Add(kUp)), ToKit(Q));
            const NiVec3 I = ToNi(kSide.m_kInPoints.GetAt(k));
            const NiVec3 J = ToNi(kSide.m_kInPoints.GetAt(k1));
            kStrips.AddTriangle(ToKit(P), ToKit(I), ToKit(J));
            kStrips.AddTriangle(ToKit(P), ToKit(J), ToKit(Q));
        }
        if (std::shared_ptr<KitShape> pkShape = kWalls.Compile()) {
            kStore.KeepShape(pkShape);
            if (KitObject* pk = kWorld.CreateFixedObject("borders", pkShape, {}, pkWall)) {
                pk->SetClientData(kStore.NewSurfaceInfo(SURFACE_OWNER_TRACK, SURFACE_BORDERS));
                m_kWalls.push_back(pk);
            }
        }
        if (!pkStrip)
            continue;
        if (std::shared_ptr<KitShape> pkShape = kStrips.Compile()) {
            kStore.KeepShape(pkShape);
            if (KitObject* pk = kWorld.CreateFixedObject(pkStrip->GetName(), pkShape, {}, pkStrip)) {
                pk->SetClientData(kStore.NewSurfaceInfo(SURFACE_OWNER_TRACK, iStripKind));
                m_kStrips.push_back(pk);
            }
        }
    }
}

void CTrackCollision::Build(KitWorld& kWorld, CKitObjectStore& kStore, float fBorderFriction,
                            float fBorderElasticity, float fStripFriction, float fStripElasticity,
                            int iGroundKind, const std::string& kTrackPath, std::string& kError)
{
    m_kInnerBorder.clear();
    m_kOuterBorder.clear();
    m_kWalls.clear();
    m_kStrips.clear();
    CTrackBorderData kData;
    const std::string kPath = CTrackBorderData::MakePath(kTrackPath);
    switch (kData.Load(kPath, kError)) {
    case CTrackBorderData::COLL_MISSING:
        kError.clear();
        return;
    case CTrackBorderData::COLL_DAMAGED:
        OutputDebugStringA(("LOAD ERROR: " + kError + "\n").c_str());
        return;
    case CTrackBorderData::COLL_OK:
        break;
    }
    if (kData.GetInner().m_kInPoints.GetCount() == 0)
        return;
    for (int i = 0; i < kData.GetInner().m_kOutPoints.GetCount(); ++i)
        m_kInnerBorder.push_back(ToNi(kData.GetInner().m_kOutPoints.GetAt(i)));
    for (int i = 0; i < kData.GetOuter().m_kOutPoints.GetCount(); ++i)
        m_kOuterBorder.push_back(ToNi(kData.GetOuter().m_kOutPoints.GetAt(i)));

    KitMaterial* pkWall = kStore.NewMaterial("borders", fBorderFriction, fBorderElasticity);
    // The walls stop or deflect a kart and never lift or tip it: a wheel spinning against a
    // wall climbed it, and hits high on the body stood karts on their tails.
    pkWall->SetBarrier(true);
    KitMaterial* pkStrip = nullptr;
    if (iGroundKind >= SURFACE_GRASS && iGroundKind <= SURFACE_LEAVES) {
        pkStrip = kStore.NewMaterial(GetSurfaceKindName(iGroundKind), fStripFriction,
                                     fStripElasticity);
    } else if (iGroundKind != GROUND_KIND_NONE) {
        OutputDebugStringA(("LOAD ERROR: ground kind " + std::to_string(iGroundKind) +
                            " is outside 6-11; no off-track strips\n").c_str());
    }
    BuildSide(kWorld, kStore, kData.GetInner(), pkWall, pkStrip, iGroundKind);
    BuildSide(kWorld, kStore, kData.GetOuter(), pkWall, pkStrip, iGroundKind);
}
