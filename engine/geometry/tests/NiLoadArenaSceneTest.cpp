// Scenes loaded into a load arena: which loads use one, and the objects that outlive their
// file (kept data, detached shapes, copies), edited data that replaces its arrays, and
// failed loads, all valid until their last holder lets go and then gone with the arena.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/NiLoadArena.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"

namespace {

constexpr uint32_t SHAPES = 6;

// A root with SHAPES squares, each on data of its own, moved apart along x.
NiNode* MakeSquares() {
    auto* pkRoot = new NiNode;
    for (uint32_t i = 0; i < SHAPES; ++i) {
        NiTriShape* pkShape = MakeSquareShape();
        for (uint16_t v = 0; v < 4; ++v) pkShape->ShapeData()->m_pVertex[v].x += static_cast<float>(i);
        pkRoot->InsertChild(pkShape);
    }
    return pkRoot;
}

class NiLoadArenaSceneTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        m_uiArenasBefore = NiLoadArena::GetLiveArenaCount();
        m_uiOldMin = NiStream::SetArenaMinBytes(0);
        NiStream kWriter;
        kWriter.AddTopLevelObject(MakeSquares());
        ASSERT_TRUE(kWriter.SaveToMemory(m_kBytes));
    }
    void TearDown() override {
        NiStream::SetArenaMinBytes(m_uiOldMin);
        EXPECT_EQ(NiLoadArena::GetLiveArenaCount(), m_uiArenasBefore);
    }

    // Loads m_kBytes; the root, or null.
    NiRef<NiNode> Load() {
        NiStream kStream;
        if (!kStream.LoadFromMemory(m_kBytes.data(), m_kBytes.size())) return nullptr;
        return NiCastTo<NiNode>(kStream.TopLevelObject(0));
    }
    static NiTriShape* Shape(NiNode* pkRoot, uint32_t i) {
        return NiCastTo<NiTriShape>(pkRoot->GetChildAt(i));
    }

    std::vector<uint8_t> m_kBytes;
    uint32_t m_uiArenasBefore = 0;
    std::size_t m_uiOldMin = 0;
};

}  // namespace

TEST_F(NiLoadArenaSceneTest, LoadsAboveTheSizeSetIntoOneArena) {
    NiRef<NiNode> spExpected = MakeSquares();
    for (bool bArena : {true, false}) {
        NiStream::SetArenaMinBytes(bArena ? m_kBytes.size() : m_kBytes.size() + 1);
        NiRef<NiNode> spRoot = Load();
        ASSERT_TRUE(spRoot) << NiStreamErrorText;
        EXPECT_TRUE(spRoot->IsEqualTo(spExpected));
        NiLoadArena* pkArena = NiLoadArena::Owner(spRoot);
        EXPECT_EQ(pkArena != nullptr, bArena);
        for (uint32_t i = 0; i < SHAPES; ++i) {
            NiTriShapeData* pkData = Shape(spRoot, i)->ShapeData();
            for (const void* pv : {static_cast<const void*>(Shape(spRoot, i)),
                                   static_cast<const void*>(pkData),
                                   static_cast<const void*>(pkData->m_pVertex),
                                   static_cast<const void*>(pkData->m_pNormal),
                                   static_cast<const void*>(pkData->m_pColor),
                                   static_cast<const void*>(pkData->m_pTexture),
                                   static_cast<const void*>(pkData->m_pTriList)}) {
                EXPECT_EQ(NiLoadArena::Owner(pv), pkArena) << "shape " << i;
            }
        }
        // Root, shapes, data, and five arrays per data.
        if (pkArena) {
            EXPECT_EQ(pkArena->GetLiveBlockCount(), 1 + SHAPES * 7);
        }
    }
}

// A file larger than a chunk keeps its link tables in large chunks while it loads: thousands of
// objects, over several blocks of link entries and packed records, link as written, also
// when loaded again into the memory the first load gave back.
TEST_F(NiLoadArenaSceneTest, AFileOfSeveralChunksLinksAsWritten) {
    NiRef<NiNode> spExpected = new NiNode;
    uint32_t uiShapes = 0;
    for (; uiShapes < 6000; ++uiShapes) {
        NiTriShape* pkShape = MakeSquareShape();
        pkShape->ShapeData()->m_pVertex[0].x = static_cast<float>(uiShapes);
        spExpected->InsertChild(pkShape);
    }
    {
        NiStream kWriter;
        kWriter.AddTopLevelObject(spExpected);
        ASSERT_TRUE(kWriter.SaveToMemory(m_kBytes));
    }
    ASSERT_GE(m_kBytes.size(), NiLoadArena::CHUNK_BYTES);
    // The second load takes the chunks the first gave back, with what they held.
    for (int iLoad = 0; iLoad < 2; ++iLoad) {
        const std::size_t uiKeptBefore = NiLoadArena::GetKeptBytes();
        NiRef<NiNode> spRoot = Load();
        ASSERT_TRUE(spRoot) << NiStreamErrorText;
        if (iLoad == 1) EXPECT_LT(NiLoadArena::GetKeptBytes(), uiKeptBefore);
        ASSERT_EQ(spRoot->GetChildCount(), uiShapes);
        EXPECT_TRUE(spRoot->IsEqualTo(spExpected));
        for (uint32_t i = 0; i < uiShapes; ++i) {
            ASSERT_EQ(Shape(spRoot, i)->ShapeData()->m_pVertex[0].x, static_cast<float>(i)) << i;
            ASSERT_EQ(Shape(spRoot, i)->GetParent(), spRoot.Get()) << i;
        }
    }
    EXPECT_GT(NiLoadArena::GetKeptBytes(), 0u);
}

TEST_F(NiLoadArenaSceneTest, ObjectsThatOutliveTheirFileStayValid) {
    NiRef<NiNode> spRoot = Load();
    ASSERT_TRUE(spRoot) << NiStreamErrorText;
    NiLoadArena* pkArena = NiLoadArena::Owner(spRoot);
    ASSERT_TRUE(pkArena);

    // Data kept without its shape, a shape detached from the scene, and a copy of the
    // scene (new objects that share the loaded data).
    NiRef<NiTriShapeData> spData = Shape(spRoot, 0)->ShapeData();
    NiRef<NiAVObject> spDetached = spRoot->RemoveChild(Shape(spRoot, 1));
    NiRef<NiNode> spCopy = NiCastTo<NiNode>(spRoot->MakeCopy());
    ASSERT_TRUE(spCopy);
    EXPECT_EQ(NiLoadArena::Owner(spCopy), nullptr);
    spRoot = nullptr;

    EXPECT_EQ(spData->m_pVertex[1], NiVec3(1, 0, 0));
    EXPECT_EQ(spData->m_pTriList[5], 3u);
    auto* pkDetached = NiCastTo<NiTriShape>(spDetached.Get());
    ASSERT_TRUE(pkDetached);
    EXPECT_EQ(pkDetached->GetParent(), nullptr);
    EXPECT_EQ(pkDetached->ShapeData()->m_pVertex[1], NiVec3(2, 0, 0));
    spDetached->UpdateSubtree(0.0f);
    EXPECT_FLOAT_EQ(spDetached->GetWorldBound()->centre.x, 1.5f);
    ASSERT_EQ(spCopy->GetUsedChildCount(), SHAPES - 1);
    NiTriShape* pkCopied = Shape(spCopy, 2);
    EXPECT_EQ(NiLoadArena::Owner(pkCopied->ShapeData()), pkArena);  // shared, not copied
    EXPECT_EQ(pkCopied->ShapeData()->m_pColor[3], NiRgba(1, 1, 1, 1));

    // Each lets go in turn; the arena goes with the last (TearDown checks).
    EXPECT_EQ(NiLoadArena::GetLiveArenaCount(), m_uiArenasBefore + 1);
    spCopy = nullptr;
    spDetached = nullptr;
    EXPECT_EQ(NiLoadArena::GetLiveArenaCount(), m_uiArenasBefore + 1);
    spData = nullptr;
}

TEST_F(NiLoadArenaSceneTest, EditedDataFreesTheArraysItReplaces) {
    NiRef<NiNode> spRoot = Load();
    ASSERT_TRUE(spRoot) << NiStreamErrorText;
    NiLoadArena* pkArena = NiLoadArena::Owner(spRoot);
    ASSERT_TRUE(pkArena);
    const std::size_t uiBlocks = pkArena->GetLiveBlockCount();

    // New arrays from the heap in place of the loaded four, and a new list.
    NiTriShapeData* pkData = Shape(spRoot, 0)->ShapeData();
    pkData->ReplaceArrays(3, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), nullptr,
                          nullptr, nullptr);
    pkData->m_usTriangles = 1;
    pkData->ReplaceTriangleList(MakeArray<uint16_t>({0, 1, 2}));
    EXPECT_EQ(pkArena->GetLiveBlockCount(), uiBlocks - 5);
    EXPECT_EQ(NiLoadArena::Owner(pkData->m_pVertex), nullptr);

    // The optimiser's clean-ups rebuild a loaded shape's arrays and list.
    NiTriShape* pkShape = Shape(spRoot, 1);
    pkShape->ShapeData()->m_pVertex[2] = pkShape->ShapeData()->m_pVertex[1];  // a degenerate triangle
    EXPECT_FALSE(pkShape->RemoveDegenerateTriangles());
    EXPECT_EQ(pkShape->ShapeData()->m_usTriangles, 1u);
    pkShape->WeldVertices();
    EXPECT_EQ(pkShape->ShapeData()->m_usVertices, 3u);
    spRoot = nullptr;
}

TEST_F(NiLoadArenaSceneTest, FailedLoadsKeepOnlyTheTopLevelObjectsTheyRead) {
    // Cut inside the last data record, and the same file with a class nobody registered
    // at the first data record. The root came first: the top-level list keeps it, in the
    // arena, as long as the stream does (TearDown checks that the arena then went).
    std::vector<uint8_t> kCut(m_kBytes.begin(), m_kBytes.end() - 30);
    std::vector<uint8_t> kUnknown = m_kBytes;
    const std::string kClass = "NiTriShapeData";
    auto kAt = std::search(kUnknown.begin(), kUnknown.end(), kClass.begin(), kClass.end());
    ASSERT_NE(kAt, kUnknown.end());
    *(kAt + 2) = 'X';
    for (const std::vector<uint8_t>* pkFile : {&kCut, &kUnknown}) {
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(pkFile->data(), pkFile->size()));
        ASSERT_EQ(kStream.GetTopLevelCount(), 1u);
        auto* pkRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
        ASSERT_TRUE(pkRoot);
        EXPECT_NE(NiLoadArena::Owner(pkRoot), nullptr);
        EXPECT_EQ(pkRoot->GetRefCount(), 1);
        EXPECT_EQ(pkRoot->GetUsedChildCount(), 0u);  // its links were never resolved
    }
}
