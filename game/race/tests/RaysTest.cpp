// Shadow rays onto the ground objects and the camera probe.
#include "game/race/CCameraProbe.h"
#include "game/race/CKartShadowCaster.h"

#include "game/race/tests/RaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CKartShadowCaster, CornersFallOnTheListedGroundAndKeepTheirPointOverAHole)
{
    KitWorld kWorld;
    KitObject* pkGround = kWorld.CreateFixedObject("sol", MakeFlatGround(0.0f, 10.0f, 2), {}, nullptr);
    // A roof that is not ground: the rays pass it.
    KitObject* pkRoof = kWorld.CreateFixedObject("roof", MakeFlatGround(50.0f, 100.0f, 1), {}, nullptr);
    (void)pkRoof;
    KitMovableTemplate kBody;
    kBody.pkShape = KitShape::CreateBox({1, 0.4f, 2});
    kBody.fMass = 100;
    KitObject* pkBody = kWorld.CreateMovableObject(kBody, {{0, 1, 0}, {}});
    CKartShadowCaster kShadow;
    kShadow.Setup(pkBody, {1, 0.4f, 2}, {0, 50, 0}, {pkGround});
    EXPECT_FLOAT_EQ(kShadow.GetCorner(1).x, -0.55f);
    EXPECT_FLOAT_EQ(kShadow.GetCorner(2).z, -0.97f);
    EXPECT_FLOAT_EQ(kShadow.GetCorner(0).y, 0.1f);
    EXPECT_TRUE(kShadow.Cast(kWorld));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(kShadow.GetPoint(i).y, 0.0f, 1e-3f) << i;
        // Straight under a light 1000 high the shadow is barely larger than the body.
        EXPECT_NEAR(std::fabs(kShadow.GetPoint(i).x), 0.55f, 0.01f) << i;
    }
    const NiVec3 kBefore = kShadow.GetPoint(0);
    // Over the edge of the ground (it ends at x = 10) corners 0 and 3 miss.
    pkBody->SetPose({{10.3f, 1, 5}, {}});
    kShadow.Cast(kWorld);
    EXPECT_EQ(kShadow.GetPoint(0), kBefore);
    EXPECT_EQ(kShadow.GetHitDistance(0), CKartShadowCaster::NO_HIT);
    EXPECT_NEAR(kShadow.GetPoint(1).x, 10.3f - 0.55f, 0.02f); // seen from 1000 high
    EXPECT_LT(kShadow.GetHitDistance(1), 1001.0);
}

TEST(CCameraProbe, PushesTheCameraOutOfWalls)
{
    KitWorld kWorld;
    CCameraProbe kProbe;
    kProbe.SetRadius({0.5f, -0.5f, 0.4f, -0.4f, 1.0f, 1000.0f});
    EXPECT_NEAR(kProbe.GetRadius(), std::sqrt(0.25f + 0.16f + 1.0f) * 1.21f, 1e-5f);
    const double T[3] = {0, 1, 0};
    double C[3] = {0, 3, -10};
    kProbe.Adjust(C, T); // no world yet
    EXPECT_EQ(C[2], -10.0);
    kProbe.SetWorld(&kWorld);

    // Nothing near: unchanged.
    kProbe.Adjust(C, T);
    EXPECT_EQ(C[0], 0.0);
    EXPECT_EQ(C[1], 3.0);
    EXPECT_EQ(C[2], -10.0);

    // Camera at its target: unchanged, no division by zero.
    double kSame[3] = {0, 1, 0};
    kProbe.Adjust(kSame, T);
    EXPECT_EQ(kSame[1], 1.0);

    // A wall at z = −6 between target and camera pulls the camera in front of it.
    KitSurfaceBuilder kWall;
    kWall.AddTriangle({-20, -10, -6}, {20, -10, -6}, {20, 20, -6});
    kWall.AddTriangle({-20, -10, -6}, {20, 20, -6}, {-20, 20, -6});
    kWorld.CreateFixedObject("wall", kWall.Compile(), {}, nullptr);
    double D[3] = {0, 3, -10};
    kProbe.Adjust(D, T);
    const double r = kProbe.GetRadius();
    EXPECT_GT(D[2], -6.0 + 0.0);
    EXPECT_LT(D[2], -6.0 + r + 0.5);
    EXPECT_GT(D[1], 1.0);

    // A probe radius larger than the camera's distance, with the wall just behind the
    // target: the height has no real value and stays as it was.
    CCameraProbe kWide;
    kWide.SetWorld(&kWorld);
    kWide.SetRadius({4.0f, -4.0f, 0.0f, -0.0f, 1.2f, 100.0f}); // r ≈ 5.0
    const double T2[3] = {0, 1, -5.9};
    double F[3] = {0, 1, -6.9};
    kWide.Adjust(F, T2);
    EXPECT_EQ(F[1], 1.0);
    EXPECT_TRUE(std::isfinite(F[0]) && std::isfinite(F[2]));

    // Walls on both sides within r: only the first side ray's obstacle pushes.
    KitWorld kNarrow;
    CCameraProbe kSide;
    kSide.SetWorld(&kNarrow);
    kSide.SetRadius({1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 100.0f}); // r ≈ 2.1
    for (float fX : {-1.0f, 1.5f}) {
        KitSurfaceBuilder kSideWall;
        kSideWall.AddTriangle({fX, -10, -30}, {fX, 20, -30}, {fX, 20, 30});
        kSideWall.AddTriangle({fX, -10, -30}, {fX, 20, 30}, {fX, -10, 30});
        kNarrow.CreateFixedObject("side", kSideWall.Compile(), {}, nullptr);
    }
    double E[3] = {0, 1, -10};
    const double U[3] = {0, 1, 0};
    kSide.Adjust(E, U);
    // v = (0, 0, −10): u = normalize(v × y) = (+1, 0, 0); its wall at 1.5 pushes the camera
    // to x = 1.5 − r.
    EXPECT_NEAR(E[0], 1.5 - kSide.GetRadius(), 1e-3);
    EXPECT_EQ(E[2], -10.0);
}
