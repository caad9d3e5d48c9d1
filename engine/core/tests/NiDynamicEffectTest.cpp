// Dynamic effects and lights: two-sided attachment to nodes, effect states sorted by index
// and shared between shapes, effects destroyed while states still list them, light
// defaults, world directions, revision counters, equality, copies and debug lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiCloneExtraData.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiEffectState.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/tests/SceneTestClasses.h"

namespace {

class NiDynamicEffectTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterCoreClasses(); }
    void TearDown() override { NiEffectState::LastShared = nullptr; }
};

// A texture effect stand-in with a settable texture mode.
class TestTextureEffect : public NiDynamicEffect {
public:
    explicit TestTextureEffect(int iMode) : m_iMode(iMode) {}
    int GetDynamicEffectKind() const override { return TEXTURE_EFFECT; }
    int GetEffectTextureMode() const override { return m_iMode; }
    int m_iMode;
};

TEST_F(NiDynamicEffectTest, EffectsGetIncreasingIndicesAndCopiesGetNewOnes) {
    NiRef<NiPointLight> spA = new NiPointLight, spB = new NiPointLight;
    EXPECT_EQ(spB->effectIndex, spA->effectIndex + 1);
    EXPECT_EQ(NiDynamicEffect::NextIndex, spB->effectIndex + 1);
    spA->revision = 9;
    NiRef<NiPointLight> spCopy = NiCastTo<NiPointLight>(spA->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    EXPECT_GT(spCopy->effectIndex, spB->effectIndex);
    EXPECT_EQ(spCopy->revision, 9u);
}

TEST_F(NiDynamicEffectTest, AttachingFromEitherSideFillsBothListsOnce) {
    NiRef<NiNode> spNode = new NiNode;
    NiRef<NiPointLight> spLight = new NiPointLight;
    spLight->AttachAffectedNode(spNode);
    spNode->AttachEffect(spLight);
    spLight->AttachAffectedNode(nullptr);
    EXPECT_EQ(spNode->GetEffectList().CountItems(), 1u);
    EXPECT_EQ(spLight->GetAffectedNodeList().CountItems(), 1u);

    NiRef<NiNode> spOther = new NiNode;
    spLight->DetachAffectedNode(spOther);  // not attached: nothing changes
    EXPECT_EQ(spLight->GetAffectedNodeList().CountItems(), 1u);

    NiRef<NiNode> spThird = new NiNode;
    spOther->AttachEffect(spLight);
    spLight->AttachAffectedNode(spThird);
    spLight->DetachAllAffectedNodes();
    EXPECT_EQ(spLight->GetAffectedNodeList().CountItems(), 0u);
    for (NiNode* pkNode : {spNode.Get(), spOther.Get(), spThird.Get()}) {
        EXPECT_EQ(pkNode->GetEffectList().CountItems(), 0u);
    }
}

TEST_F(NiDynamicEffectTest, DestroyingEitherSideLeavesTheOtherWithoutIt) {
    NiRef<NiPointLight> spLight = new NiPointLight;
    {
        NiRef<NiNode> spNode = new NiNode;
        spNode->AttachEffect(spLight);
    }
    EXPECT_EQ(spLight->GetAffectedNodeList().CountItems(), 0u);

    NiRef<NiNode> spNode = new NiNode;
    spNode->AttachEffect(spLight);
    spLight = nullptr;
    EXPECT_EQ(spNode->GetEffectList().CountItems(), 0u);
}

TEST_F(NiDynamicEffectTest, StatesSortLightsByIndexAndFileTextureEffectsByMode) {
    NiRef<NiPointLight> aspLights[3] = {new NiPointLight, new NiPointLight, new NiPointLight};
    NiRef<NiEffectState> spState = new NiEffectState;
    spState->AddEffect(aspLights[2]);
    spState->AddEffect(aspLights[0]);
    spState->AddEffect(aspLights[1]);
    spState->AddEffect(aspLights[1]);
    spState->AddEffect(nullptr);
    std::vector<int32_t> kExpected = {aspLights[0]->effectIndex, aspLights[1]->effectIndex,
                                      aspLights[2]->effectIndex};
    EXPECT_EQ(LightIndices(spState), kExpected);

    NiRef<TestTextureEffect> spEnvA = new TestTextureEffect(NiDynamicEffect::ENVIRONMENT_MAP);
    NiRef<TestTextureEffect> spEnvB = new TestTextureEffect(NiDynamicEffect::ENVIRONMENT_MAP);
    NiRef<TestTextureEffect> spFog = new TestTextureEffect(NiDynamicEffect::FOG_MAP);
    NiRef<TestTextureEffect> spShadow = new TestTextureEffect(NiDynamicEffect::PROJECTED_SHADOW);
    NiRef<TestTextureEffect> spProjected = new TestTextureEffect(NiDynamicEffect::PROJECTED_LIGHT);
    NiRef<TestTextureEffect> spOdd = new TestTextureEffect(4);
    for (NiDynamicEffect* p : {static_cast<NiDynamicEffect*>(spEnvA), static_cast<NiDynamicEffect*>(spEnvB),
                               static_cast<NiDynamicEffect*>(spFog), static_cast<NiDynamicEffect*>(spShadow),
                               static_cast<NiDynamicEffect*>(spProjected), static_cast<NiDynamicEffect*>(spOdd)}) {
        spState->AddEffect(p);
    }
    EXPECT_EQ(spState->GetEnvironmentMap(), spEnvB.Get());
    EXPECT_EQ(spState->GetFogMap(), spFog.Get());
    ASSERT_NE(spState->GetProjectedShadows(), nullptr);
    EXPECT_EQ(spState->GetProjectedShadows()->effect, spShadow.Get());
    ASSERT_NE(spState->GetProjectedLights(), nullptr);
    EXPECT_EQ(spState->GetProjectedLights()->next, nullptr);
    EXPECT_EQ(LightIndices(spState).size(), 3u);

    NiRef<NiEffectState> spCopy = spState->Copy();
    EXPECT_TRUE(spCopy->Equals(spState));
    {
        NiRef<NiAmbientLight> spShortLived = new NiAmbientLight;
        spCopy->AddEffect(spShortLived);
        EXPECT_FALSE(spCopy->Equals(spState));
    }  // destroyed here: the copy forgets it again
    EXPECT_TRUE(spCopy->Equals(spState));
    NiRef<NiAmbientLight> spExtra = new NiAmbientLight;
    spCopy->AddEffect(spExtra);
    EXPECT_FALSE(spCopy->Equals(spState));
    EXPECT_FALSE(spState->Equals(nullptr));
}

// root (light L1) -> lit (light L2) -> leaves a, b; root -> plain -> leaf c.
TEST_F(NiDynamicEffectTest, EffectStatesMergeDownTheTreeAndEqualOnesAreShared) {
    NiRef<NiNode> spRoot = new NiNode;
    NiNode* pkLit = new NiNode;
    NiNode* pkPlain = new NiNode;
    SceneTestLeaf* pkA = new SceneTestLeaf;
    SceneTestLeaf* pkB = new SceneTestLeaf;
    SceneTestLeaf* pkC = new SceneTestLeaf;
    spRoot->InsertChild(pkLit);
    spRoot->InsertChild(pkPlain);
    pkLit->InsertChild(pkA);
    pkLit->InsertChild(pkB);
    pkPlain->InsertChild(pkC);
    NiPointLight* pkL1 = new NiPointLight;
    NiDirectionalLight* pkL2 = new NiDirectionalLight;
    spRoot->InsertChild(pkL1);
    pkLit->InsertChild(pkL2);
    pkLit->AttachEffect(pkL2);
    spRoot->AttachEffect(pkL1);

    spRoot->RefreshEffectState();
    EXPECT_EQ(NiEffectState::LastShared, nullptr);
    std::vector<int32_t> kBoth = {pkL1->effectIndex, pkL2->effectIndex};
    std::vector<int32_t> kRootOnly = {pkL1->effectIndex};
    EXPECT_EQ(LightIndices(pkA->m_spEffectState), kBoth);
    EXPECT_EQ(pkA->m_spEffectState.Get(), pkB->m_spEffectState.Get());
    EXPECT_EQ(LightIndices(pkC->m_spEffectState), kRootOnly);
    EXPECT_FALSE(pkC->m_spEffectState->Equals(pkA->m_spEffectState));

    // A node without effects passes on the very state; one with effects leaves it alone.
    NiRef<NiEffectState> spIncoming = new NiEffectState;
    EXPECT_EQ(pkPlain->MergeEffectState(spIncoming, true).Get(), spIncoming.Get());
    EXPECT_EQ(pkPlain->MergeEffectState(nullptr, true).Get(), nullptr);
    NiRef<NiEffectState> spMerged = pkLit->MergeEffectState(spIncoming, true);
    EXPECT_NE(spMerged.Get(), spIncoming.Get());
    EXPECT_TRUE(LightIndices(spIncoming).empty());

    // Refreshing one leaf starts from the effects accumulated above it.
    pkC->m_spEffectState = nullptr;
    pkB->RefreshEffectState();
    EXPECT_EQ(LightIndices(pkB->m_spEffectState), kBoth);
    pkC->RefreshEffectState();
    EXPECT_EQ(LightIndices(pkC->m_spEffectState), kRootOnly);

    // A destroyed light leaves every state that was kept with it.
    NiRef<NiAVObject> spGone = pkLit->RemoveChild(pkL2);
    spGone = nullptr;
    EXPECT_EQ(LightIndices(pkA->m_spEffectState), kRootOnly);
    EXPECT_EQ(pkLit->GetEffectList().CountItems(), 0u);
}

TEST_F(NiDynamicEffectTest, CopiedNodeKeepsALightThatWasNotCopiedAndTakesTheCopyOfOneThatWas) {
    NiRef<NiPointLight> spOutside = new NiPointLight;
    NiRef<NiNode> spRoot = new NiNode;
    NiPointLight* pkInside = new NiPointLight;
    spRoot->InsertChild(pkInside);
    spRoot->AttachEffect(pkInside);
    spRoot->AttachEffect(spOutside);

    NiRef<NiNode> spCopy = NiCastTo<NiNode>(spRoot->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    const NiPtrListNode<NiDynamicEffect>& kEffects = spCopy->GetEffectList();
    ASSERT_EQ(kEffects.CountItems(), 2u);
    // Same order as the source: the outside light first, then the inside light's copy.
    EXPECT_EQ(kEffects.GetItem(), spOutside.Get());
    NiDynamicEffect* pkInsideCopy = kEffects.GetNext()->GetItem();
    EXPECT_NE(pkInsideCopy, pkInside);
    EXPECT_EQ(pkInsideCopy, spCopy->GetChildAt(0));
    EXPECT_EQ(spOutside->GetAffectedNodeList().CountItems(), 2u);
    EXPECT_EQ(pkInside->GetAffectedNodeList().CountItems(), 1u);
    EXPECT_EQ(NiCloneExtraData::AsCloneRecord(pkInside->FirstExtraData()), nullptr);
}

TEST_F(NiDynamicEffectTest, NewSpotLightHasTheLightDefaults) {
    NiRef<NiSpotLight> spSpot = new NiSpotLight;
    EXPECT_EQ(spSpot->m_fDimmer, 1.0f);
    EXPECT_EQ(spSpot->m_amb, NiRgb(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(spSpot->m_diff, NiRgb(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(spSpot->m_spec, NiRgb(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(spSpot->m_fAtten0, 0.0f);
    EXPECT_EQ(spSpot->m_fAtten1, 1.0f);
    EXPECT_EQ(spSpot->m_fAtten2, 0.0f);
    EXPECT_EQ(spSpot->m_fSpotAngle, 0.0f);
    EXPECT_EQ(spSpot->m_fSpotExponent, 0.0f);
    EXPECT_EQ(spSpot->m_wDir, NiVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(spSpot->revision, 1u);
    EXPECT_TRUE(spSpot->switchedOn);
    EXPECT_FALSE(spSpot->ContributesToBound());
    EXPECT_EQ(spSpot->GetDynamicEffectKind(), NiDynamicEffect::SPOT_LIGHT);
}

TEST_F(NiDynamicEffectTest, WorldUpdateRaisesRevisionsByKindAndTakesTheDirectionFromColumnZero) {
    struct Case {
        NiLight* pkLight;
        uint32_t uiRaise;
    } akCases[] = {
        {new NiAmbientLight, 0},
        {new NiDirectionalLight, 1},
        {new NiPointLight, 1},
        {new NiSpotLight, 2},
    };
    NiMat3 kRotate;
    kRotate.MakeZRotation(static_cast<float>(M_PI / 2));  // rows (0,1,0), (-1,0,0), (0,0,1)
    for (const Case& c : akCases) {
        NiRef<NiLight> spLight = c.pkLight;
        spLight->m_localRotate = kRotate;
        uint32_t uiBefore = spLight->revision;
        spLight->UpdateSubtree(0.0f);
        EXPECT_EQ(spLight->revision - uiBefore, c.uiRaise) << spLight->GetClassName();
    }
    NiRef<NiDirectionalLight> spDirectional = new NiDirectionalLight;
    spDirectional->m_localRotate = kRotate;
    spDirectional->UpdateSubtree(0.0f);
    EXPECT_NEAR(spDirectional->worldDir.x, 0.0f, 1e-6f);
    EXPECT_NEAR(spDirectional->worldDir.y, -1.0f, 1e-6f);
    EXPECT_NEAR(spDirectional->worldDir.z, 0.0f, 1e-6f);
    NiRef<NiSpotLight> spSpot = new NiSpotLight;
    spSpot->m_localRotate = kRotate;
    spSpot->UpdateSubtree(0.0f);
    EXPECT_NEAR(spSpot->m_wDir.y, -1.0f, 1e-6f);
}

TEST_F(NiDynamicEffectTest, LightEqualityIgnoresWorldDirectionsButNotAttenuation) {
    NiRef<NiSpotLight> spA = new NiSpotLight, spB = new NiSpotLight;
    spB->m_wDir = NiVec3(0.0f, 1.0f, 0.0f);
    spB->revision = 40;
    EXPECT_TRUE(spA->IsEqualTo(spB));
    spB->m_fAtten2 = 0.5f;
    EXPECT_FALSE(spA->IsEqualTo(spB));
    spB->m_fAtten2 = 0.0f;
    spB->m_diff.g = 0.25f;
    EXPECT_FALSE(spA->IsEqualTo(spB));
    NiRef<NiPointLight> spPoint = new NiPointLight;
    EXPECT_FALSE(spPoint->IsEqualTo(spA));
}

TEST_F(NiDynamicEffectTest, DebugLinesOfADirectionalLightEndWithItsHeader) {
    NiRef<NiNode> spNode = new NiNode;
    NiRef<NiDirectionalLight> spLight = new NiDirectionalLight;
    spNode->AttachEffect(spLight);
    NiDebugLines kLines;
    spLight->AppendDebugStrings(kLines);
    ASSERT_GT(kLines.GetSize(), 2u);
    EXPECT_STREQ(kLines.GetAt(kLines.GetSize() - 1), "--- NiDirectionalLight ---");
    bool bNodeLine = false, bDiffLine = false;
    for (uint32_t i = 0; i < kLines.GetSize(); ++i) {
        if (std::strncmp(kLines.GetAt(i), "node[0] = ", 10) == 0) bNodeLine = true;
        if (std::strcmp(kLines.GetAt(i), "m_diff = (1.000,1.000,1.000)") == 0) bDiffLine = true;
    }
    EXPECT_TRUE(bNodeLine);
    EXPECT_TRUE(bDiffLine);
    NiFreeDebugLines(kLines);
}

}  // namespace
