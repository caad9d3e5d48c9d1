// Lines: default connection bytes, replacing the arrays with a new vertex count, data with
// nothing to draw, and what lines never do (statistics, picks).
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiLines.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"
#include "engine/render/NiCamera.h"
#include "engine/render/testing/NiRecordingRender.h"

namespace {

std::vector<uint8_t> FlagsOf(const NiLinesData& kData) {
    if (!kData.m_pFlags) return {};
    return std::vector<uint8_t>(kData.m_pFlags, kData.m_pFlags + kData.m_usVertices);
}

class NiLinesTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        m_spRender = new NiRecordingRender;
        m_spCamera = new NiCamera;
        m_spCamera->SetFrustum({-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 100.0f});
        m_spCamera->SetRenderer(m_spRender);
        m_spCamera->UpdateSubtree(0.0f);
    }
    NiRef<NiRecordingRender> m_spRender;
    NiRef<NiCamera> m_spCamera;
};

}  // namespace

TEST_F(NiLinesTest, DefaultConnectionBytesJoinPairs) {
    struct Case {
        uint16_t usVertices;
        std::vector<uint8_t> kFlags;
    } kCases[] = {{4, {1, 0, 1, 0}}, {3, {1, 0, 1}}, {1, {1}}, {0, {}}};
    for (const Case& c : kCases) {
        NiRef<NiLinesData> spData = new NiLinesData(
            c.usVertices, NiAllocArray<NiVec3>(c.usVertices), nullptr, nullptr, nullptr);
        EXPECT_EQ(FlagsOf(*spData), c.kFlags) << c.usVertices;
        EXPECT_EQ(spData->m_pNormal, nullptr);
    }
    // Given bytes are taken over as they are.
    NiRef<NiLinesData> spData = new NiLinesData(4, NiAllocArray<NiVec3>(4), nullptr, nullptr,
                                                MakeArray<uint8_t>({1, 1, 1, 1}));
    EXPECT_EQ(FlagsOf(*spData), (std::vector<uint8_t>{1, 1, 1, 1}));
}

TEST_F(NiLinesTest, ConnectionBytesFollowTheVertexCount) {
    NiRef<NiLines> spShape = new NiLines(2, MakeArray<NiVec3>({{20, 0, 0}, {21, 0, 0}}), nullptr,
                                         nullptr, MakeArray<uint8_t>({1, 1}));
    NiLinesData* pkData = spShape->LinesData();
    const uint16_t usId = pkData->GetDataId();
    // Growing without new bytes: the old ones, then the default pattern.
    pkData->SetArrays(5, NiAllocArray<NiVec3>(5), nullptr, nullptr, nullptr);
    EXPECT_EQ(FlagsOf(*pkData), (std::vector<uint8_t>{1, 1, 1, 0, 1}));
    // Given bytes replace them.
    pkData->SetArrays(3, MakeArray<NiVec3>({{20, 0, 0}, {20, 1, 0}, {20, 2, 0}}), nullptr,
                      MakeArray<NiRgba>({{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}}), nullptr,
                      MakeArray<uint8_t>({1, 1, 0}));
    EXPECT_EQ(FlagsOf(*pkData), (std::vector<uint8_t>{1, 1, 0}));
    EXPECT_EQ(pkData->GetDataId(), usId);
    EXPECT_EQ(pkData->m_bound.centre, NiVec3(20, 1, 0));
    // Bytes written in place survive a smaller count and coming back to it.
    pkData->m_pFlags[2] = 1;
    NiVec3* pkVertex = pkData->m_pVertex;
    NiRgba* pkColor = pkData->m_pColor;
    pkData->SetArrays(2, pkVertex, nullptr, pkColor, nullptr);
    EXPECT_EQ(FlagsOf(*pkData), (std::vector<uint8_t>{1, 1}));
    pkData->SetArrays(3, pkVertex, nullptr, pkColor, nullptr);
    EXPECT_EQ(FlagsOf(*pkData), (std::vector<uint8_t>{1, 1, 1}));

    // Lines draw without touching the statistics.
    spShape->UpdateSubtree(0.0f);
    ResetDrawStatistics();
    spShape->DrawSelf(m_spCamera);
    EXPECT_EQ(m_spRender->Count("DrawLines"), 1u);
    EXPECT_EQ(NiDrawnObjects + NiDrawnTriangles + NiDrawnVertices, 0u);

    // Down to no vertices: nothing at all reaches the renderer.
    pkData->SetArrays(0, nullptr, nullptr, nullptr, nullptr);
    m_spRender->ClearLog();
    spShape->DrawSelf(m_spCamera);
    EXPECT_TRUE(m_spRender->GetCalls().empty());
}

TEST_F(NiLinesTest, DataWithoutConnectionBytesIsNotDrawnAndWritesZeros) {
    // The create function's data has no bytes until a record is read.
    NiRef<NiLinesData> spData = new NiLinesData;
    spData->NiGeometryData::SetArrays(2, NiAllocArray<NiVec3>(2), nullptr, nullptr, nullptr);
    NiRef<NiLines> spShape = new NiLines(spData.Get());
    spShape->UpdateSubtree(0.0f);
    spShape->DrawSelf(m_spCamera);
    EXPECT_EQ(m_spRender->Count("DrawLines"), 0u);

    NiStream kOut;
    kOut.AddTopLevelObject(spShape);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kOut.SaveToMemory(kBytes));
    NiStream kIn;
    ASSERT_TRUE(kIn.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    auto* pkRead = NiCastTo<NiLines>(kIn.TopLevelObject(0));
    ASSERT_TRUE(pkRead);
    EXPECT_EQ(FlagsOf(*pkRead->LinesData()), (std::vector<uint8_t>{0, 0}));
}

TEST_F(NiLinesTest, LinesAreNeverPicked) {
    NiRef<NiNode> spRoot = new NiNode;
    spRoot->InsertChild(new NiLines(2, MakeArray<NiVec3>({{-1, 0, 0}, {1, 0, 0}}), nullptr,
                                    nullptr, nullptr));
    spRoot->UpdateSubtree(0.0f);
    NiPickQuery kQuery;
    EXPECT_FALSE(spRoot->PickWithRay({0, 0, 5}, {0, 0, -1}, kQuery));
    EXPECT_EQ(kQuery.results.GetUsed(), 0u);
}
