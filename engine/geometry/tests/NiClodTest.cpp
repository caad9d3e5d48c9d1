// Continuous level of detail: generated progressive meshes prepared from their records,
// every level reached exactly, refining and coarsening back to the same triangles, a
// random walk of levels that keeps every triangle on active slots, the one-short rule at
// levels a split cannot reach, and the levels of shapes that share data.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/NiBone.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiClod.h"
#include "engine/geometry/NiClodShapeBuilder.h"
#include "engine/geometry/NiClodSkinController.h"
#include "engine/geometry/tests/ClodMeshGenerator.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"
#include "engine/render/NiCamera.h"
#include "engine/render/testing/NiRecordingRender.h"

namespace {

RecordBuilder ClodFile(const ClodGenerated& g, float fDensity = 0.025f) {
    RecordBuilder b;
    b.Header().TopLevel().Record("NiClod", 1);
    AVPart(b).Link(2);
    b.Record("NiClodData", 2);
    g.WriteData(b, fDensity);
    return b.End();
}

NiRef<NiClod> LoadClod(const RecordBuilder& b) {
    NiStream kStream;
    if (!kStream.LoadFromMemory(b.Data(), b.Size())) {
        ADD_FAILURE() << NiStreamErrorText;
        return nullptr;
    }
    return NiCastTo<NiClod>(kStream.TopLevelObject(0));
}

// The shape shows exactly the generator's triangles for its level, every corner on an
// active slot whose owner is an active wedge occupying that slot, with its position.
::testing::AssertionResult ShowsGeneratedLevel(const NiClod& kClod, const ClodGenerated& g) {
    const NiClodMesh* pkMesh = kClod.GetMesh();
    const NiClodData* pkData = kClod.ClodData();
    const NiTriShapeDynamicData* pkOut = kClod.OutputData();
    const size_t L = pkMesh->m_usAppliedSplits;
    if (L >= g.kLevels.size()) return ::testing::AssertionFailure() << "level " << L;
    const auto& kExpected = g.kLevels[L];
    if (pkMesh->m_usActiveTriangles != kExpected.size() ||
        pkOut->ActiveTriangleCount() != kExpected.size()) {
        return ::testing::AssertionFailure() << "level " << L << ": " << pkMesh->m_usActiveTriangles
                                             << " triangles, expected " << kExpected.size();
    }
    const uint16_t usSlots = pkOut->ActiveVertexCount();
    if (usSlots != pkData->ActiveSlotCount(*pkMesh))
        return ::testing::AssertionFailure() << "slots";
    for (size_t t = 0; t < kExpected.size(); ++t) {
        ClodGenerated::Corners kWedges;
        for (int c = 0; c < 3; ++c) {
            uint16_t usSlot = pkMesh->m_pTriList[3 * t + c];
            if (usSlot >= usSlots) {
                return ::testing::AssertionFailure()
                       << "level " << L << " triangle " << t << " uses slot " << usSlot << " of "
                       << usSlots;
            }
            uint16_t usOwner = pkMesh->m_pSlotOwners[usSlot];
            if (usOwner >= pkMesh->m_usActiveWedges ||
                pkData->GetWedges()[usOwner].slot != usSlot) {
                return ::testing::AssertionFailure()
                       << "level " << L << " triangle " << t << ": slot " << usSlot
                       << " owned by inactive or misplaced wedge " << usOwner;
            }
            if (!(pkOut->m_pVertex[usSlot] == g.kWedgePositions[usOwner]) ||
                !(pkOut->m_pTexture[usSlot] == g.kWedgeTexture[usOwner])) {
                return ::testing::AssertionFailure()
                       << "level " << L << ": slot " << usSlot << " holds another wedge's position";
            }
            kWedges[c] = usOwner;
        }
        if (ClodGenerated::Canonical(kWedges) != ClodGenerated::Canonical(kExpected[t])) {
            return ::testing::AssertionFailure()
                   << "level " << L << " triangle " << t << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

struct MeshCase {
    int iWidth, iHeight, iCollapses;
    uint32_t uiSeed;
    bool bSeam;
};
const MeshCase kMeshCases[] = {{2, 2, 10, 1, false},   {4, 3, 40, 7, false},
                               {6, 6, 200, 42, false}, {8, 5, 60, 1234, false},
                               {6, 4, 200, 5, true},   {8, 8, 300, 77, true}};

}  // namespace

class NiClodTest : public GeometryTest {};

TEST_F(NiClodTest, GeneratedMeshReachesEveryLevelExactlyFromEitherSide) {
    for (const MeshCase& c : kMeshCases) {
        SCOPED_TRACE(c.uiSeed);
        ClodGenerated g = GenerateClodMesh(c.iWidth, c.iHeight, c.iCollapses, c.uiSeed, c.bSeam);
        ASSERT_GT(g.kSplits.size(), 2u);
        // With the seam, some splits make two wedges on a side (seam vertices).
        if (c.bSeam) {
            EXPECT_GT(g.SeamSplits(), 2u);
        }
        NiRef<NiClod> spClod = LoadClod(ClodFile(g));
        ASSERT_NE(spClod, nullptr);
        // Prepared at full detail.
        EXPECT_EQ(spClod->GetMesh()->m_usAppliedSplits, g.kSplits.size());
        EXPECT_TRUE(ShowsGeneratedLevel(*spClod, g));
        const size_t m = g.kSplits.size();
        for (size_t L = 0; L <= m; ++L) {
            spClod->SetTargetTriangles(g.usFullTriangles);
            spClod->SetTargetTriangles(g.TrianglesAt(L));
            EXPECT_EQ(spClod->GetMesh()->m_usAppliedSplits, L);
            EXPECT_TRUE(ShowsGeneratedLevel(*spClod, g));
            spClod->SetTargetTriangles(0);
            EXPECT_TRUE(ShowsGeneratedLevel(*spClod, g));
            spClod->SetTargetTriangles(g.TrianglesAt(L));
            EXPECT_EQ(spClod->GetMesh()->m_usAppliedSplits, L);
            EXPECT_TRUE(ShowsGeneratedLevel(*spClod, g));
        }
        // Beyond full detail gives full detail; 0 the base mesh.
        spClod->SetTargetTriangles(65535);
        EXPECT_EQ(spClod->GetMesh()->m_usActiveTriangles, g.usFullTriangles);
        spClod->SetTargetTriangles(0);
        EXPECT_EQ(spClod->GetMesh()->m_usActiveTriangles, g.TrianglesAt(0));
        EXPECT_EQ(spClod->GetMesh()->m_usAppliedSplits, 0);
    }
}

TEST_F(NiClodTest, RandomWalkOfLevelsKeepsEveryTriangleOnActiveSlots) {
    for (const MeshCase& c : kMeshCases) {
        SCOPED_TRACE(c.uiSeed);
        ClodGenerated g = GenerateClodMesh(c.iWidth, c.iHeight, c.iCollapses, c.uiSeed, c.bSeam);
        NiRef<NiClod> spClod = LoadClod(ClodFile(g));
        ASSERT_NE(spClod, nullptr);
        std::mt19937 kRandom(c.uiSeed + 99);
        std::uniform_int_distribution<int> kTarget(0, g.usFullTriangles + 5);
        for (int i = 0; i < 300; ++i) {
            uint16_t usTarget = static_cast<uint16_t>(kTarget(kRandom));
            uint16_t usBefore = spClod->GetMesh()->m_usActiveTriangles;
            spClod->SetTargetTriangles(usTarget);
            uint16_t usAfter = spClod->GetMesh()->m_usActiveTriangles;
            ASSERT_TRUE(ShowsGeneratedLevel(*spClod, g)) << "step " << i;
            // Refining stops at or below the target, coarsening at or above it.
            if (usBefore < usTarget) {
                EXPECT_LE(usAfter, usTarget);
                EXPECT_GE(usAfter + 2, std::min<int>(usTarget, g.usFullTriangles));
            } else if (usBefore > usTarget) {
                EXPECT_GE(usAfter, usTarget);
                EXPECT_LE(usAfter, std::max<int>(usTarget, g.TrianglesAt(0)) + 2);
            }
        }
    }
}

TEST_F(NiClodTest, ATargetOneAboveOrBelowMovesOnlyWhenOneTriangleReachesIt) {
    ClodGenerated g = GenerateClodMesh(4, 3, 40, 7);
    NiRef<NiClod> spClod = LoadClod(ClodFile(g));
    ASSERT_NE(spClod, nullptr);
    int aiKinds[3] = {0, 0, 0};
    for (size_t L = 0; L + 1 < g.kLevels.size(); ++L) {
        const uint16_t usHere = g.TrianglesAt(L);
        const int iAdded = g.TrianglesAt(L + 1) - usHere;
        ASSERT_TRUE(iAdded == 1 || iAdded == 2);
        ++aiKinds[iAdded];
        spClod->SetTargetTriangles(usHere);
        spClod->SetTargetTriangles(static_cast<uint16_t>(usHere + 1));
        EXPECT_EQ(spClod->GetMesh()->m_usAppliedSplits, iAdded == 1 ? L + 1 : L) << L;
        spClod->SetTargetTriangles(g.TrianglesAt(L + 1));
        spClod->SetTargetTriangles(static_cast<uint16_t>(g.TrianglesAt(L + 1) - 1));
        EXPECT_EQ(spClod->GetMesh()->m_usAppliedSplits, iAdded == 1 ? L : L + 1) << L;
        EXPECT_TRUE(ShowsGeneratedLevel(*spClod, g));
    }
    EXPECT_GT(aiKinds[1], 0);
    EXPECT_GT(aiKinds[2], 0);
}

TEST_F(NiClodTest, ShapesOnOneDataKeepTheirOwnLevels) {
    ClodGenerated g = GenerateClodMesh(4, 3, 40, 7);
    NiRef<NiClod> spFirst = LoadClod(ClodFile(g));
    ASSERT_NE(spFirst, nullptr);
    NiClodData* pkData = spFirst->ClodData();
    // The first shape draws the template; later shapes and copies get meshes of their own,
    // copied at the template's level.
    EXPECT_EQ(spFirst->GetMesh(), pkData->GetTemplateMesh());
    spFirst->SetTargetTriangles(g.TrianglesAt(3));
    NiRef<NiClod> spSecond = new NiClod(pkData);
    NiRef<NiClod> spCopy = NiCastTo<NiClod>(spFirst->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    EXPECT_NE(spSecond->GetMesh(), spFirst->GetMesh());
    EXPECT_NE(spCopy->GetMesh(), spFirst->GetMesh());
    EXPECT_NE(spCopy->OutputData(), spFirst->OutputData());
    EXPECT_EQ(spSecond->GetMesh()->m_usAppliedSplits, 3);
    EXPECT_TRUE(ShowsGeneratedLevel(*spSecond, g));

    spSecond->SetTargetTriangles(0);
    spCopy->SetTargetTriangles(65535);
    EXPECT_EQ(spFirst->GetMesh()->m_usAppliedSplits, 3);
    EXPECT_EQ(spSecond->GetMesh()->m_usAppliedSplits, 0);
    EXPECT_EQ(spCopy->GetMesh()->m_usAppliedSplits, g.kSplits.size());
    EXPECT_TRUE(ShowsGeneratedLevel(*spFirst, g));
    EXPECT_TRUE(ShowsGeneratedLevel(*spSecond, g));
    EXPECT_TRUE(ShowsGeneratedLevel(*spCopy, g));
}

TEST_F(NiClodTest, ComparingAndWritingLeaveEveryLevelAsItWas) {
    ClodGenerated g = GenerateClodMesh(6, 6, 200, 42);
    NiRef<NiClod> spClod = LoadClod(ClodFile(g, 0.5f));
    ASSERT_NE(spClod, nullptr);
    NiRef<NiClod> spOther = new NiClod(spClod->ClodData());
    spClod->SetTargetTriangles(g.TrianglesAt(5));
    spOther->SetTargetTriangles(g.TrianglesAt(9));
    const uint16_t usChanges = spClod->OutputData()->GetChangeCount();

    EXPECT_TRUE(spClod->IsEqualTo(spOther));  // equal at their base levels
    EXPECT_EQ(spClod->GetMesh()->m_usAppliedSplits, 5);
    EXPECT_EQ(spOther->GetMesh()->m_usAppliedSplits, 9);

    NiStream kOut;
    kOut.AddTopLevelObject(spClod);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kOut.SaveToMemory(kBytes));
    EXPECT_EQ(spClod->GetMesh()->m_usAppliedSplits, 5);
    EXPECT_EQ(spClod->OutputData()->GetChangeCount(), usChanges);
    EXPECT_TRUE(ShowsGeneratedLevel(*spClod, g));

    // The record written reads back equal: same base mesh, splits, wedges and density.
    NiStream kIn;
    ASSERT_TRUE(kIn.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    NiRef<NiClod> spBack = NiCastTo<NiClod>(kIn.TopLevelObject(0));
    ASSERT_NE(spBack, nullptr);
    EXPECT_TRUE(spBack->ClodData()->IsEqualTo(spClod->ClodData()));
    EXPECT_EQ(spBack->ClodData()->GetDensity(), 0.5f);
    EXPECT_EQ(spBack->ClodData()->GetSlotCount(), spClod->ClodData()->GetSlotCount());
    EXPECT_TRUE(spBack->IsEqualTo(spClod));
    EXPECT_TRUE(ShowsGeneratedLevel(*spBack, g));
    EXPECT_EQ(spBack->GetMesh()->m_usAppliedSplits, g.kSplits.size());
}

TEST_F(NiClodTest, HostileRecordsFailTheLoadCleanly) {
    const ClodGenerated kGood = GenerateClodMesh(4, 3, 40, 7);
    // A split with a second triangle and one whose n2 is absent, for targeted damage.
    size_t uiWithN1 = 0;
    while (kGood.kSplits[uiWithN1][2] == ClodGenerated::NONE) ++uiWithN1;
    struct Case {
        const char* pcName;
        std::function<void(ClodGenerated&)> fnBreak;
    };
    const Case aCases[] = {
        {"base corner beyond the base wedges",
         [](ClodGenerated& g) { g.kBaseCorners[0][1] = g.BaseWedges(); }},
        {"base neighbour beyond the base triangles",
         [](ClodGenerated& g) {
             g.kBaseNeighbours[0][0] = static_cast<uint16_t>(g.kBaseCorners.size());
         }},
        {"base wedges beyond the vertex count",
         [](ClodGenerated& g) { g.kBaseIds.resize(g.kWedgePositions.size() + 1, 0); }},
        {"split triangle beyond the active ones", [](ClodGenerated& g) { g.kSplits[0][1] = 500; }},
        {"split key on no corner of its triangles",
         [](ClodGenerated& g) { g.kSplits[0][0] = 0x7777; }},
        {"splits ending before full detail", [](ClodGenerated& g) { g.kSplits.pop_back(); }},
        {"splits going on past full detail",
         [](ClodGenerated& g) { g.usFullTriangles = g.TrianglesAt(g.kLevels.size() - 2); }},
        {"wedge word claiming more wedges", [](ClodGenerated& g) { g.kSplits[1][5] |= 3 << 10; }},
        {"a split's neighbour dropped",
         [uiWithN1](ClodGenerated& g) { g.kSplits[uiWithN1][2] = ClodGenerated::NONE; }},
        {"corner reuse naming an absent triangle",
         [](ClodGenerated& g) {
             for (auto& s : g.kSplits) {
                 if (s[1] == ClodGenerated::NONE) s[5] |= 0x001 | 0x004;
                 if (s[4] == ClodGenerated::NONE)
                     s[5] = static_cast<uint16_t>((s[5] & ~0x020) | 0x0C0);
             }
         }},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcName);
        ClodGenerated g = kGood;
        c.fnBreak(g);
        RecordBuilder b = ClodFile(g);
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(b.Data(), b.Size()));
        EXPECT_EQ(NiStreamErrorCode, NI_STREAM_BAD_VALUE) << NiStreamErrorText;
    }
    // Counts beyond the bytes left: the record is cut inside its splits.
    RecordBuilder kFull = ClodFile(kGood);
    RecordBuilder kCut;
    kCut.Raw(kFull.Data(), kFull.Size() - 40);
    NiStream kStream;
    EXPECT_FALSE(kStream.LoadFromMemory(kCut.Data(), kCut.Size()));
}

TEST_F(NiClodTest, TheTargetComesFromTheProjectedSizeAndTheOutputIsDrawn) {
    ClodGenerated g = GenerateClodMesh(6, 6, 200, 42);
    NiRef<NiRecordingRender> spRender = new NiRecordingRender;
    spRender->m_uiScreenWidth = 320;
    spRender->m_uiScreenHeight = 200;
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetFrustum({-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 100.0f});
    spCamera->SetRenderer(spRender);
    spCamera->UpdateSubtree(0.0f);
    NiRef<NiClod> spClod = LoadClod(ClodFile(g));
    ASSERT_NE(spClod, nullptr);
    spClod->m_localTranslate = NiVec3(20, 0, 0);
    spClod->UpdateSubtree(0.0f);

    // Screen pixels × projected size × density, truncated: choose the density that asks
    // for level 4's count plus a half.
    float fX = 0.0f, fY = 0.0f;
    NiCamera::ProjectedBoundSizeOf(spCamera, spClod->m_worldBound, fX, fY);
    ASSERT_GT(fX, 0.0f);
    const float fPixels = 320.0f * 200.0f * fY * fX;
    spClod->ClodData()->SetDensity((g.TrianglesAt(4) + 0.5f) / fPixels);
    EXPECT_EQ(spClod->TargetForCamera(spCamera), g.TrianglesAt(4));
    spClod->PrepareForDraw(spCamera);
    EXPECT_EQ(spClod->GetMesh()->m_usAppliedSplits, 4);
    EXPECT_TRUE(spClod->GetMesh()->HasChanged());

    ResetDrawStatistics();
    spRender->ClearLog();
    spClod->DrawSelf(spCamera);
    ASSERT_EQ(spRender->Count("DrawTriShape"), 1u);
    for (const NiRecordedCall& kCall : spRender->GetCalls()) {
        if (kCall.m_kName == "DrawTriShape") {
            EXPECT_EQ(kCall.m_pvObject, spClod->OutputData());
        }
    }
    uint32_t uiObjects, uiTriangles, uiVertices;
    GetDrawStatistics(uiObjects, uiTriangles, uiVertices);
    EXPECT_EQ(uiObjects, 1u);
    EXPECT_EQ(uiTriangles, g.TrianglesAt(4));
    EXPECT_EQ(uiVertices, spClod->ClodData()->ActiveSlotCount(*spClod->GetMesh()));

    // A huge size asks for 65535 triangles, and a bound centred in the eye plane as well.
    spClod->ClodData()->SetDensity(1000.0f);
    EXPECT_EQ(spClod->TargetForCamera(spCamera), NiClod::MAX_TARGET);
    spClod->ClodData()->SetDensity(0.0001f);
    spClod->m_localTranslate = NiVec3(-spClod->OutputData()->m_bound.centre.x, 0, 50);
    spClod->UpdateSubtree(0.0f);
    EXPECT_EQ(spClod->TargetForCamera(spCamera), NiClod::MAX_TARGET);
    spClod->PrepareForDraw(spCamera);
    EXPECT_EQ(spClod->GetMesh()->m_usActiveTriangles, g.usFullTriangles);
}

TEST_F(NiClodTest, SkinningAtACoarseLevelWritesOnlyTheActiveSlots) {
    ClodGenerated g = GenerateClodMesh(4, 3, 40, 7);
    NiRef<NiNode> spRoot = new NiNode;
    NiBone* pkBone = new NiBone;
    spRoot->InsertChild(pkBone);
    pkBone->m_localTranslate = NiVec3(0, 0, 10);
    NiRef<NiClod> spClod = LoadClod(ClodFile(g));
    ASSERT_NE(spClod, nullptr);
    spRoot->InsertChild(spClod);
    // One influence per wedge, in ascending wedge order: bone-space position 2 × the rest
    // position, so a slot shows which wedge's influence reached it.
    const uint32_t uiWedges = static_cast<uint32_t>(g.kWedgePositions.size());
    std::vector<NiSkinRecord> kRecords;
    std::vector<uint16_t> kVertices;
    for (uint32_t w = 0; w < uiWedges; ++w) {
        const NiVec3& p = g.kWedgePositions[w];
        kRecords.push_back({2 * p.x, 2 * p.y, 2 * p.z, 1.0f});
        kVertices.push_back(static_cast<uint16_t>(w));
    }
    NiClodSkinController* pkSkin = new NiClodSkinController;
    pkSkin->AttachToTarget(spClod);
    EXPECT_TRUE(pkSkin->AcceptsTarget(spClod));
    EXPECT_FALSE(pkSkin->AcceptsTarget(spRoot));
    NiBone* apBones[1] = {pkBone};
    const NiSkinRecord* apRecords[1] = {kRecords.data()};
    const uint16_t* apVertices[1] = {kVertices.data()};
    pkSkin->SetSkin(1, apBones, &uiWedges, apRecords, apVertices);

    spClod->SetTargetTriangles(g.TrianglesAt(2));
    NiTriShapeDynamicData* pkOut = spClod->OutputData();
    const uint16_t usActive = pkOut->ActiveVertexCount();
    ASSERT_LT(usActive, pkOut->m_usVertices);
    for (uint16_t s = 0; s < pkOut->m_usVertices; ++s) pkOut->m_pVertex[s] = NiVec3(-7, -7, -7);
    spRoot->UpdateSubtree(1.0f);
    pkSkin->ApplyResult();
    const NiClodMesh* pkMesh = spClod->GetMesh();
    EXPECT_FALSE(pkMesh->HasChanged());
    for (uint16_t s = 0; s < pkOut->m_usVertices; ++s) {
        if (s >= usActive) {
            EXPECT_EQ(pkOut->m_pVertex[s], NiVec3(-7, -7, -7)) << s;
            continue;
        }
        // Each active slot holds exactly its owner's influence, none of an inactive wedge.
        const NiVec3& p = g.kWedgePositions[pkMesh->m_pSlotOwners[s]];
        ExpectVec3Near(pkOut->m_pVertex[s], p * 2.0f + NiVec3(0, 0, 10));
    }

    // A level change deforms again at the next preparation, without a new time.
    spClod->ClearControllerFlags();
    spClod->SetTargetTriangles(65535);
    EXPECT_TRUE(pkSkin->NeedsDeform());
    pkSkin->ApplyResult();
    for (uint16_t s = 0; s < pkOut->ActiveVertexCount(); ++s) {
        const NiVec3& p = g.kWedgePositions[pkMesh->m_pSlotOwners[s]];
        ExpectVec3Near(pkOut->m_pVertex[s], p * 2.0f + NiVec3(0, 0, 10));
    }
    EXPECT_FALSE(pkSkin->NeedsDeform());

    // A plain triangle-shape skin on this shape deforms nothing: its records index the
    // full wedge arrays, not the output slots.
    NiTriShapeSkinController* pkPlain = new NiTriShapeSkinController;
    pkPlain->AttachToTarget(spClod);
    pkPlain->SetSkin(1, apBones, &uiWedges, apRecords, apVertices);
    const NiVec3 kBefore = pkOut->m_pVertex[0];
    pkPlain->AdvanceTo(7.0f);
    pkPlain->ApplyResult();
    EXPECT_EQ(pkOut->m_pVertex[0], kBefore);
}

TEST_F(NiClodTest, ShapeBuilderMakesATriangleShapeFromFullArrayVertices) {
    ClodGenerated g = GenerateClodMesh(2, 2, 10, 1);
    NiRef<NiClod> spClod = LoadClod(ClodFile(g));
    ASSERT_NE(spClod, nullptr);
    std::unique_ptr<NiClodShapeBuilder> spBuilder(spClod->CreateShapeBuilder());
    spBuilder->Begin(spClod, 3, 1);
    spBuilder->CopyVertex(spClod, 0, 4);
    spBuilder->CopyVertex(spClod, 1, 0);
    spBuilder->CopyVertex(spClod, 2, 1);
    spBuilder->CopyVertex(spClod, 3, 1);      // beyond the builder: ignored
    spBuilder->CopyVertex(spClod, 2, 60000);  // beyond the data: ignored
    uint16_t* pusList = spBuilder->GetTriangleList();
    pusList[0] = 0;
    pusList[1] = 1;
    pusList[2] = 2;
    NiRef<NiTriShape> spShape = spBuilder->Finish();
    ASSERT_NE(spShape, nullptr);
    EXPECT_EQ(spBuilder->m_pVertex, nullptr);
    EXPECT_EQ(spShape->ModelData()->m_usVertices, 3);
    EXPECT_EQ(spShape->ModelData()->m_pVertex[0], g.kWedgePositions[4]);
    EXPECT_EQ(spShape->ModelData()->m_pVertex[2], g.kWedgePositions[1]);
    EXPECT_EQ(spShape->ShapeData()->GetTriList()[1], 1);
    // A builder dropped before Finish frees its arrays.
    std::unique_ptr<NiClodShapeBuilder> spDropped(spClod->CreateShapeBuilder());
    spDropped->Begin(spClod, 5, 2);
}

namespace {

// A hand-made split of a seam vertex. Base: v (wedges 0 and 1, both id 0: a texture seam)
// with p0..p3 (wedges 2-5, ids 1-4) around it in four triangles, t0 = (v,p0,p1),
// t1 = (v,p1,p2) carrying wedge 0 and t2 = (v,p2,p3), t3 = (v,p3,p0) carrying wedge 1.
// The split (key 0, x = p0, y = p2) makes A on t3 and t2 (n0 = t3, n2 = t2) and B on t0
// and t1 (n1 = t0, n3 = t1), with T1 = 4 and T2 = 5.
struct SeamSplit {
    uint16_t usWedgeWord;
    uint16_t usWedges;
    std::vector<uint16_t> kFullList;  // six triangles, corners as slots
    uint16_t usFullSlots;
    uint16_t usExtraWedgeSlot;  // slot of the last wedge at full detail
};

RecordBuilder SeamFile(const SeamSplit& c) {
    RecordBuilder b;
    b.Header().TopLevel().Record("NiClod", 1);
    AVPart(b).Link(2);
    b.Record("NiClodData", 2);
    DataPart d;
    d.usVertices = c.usWedges;
    d.kVertices = {{0, 0, 0},  {0, 0, 0},     {1, 0, 0},    {0, 1, 0}, {-1, 0, 0},
                   {0, -1, 0}, {0, -0.2f, 0}, {0, 0.2f, 0}, {1, 0, 0}};
    d.kVertices.resize(c.usWedges);
    d.usTextureSets = 1;
    for (uint16_t w = 0; w < c.usWedges; ++w) d.kTexture.push_back({static_cast<float>(w), 0});
    d.usTriangles = 6;
    d.Write(b);
    b.U16(5).U16(4).U16(6).U16(1).F32(0.025f).U16(0);
    for (uint16_t usId : {0, 0, 1, 2, 3, 4}) b.U16(usId);
    const uint16_t N = ClodGenerated::NONE;
    const uint16_t aus[4][6] = {
        {0, 2, 3, N, 1, 3}, {0, 3, 4, N, 2, 0}, {1, 4, 5, N, 3, 1}, {1, 5, 2, N, 0, 2}};
    for (const auto& t : aus) {
        for (uint16_t v : t) b.U16(v);
    }
    b.U16(0).U16(3).U16(0).U16(2).U16(1).U16(c.usWedgeWord);
    return b.End();
}

}  // namespace

TEST_F(NiClodTest, SeamSplitsReuseFreedSlotsAndKeepTheLastWedgeHighest) {
    const SeamSplit aCases[] = {
        // Every corner of T1 and T2 reuses a wedge: A takes v's wedge 1's slot (1), B wedge
        // 0's slot (0), and B, the last wedge, moves to a new slot (6) above the rest.
        {0x16D, 8, {6, 2, 3, 6, 3, 4, 1, 4, 5, 1, 5, 2, 2, 6, 1, 4, 1, 6}, 7, 6},
        // T1's third vertex gets a wedge of its own (one extra wedge, new slot 6); B keeps 0.
        {0x16C | (1 << 10), 9, {0, 2, 3, 0, 3, 4, 1, 4, 5, 1, 5, 2, 6, 0, 1, 4, 1, 0}, 7, 6},
    };
    for (const SeamSplit& c : aCases) {
        SCOPED_TRACE(c.usWedges);
        NiRef<NiClod> spClod = LoadClod(SeamFile(c));
        ASSERT_NE(spClod, nullptr);
        const NiClodMesh* pkMesh = spClod->GetMesh();
        const NiTriShapeDynamicData* pkOut = spClod->OutputData();
        const NiClodWedge* pkWedges = spClod->ClodData()->GetWedges();
        std::vector<uint16_t> kList(pkMesh->m_pTriList, pkMesh->m_pTriList + 18);
        EXPECT_EQ(kList, c.kFullList);
        EXPECT_EQ(pkOut->ActiveVertexCount(), c.usFullSlots);
        EXPECT_EQ(pkWedges[c.usWedges - 1].slot, c.usExtraWedgeSlot);
        EXPECT_EQ(pkWedges[6].parent, 1);
        EXPECT_EQ(pkWedges[7].parent, 0);
        EXPECT_EQ(pkWedges[6].id, 5);
        EXPECT_EQ(pkWedges[7].id, 6);
        // Each used slot shows its wedge's attributes (texture u = wedge number).
        for (uint16_t usSlot : c.kFullList) {
            EXPECT_EQ(pkOut->m_pTexture[usSlot].x, pkMesh->m_pSlotOwners[usSlot]);
            EXPECT_EQ(pkWedges[pkMesh->m_pSlotOwners[usSlot]].slot, usSlot);
        }

        spClod->SetTargetTriangles(0);
        kList.assign(pkMesh->m_pTriList, pkMesh->m_pTriList + 12);
        EXPECT_EQ(kList, std::vector<uint16_t>({0, 2, 3, 0, 3, 4, 1, 4, 5, 1, 5, 2}));
        EXPECT_EQ(pkOut->ActiveVertexCount(), 6);
        EXPECT_EQ(pkMesh->m_pSlotOwners[0], 0);
        EXPECT_EQ(pkMesh->m_pSlotOwners[1], 1);
        EXPECT_EQ(pkOut->m_pTexture[0].x, 0.0f);
        EXPECT_EQ(pkOut->m_pTexture[1].x, 1.0f);

        spClod->SetTargetTriangles(6);
        kList.assign(pkMesh->m_pTriList, pkMesh->m_pTriList + 18);
        EXPECT_EQ(kList, c.kFullList);
        EXPECT_EQ(pkOut->m_pTexture[c.kFullList[0]].x, pkMesh->m_pSlotOwners[c.kFullList[0]]);
    }
}

TEST_F(NiClodTest, SkinRecordOfALevelOfDetailShapeLoadsAndIsChecked) {
    ClodGenerated g = GenerateClodMesh(2, 2, 10, 1);
    const uint16_t usWedges = static_cast<uint16_t>(g.kWedgePositions.size());
    auto Build = [&](uint16_t usLastVertex) {
        RecordBuilder b;
        b.Header().TopLevel().Record("NiNode", 1);
        AVPart(b);
        b.U32(2).Link(2).Link(3).U32(0);
        b.Record("NiBone", 2);
        AVPart(b, {0, 0, 1});
        b.U32(0).U32(0);
        b.Record("NiClod", 3);
        b.Str(nullptr).Link(0).Link(5);
        b.U16(4).F32(0).F32(0).F32(0);
        for (int i = 0; i < 9; ++i) b.F32(i % 4 == 0 ? 1.0f : 0.0f);
        b.F32(1).F32(0).F32(0).F32(0).U32(0).U32(0).Link(4);
        b.Record("NiClodData", 4);
        g.WriteData(b);
        b.Record("NiClodSkinController", 5);
        b.Link(0).U16(12).F32(1).F32(0).F32(0).F32(0).Link(3);
        b.U32(1).U32(usWedges).Link(2);
        for (uint16_t w = 0; w < usWedges; ++w) {
            const NiVec3& p = g.kWedgePositions[w];
            b.F32(1.0f).U16(w + 1 == usWedges ? usLastVertex : w).F32(p.x).F32(p.y).F32(p.z);
        }
        return b.End();
    };
    RecordBuilder b = Build(static_cast<uint16_t>(usWedges - 1));
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiRef<NiNode> spRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
    ASSERT_NE(spRoot, nullptr);
    NiClod* pkClod = NiCastTo<NiClod>(spRoot->GetChildAt(1));
    ASSERT_NE(pkClod, nullptr);
    auto* pkSkin = NiCastTo<NiClodSkinController>(pkClod->FirstController());
    ASSERT_NE(pkSkin, nullptr);
    EXPECT_EQ(pkSkin->TargetVertexCount(), usWedges);
    spRoot->UpdateSubtree(1.0f);
    pkClod->PrepareForDraw(nullptr);
    const NiTriShapeDynamicData* pkOut = pkClod->OutputData();
    for (uint16_t s = 0; s < pkOut->ActiveVertexCount(); ++s) {
        ExpectVec3Near(pkOut->m_pVertex[s],
                       g.kWedgePositions[pkClod->GetMesh()->m_pSlotOwners[s]] + NiVec3(0, 0, 1));
    }
    // The bound comes from the bone, on the output data the shape draws.
    EXPECT_FALSE(pkOut->m_bound.unset);
    ExpectVec3Near(pkClod->m_worldBound.centre, pkOut->m_bound.centre);

    // An influence on a wedge the data does not have fails the load.
    RecordBuilder h = Build(usWedges);
    NiStream kBad;
    EXPECT_FALSE(kBad.LoadFromMemory(h.Data(), h.Size()));
    EXPECT_EQ(NiStreamErrorCode, NI_STREAM_BAD_VALUE);
}

TEST_F(NiClodTest, WorldTrianglesCoverTheActiveLevelOnly) {
    ClodGenerated g = GenerateClodMesh(4, 3, 40, 7);
    NiRef<NiClod> spClod = LoadClod(ClodFile(g));
    ASSERT_NE(spClod, nullptr);
    spClod->SetTargetTriangles(g.TrianglesAt(2));
    spClod->m_localTranslate = NiVec3(0, 0, 5);
    spClod->m_fLocalScale = 2.0f;
    spClod->AllocWorldVertexArray();
    spClod->UpdateSubtree(0.0f);
    spClod->TransformWorldVertices();
    const NiClodMesh* pkMesh = spClod->GetMesh();
    for (uint16_t t = 0; t < g.TrianglesAt(2); ++t) {
        NiVec3 *p0, *p1, *p2;
        spClod->WorldTriangle(t, p0, p1, p2);
        ASSERT_TRUE(p0 && p1 && p2);
        const NiVec3& kModel = g.kWedgePositions[pkMesh->m_pSlotOwners[pkMesh->m_pTriList[3 * t]]];
        ExpectVec3Near(*p0, kModel * 2.0f + NiVec3(0, 0, 5));
    }
    NiVec3 *p0, *p1, *p2;
    spClod->WorldTriangle(g.TrianglesAt(2), p0, p1, p2);
    EXPECT_EQ(p0, nullptr);
    // A level change alone makes the world vertices stale: the new slots are filled.
    spClod->SetTargetTriangles(65535);
    spClod->TransformWorldVertices();
    const uint16_t usLast = static_cast<uint16_t>(g.usFullTriangles - 1);
    spClod->WorldTriangle(usLast, p0, p1, p2);
    ASSERT_NE(p2, nullptr);
    ExpectVec3Near(*p2, g.kWedgePositions[pkMesh->m_pSlotOwners[pkMesh->m_pTriList[3 * usLast + 2]]] *
                                2.0f +
                            NiVec3(0, 0, 5));
    NiVec3 *m0, *m1, *m2;
    spClod->ModelTriangle(g.usFullTriangles, m0, m1, m2);
    EXPECT_EQ(m0, nullptr);
}

// A ray through the centre of each active triangle hits it with the texture coordinates
// of the wedges it shows (the output slots, not the full arrays at the same index), and
// only active triangles on active slots are reported.
TEST_F(NiClodTest, RayPicksReportTheActiveLevelWithItsTextureCoordinates) {
    ClodGenerated g = GenerateClodMesh(6, 4, 200, 5, true);
    NiRef<NiClod> spClod = LoadClod(ClodFile(g));
    ASSERT_NE(spClod, nullptr);
    const size_t uiLevel = g.kSplits.size() / 3;
    spClod->SetTargetTriangles(g.TrianglesAt(uiLevel));
    spClod->UpdateSubtree(0.0f);
    const NiClodMesh* pkMesh = spClod->GetMesh();
    const uint16_t usActive = pkMesh->m_usActiveTriangles;
    ASSERT_EQ(usActive, g.TrianglesAt(uiLevel));
    const uint16_t usSlots = spClod->OutputData()->ActiveVertexCount();
    // At this level some slot holds another wedge's texture than the full arrays do there.
    bool bSlotsDiffer = false;
    for (uint16_t s = 0; s < usSlots; ++s) {
        bSlotsDiffer |= !(spClod->OutputData()->m_pTexture[s] == g.kWedgeTexture[s]);
    }
    ASSERT_TRUE(bSlotsDiffer);

    for (uint16_t t = 0; t < usActive; ++t) {
        SCOPED_TRACE(t);
        NiVec3 kCentre = NiVec3::Zero;
        NiVec2 kTexture = NiVec2::Zero;
        for (int c = 0; c < 3; ++c) {
            const uint16_t usOwner = pkMesh->m_pSlotOwners[pkMesh->m_pTriList[3 * t + c]];
            kCentre = kCentre + g.kWedgePositions[usOwner] * (1.0f / 3.0f);
            kTexture = kTexture + g.kWedgeTexture[usOwner] * (1.0f / 3.0f);
        }
        NiPickQuery kQuery;
        kQuery.wantTexCoord = 1;
        ASSERT_TRUE(spClod->PickWithRay(kCentre + NiVec3(0, 0, 10), NiVec3(0, 0, -1), kQuery));
        const NiPickRecord* pkHit = nullptr;
        for (uint32_t i = 0; i < kQuery.results.GetSize(); ++i) {
            const NiPickRecord* pkRecord = kQuery.results.GetAt(i);
            if (!pkRecord) continue;
            EXPECT_LT(pkRecord->triangle, usActive);
            EXPECT_LT(pkRecord->vertex0, usSlots);
            EXPECT_LT(pkRecord->vertex1, usSlots);
            EXPECT_LT(pkRecord->vertex2, usSlots);
            if (pkRecord->triangle == t) pkHit = pkRecord;
        }
        ASSERT_NE(pkHit, nullptr);
        EXPECT_NEAR(pkHit->texCoord.x, kTexture.x, 1e-4f);
        EXPECT_NEAR(pkHit->texCoord.y, kTexture.y, 1e-4f);
        ExpectVec3Near(pkHit->point, kCentre, 1e-4f);
    }
}
