// Tests of the renderer interface: the live-renderer list, the accumulator offer and
// protocol, deferred drawing with the object's own states, and the base answers.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiEffectState.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiPropertyState.h"
#include "engine/render/NiRender.h"
#include "engine/render/NiRenderRegistration.h"
#include "engine/render/testing/NiRecordingRender.h"
#include "engine/render/tests/RenderTestClasses.h"

namespace {

std::vector<NiRender*> LiveRenderers() {
    std::vector<NiRender*> kList;
    for (NiRender* p = NiRender::GetFirstRender(); p; p = p->GetNextRender()) kList.push_back(p);
    return kList;
}

}  // namespace

TEST(NiRenderList, RenderersJoinInCreationOrderAndLeaveWhenDestroyed) {
    ASSERT_TRUE(LiveRenderers().empty());
    // With no renderer the broadcasts reach nobody (and must not fail).
    NiRender::ForgetEffectEverywhere(nullptr);
    NiRender::ForgetGeometryDataEverywhere(nullptr);

    NiRef<NiRecordingRender> spA = new NiRecordingRender;
    NiRef<NiRecordingRender> spB = new NiRecordingRender;
    NiRef<NiRecordingRender> spC = new NiRecordingRender;
    EXPECT_EQ(LiveRenderers(), (std::vector<NiRender*>{spA, spB, spC}));

    auto* pkData = reinterpret_cast<NiGeometryData*>(0x1000);
    auto* pkEffect = reinterpret_cast<NiDynamicEffect*>(0x2000);
    NiRender::ForgetGeometryDataEverywhere(pkData);
    for (NiRecordingRender* p : {spA.Get(), spB.Get(), spC.Get()}) {
        ASSERT_EQ(p->Count("ForgetGeometryData"), 1u);
        EXPECT_EQ(p->GetCalls().back().m_pvObject, pkData);
    }

    // Removing the middle, then the head, relinks the list both ways.
    spB = nullptr;
    EXPECT_EQ(LiveRenderers(), (std::vector<NiRender*>{spA, spC}));
    spA = nullptr;
    EXPECT_EQ(LiveRenderers(), (std::vector<NiRender*>{spC}));
    NiRender::ForgetEffectEverywhere(pkEffect);
    NiRender::ForgetGeometryDataEverywhere(pkData);
    EXPECT_EQ(spC->Count("ForgetEffect"), 1u);
    EXPECT_EQ(spC->Count("ForgetGeometryData"), 2u);

    // A renderer made after the tail was removed joins correctly.
    spC = nullptr;
    EXPECT_TRUE(LiveRenderers().empty());
    NiRef<NiRecordingRender> spD = new NiRecordingRender;
    EXPECT_EQ(LiveRenderers(), (std::vector<NiRender*>{spD}));
}

TEST(NiRender, BaseAnswersAndSelfCopy) {
    NiRef<NiRecordingRender> spRender = new NiRecordingRender;
    NiRender* pkBase = spRender;
    EXPECT_EQ(pkBase->NiRender::ApplyStates(nullptr, nullptr), NiRender::STATES_NOT_CHECKED);
    EXPECT_TRUE(pkBase->NiRender::PrepareImage(nullptr));
    EXPECT_EQ(pkBase->NiRender::GetFogScale(), 1.0f);
    EXPECT_EQ(pkBase->NiRender::GetTextureStateFlags(), 0u);
    uint32_t uiTotal = 7, uiFree = 8;
    EXPECT_FALSE(pkBase->NiRender::QueryTextureMemory(uiTotal, uiFree));
    EXPECT_EQ(uiTotal, 7u);
    EXPECT_EQ(uiFree, 8u);
    // A renderer is never duplicated.
    EXPECT_EQ(spRender->CreateCopy(), spRender.Get());
}

TEST(NiRender, DestructionReleasesAccumulatorAndStates) {
    NiRef<TestAccumulator> spAccumulator = new TestAccumulator;
    NiRef<NiPropertyState> spProperties = new NiPropertyState;
    NiRef<NiEffectState> spEffects = new NiEffectState;
    {
        NiRef<NiRecordingRender> spRender = new NiRecordingRender;
        spRender->SetAccumulator(spAccumulator);
        spRender->SetPropertyState(spProperties);
        spRender->SetEffectState(spEffects);
        // Setting the same state again takes no second reference.
        spRender->SetPropertyState(spProperties);
        EXPECT_EQ(spAccumulator->GetRefCount(), 2);
        EXPECT_EQ(spProperties->GetRefCount(), 2u);
        EXPECT_EQ(spEffects->GetRefCount(), 2u);
    }
    EXPECT_EQ(spAccumulator->GetRefCount(), 1);
    EXPECT_EQ(spProperties->GetRefCount(), 1u);
    EXPECT_EQ(spEffects->GetRefCount(), 1u);
}

TEST(NiAccumulator, CollectionProtocolAndOffer) {
    NiRef<NiRecordingRender> spRender = new NiRecordingRender;
    NiRef<NiCamera> spFirst = new NiCamera;
    NiRef<NiCamera> spSecond = new NiCamera;
    spFirst->SetRenderer(spRender);
    NiRef<TestShape> spTaken = new TestShape;
    NiRef<TestShape> spDeclined = new TestShape;

    // No accumulator: nothing is taken.
    EXPECT_FALSE(spRender->OfferToAccumulator(spTaken));

    NiRef<TestAccumulator> spAccumulator = new TestAccumulator;
    spAccumulator->m_kTake = {spTaken};
    spRender->SetAccumulator(spAccumulator);
    // An idle accumulator has no camera to collect for.
    EXPECT_FALSE(spRender->OfferToAccumulator(spTaken));

    EXPECT_TRUE(spAccumulator->BeginCollect(spFirst));
    // A second collection while one is under way is refused; the first camera stays.
    EXPECT_FALSE(spAccumulator->BeginCollect(spSecond));
    EXPECT_EQ(spAccumulator->GetCamera(), spFirst.Get());

    EXPECT_TRUE(spRender->OfferToAccumulator(spTaken));
    EXPECT_FALSE(spRender->OfferToAccumulator(spDeclined));
    ASSERT_EQ(spAccumulator->m_kNodes.size(), 1u);
    // The collected node holds the object.
    EXPECT_EQ(spTaken->GetRefCount(), 2);

    spAccumulator->EndCollect();
    EXPECT_EQ(spAccumulator->GetCamera(), nullptr);
    EXPECT_EQ(spTaken->GetRefCount(), 1);
    EXPECT_EQ(spRender->Count("DrawTriShape"), 1u);
    EXPECT_TRUE(spAccumulator->BeginCollect(spSecond));
    spAccumulator->EndCollect();
    // The base copy of an accumulator is none.
    EXPECT_EQ(spAccumulator->NiAccumulator::CreateCopy(), nullptr);
}

TEST(NiRender, DrawCollectedUsesTheObjectsStatesWithoutAccumulatorAndRestores) {
    NiRef<NiRecordingRender> spRender = new NiRecordingRender;
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetRenderer(spRender);

    NiRef<TestAccumulator> spAccumulator = new TestAccumulator;
    NiRef<NiPropertyState> spRendererProperties = new NiPropertyState;
    NiRef<NiEffectState> spRendererEffects = new NiEffectState;
    spRender->SetAccumulator(spAccumulator);
    spRender->SetPropertyState(spRendererProperties);
    spRender->SetEffectState(spRendererEffects);

    NiRef<TestShape> spShape = new TestShape;
    NiRef<NiPropertyState> spShapeProperties = new NiPropertyState;
    NiRef<NiEffectState> spShapeEffects = new NiEffectState;
    spShape->m_pkPropertyState = spShapeProperties;
    spShape->m_pkEffectState = spShapeEffects;
    NiRef<CountingController> spFirst = new CountingController;
    NiRef<CountingController> spSecond = new CountingController;
    spSecond->AttachToTarget(spShape);
    spFirst->AttachToTarget(spShape);  // now the head of the list
    ASSERT_EQ(spShape->FirstController(), spFirst.Get());

    NiSortNode* pkNode = spCamera->MakeSortNode(spShape);
    spRender->DrawCollected(spCamera, pkNode);
    NiSortNode::Free(pkNode);

    ASSERT_EQ(spRender->Count("DrawTriShape"), 1u);
    const NiRecordedCall& kDraw = spRender->GetCalls().back();
    EXPECT_EQ(kDraw.m_kName, "DrawTriShape");
    EXPECT_EQ(kDraw.m_pkAccumulator, nullptr);
    EXPECT_EQ(kDraw.m_pkPropertyState, spShapeProperties.Get());
    EXPECT_EQ(kDraw.m_pkEffectState, spShapeEffects.Get());
    // Only the head of the controller list applies its result here.
    EXPECT_EQ(spFirst->m_iApplied, 1);
    EXPECT_EQ(spSecond->m_iApplied, 0);

    EXPECT_EQ(spRender->GetAccumulator(), spAccumulator.Get());
    EXPECT_EQ(spRender->GetPropertyState(), spRendererProperties.Get());
    EXPECT_EQ(spRender->GetEffectState(), spRendererEffects.Get());
    EXPECT_EQ(spShapeProperties->GetRefCount(), 1u);
    EXPECT_EQ(spShapeEffects->GetRefCount(), 1u);
    EXPECT_EQ(spRendererProperties->GetRefCount(), 2u);
    EXPECT_EQ(spAccumulator->GetRefCount(), 2);
}

TEST(NiRender, ImagesAreOfferedToListedRenderersUntilTheyAreDestroyed) {
    NiRegisterCoreClasses();
    NiRegisterRenderClasses();
    const NiImageFactory pfnFactoryBefore = NiImage::GetFactory();
    NiImage::SetFactory([]() { return new NiImage; });
    auto Create = []() {
        return NiRef<NiImage>(NiImage::CreateFromFile("a.tga", 1, NiImage::TEX_DEFAULT, 1));
    };
    const uint32_t uiListedBefore = NiImage::GetRendererCount();
    {
        NiRef<NiRecordingRender> spRender = new NiRecordingRender;
        NiImage::AddRenderer(spRender);
        ASSERT_EQ(NiImage::GetRendererCount(), uiListedBefore + 1);
        NiRef<NiImage> spImage = Create();
        ASSERT_TRUE(spImage);
        ASSERT_EQ(spRender->Count("PrepareImage"), 1u);
        EXPECT_EQ(spRender->GetCalls().back().m_pvObject, spImage.Get());
        // A renderer that refuses the image makes its creation fail.
        spRender->m_bPrepareAnswer = false;
        EXPECT_FALSE(Create());
    }
    // A destroyed renderer has left the image system's list: no offer reaches it.
    EXPECT_EQ(NiImage::GetRendererCount(), uiListedBefore);
    EXPECT_TRUE(Create());
    NiImage::SetFactory(pfnFactoryBefore);
}
