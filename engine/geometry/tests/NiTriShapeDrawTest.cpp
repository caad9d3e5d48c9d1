// Drawing of triangle shapes through the recording renderer: the draw sequence with its
// data, transform, property and effect states; accumulators; controllers; statistics;
// environment mapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/NiWireframeProperty.h"
#include "engine/geometry/NiEnvMappedTriShape.h"
#include "engine/geometry/NiEnvMappedTriShapeData.h"
#include "engine/geometry/NiTriShapeDynamicData.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"
#include "engine/render/NiCamera.h"
#include "engine/render/testing/NiRecordingRender.h"

namespace {

class CountingController : public NiTimeController {
public:
    void AdvanceTo(float) override {}
    bool AcceptsTarget(NiObjectNET*) override { return true; }
    void ApplyResult() override { ++m_iApplied; }
    void ClearAppliedFlags() override {
        ++m_iCleared;
        NiTimeController::ClearAppliedFlags();
    }
    int m_iApplied = 0;
    int m_iCleared = 0;
};

// Takes every object it is offered.
class TakingAccumulator : public NiAccumulator {
public:
    bool TakeObject(NiAVObject* pkObject) override {
        m_kTaken.push_back(pkObject);
        return true;
    }
    std::vector<NiAVObject*> m_kTaken;
};

// A camera at the origin looking along +X, a node under it at (10, 0, 0) and the shape
// in the node; the node carries a wireframe property and an ambient light.
class NiTriShapeDrawTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        m_spRender = new NiRecordingRender;
        m_spCamera = new NiCamera;
        m_spCamera->SetFrustum({-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 100.0f});
        m_spCamera->SetRenderer(m_spRender);
        m_spCamera->UpdateSubtree(0.0f);
        m_spRoot = new NiNode;
        m_spRoot->m_localTranslate = {10, 0, 0};
        m_spWireframe = new NiWireframeProperty;
        m_spRoot->AttachProperty(m_spWireframe);
        m_spLight = new NiAmbientLight;
        m_spRoot->AttachEffect(m_spLight);
        m_spCamera->SetScene(m_spRoot);
    }

    void AddAndRefresh(NiAVObject* pkShape) {
        m_spRoot->InsertChild(pkShape);
        m_spRoot->UpdateSubtree(0.0f);
        m_spRoot->RefreshPropertyState();
        m_spRoot->RefreshEffectState();
    }

    NiRef<NiRecordingRender> m_spRender;
    NiRef<NiCamera> m_spCamera;
    NiRef<NiNode> m_spRoot;
    NiRef<NiWireframeProperty> m_spWireframe;
    NiRef<NiAmbientLight> m_spLight;
};

const NiRecordedCall* FindCall(const NiRecordingRender& kRender, const char* pcName) {
    for (const NiRecordedCall& kCall : kRender.GetCalls()) {
        if (kCall.m_kName == pcName) return &kCall;
    }
    return nullptr;
}

std::vector<std::string> DrawNames(const NiRecordingRender& kRender) {
    std::vector<std::string> kNames;
    for (const std::string& kName : kRender.Names()) {
        if (kName == "SetClipPlanes" || kName == "SetModelTransform" || kName == "DrawTriShape")
            kNames.push_back(kName);
    }
    return kNames;
}

}  // namespace

TEST_F(NiTriShapeDrawTest, DrawSequenceReachesTheRendererWithDataTransformAndStates) {
    NiRef<NiTriShape> spShape = MakeSquareShape();
    spShape->m_localTranslate = {0, -0.5f, 0};
    AddAndRefresh(spShape);
    ResetDrawStatistics();

    m_spCamera->DrawScene();
    EXPECT_EQ(DrawNames(*m_spRender),
              (std::vector<std::string>{"SetClipPlanes", "SetModelTransform", "DrawTriShape"}));
    const NiRecordedCall* pkTransform = FindCall(*m_spRender, "SetModelTransform");
    ASSERT_TRUE(pkTransform);
    EXPECT_NE(pkTransform->m_kArgs.find("translate=(10,-0.5,0)"), std::string::npos)
        << pkTransform->m_kArgs;
    const NiRecordedCall* pkDraw = FindCall(*m_spRender, "DrawTriShape");
    ASSERT_TRUE(pkDraw);
    EXPECT_EQ(pkDraw->m_pvObject, spShape->ModelData());
    // The states the shape keeps are the renderer's at the draw call.
    ASSERT_TRUE(spShape->GetPropertyState());
    EXPECT_EQ(pkDraw->m_pkPropertyState, spShape->GetPropertyState());
    EXPECT_EQ(spShape->GetPropertyState()->GetProperty(NiProperty::WIREFRAME), m_spWireframe.Get());
    ASSERT_TRUE(spShape->GetEffectState());
    EXPECT_EQ(pkDraw->m_pkEffectState, spShape->GetEffectState());
    ASSERT_TRUE(spShape->GetEffectState()->GetLights());
    EXPECT_EQ(spShape->GetEffectState()->GetLights()->effect, m_spLight.Get());

    uint32_t uiObjects, uiTriangles, uiVertices;
    GetDrawStatistics(uiObjects, uiTriangles, uiVertices);
    EXPECT_EQ(uiObjects, 1u);
    EXPECT_EQ(uiTriangles, 2u);
    EXPECT_EQ(uiVertices, 4u);
    ResetDrawStatistics();
    GetDrawStatistics(uiObjects, uiTriangles, uiVertices);
    EXPECT_EQ(uiObjects + uiTriangles + uiVertices, 0u);
}

TEST_F(NiTriShapeDrawTest, ShapesOutsideTheViewAreNotDrawn) {
    NiRef<NiTriShape> spShape = MakeSquareShape();
    spShape->m_localTranslate = {0, 50, 0};
    AddAndRefresh(spShape);
    m_spCamera->DrawScene();
    EXPECT_EQ(m_spRender->Count("DrawTriShape"), 0u);
}

TEST_F(NiTriShapeDrawTest, AnAccumulatorThatTakesTheShapeDefersTheWholeSequence) {
    NiRef<NiTriShape> spShape = MakeSquareShape();
    AddAndRefresh(spShape);
    NiRef<TakingAccumulator> spAccumulator = new TakingAccumulator;
    m_spRender->SetAccumulator(spAccumulator);
    ResetDrawStatistics();
    spShape->DrawSelf(m_spCamera);
    EXPECT_TRUE(DrawNames(*m_spRender).empty());
    EXPECT_EQ(spAccumulator->m_kTaken, std::vector<NiAVObject*>{spShape.Get()});
    EXPECT_EQ(NiDrawnObjects, 0u);
    m_spRender->SetAccumulator(nullptr);
}

TEST_F(NiTriShapeDrawTest, ControllersApplyBeforeAndClearAfterDrawing) {
    NiRef<NiTriShape> spShape = MakeSquareShape();
    CountingController* pkController = new CountingController;
    spShape->AddController(pkController);
    AddAndRefresh(spShape);
    m_spCamera->DrawScene();
    EXPECT_EQ(pkController->m_iApplied, 1);
    EXPECT_EQ(pkController->m_iCleared, 1);
}

TEST_F(NiTriShapeDrawTest, DynamicDataCountsOnlyItsActivePart) {
    NiRef<NiTriShapeDynamicData> spData = new NiTriShapeDynamicData(
        4, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {5, 5, 5}}), nullptr, nullptr,
        nullptr, 2, MakeArray<uint16_t>({0, 1, 2, 0, 2, 3}), 3, 1);
    // The bound covers the active vertices only.
    EXPECT_EQ(spData->m_bound.centre, NiVec3(0.5f, 0.5f, 0));
    NiRef<NiTriShape> spShape = new NiTriShape(spData.Get());
    AddAndRefresh(spShape);
    ResetDrawStatistics();
    spShape->DrawSelf(m_spCamera);
    EXPECT_EQ(NiDrawnTriangles, 1u);
    EXPECT_EQ(NiDrawnVertices, 3u);
}

TEST_F(NiTriShapeDrawTest, EnvironmentMapIsWrittenBeforeEachDraw) {
    NiRef<NiEnvMappedTriShapeData> spData = new NiEnvMappedTriShapeData(
        3, MakeArray<NiVec3>({{0, -1, 0}, {0, 1, 0}, {2, 0, 0}}),
        MakeArray<NiVec3>({{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}), nullptr,
        MakeArray<NiVec2>({{7, 7}, {7, 7}, {7, 7}}), 1, MakeArray<uint16_t>({0, 1, 2}));
    NiRef<NiEnvMappedTriShape> spShape = new NiEnvMappedTriShape(spData.Get());
    AddAndRefresh(spShape);
    ASSERT_TRUE(spShape->GetWorldNormals());

    // Camera at the bound centre: d = 0, so u = 0.25 and v = 0.5 everywhere, and a change
    // count of 65535 becomes 1.
    for (int i = 0; i < 65535; ++i) spData->MarkChanged();
    ASSERT_EQ(spData->GetChangeCount(), 65535);
    spShape->ComputeEnvMapCoordinates(spShape->m_worldBound.centre);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(spData->m_pTexture[i], NiVec2(0.25f, 0.5f));
    EXPECT_EQ(spData->GetChangeCount(), 1);

    // Drawn from the camera at the origin, on the bound centre's axis: d = (-1,0,0).
    // Normal (0,0,1): r = d, u = (r.z + 3)/4 = 0.75, v = 0.5. Normal (-1,0,0): r = (1,0,0),
    // u = (1 - r.z)/4 = 0.25. Normal (0,1,0): r = d, u = 0.75.
    ResetDrawStatistics();
    spShape->DrawSelf(m_spCamera);
    EXPECT_EQ(m_spRender->Count("DrawTriShape"), 1u);
    EXPECT_EQ(spData->m_pTexture[0], NiVec2(0.75f, 0.5f));
    EXPECT_EQ(spData->m_pTexture[1], NiVec2(0.25f, 0.5f));
    EXPECT_EQ(spData->m_pTexture[2], NiVec2(0.75f, 0.5f));
    EXPECT_EQ(spData->GetChangeCount(), 2);
    EXPECT_EQ(NiDrawnTriangles, 1u);
}

TEST_F(NiTriShapeDrawTest, EnvironmentMapWithoutTextureCoordinatesDrawsWithoutAPass) {
    NiRef<NiEnvMappedTriShapeData> spData = new NiEnvMappedTriShapeData(
        3, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
        MakeArray<NiVec3>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}), nullptr, nullptr, 1,
        MakeArray<uint16_t>({0, 1, 2}));
    NiRef<NiEnvMappedTriShape> spShape = new NiEnvMappedTriShape(spData.Get());
    AddAndRefresh(spShape);
    spShape->DrawSelf(m_spCamera);
    EXPECT_EQ(m_spRender->Count("DrawTriShape"), 1u);
    EXPECT_EQ(spData->GetChangeCount(), 0);
}

TEST_F(NiTriShapeDrawTest, RenderersForgetDataThatIsFreedOrRenumbered) {
    NiRef<NiTriShape> spShape = MakeSquareShape();
    const void* pvData = spShape->ModelData();
    auto Forgotten = [&] {
        size_t uiCount = 0;
        for (const NiRecordedCall& kCall : m_spRender->GetCalls()) {
            uiCount += kCall.m_kName == "ForgetGeometryData" && kCall.m_pvObject == pvData;
        }
        return uiCount;
    };
    spShape->WeldVertices();
    EXPECT_EQ(Forgotten(), 1u);
    spShape = nullptr;
    EXPECT_EQ(Forgotten(), 2u);
}
