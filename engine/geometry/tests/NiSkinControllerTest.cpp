// Skinning: deformation by two bones against hand-computed positions, the bound that
// follows the bones, the pending-deformation cycle, renumbering, copies of a skinned
// subtree, records from built bytes and their round trip, hostile records, and per-vertex
// weight records.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/NiBone.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiTriShapeSkinController.h"
#include "engine/geometry/NiVertWeightsExtraData.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"
#include "platform/win32/Win32Debug.h"

namespace {

// A quarter turn about Z, written out so that the expected positions are exact.
const NiMat3 kQuarterTurnZ(0, -1, 0, 1, 0, 0, 0, 0, 1);

// root -> [bone0 -> bone1, shape]. bone0: translate (1,0,0), scale 2. bone1: quarter turn
// about Z, translate (0,1,0); so bone1's skin transform is R = quarter turn, t = (1,2,0),
// s = 2. Vertex 0 by bone0 alone, vertex 1 half by each, vertex 2 by bone1, vertex 3 by none.
struct SkinnedScene {
    NiRef<NiNode> spRoot = new NiNode;
    NiBone* pkBone0 = new NiBone;
    NiBone* pkBone1 = new NiBone;
    NiTriShape* pkShape = nullptr;
    NiTriShapeSkinController* pkSkin = new NiTriShapeSkinController;

    explicit SkinnedScene(std::initializer_list<uint16_t> kList = {0, 1, 2, 0, 2, 3}) {
        spRoot->InsertChild(pkBone0);
        pkBone0->InsertChild(pkBone1);
        pkBone0->m_localTranslate = NiVec3(1, 0, 0);
        pkBone0->m_fLocalScale = 2.0f;
        pkBone1->m_localRotate = kQuarterTurnZ;
        pkBone1->m_localTranslate = NiVec3(0, 1, 0);
        pkShape = new NiTriShape(4, MakeArray<NiVec3>({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}}),
                                 MakeArray<NiVec3>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}),
                                 nullptr, nullptr, static_cast<uint16_t>(kList.size() / 3),
                                 MakeArray<uint16_t>(kList));
        spRoot->InsertChild(pkShape);
        pkSkin->AttachToTarget(pkShape);
        NiBone* apBones[2] = {pkBone0, pkBone1};
        const uint32_t auiCounts[2] = {2, 2};
        const NiSkinRecord akBone0[2] = {{1, 0, 0, 1.0f}, {0, 1, 0, 0.5f}};
        const NiSkinRecord akBone1[2] = {{1, 0, 0, 0.5f}, {0, 0, 1, 1.0f}};
        const uint16_t ausBone0[2] = {0, 1};
        const uint16_t ausBone1[2] = {1, 2};
        const NiSkinRecord* apRecords[2] = {akBone0, akBone1};
        const uint16_t* apVertices[2] = {ausBone0, ausBone1};
        pkSkin->SetSkin(2, apBones, auiCounts, apRecords, apVertices);
    }
    NiGeometryData* Data() const { return pkShape->ModelData(); }
    NiVec3* Vertices() const { return pkShape->ModelData()->m_pVertex; }
};

const NiVec3 kExpected[4] = {{3, 0, 0}, {1, 3, 0}, {1, 2, 2}, {0, 0, 0}};

}  // namespace

class NiSkinControllerTest : public GeometryTest {};

TEST_F(NiSkinControllerTest, TwoBonesDeformAsHandComputedAndTheBoundFollows) {
    SkinnedScene s;
    s.spRoot->UpdateSubtree(1.0f);
    EXPECT_TRUE(s.pkSkin->IsDeformPending());
    uint16_t usChanges = s.Data()->GetChangeCount();
    s.pkShape->PrepareForDraw(nullptr);  // ApplyResult of the shape's controllers
    for (int i = 0; i < 4; ++i) ExpectVec3Near(s.Vertices()[i], kExpected[i]);
    EXPECT_EQ(s.Data()->GetChangeCount(), usChanges + 1);

    // The bound comes from the bones: bone-space spheres of the weighted sums carried by
    // the skin transforms. Moving the skeleton by (10,0,0) moves the bound by as much.
    NiBoundSphere kBefore = s.Data()->m_bound;
    EXPECT_FALSE(kBefore.unset);
    for (const NiVec3& v : kExpected) {
        if (v == NiVec3::Zero) continue;
        EXPECT_LE((v - kBefore.centre).Length(), kBefore.radius + 2.0f);
    }
    s.pkBone0->m_localTranslate = NiVec3(11, 0, 0);
    s.spRoot->UpdateSubtree(2.0f);
    ExpectVec3Near(s.Data()->m_bound.centre, kBefore.centre + NiVec3(10, 0, 0));
    EXPECT_FLOAT_EQ(s.Data()->m_bound.radius, kBefore.radius);
    EXPECT_FLOAT_EQ(s.pkShape->m_worldBound.radius, kBefore.radius);
    s.pkSkin->ApplyResult();
    // Weights are used as stored: vertex 1 has weights 0.5 + 0.5, the others 1.
    for (int i = 0; i < 3; ++i) ExpectVec3Near(s.Vertices()[i], kExpected[i] + NiVec3(10, 0, 0));
}

TEST_F(NiSkinControllerTest, DeformsOnlyAfterANewTimeAndUntilTheFlagsAreCleared) {
    SkinnedScene s;
    s.spRoot->UpdateSubtree(1.0f);
    s.pkSkin->ApplyResult();
    s.pkShape->ClearControllerFlags();
    EXPECT_FALSE(s.pkSkin->IsDeformPending());

    // Moving a bone without a new time, or with the controller inactive, deforms nothing.
    s.pkBone0->m_localTranslate = NiVec3(5, 0, 0);
    s.spRoot->UpdateSubtree(1.0f);
    uint16_t usChanges = s.Data()->GetChangeCount();
    s.pkSkin->ApplyResult();
    EXPECT_EQ(s.Data()->GetChangeCount(), usChanges);
    ExpectVec3Near(s.Vertices()[0], kExpected[0]);
    s.pkSkin->Deactivate();
    s.spRoot->UpdateSubtree(3.0f);
    EXPECT_FALSE(s.pkSkin->IsDeformPending());

    // Active again: a new time deforms, and ApplyResult repeats until the flags clear.
    s.pkSkin->Activate();
    s.spRoot->UpdateSubtree(4.0f);
    s.pkSkin->ApplyResult();
    s.pkSkin->ApplyResult();
    EXPECT_EQ(s.Data()->GetChangeCount(), usChanges + 2);
    ExpectVec3Near(s.Vertices()[0], NiVec3(7, 0, 0));
}

TEST_F(NiSkinControllerTest, NormalsAreRebuiltOnlyWhenAskedAndPresent) {
    SkinnedScene s;
    s.spRoot->UpdateSubtree(1.0f);
    s.pkSkin->ApplyResult();
    EXPECT_EQ(s.Data()->m_pNormal[0], NiVec3(0, 0, 1));  // bit 4 clear: untouched
    s.pkSkin->SetFlagBit(true, NiTriShapeSkinController::REBUILD_NORMALS_BIT);
    s.pkSkin->ApplyResult();
    // Triangle (0,1,2) = (3,0,0), (1,3,0), (1,2,2) is no longer in the XY plane.
    EXPECT_NE(s.Data()->m_pNormal[0], NiVec3(0, 0, 1));
    EXPECT_NEAR(s.Data()->m_pNormal[0].Length(), 1.0f, 1e-2f);  // fast square root

    // Without normals in the data nothing is rebuilt (and nothing crashes).
    NiFreeArray(s.Data()->m_pNormal);
    s.pkSkin->ApplyResult();
    EXPECT_EQ(s.Data()->m_pNormal, nullptr);
}

TEST_F(NiSkinControllerTest, RemapKeepsTheRecordsOfSurvivingVerticesRenumbered) {
    SkinnedScene s;
    // Drop vertex 1, move 2 to 1 and 3 to 2.
    const uint16_t ausTable[4] = {0, NiSkinController::DROPPED_VERTEX, 1, 2};
    s.pkSkin->RemapVertices(4, 0, 3, ausTable);
    ASSERT_EQ(s.pkSkin->GetBoneVertexCount(0), 1u);
    ASSERT_EQ(s.pkSkin->GetBoneVertexCount(1), 1u);
    EXPECT_EQ(s.pkSkin->GetBoneVertices(0)[0], 0);
    EXPECT_EQ(s.pkSkin->GetBoneVertices(1)[0], 1);
    EXPECT_EQ(s.pkSkin->GetBoneWeights(1)[0].z, 1.0f);
    EXPECT_NE(s.pkSkin->GetBoneBounds(), nullptr);
    s.spRoot->UpdateSubtree(1.0f);
    s.pkSkin->ApplyResult();
    ExpectVec3Near(s.Vertices()[0], kExpected[0]);
    ExpectVec3Near(s.Vertices()[1], kExpected[2]);
}

TEST_F(NiSkinControllerTest, CompactingTheShapeRenumbersTheSkin) {
    // Vertex 1 is used by no triangle: compaction drops it and moves 2 and 3 down.
    SkinnedScene s({0, 2, 3});
    s.pkShape->CompactVertices();
    ASSERT_EQ(s.Data()->m_usVertices, 3);
    EXPECT_EQ(s.pkSkin->GetBoneVertexCount(0), 1u);
    ASSERT_EQ(s.pkSkin->GetBoneVertexCount(1), 1u);
    EXPECT_EQ(s.pkSkin->GetBoneVertices(1)[0], 1);
    s.spRoot->UpdateSubtree(1.0f);
    s.pkSkin->ApplyResult();
    ExpectVec3Near(s.Vertices()[0], kExpected[0]);
    ExpectVec3Near(s.Vertices()[1], kExpected[2]);
    ExpectVec3Near(s.Vertices()[2], kExpected[3]);
}

TEST_F(NiSkinControllerTest, CopyOfASkinnedSubtreeUsesTheCopiedBones) {
    SkinnedScene s;
    s.spRoot->UpdateSubtree(1.0f);
    NiRef<NiNode> spCopy = NiCastTo<NiNode>(s.spRoot->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    NiBone* pkBone0 = NiCastTo<NiBone>(spCopy->GetChildAt(0));
    NiTriShape* pkShape = NiCastTo<NiTriShape>(spCopy->GetChildAt(1));
    ASSERT_TRUE(pkBone0 && pkShape);
    NiTriShapeSkinController* pkSkin =
        NiCastTo<NiTriShapeSkinController>(pkShape->FirstController());
    ASSERT_NE(pkSkin, nullptr);
    EXPECT_EQ(pkSkin->GetTarget(), pkShape);
    EXPECT_EQ(pkSkin->GetBone(0), pkBone0);
    EXPECT_EQ(pkSkin->GetBone(1), pkBone0->GetChildAt(0));
    EXPECT_TRUE(pkSkin->IsEqualTo(s.pkSkin));
    ASSERT_NE(pkSkin->GetBoneBounds(), nullptr);
    EXPECT_EQ(pkSkin->GetBoneBounds()[1], s.pkSkin->GetBoneBounds()[1]);

    // The copy deforms with its own skeleton (into the model data both shapes share).
    pkBone0->m_localTranslate = NiVec3(3, 0, 0);
    spCopy->UpdateSubtree(5.0f);
    pkSkin->ApplyResult();
    EXPECT_EQ(pkShape->ModelData(), s.Data());
    ExpectVec3Near(s.Vertices()[0], NiVec3(5, 0, 0));
}

namespace {

// root node 1 -> [bone 2 -> bone 3, shape 4 (data 5, skin 6)]; the skin's records as given.
struct SkinFile {
    uint32_t uiBones = 2;
    std::vector<uint32_t> kCounts = {3, 1};
    std::vector<uint32_t> kBoneLinks = {2, 3};
    // weight, vertex, x, y, z
    struct Rec {
        float w;
        uint16_t v;
        float x, y, z;
    };
    std::vector<Rec> kRecords = {
        {1, 0, 1, 0, 0}, {0.5f, 1, 0, 1, 0}, {1, 3, 0, 0, 0}, {0.5f, 1, 1, 0, 0}};
    bool bTruncate = false;
    uint32_t uiTarget = 4;
    // The object whose controller list holds the skin (its target must hold it).
    uint32_t uiHolder = 4;
    // Children of the root and of bone 3.
    std::vector<uint32_t> kRootChildren = {2, 4};
    std::vector<uint32_t> kBone3Children = {};

    RecordBuilder Build() const {
        RecordBuilder b;
        b.Header().TopLevel().Record("NiNode", 1);
        b.Str(nullptr).Link(0).Link(uiHolder == 1 ? 6 : 0);
        b.U16(4).F32(0).F32(0).F32(0);
        for (int i = 0; i < 9; ++i) b.F32(i % 4 == 0 ? 1.0f : 0.0f);
        b.F32(1).F32(0).F32(0).F32(0).U32(0).U32(0);
        b.U32(static_cast<uint32_t>(kRootChildren.size()));
        for (uint32_t uiChild : kRootChildren) b.Link(uiChild);
        b.U32(0);
        b.Record("NiBone", 2);
        AVPart(b, {1, 0, 0}, 4, 2.0f);
        b.U32(1).Link(3).U32(0);
        b.Record("NiBone", 3);
        AVPart(b, {0, 1, 0});
        b.U32(static_cast<uint32_t>(kBone3Children.size()));
        for (uint32_t uiChild : kBone3Children) b.Link(uiChild);
        b.U32(0);
        b.Record("NiTriShape", 4);
        b.Str(nullptr).Link(0).Link(uiHolder == 4 ? 6 : 0);  // name, extra data, controller
        b.U16(4).F32(0).F32(0).F32(0);
        for (int i = 0; i < 9; ++i) b.F32(i % 4 == 0 ? 1.0f : 0.0f);
        b.F32(1).F32(0).F32(0).F32(0).U32(0).U32(0);
        b.Link(5);
        b.Record("NiTriShapeData", 5);
        DataPart d;
        d.usVertices = 4;
        d.kVertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        d.usTriangles = 2;
        d.Write(b);
        ListPart(b, {0, 1, 2, 0, 2, 3}, {}, true);
        b.Record("NiTriShapeSkinController", 6);
        b.Link(0).U16(12).F32(1).F32(0).F32(0).F32(0).Link(uiTarget);
        b.U32(uiBones);
        for (uint32_t c : kCounts) b.U32(c);
        for (uint32_t l : kBoneLinks) b.Link(l);
        for (const Rec& r : kRecords) b.F32(r.w).U16(r.v).F32(r.x).F32(r.y).F32(r.z);
        if (bTruncate) return b;
        return b.End();
    }
};

}  // namespace

TEST_F(NiSkinControllerTest, RecordLoadsDeformsAndRoundTrips) {
    RecordBuilder b = SkinFile{}.Build();
    NiStream kIn;
    ASSERT_TRUE(kIn.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiRef<NiNode> spRoot = NiCastTo<NiNode>(kIn.TopLevelObject(0));
    ASSERT_NE(spRoot, nullptr);
    NiTriShape* pkShape = NiCastTo<NiTriShape>(spRoot->GetChildAt(1));
    ASSERT_NE(pkShape, nullptr);
    auto* pkSkin = NiCastTo<NiTriShapeSkinController>(pkShape->FirstController());
    ASSERT_NE(pkSkin, nullptr);
    // Two bones with counts 3 and 1: the first three records are bone 0's.
    ASSERT_EQ(pkSkin->GetBoneVertexCount(0), 3u);
    EXPECT_EQ(pkSkin->GetBoneVertices(0)[2], 3);
    EXPECT_EQ(pkSkin->GetBoneVertices(1)[0], 1);
    EXPECT_EQ(pkSkin->GetBone(0), spRoot->GetChildAt(0));
    EXPECT_NE(pkSkin->GetBoneBounds(), nullptr);

    spRoot->UpdateSubtree(1.0f);
    pkSkin->ApplyResult();
    // bone0: s 2, t (1,0,0); bone1: s 2, t (1,2,0), no turn.
    ExpectVec3Near(pkShape->ModelData()->m_pVertex[0], {3, 0, 0});
    ExpectVec3Near(pkShape->ModelData()->m_pVertex[1], {0.5f + 1.5f, 1 + 1, 0});
    ExpectVec3Near(pkShape->ModelData()->m_pVertex[2], {0, 0, 0});
    ExpectVec3Near(pkShape->ModelData()->m_pVertex[3], {1, 0, 0});

    NiStream kOut;
    kOut.AddTopLevelObject(spRoot);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kOut.SaveToMemory(kBytes));
    NiStream kAgain;
    ASSERT_TRUE(kAgain.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    NiNode* pkRoot2 = NiCastTo<NiNode>(kAgain.TopLevelObject(0));
    ASSERT_NE(pkRoot2, nullptr);
    auto* pkSkin2 = NiCastTo<NiTriShapeSkinController>(
        NiCastTo<NiTriShape>(pkRoot2->GetChildAt(1))->FirstController());
    ASSERT_NE(pkSkin2, nullptr);
    EXPECT_TRUE(pkSkin2->IsEqualTo(pkSkin));
    EXPECT_EQ(pkSkin2->GetBone(1), NiCastTo<NiNode>(pkRoot2->GetChildAt(0))->GetChildAt(0));
}

TEST_F(NiSkinControllerTest, HostileRecordsFailTheLoad) {
    struct Case {
        const char* pcName;
        std::function<void(SkinFile&)> fnBreak;
        int32_t iError;
    };
    const Case aCases[] = {
        {"no bones",
         [](SkinFile& f) {
             f.uiBones = 0;
             f.kCounts.clear();
             f.kBoneLinks.clear();
             f.kRecords.clear();
         },
         NI_STREAM_BAD_VALUE},
        {"vertex index beyond the target", [](SkinFile& f) { f.kRecords[2].v = 4; },
         NI_STREAM_BAD_VALUE},
        {"bone link naming nothing", [](SkinFile& f) { f.kBoneLinks[1] = 77; },
         NI_STREAM_BAD_VALUE},
        {"bone link of zero", [](SkinFile& f) { f.kBoneLinks[0] = 0; }, NI_STREAM_BAD_VALUE},
        {"target that is not a triangle shape",
         [](SkinFile& f) {
             f.uiTarget = 1;
             f.uiHolder = 1;
         },
         NI_STREAM_WRONG_LINK_CLASS},
        {"bone link naming a non-bone", [](SkinFile& f) { f.kBoneLinks[0] = 5; },
         NI_STREAM_WRONG_LINK_CLASS},
        {"huge bone count", [](SkinFile& f) { f.uiBones = 0x40000000; }, NI_STREAM_BAD_VALUE},
        {"counts beyond the data", [](SkinFile& f) { f.kCounts[1] = 0x7FFFFFFF; },
         NI_STREAM_BAD_VALUE},
        {"records cut short",
         [](SkinFile& f) {
             f.kRecords.pop_back();
             f.bTruncate = true;
         },
         NI_STREAM_BAD_VALUE},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcName);
        SkinFile f;
        c.fnBreak(f);
        RecordBuilder b = f.Build();
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(b.Data(), b.Size()));
        EXPECT_EQ(NiStreamErrorCode, c.iError) << NiStreamErrorText;
    }
}

TEST_F(NiSkinControllerTest, BonesOutsideTheTreeAreHeldAndBonesHoldingTheShapeDropTheSkin) {
    std::string kDebug;
    KartDebugSink kOldSink = KartSetDebugOutputSink([&kDebug](const char* pcText) { kDebug += pcText; });
    // Only the skin names the bones: the root holds the shape alone.
    SkinFile kOutside;
    kOutside.kRootChildren = {4};
    RecordBuilder b = kOutside.Build();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiRef<NiNode> spRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
    ASSERT_NE(spRoot, nullptr);
    NiTriShape* pkShape = NiCastTo<NiTriShape>(spRoot->GetChildAt(0));
    ASSERT_NE(pkShape, nullptr);
    auto* pkSkin = NiCastTo<NiTriShapeSkinController>(pkShape->FirstController());
    ASSERT_NE(pkSkin, nullptr);
    NiBone* pkBone = pkSkin->GetBone(0);
    ASSERT_NE(pkBone, nullptr);
    pkBone->UpdateSubtree(1.0f);
    for (float fTime : {0.5f, 1.0f, 2.0f}) {
        spRoot->UpdateSubtree(fTime);
        pkSkin->ApplyResult();
    }
    // Bone 0 (scale 2, at (1,0,0)) alone moves vertex 0 from (1,0,0) in its space.
    ExpectVec3Near(pkShape->ModelData()->m_pVertex[0], {3, 0, 0});
    NiRef<NiNode> spCopy = NiCastTo<NiNode>(spRoot->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    auto* pkCopySkin = NiCastTo<NiTriShapeSkinController>(
        NiCastTo<NiTriShape>(spCopy->GetChildAt(0))->FirstController());
    ASSERT_NE(pkCopySkin, nullptr);
    // The bones were not copied with the tree: the copy names none.
    EXPECT_EQ(pkCopySkin->GetBone(0), nullptr);
    EXPECT_FALSE(pkCopySkin->IsEqualTo(pkSkin));
    spCopy->UpdateSubtree(3.0f);
    pkCopySkin->ApplyResult();
    spCopy = nullptr;
    // The skin's bones are released with the tree (the leak checker sees any left).
    spRoot = nullptr;

    // Bone 3 holds the shape the skin moves: a reference loop, so the skin is dropped.
    SkinFile kLoop;
    kLoop.kRootChildren = {2};
    kLoop.kBone3Children = {4};
    RecordBuilder kLoopBytes = kLoop.Build();
    NiStream kLoopStream;
    ASSERT_TRUE(kLoopStream.LoadFromMemory(kLoopBytes.Data(), kLoopBytes.Size()))
        << NiStreamErrorText;
    NiRef<NiNode> spLoopRoot = NiCastTo<NiNode>(kLoopStream.TopLevelObject(0));
    ASSERT_NE(spLoopRoot, nullptr);
    NiNode* pkBone3 = NiCastTo<NiNode>(NiCastTo<NiNode>(spLoopRoot->GetChildAt(0))->GetChildAt(0));
    ASSERT_NE(pkBone3, nullptr);
    NiAVObject* pkLoopShape = pkBone3->GetChildAt(0);
    ASSERT_NE(pkLoopShape, nullptr);
    EXPECT_EQ(pkLoopShape->FirstController(), nullptr);
    EXPECT_NE(kDebug.find("dropped: one of its bones holds the shape"), std::string::npos) << kDebug;
    spLoopRoot->UpdateSubtree(1.0f);
    KartSetDebugOutputSink(kOldSink);
}

TEST_F(NiSkinControllerTest, VertexWeightsRecordCopyAndEquality) {
    RecordBuilder b;
    b.Header().TopLevel().Record("NiVertWeightsExtraData", 1).Link(0).U32(0).U16(3);
    b.F32(0.25f).F32(0.5f).F32(1.0f);
    b.TopLevel().Record("NiVertWeightsExtraData", 2).Link(0).U32(0).U16(0);
    b.End();
    NiStream kIn;
    ASSERT_TRUE(kIn.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    auto* pkWeights = NiCastTo<NiVertWeightsExtraData>(kIn.TopLevelObject(0));
    auto* pkEmpty = NiCastTo<NiVertWeightsExtraData>(kIn.TopLevelObject(1));
    ASSERT_TRUE(pkWeights && pkEmpty);
    ASSERT_EQ(pkWeights->GetWeightCount(), 3);
    EXPECT_EQ(pkWeights->GetWeights()[1], 0.5f);
    EXPECT_EQ(pkEmpty->GetWeightCount(), 0);
    EXPECT_EQ(pkEmpty->GetWeights(), nullptr);
    EXPECT_FALSE(pkWeights->IsEqualTo(pkEmpty));

    NiRef<NiObject> spCopy = pkWeights->MakeCopy();
    EXPECT_TRUE(spCopy->IsEqualTo(pkWeights));
    NiStream kOut;
    kOut.AddTopLevelObject(pkWeights);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kOut.SaveToMemory(kBytes));
    NiStream kAgain;
    ASSERT_TRUE(kAgain.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    EXPECT_TRUE(kAgain.TopLevelObject(0)->IsEqualTo(pkWeights));

    // A count beyond the data fails without allocating.
    RecordBuilder h;
    h.Header().TopLevel().Record("NiVertWeightsExtraData", 1).Link(0).U32(0).U16(60000).End();
    NiStream kBad;
    EXPECT_FALSE(kBad.LoadFromMemory(h.Data(), h.Size()));
}
