// The cluster accumulator and its sorter: the back-to-front orders of boxes apart in depth,
// in y and in x, the sphere test for overlapping boxes, clusters of three (consistent and
// cyclic), empty and nested collections, copies and records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiGeometryRegistration.h"
#include "engine/render/NiAccumulatorRegistration.h"
#include "engine/render/NiAlphaAccumulator.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiClusterAccumulator.h"
#include "engine/render/NiRenderRegistration.h"
#include "engine/render/testing/NiRecordingRender.h"

namespace {

// A sphere at its world translation that notes its name in a shared list when it draws.
class NamedSphere : public NiAVObject {
public:
    NamedSphere(const char* pcName, const NiVec3& kCentre, float fRadius,
                std::vector<std::string>& rkDrawn)
        : m_kName(pcName), m_fRadius(fRadius), m_rkDrawn(rkDrawn) {
        m_localTranslate = kCentre;
        UpdateSubtree(0.0f);
    }
    void RecomputeWorldBound() override {
        m_worldBound = NiBoundSphere(m_worldTranslate, m_fRadius * m_worldScale);
    }
    void DrawSelf(NiCamera* pkCamera) override {
        if (pkCamera->GetRenderer()->OfferToAccumulator(this)) return;
        m_rkDrawn.push_back(m_kName);
    }

    std::string m_kName;
    float m_fRadius;
    std::vector<std::string>& m_rkDrawn;
};

struct Sphere {
    const char* pcName;
    NiVec3 kCentre;
    float fRadius;
};

class NiClusterAccumulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        NiRegisterCoreClasses();
        NiRegisterGeometryClasses();
        NiRegisterRenderClasses();
        NiRegisterAccumulatorClasses();
        m_spRender = new NiRecordingRender;
        m_spCamera = MakeCamera({0, 0, 0});
    }

    // A camera at kEye looking along +X (up +Y, right +Z) drawing through m_spRender.
    NiRef<NiCamera> MakeCamera(const NiVec3& kEye) {
        NiRef<NiCamera> spCamera = new NiCamera;
        spCamera->SetFrustum({-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 100.0f});
        spCamera->m_localTranslate = kEye;
        spCamera->SetRenderer(m_spRender);
        spCamera->UpdateSubtree(0.0f);
        return spCamera;
    }

    // Collects the spheres in the given order through one collection of the camera and
    // answers the order they were drawn in at its end.
    std::vector<std::string> DrawSorted(NiClusterAccumulator& kAccumulator,
                                        const std::vector<Sphere>& kSpheres, NiCamera* pkCamera) {
        std::vector<std::string> kDrawn;
        std::vector<NiRef<NamedSphere>> kObjects;
        for (const Sphere& s : kSpheres)
            kObjects.push_back(new NamedSphere(s.pcName, s.kCentre, s.fRadius, kDrawn));
        m_spRender->SetAccumulator(&kAccumulator);
        EXPECT_TRUE(kAccumulator.BeginCollect(pkCamera));
        for (NamedSphere* pkObject : kObjects) pkObject->DrawSelf(pkCamera);
        EXPECT_TRUE(kDrawn.empty());  // everything was collected
        kAccumulator.EndCollect();
        m_spRender->SetAccumulator(nullptr);
        EXPECT_EQ(kAccumulator.GetCamera(), nullptr);
        EXPECT_EQ(kAccumulator.GetCollectedCount(), 0u);
        return kDrawn;
    }

    NiRef<NiRecordingRender> m_spRender;
    NiRef<NiCamera> m_spCamera;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(NiClusterAccumulatorTest, PairsAreDrawnBackToFront) {
    struct Case {
        const char* pcWhat;
        Sphere kFirst, kSecond;
        Names kOrder;
    } kCases[] = {
        {"depths apart: the farther first", {"near", {10, 0, 0}, 1}, {"far", {30, 0, 0}, 1},
         {"far", "near"}},
        {"depths overlap, y apart: the larger minimum y first", {"low", {20, -3, 0}, 1},
         {"high", {20.5f, 3, 0}, 1}, {"high", "low"}},
        {"depth and y overlap, x apart: the larger minimum x first", {"left", {20, 0, -3}, 1},
         {"right", {20.5f, 0, 3}, 1}, {"right", "left"}},
        {"boxes overlap: equal spheres split halfway, the nearer centre is in front",
         {"near", {20, 0, 0}, 2}, {"far", {21, 0, 0}, 2}, {"far", "near"}},
        // The small sphere's centre is the nearer one, yet the dividing point 8/9 of the way
        // towards it leaves the eye on the large one's side: the small one is behind.
        {"boxes overlap: the dividing point follows the radii", {"small", {20, 0, 0}, 1},
         {"large", {19.5f, 4, 3}, 8}, {"small", "large"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        NiRef<NiClusterAccumulator> spAccumulator = new NiClusterAccumulator;
        EXPECT_EQ(DrawSorted(*spAccumulator, {c.kFirst, c.kSecond}, m_spCamera), c.kOrder);
        EXPECT_EQ(DrawSorted(*spAccumulator, {c.kSecond, c.kFirst}, m_spCamera), c.kOrder);
    }
}

TEST_F(NiClusterAccumulatorTest, SphereTestFollowsTheEye) {
    // Two spheres side by side at one depth, boxes overlapping: the dividing point is
    // (20, 0, 0), and the one on the eye's side of it is in front.
    const std::vector<Sphere> kSpheres = {{"minus", {20, 0, -1}, 3}, {"plus", {20, 0, 1}, 3}};
    NiRef<NiClusterAccumulator> spAccumulator = new NiClusterAccumulator;
    EXPECT_EQ(DrawSorted(*spAccumulator, kSpheres, MakeCamera({0, 0, 5})),
              (Names{"minus", "plus"}));
    EXPECT_EQ(DrawSorted(*spAccumulator, kSpheres, MakeCamera({0, 0, -5})),
              (Names{"plus", "minus"}));
}

TEST_F(NiClusterAccumulatorTest, ClustersOfThreeGoToTheOverlapSorter) {
    NiRef<NiClusterAccumulator> spAccumulator = new NiClusterAccumulator;
    // Consistent: three spheres along the view, each pair overlapping.
    EXPECT_EQ(DrawSorted(*spAccumulator, {{"b", {20, 0, 0}, 3}, {"a", {18, 0, 0}, 3},
                                          {"c", {22, 0, 0}, 3}},
                         m_spCamera),
              (Names{"c", "b", "a"}));
    EXPECT_FALSE(spAccumulator->GetSorter().BrokeCycle());

    // A cycle: with these radii the sphere test puts a before b, b before c and c before a.
    // The cycle is broken; each object is still drawn exactly once.
    Names kDrawn = DrawSorted(*spAccumulator, {{"a", {18, 3, 1}, 3}, {"b", {18, 3, 3}, 8},
                                               {"c", {18, -3, 2}, 6}},
                              m_spCamera);
    EXPECT_TRUE(spAccumulator->GetSorter().BrokeCycle());
    std::sort(kDrawn.begin(), kDrawn.end());
    EXPECT_EQ(kDrawn, (Names{"a", "b", "c"}));

    // Separate groups stay ordered among themselves: a far pair behind a near cluster.
    EXPECT_EQ(DrawSorted(*spAccumulator, {{"n1", {10, 0, 0}, 1}, {"f1", {50, 0, 0}, 2},
                                          {"n2", {11, 0, 0}, 1}, {"f2", {52, 0, 0}, 2},
                                          {"n3", {12, 0, 0}, 1}},
                         m_spCamera),
              (Names{"f2", "f1", "n3", "n2", "n1"}));
}

TEST_F(NiClusterAccumulatorTest, ManyObjectsGrowTheSorterAndComeBackFromThePools) {
    NiRef<NiClusterAccumulator> spAccumulator = new NiClusterAccumulator;
    std::vector<Sphere> kSpheres;
    Names kExpected;
    static const char* const s_apcNames[] = {"o0", "o1", "o2", "o3", "o4", "o5", "o6",
                                             "o7", "o8", "o9", "o10", "o11", "o12",
                                             "o13", "o14", "o15", "o16", "o17", "o18", "o19"};
    for (int i = 0; i < 20; ++i) {
        kSpheres.push_back({s_apcNames[i], {10.0f + 4.0f * i, 0, 0}, 1});
        kExpected.insert(kExpected.begin(), s_apcNames[i]);
    }
    EXPECT_EQ(DrawSorted(*spAccumulator, kSpheres, m_spCamera), kExpected);
    EXPECT_EQ(spAccumulator->GetSorter().GetCapacity(), 20u);
    EXPECT_EQ(DrawSorted(*spAccumulator, kSpheres, m_spCamera), kExpected);
    EXPECT_EQ(spAccumulator->GetSorter().GetCapacity(), 20u);
}

TEST_F(NiClusterAccumulatorTest, EmptyAndRepeatedCollections) {
    NiRef<NiClusterAccumulator> spAccumulator = new NiClusterAccumulator;
    EXPECT_TRUE(DrawSorted(*spAccumulator, {}, m_spCamera).empty());
    // Outside a collection nothing is taken and EndCollect does nothing.
    std::vector<std::string> kDrawn;
    NiRef<NamedSphere> spObject = new NamedSphere("x", {20, 0, 0}, 1, kDrawn);
    EXPECT_FALSE(spAccumulator->TakeObject(spObject));
    spAccumulator->EndCollect();
    // A second BeginCollect keeps the first camera.
    NiRef<NiCamera> spOther = MakeCamera({0, 0, 0});
    EXPECT_TRUE(spAccumulator->BeginCollect(m_spCamera));
    EXPECT_FALSE(spAccumulator->BeginCollect(spOther));
    EXPECT_EQ(spAccumulator->GetCamera(), m_spCamera.Get());
    EXPECT_EQ(spAccumulator->GetSorter().GetCamera(), m_spCamera.Get());
    // Destroying a collecting accumulator releases what it holds.
    EXPECT_TRUE(spAccumulator->TakeObject(spObject));
    EXPECT_EQ(spObject->GetRefCount(), 2);
    spAccumulator = nullptr;
    EXPECT_EQ(spObject->GetRefCount(), 1);
}

TEST_F(NiClusterAccumulatorTest, NestedSceneDrawsUnsortedAndKeepsTheFirstCollection) {
    // The first camera's scene holds a sphere and an object that draws a second camera's
    // scene; the second scene's sphere is drawn at once, the first at the end.
    std::vector<std::string> kDrawn;
    NiRef<NiCamera> spInner = MakeCamera({0, 0, 0});
    spInner->SetScene(new NamedSphere("inner", {20, 0, 0}, 1, kDrawn));

    class NestedDrawer : public NiAVObject {
    public:
        explicit NestedDrawer(NiCamera* pkInner) : m_pkInner(pkInner) {
            m_localTranslate = {20, 0, 0};
        }
        void RecomputeWorldBound() override { m_worldBound = NiBoundSphere(m_worldTranslate, 1); }
        void DrawSelf(NiCamera*) override { m_pkInner->DrawScene(); }
        NiCamera* m_pkInner;
    };
    NiRef<NiNode> spRoot = new NiNode;
    spRoot->InsertChild(new NamedSphere("outer", {20, 0, 0}, 1, kDrawn));
    spRoot->InsertChild(new NestedDrawer(spInner));
    spRoot->UpdateSubtree(0.0f);
    m_spCamera->SetScene(spRoot);

    NiRef<NiClusterAccumulator> spAccumulator = new NiClusterAccumulator;
    m_spRender->SetAccumulator(spAccumulator);
    m_spCamera->DrawScene();
    EXPECT_EQ(kDrawn, (Names{"inner", "outer"}));
    EXPECT_EQ(m_spRender->GetAccumulator(), spAccumulator.Get());
    EXPECT_EQ(spAccumulator->GetCamera(), nullptr);
    m_spRender->SetAccumulator(nullptr);
}

TEST_F(NiClusterAccumulatorTest, CopiesAndRecordsKeepTheKindAndSetting) {
    NiRef<NiAlphaAccumulator> spAlpha = new NiAlphaAccumulator;
    EXPECT_TRUE(spAlpha->GetHonourNoSort());
    spAlpha->SetHonourNoSort(false);
    NiRef<NiObject> spCopy = spAlpha->CreateCopy();
    ASSERT_STREQ(spCopy->GetClassName(), "NiAlphaAccumulator");
    EXPECT_FALSE(NiCastTo<NiAlphaAccumulator>(spCopy.Get())->GetHonourNoSort());
    NiRef<NiClusterAccumulator> spCluster = new NiClusterAccumulator;
    NiRef<NiObject> spClusterCopy = spCluster->CreateCopy();
    EXPECT_STREQ(spClusterCopy->GetClassName(), "NiClusterAccumulator");

    // Both are stored as the object part only and read back as default objects.
    for (NiObject* pkObject : {static_cast<NiObject*>(spAlpha.Get()),
                               static_cast<NiObject*>(spCluster.Get())}) {
        SCOPED_TRACE(pkObject->GetClassName());
        NiStream kOut;
        kOut.AddTopLevelObject(pkObject);
        std::vector<uint8_t> kBytes;
        ASSERT_TRUE(kOut.SaveToMemory(kBytes));
        NiStream kIn;
        ASSERT_TRUE(kIn.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
        NiObject* pkRead = kIn.TopLevelObject(0);
        ASSERT_TRUE(pkRead);
        EXPECT_STREQ(pkRead->GetClassName(), pkObject->GetClassName());
        EXPECT_TRUE(pkObject->IsEqualTo(pkRead));
    }
}
