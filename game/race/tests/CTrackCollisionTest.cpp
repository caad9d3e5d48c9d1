// Track collision: the border file, walls and strips, ground and bumper objects from the
// scene, and the collision filter with its switches and ghosts.
#include "game/race/CKartCollisionFilter.h"
#include "game/race/CTrackCollision.h"

#include "engine/core/NiNode.h"
#include "engine/geometry/NiTriShape.h"
#include "game/race/tests/RaceTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Inner side: four points in sectors 1, 1, 2, 2 (walls at z = −2 along x); outer side: two
// points in sector 3.
const char* const kBorders =
    "Inner.inSector (1,1,2,2)\n"
    "Inner.outSector (1,1,2,2)\n"
    "Inner.inPoints (<0,0,0>,<5,0,0>,<10,0,0>,<15,0,0>)\n"
    "Inner.outPoints (<0,0,-2>,<5,0,-2>,<10,0,-2>,<15,0,-2>)\n"
    "Outer.inSector (3,3)\n"
    "Outer.outSector (3,3)\n"
    "Outer.inPoints (<0,0,5>,<5,0,5>)\n"
    "Outer.outPoints (<0,0,7>,<5,0,7>)\n";

ScriptArray<int> Sectors(std::initializer_list<int> k)
{
    ScriptArray<int> kList;
    for (int i : k)
        kList.Add(i);
    return kList;
}

// A square tri-shape node of the given half size at a height, placed at a translation.
NiRef<NiTriShape> MakeSquare(const char* pcName, float fHalf, float fY, const NiVec3& kAt)
{
    NiVec3* pkVertex = new NiVec3[4]{{-fHalf, fY, -fHalf}, {-fHalf, fY, fHalf},
                                     {fHalf, fY, fHalf}, {fHalf, fY, -fHalf}};
    uint16_t* pusList = new uint16_t[6]{0, 1, 2, 0, 2, 3};
    NiRef<NiTriShape> sp = new NiTriShape(4, pkVertex, nullptr, nullptr, nullptr, 2, pusList);
    sp->AssignName(pcName);
    sp->m_localTranslate = kAt;
    return sp;
}

} // namespace

TEST(CTrackCollision, RunsFollowTheOutSectors)
{
    struct Case {
        std::initializer_list<int> kSectors;
        std::vector<std::vector<int>> kRuns;
    };
    const Case akCases[] = {
        {{1, 1, 2, 2}, {{0, 1, 2}, {2, 3}}},
        {{1, 1, 1}, {{0, 1, 2}}},
        {{1, 2, 3}, {{0, 1}, {1, 2}}},
        {{4}, {{0}}},
        {{}, {}},
    };
    for (const Case& c : akCases) {
        const ScriptArray<int> kSectors = Sectors(c.kSectors);
        EXPECT_EQ(CTrackCollision::MakeRuns(kSectors, kSectors.GetCount()), c.kRuns);
    }
    EXPECT_TRUE(CTrackCollision::MakeRuns(Sectors({1}), 3).empty()); // too few sectors
}

TEST(CTrackCollision, WallsAndStripsFromTheBorderFile)
{
    TempFolder kFolder;
    kFolder.Write("circuit.COLL", kBorders);
    EXPECT_EQ(CTrackBorderData::MakePath(kFolder.Path() + "circuit.nif"),
              kFolder.Path() + "circuit.COLL");
    KitWorld kWorld;
    CKitObjectStore kStore;
    CTrackCollision kTrack;
    std::string kError;
    kTrack.Build(kWorld, kStore, 0.5f, 0.1f, 0.9f, 0.0f, SURFACE_SAND, kFolder.Path() + "circuit.nif", kError);
    ASSERT_TRUE(kError.empty()) << kError;
    // Inner: runs {0,1,2} and {2,3}; outer: one run. A wall and a strip each.
    ASSERT_EQ(kTrack.GetWalls().size(), 3u);
    ASSERT_EQ(kTrack.GetStrips().size(), 3u);
    EXPECT_EQ(kTrack.GetWalls()[0]->GetShape()->GetTriangleCount(), 4);
    EXPECT_EQ(GetSurfaceInfo(*kTrack.GetWalls()[0])->m_iKind, SURFACE_BORDERS);
    EXPECT_EQ(GetSurfaceInfo(*kTrack.GetStrips()[0])->m_iKind, SURFACE_SAND);
    EXPECT_EQ(GetSurfaceInfo(*kTrack.GetStrips()[0])->m_iOwner, SURFACE_OWNER_TRACK);
    EXPECT_EQ(kTrack.GetStrips()[0]->GetMaterial()->GetName(), "sand");
    EXPECT_FLOAT_EQ(kTrack.GetWalls()[0]->GetMaterial()->GetFriction(), 0.5f);
    ASSERT_EQ(kTrack.GetInnerBorder().size(), 4u);
    EXPECT_EQ(kTrack.GetInnerBorder()[3], NiVec3(15, 0, -2));
    EXPECT_EQ(kTrack.GetOuterBorder().size(), 2u);

    // The wall stands 10 high over the out-points, the strip lies between in and out.
    KitRay akRays[2];
    akRays[0].kStart = {7, 9.5f, 5};
    akRays[0].kDirection = {0, 0, -1};
    akRays[0].fLength = 20;
    akRays[1].kStart = {12, 3, -1};
    akRays[1].kDirection = {0, -1, 0};
    akRays[1].fLength = 5;
    kWorld.CastRays(akRays, 2, {}, {});
    EXPECT_NEAR(akRays[0].fDistance, 7.0f, 1e-3f);
    EXPECT_EQ(akRays[1].pkHit, kTrack.GetStrips()[1]);

    // Ground kind 11: walls only.
    KitWorld kOther;
    CTrackCollision kBare;
    kBare.Build(kOther, kStore, 0.5f, 0.1f, 0.9f, 0.0f, GROUND_KIND_NONE, kFolder.Path() + "circuit.nif", kError);
    EXPECT_EQ(kBare.GetWalls().size(), 3u);
    EXPECT_TRUE(kBare.GetStrips().empty());
}

// A border file that is missing, has no inner in-points, or cannot be read builds nothing
// (no walls, no strips, no border lines for the pilots) and the race goes on; an unreadable
// one is reported as a load error with what is wrong with it.
TEST(CTrackCollision, MissingEmptyAndDamagedBorderFiles)
{
    struct Case {
        const char* pcName;
        const char* pcText; // null: no file
        bool bDamaged;
        const char* pcMessage;
    };
    const Case akCases[] = {
        {"missing", nullptr, false, ""},
        {"no inner in-points", "Outer.outSector (1)\nOuter.inPoints (<0,0,0>)\n"
                               "Outer.outPoints (<0,0,1>)\n", false, ""},
        {"unknown key", "Inner.inPoint (<0,0,0>)\n", true, "line 1 cannot be read"},
        {"bad vector", "Inner.inPoints (<0,0>)\n", true, "line 1 cannot be read"},
        {"lists of different lengths",
         "Inner.outSector (1,1)\nInner.inPoints (<0,0,0>,<1,0,0>)\nInner.outPoints (<0,0,1>)\n",
         true, "2 in-points, 1 out-points and 2 out-sectors do not pair up"},
        {"sectors short", "Inner.outSector (1)\nInner.inPoints (<0,0,0>,<1,0,0>)\n"
                          "Inner.outPoints (<0,0,1>,<1,0,1>)\n", true, "1 out-sectors"},
        {"outer side mismatched", "Inner.outSector (1)\nInner.inPoints (<0,0,0>)\n"
                                  "Inner.outPoints (<0,0,1>)\nOuter.inPoints (<0,0,0>)\n",
         true, "Outer side"},
    };
    for (const Case& c : akCases) {
        TempFolder kFolder;
        if (c.pcText)
            kFolder.Write("t.COLL", c.pcText);
        KitWorld kWorld;
        CKitObjectStore kStore;
        CTrackCollision kTrack;
        std::string kError;
        DebugCapture kLog;
        kTrack.Build(kWorld, kStore, 1, 0, 1, 0, SURFACE_GRASS, kFolder.Path() + "t", kError);
        EXPECT_NE(kError.find(c.pcMessage), std::string::npos) << c.pcName << ": " << kError;
        EXPECT_EQ(kLog.Text().find("LOAD ERROR") != std::string::npos, c.bDamaged) << c.pcName;
        EXPECT_NE(kLog.Text().find(c.pcMessage), std::string::npos) << c.pcName;
        EXPECT_TRUE(kTrack.GetWalls().empty()) << c.pcName;
        EXPECT_TRUE(kTrack.GetInnerBorder().empty()) << c.pcName;
        EXPECT_EQ(kWorld.GetObjectCount(), 0) << c.pcName;
    }
}

TEST(CTrackCollision, GroundAndBumpersFromTheScene)
{
    NiRef<NiNode> spRoot = new NiNode;
    NiRef<NiNode> spGround = new NiNode;
    spGround->AssignName("sol 01");
    spGround->m_localTranslate = {10, 2, 0};
    spGround->InsertChild(MakeSquare("sol mesh", 30, 0, {0, 0, 0}).Get());
    spRoot->InsertChild(spGround.Get());
    spRoot->InsertChild(MakeSquare("vibreur 01", 1, 0, {3, 2, 3}).Get());
    spRoot->InsertChild(MakeSquare("big vibreur 02 left", 1, 0, {-3, 2, 3}).Get());
    spRoot->InsertChild(MakeSquare("vibreur 35", 1, 0, {0, 2, 9}).Get()); // beyond the numbers
    spRoot->UpdateSubtree(0.0f);

    KitWorld kWorld;
    CKitObjectStore kStore;
    KitObject* pkGround = CreateGroundObject(kWorld, kStore, *spGround, 0.8f, 0.1f);
    ASSERT_TRUE(pkGround);
    EXPECT_EQ(pkGround->GetName(), "sol 01");
    EXPECT_EQ(GetSurfaceInfo(*pkGround)->m_iKind, SURFACE_GROUND);
    EXPECT_FLOAT_EQ(pkGround->GetPose().position.x, 10.0f);
    KitObject* pkBumpers = CreateBumperObject(kWorld, kStore, *spRoot, 0.3f, 0.2f);
    ASSERT_TRUE(pkBumpers);
    EXPECT_EQ(pkBumpers->GetName(), "bumpers");
    EXPECT_EQ(pkBumpers->GetShape()->GetTriangleCount(), 4);
    EXPECT_NEAR(pkBumpers->GetPose().position.y, 2.03f, 1e-5f);
    EXPECT_EQ(GetSurfaceInfo(*pkBumpers)->m_iKind, SURFACE_BUMPERS);

    // A box dropped on the ground built from the scene settles on it (height 2).
    KitMovableTemplate kBox;
    kBox.pkShape = KitShape::CreateBox({1, 0.6f, 1});
    kBox.fMass = 20;
    KitObject* pkBox = kWorld.CreateMovableObject(kBox, {{20, 5, -10}, {}});
    for (int i = 0; i < 300; ++i)
        kWorld.Step(1.0f / 85.0f);
    EXPECT_NEAR(pkBox->GetPose().position.y, 2.3f, 0.01f);

    NiRef<NiNode> spEmpty = new NiNode;
    EXPECT_EQ(CreateGroundObject(kWorld, kStore, *spEmpty, 1, 0), nullptr);
    EXPECT_EQ(CreateBumperObject(kWorld, kStore, *spEmpty, 1, 0), nullptr);
}

TEST(CKartCollisionFilter, PairRules)
{
    CKartCollisionFilter kFilter;
    for (int s : {0, 2, 5, 6})
        kFilter.SetSwitch(s, true);
    kFilter.SetGhost(3);
    struct Case {
        SurfaceInfo a, b;
        bool bCollide;
    };
    const Case akCases[] = {
        {{0, SURFACE_BODY}, {0, SURFACE_WHEEL}, false},    // one kart
        {{0, SURFACE_WHEEL}, {1, SURFACE_WHEEL}, false},   // switch 0
        {{0, SURFACE_WHEEL}, {8, SURFACE_BORDERS}, true},  // switch 1 off
        {{8, SURFACE_BUMPERS}, {0, SURFACE_BODY}, false},  // switch 2, either order
        {{0, SURFACE_BODY}, {1, SURFACE_WHEEL}, true},     // switch 3 off
        {{0, SURFACE_BODY}, {1, SURFACE_BODY}, true},      // switch 4 off
        {{0, SURFACE_BODY}, {3, SURFACE_BODY}, false},     // ghost
        {{3, SURFACE_WHEEL}, {1, SURFACE_BODY}, false},    // ghost
        {{3, SURFACE_BODY}, {8, SURFACE_BORDERS}, true},   // ghosts still meet walls
        {{3, SURFACE_WHEEL}, {8, SURFACE_GROUND}, true},
        {{0, SURFACE_BODY}, {8, SURFACE_LEAVES}, false},   // switch 5
        {{0, SURFACE_WHEEL}, {8, SURFACE_GRASS}, true},
        {{8, SURFACE_CAMERA}, {2, SURFACE_WHEEL}, false},  // switch 6
        {{8, SURFACE_CAMERA}, {8, SURFACE_BORDERS}, true},
        {{8, SURFACE_GROUND}, {8, SURFACE_BORDERS}, true}, // track owner 8 is no kart
    };
    for (const Case& c : akCases) {
        EXPECT_EQ(kFilter.ShouldCollide(&c.a, &c.b), c.bCollide)
            << c.a.m_iOwner << "/" << c.a.m_iKind << " " << c.b.m_iOwner << "/" << c.b.m_iKind;
    }
    EXPECT_TRUE(kFilter.ShouldCollide(nullptr, &akCases[0].a));
    kFilter.ClearGhost(3);
    const SurfaceInfo a{0, SURFACE_BODY}, b{3, SURFACE_BODY};
    EXPECT_TRUE(kFilter.ShouldCollide(&a, &b));
    kFilter.SetSwitch(CKartCollisionFilter::BODY_BODY, true);
    EXPECT_FALSE(kFilter.ShouldCollide(&a, &b));
    kFilter.SetGhost(99); // ignored
    kFilter.SetSwitch(-1, true);
    EXPECT_FALSE(kFilter.IsGhost(99));
}

TEST(CKartCollisionFilter, GhostKartPassesThroughKartsButNotWalls)
{
    KitWorldDesc kDesc;
    kDesc.kGravity = {0, 0, 0};
    KitWorld kWorld(kDesc);
    auto pkOwned = std::make_unique<CKartCollisionFilter>();
    CKartCollisionFilter* pkFilter = pkOwned.get();
    kWorld.SetCollisionFilter(std::move(pkOwned));
    CKitObjectStore kStore;
    KitSurfaceBuilder kWall;
    kWall.AddTriangle({0, -5, 10}, {0, 5, 10}, {0, 5, -10});
    kWall.AddTriangle({0, -5, 10}, {0, 5, -10}, {0, -5, -10});
    KitObject* pkWall = kWorld.CreateFixedObject("borders", kWall.Compile(), {10, 0, 0}, nullptr);
    pkWall->SetClientData(kStore.NewSurfaceInfo(SURFACE_OWNER_TRACK, SURFACE_BORDERS));
    KitMovableTemplate kBody;
    kBody.pkShape = KitShape::CreateBox({1, 1, 1});
    kBody.fMass = 100;
    KitObject* pkStill = kWorld.CreateMovableObject(kBody, {{3, 0, 0}, {}});
    pkStill->SetClientData(kStore.NewSurfaceInfo(1, SURFACE_BODY));
    KitObject* pkGhost = kWorld.CreateMovableObject(kBody, {{0, 0, 0}, {}});
    pkGhost->SetClientData(kStore.NewSurfaceInfo(0, SURFACE_BODY));
    pkGhost->SetSleepAllowed(false);
    pkStill->SetSleepAllowed(false);
    pkFilter->SetGhost(0);
    pkGhost->SetLinearVelocity({5, 0, 0});
    for (int i = 0; i < 170; ++i)
        kWorld.Step(1.0f / 85.0f);
    EXPECT_NEAR(pkStill->GetPose().position.x, 3.0f, 1e-4f); // passed through
    EXPECT_LT(pkGhost->GetPose().position.x, 9.6f);          // stopped by the wall
    EXPECT_GT(pkGhost->GetPose().position.x, 9.0f);

    // Ghost cleared: the karts meet again.
    pkFilter->ClearGhost(0);
    pkGhost->SetPose({{0, 0, 0}, {}});
    pkGhost->SetLinearVelocity({5, 0, 0});
    for (int i = 0; i < 85; ++i)
        kWorld.Step(1.0f / 85.0f);
    EXPECT_GT(pkStill->GetPose().position.x, 3.1f);
}
