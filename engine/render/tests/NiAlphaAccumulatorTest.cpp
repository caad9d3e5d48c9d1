// The alpha accumulator in a whole scene draw: opaque shapes and shapes whose alpha
// property does not blend (or asks for no sorting) are drawn during the scene walk, blended
// shapes at the end of the scene, back to front, each with its own property state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/geometry/NiGeometryRegistration.h"
#include "engine/geometry/NiTriangles.h"
#include "engine/render/NiAccumulatorRegistration.h"
#include "engine/render/NiAlphaAccumulator.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRenderRegistration.h"
#include "engine/render/testing/NiRecordingRender.h"

namespace {

// Alpha settings of a shape.
enum class Alpha { NONE, BLEND, BLEND_NO_SORT, NO_BLEND };

struct ShapeSetup {
    const char* pcName;
    float fDepth;  // distance along the view
    Alpha eAlpha;
};

class NiAlphaAccumulatorTest : public ::testing::Test {
protected:
    // A camera at the origin looking along +X and a root node holding one small triangle
    // per entry below, at its depth, in the given order.
    void SetUp() override {
        NiRegisterCoreClasses();
        NiRegisterGeometryClasses();
        NiRegisterRenderClasses();
        NiRegisterAccumulatorClasses();
        m_spRender = new NiRecordingRender;
        m_spCamera = new NiCamera;
        m_spCamera->SetFrustum({-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 100.0f});
        m_spCamera->SetRenderer(m_spRender);
        m_spCamera->UpdateSubtree(0.0f);
        m_spRoot = new NiNode;
        const ShapeSetup kSetups[] = {{"B", 10, Alpha::BLEND},
                                      {"A", 15, Alpha::NONE},
                                      {"C", 30, Alpha::BLEND},
                                      {"D", 20, Alpha::BLEND_NO_SORT},
                                      {"E", 25, Alpha::NO_BLEND}};
        for (const ShapeSetup& s : kSetups) {
            NiVec3* pkV = NiAllocArray<NiVec3>(3);
            pkV[0] = {0, -0.5f, -0.5f};
            pkV[1] = {0, 0.5f, -0.5f};
            pkV[2] = {0, 0, 0.5f};
            NiTriangles* pkShape = new NiTriangles(pkV, nullptr, nullptr, nullptr, 1);
            pkShape->m_localTranslate = {s.fDepth, 0, 0};
            if (s.eAlpha != Alpha::NONE) {
                NiAlphaProperty* pkAlpha = new NiAlphaProperty;
                pkAlpha->SetFlagBit(s.eAlpha != Alpha::NO_BLEND, NiAlphaProperty::ALPHA_BLEND_BIT);
                pkAlpha->SetFlagBit(s.eAlpha == Alpha::BLEND_NO_SORT, NiAlphaProperty::NO_SORT_BIT);
                pkShape->AttachProperty(pkAlpha);
            }
            m_spRoot->InsertChild(pkShape);
            m_kNames.push_back({pkShape, s.pcName});
        }
        m_spRoot->UpdateSubtree(0.0f);
        m_spRoot->RefreshPropertyState();
        m_spRoot->RefreshEffectState();
        m_spCamera->SetScene(m_spRoot);
    }

    const char* NameOf(const void* pvData) const {
        for (const auto& kEntry : m_kNames) {
            if (kEntry.first->ModelData() == pvData) return kEntry.second;
        }
        return "?";
    }

    // The shapes in the order their draw calls reached the renderer, each marked "*" when
    // the renderer had no accumulator at the call (a deferred draw, or none installed).
    // Checks that every draw had the shape's own property state.
    std::vector<std::string> DrawScene() {
        m_spRender->ClearLog();
        m_spCamera->DrawScene();
        std::vector<std::string> kOrder;
        for (const NiRecordedCall& kCall : m_spRender->GetCalls()) {
            if (kCall.m_kName != "DrawTriangles") continue;
            std::string kName = NameOf(kCall.m_pvObject);
            for (const auto& kEntry : m_kNames) {
                if (kEntry.first->ModelData() == kCall.m_pvObject) {
                    EXPECT_EQ(kCall.m_pkPropertyState, kEntry.first->GetPropertyState()) << kName;
                }
            }
            kOrder.push_back(kCall.m_pkAccumulator ? kName : kName + "*");
        }
        return kOrder;
    }

    NiRef<NiRecordingRender> m_spRender;
    NiRef<NiCamera> m_spCamera;
    NiRef<NiNode> m_spRoot;
    std::vector<std::pair<NiTriangles*, const char*>> m_kNames;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(NiAlphaAccumulatorTest, BlendedShapesAreDeferredToTheEndOfTheSceneBackToFront) {
    NiRef<NiAlphaAccumulator> spAccumulator = new NiAlphaAccumulator;
    m_spRender->SetAccumulator(spAccumulator);
    // Scene order B A C D E: A has no alpha property, E does not blend, D asks for no
    // sorting; B and C blend and come last, the farther C first.
    EXPECT_EQ(DrawScene(), (Names{"A", "D", "E", "C*", "B*"}));
    // The accumulator is back, idle, for the next frame.
    EXPECT_EQ(m_spRender->GetAccumulator(), spAccumulator.Get());
    EXPECT_EQ(spAccumulator->GetCamera(), nullptr);
    EXPECT_EQ(spAccumulator->GetCollectedCount(), 0u);

    // Without honour-no-sort the no-sort bit is ignored.
    spAccumulator->SetHonourNoSort(false);
    EXPECT_EQ(DrawScene(), (Names{"A", "E", "C*", "D*", "B*"}));
    m_spRender->SetAccumulator(nullptr);
}

TEST_F(NiAlphaAccumulatorTest, ClusterAccumulatorDefersEverythingAndNoneDrawsInSceneOrder) {
    NiRef<NiClusterAccumulator> spAccumulator = new NiClusterAccumulator;
    m_spRender->SetAccumulator(spAccumulator);
    EXPECT_EQ(DrawScene(), (Names{"C*", "E*", "D*", "A*", "B*"}));
    m_spRender->SetAccumulator(nullptr);
    EXPECT_EQ(DrawScene(), (Names{"B*", "A*", "C*", "D*", "E*"}));
}

TEST_F(NiAlphaAccumulatorTest, OpaqueShapesFrontToBackThenTheBackgroundKeepTheirPlaceAroundShapesDrawnAtOnce) {
    NiRef<NiAlphaAccumulator> spAccumulator = new NiAlphaAccumulator;
    spAccumulator->SetOpaqueFrontToBack(true);
    // The background pass marks where it ran among the draws.
    std::vector<std::string>* pkOrder = nullptr;
    spAccumulator->SetBackgroundPass([this, &pkOrder] {
        EXPECT_EQ(m_spRender->GetAccumulator(), nullptr);
        size_t uDraws = 0;
        for (const NiRecordedCall& kCall : m_spRender->GetCalls()) uDraws += kCall.m_kName == "DrawTriangles";
        if (pkOrder) pkOrder->push_back("sky after " + std::to_string(uDraws));
    });
    m_spRender->SetAccumulator(spAccumulator);
    auto Draw = [&] {
        std::vector<std::string> kSky;
        pkOrder = &kSky;
        Names kNames = DrawScene();
        pkOrder = nullptr;
        kNames.insert(kNames.end(), kSky.begin(), kSky.end());
        return kNames;
    };

    // Without depth test and write the opaque shapes keep their places: the background
    // comes before the first of them.
    EXPECT_EQ(Draw(), (Names{"A", "D", "E", "C*", "B*", "sky after 0"}));

    // With both, A and E are kept. D, drawn at once, first has the one offered before it
    // (A) and the background drawn; E follows at the end, then the blended shapes.
    NiZBufferProperty* pkDepth = new NiZBufferProperty;
    pkDepth->SetZBufferTest(true);
    pkDepth->SetZBufferWrite(true);
    m_spRoot->AttachProperty(pkDepth);
    m_spRoot->RefreshPropertyState();
    EXPECT_EQ(Draw(), (Names{"A*", "D", "E*", "C*", "B*", "sky after 1"}));

    // With D sorted too, the kept shapes are drawn nearest first (E moved in front of A),
    // then the background, then the blended ones back to front.
    spAccumulator->SetHonourNoSort(false);
    m_kNames.back().first->m_localTranslate = {12, 0, 0};
    m_spRoot->UpdateSubtree(0.0f);
    EXPECT_EQ(Draw(), (Names{"E*", "A*", "C*", "D*", "B*", "sky after 2"}));
    EXPECT_EQ(spAccumulator->GetKeptOpaqueCount(), 0u);
    EXPECT_EQ(m_spRender->GetAccumulator(), spAccumulator.Get());
    m_spRender->SetAccumulator(nullptr);
}
