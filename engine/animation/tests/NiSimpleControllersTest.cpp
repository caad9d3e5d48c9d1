// Alpha, roll, visibility, flip, light-colour, material-colour and look-at controllers:
// what each writes into its target, when it writes nothing, and their records and copies.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "engine/animation/NiAlphaController.h"
#include "engine/animation/NiFlipController.h"
#include "engine/animation/NiLightColorController.h"
#include "engine/animation/NiLookAtController.h"
#include "engine/animation/NiMaterialColorController.h"
#include "engine/animation/NiRollController.h"
#include "engine/animation/NiVisController.h"
#include "engine/animation/tests/ControllerTestSupport.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiTextureProperty.h"

namespace {

using Key = NiAnimationKey;

NiFloatData* FloatData(NiFloatKey** ppkKeys, uint32_t uiCount) {
    auto* pkData = new NiFloatData;
    pkData->ReplaceKeys(ppkKeys, uiCount, Key::KEY_LINEAR);
    return pkData;
}

NiPosData* ColorData(NiPosKey** ppkKeys, uint32_t uiCount) {
    auto* pkData = new NiPosData;
    pkData->ReplaceKeys(ppkKeys, uiCount, Key::KEY_LINEAR);
    return pkData;
}

class NiSimpleControllersTest : public AnimationTest {};

TEST_F(NiSimpleControllersTest, AlphaFollowsItsKeysAndMarksTheMaterial) {
    NiRef<NiMaterialProperty> spMaterial = new NiMaterialProperty;
    NiRef<NiAlphaController> spAlpha = new NiAlphaController;
    spAlpha->SetFloatData(FloatData(LinearFloats({{0.0f, 1.0f}, {2.0f, 0.0f}}), 2));
    spAlpha->SetKeyTimes(0.0f, 2.0f);
    spAlpha->AttachToTarget(spMaterial);
    EXPECT_TRUE(spAlpha->AcceptsTarget(spMaterial));
    NiRef<NiNode> spNode = new NiNode;
    EXPECT_FALSE(spAlpha->AcceptsTarget(spNode));

    spMaterial->SetChanged(false);
    spAlpha->AdvanceTo(1.0f);
    EXPECT_FLOAT_EQ(spMaterial->GetAlpha(), 0.5f);
    EXPECT_TRUE(spMaterial->IsChanged());

    // The copy shares the data; the data appears in the record's round trip.
    NiRef<NiAlphaController> spCopy = NiCastTo<NiAlphaController>(spAlpha->CreateCopy());
    ASSERT_TRUE(spCopy);
    EXPECT_EQ(spCopy->GetFloatData(), spAlpha->GetFloatData());
    EXPECT_EQ(spAlpha->GetFloatData()->GetRefCount(), 2);
    auto kLoaded = RoundTrip({spMaterial});
    ASSERT_EQ(kLoaded.size(), 1u);
    auto* pkLoaded = NiCastTo<NiMaterialProperty>(kLoaded[0].Get());
    ASSERT_TRUE(pkLoaded && pkLoaded->FirstController());
    EXPECT_TRUE(pkLoaded->FirstController()->IsEqualTo(spAlpha));
    EXPECT_EQ(DebugText(spAlpha), TimeControllerLinesAndHeader(spAlpha));
}

TEST_F(NiSimpleControllersTest, DebugLinesAreTheControllerLinesAndTheHeader) {
    NiRef<NiFlipController> spFlip = new NiFlipController;
    spFlip->SetImageAt(new NiImage, 0);
    NiRef<NiVisController> spVis = new NiVisController;
    spVis->SetVisData(new NiVisData);
    NiRef<NiLightColorController> spLight = new NiLightColorController;
    spLight->SetPosData(ColorData(LinearPositions({{0.0f, {1, 1, 1}}}), 1));
    const NiRef<NiTimeController> aControllers[] = {
        new NiRollController, spVis, spFlip, spLight, new NiMaterialColorController};
    for (const NiRef<NiTimeController>& rspController : aControllers) {
        EXPECT_EQ(DebugText(rspController), TimeControllerLinesAndHeader(rspController))
            << rspController->GetClassName();
    }
}

TEST_F(NiSimpleControllersTest, RollAccumulatesOnTheCurrentRotation) {
    NiRef<NiNode> spNode = new NiNode;
    NiRef<NiRollController> spRoll = new NiRollController;
    spRoll->SetFloatData(FloatData(LinearFloats({{0.0f, 0.1f}}), 1));
    spRoll->SetKeyTimes(0.0f, 1.0f);
    spRoll->AttachToTarget(spNode);
    NiMat3 kStep;
    kStep.MakeZRotation(-0.1f);

    spRoll->AdvanceTo(0.25f);
    spRoll->AdvanceTo(0.25f);  // the same time: no second step
    EXPECT_TRUE(NearMat(spNode->m_localRotate, kStep));
    spRoll->AdvanceTo(0.5f);
    EXPECT_TRUE(NearMat(spNode->m_localRotate, kStep * kStep));
}

TEST_F(NiSimpleControllersTest, VisibilityKeysStepTheCulledFlag) {
    NiRef<NiNode> spNode = new NiNode;
    NiRef<NiVisController> spVis = new NiVisController;
    NiRef<NiVisData> spData = new NiVisData;
    spData->ReplaceKeys(new NiVisKey[2]{{0.0f, false}, {2.0f, true}}, 2);
    spVis->SetVisData(spData);
    spVis->SetKeyTimes(0.0f, 2.0f);
    spVis->AttachToTarget(spNode);
    const struct {
        float fTime;
        bool bCulled;
    } aCases[] = {{1.0f, true}, {2.0f, false}, {0.5f, true}, {3.0f, false}};
    for (const auto& c : aCases) {
        spVis->AdvanceTo(c.fTime);
        EXPECT_EQ(spNode->GetAppCulledFlag(), c.bCulled) << c.fTime;
    }
    auto kLoaded = RoundTrip({spNode});
    ASSERT_EQ(kLoaded.size(), 1u);
    auto* pkLoaded = NiCastTo<NiVisController>(NiCastTo<NiNode>(kLoaded[0].Get())->FirstController());
    ASSERT_TRUE(pkLoaded);
    EXPECT_TRUE(pkLoaded->IsEqualTo(spVis));
    EXPECT_EQ(pkLoaded->GetVisData()->GetNumKeys(), 2u);
}

class NiFlipControllerTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        m_spTexture = new NiTextureProperty;
        m_spFlip = new NiFlipController;
        for (uint32_t i = 0; i < 30; ++i) {
            m_kImages.emplace_back(new NiImage);
            m_spFlip->SetImageAt(m_kImages.back(), i);
        }
        m_spFlip->SetFrameInterval(1.0f / 30.0f);
        m_spFlip->SetStartKeyTime(0.0f);
        m_spFlip->AttachToTarget(m_spTexture);
    }
    // The index of the image the texture shows after an update at the time.
    int ShownAt(float fTime) {
        m_spFlip->AdvanceTo(fTime);
        for (std::size_t i = 0; i < m_kImages.size(); ++i) {
            if (m_spTexture->GetImage() == m_kImages[i]) return static_cast<int>(i);
        }
        return -1;
    }
    std::vector<NiRef<NiImage>> m_kImages;
    NiRef<NiTextureProperty> m_spTexture;
    NiRef<NiFlipController> m_spFlip;
};

TEST_F(NiFlipControllerTest, ImagesFollowTheClockClampedOrLooped) {
    EXPECT_NEAR(m_spFlip->GetDuration(), 1.0f, 1e-6f);
    EXPECT_EQ(m_spFlip->GetLoKeyTime(), 0.0f);
    EXPECT_NEAR(m_spFlip->GetHiKeyTime(), 1.0f, 1e-6f);
    const struct {
        float fTime;
        int iImage;
    } aClamped[] = {{0.0f, 0}, {0.5f, 15}, {0.999f, 29}, {5.0f, 29}, {-3.0f, 0}};
    for (const auto& c : aClamped) EXPECT_EQ(ShownAt(c.fTime), c.iImage) << c.fTime;
    m_spFlip->SetCycleType(NiTimeController::LOOP);
    EXPECT_EQ(ShownAt(1.5f), 15);
    EXPECT_EQ(m_spFlip->GetCurrentIndex(), 15u);
}

TEST_F(NiFlipControllerTest, ZeroIntervalShowsTheFirstImageAndSettersKeepTheInvariant) {
    m_spFlip->SetFrameInterval(0.0f);
    EXPECT_EQ(m_spFlip->GetDuration(), 0.0f);
    EXPECT_EQ(ShownAt(0.7f), 0);

    m_spFlip->SetFrameInterval(0.05f);
    m_spFlip->SetStartKeyTime(2.0f);
    m_spFlip->SetImageAt(m_kImages[3], 31);  // grows to 32 entries, slot 30 empty
    EXPECT_EQ(m_spFlip->GetImageCount(), 32u);
    EXPECT_FLOAT_EQ(m_spFlip->GetDuration(), 32 * 0.05f);
    EXPECT_FLOAT_EQ(m_spFlip->GetHiKeyTime(), 2.0f + 32 * 0.05f);
    EXPECT_EQ(m_spFlip->GetLoKeyTime(), 2.0f);
}

TEST_F(NiFlipControllerTest, RecordCopyAndALoadWithoutTarget) {
    NiRef<NiFlipController> spCopy = NiCastTo<NiFlipController>(m_spFlip->CreateCopy());
    ASSERT_TRUE(spCopy);
    EXPECT_EQ(spCopy->GetImageCount(), 30u);
    EXPECT_EQ(spCopy->GetImageAt(7), m_kImages[7]);
    EXPECT_EQ(spCopy->GetStartKeyTime(), 0.0f);
    EXPECT_EQ(spCopy->GetLoKeyTime(), 0.0f);
    EXPECT_EQ(spCopy->GetDuration(), m_spFlip->GetDuration());
    EXPECT_EQ(m_kImages[7]->GetRefCount(), 3);  // the test, the controller and the copy

    auto kLoaded = RoundTrip({m_spTexture});
    ASSERT_EQ(kLoaded.size(), 1u);
    auto* pkLoaded =
        NiCastTo<NiFlipController>(NiCastTo<NiTextureProperty>(kLoaded[0].Get())->FirstController());
    ASSERT_TRUE(pkLoaded);
    EXPECT_TRUE(pkLoaded->IsEqualTo(m_spFlip));
    EXPECT_EQ(pkLoaded->GetImageCount(), 30u);
    EXPECT_TRUE(pkLoaded->GetImageAt(29));

    // Built bytes of a controller with no target: it takes no images.
    NiStream kStream;
    RecordBuilder c;
    c.Header().TopLevel().Record("NiFlipController", 1);
    c.Link(0).U16(12).F32(1).F32(0).F32(0).F32(1).Link(0);
    c.F32(0.25f).F32(0.5f).U32(2).Link(0).Link(0).End();
    ASSERT_TRUE(kStream.LoadFromMemory(c.Data(), c.Size())) << NiStreamErrorText;
    auto* pkBuilt = NiCastTo<NiFlipController>(kStream.TopLevelObject(0));
    ASSERT_TRUE(pkBuilt);
    EXPECT_EQ(pkBuilt->GetImageCount(), 0u);
    EXPECT_EQ(pkBuilt->GetFrameInterval(), 0.5f);
    // Its timing still follows the invariant: no images, no duration, so the high key
    // time is the start time (0.25 s); the low key time stays as read.
    EXPECT_EQ(pkBuilt->GetDuration(), 0.0f);
    EXPECT_EQ(pkBuilt->GetHiKeyTime(), 0.25f);
    EXPECT_EQ(pkBuilt->GetLoKeyTime(), 0.0f);

    // A count beyond the data fails the load.
    RecordBuilder d;
    d.Header().TopLevel().Record("NiFlipController", 1);
    d.Link(0).U16(12).F32(1).F32(0).F32(0).F32(1).Link(0);
    d.F32(0.0f).F32(0.5f).U32(0x40000000).End();
    NiStream kBad;
    EXPECT_FALSE(kBad.LoadFromMemory(d.Data(), d.Size()));
}

TEST_F(NiFlipControllerTest, ManyImageEntriesLoadInLinearTime) {
    // Entries are stored by index as they are resolved; growing the list one entry per
    // store would take time quadratic in the count a file gives.
    constexpr uint32_t IMAGE_ENTRIES = 200000;
    m_spFlip->SetImageAt(m_kImages[5], IMAGE_ENTRIES - 1);  // the entries between stay empty
    std::vector<uint8_t> kBytes;
    {
        NiStream kWriter;
        kWriter.AddTopLevelObject(m_spTexture);
        ASSERT_TRUE(kWriter.SaveToMemory(kBytes)) << NiStreamErrorText;
    }
    NiStream kStream;
    // Well under a second; one store at a time took minutes (the test run's time-out).
    ASSERT_TRUE(kStream.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    auto* pkTexture = NiCastTo<NiTextureProperty>(kStream.TopLevelObject(0));
    ASSERT_TRUE(pkTexture);
    auto* pkLoaded = NiCastTo<NiFlipController>(pkTexture->FirstController());
    ASSERT_TRUE(pkLoaded);
    EXPECT_EQ(pkLoaded->GetImageCount(), IMAGE_ENTRIES);
    EXPECT_TRUE(pkLoaded->GetImageAt(29));
    EXPECT_FALSE(pkLoaded->GetImageAt(30));
    EXPECT_TRUE(pkLoaded->GetImageAt(IMAGE_ENTRIES - 1));
    EXPECT_TRUE(pkLoaded->IsEqualTo(m_spFlip));
}

TEST_F(NiSimpleControllersTest, LightColourIsClampedAndDrivesTheChosenColours) {
    NiRef<NiPointLight> spLight = new NiPointLight;
    NiRef<NiLightColorController> spColor = new NiLightColorController;
    spColor->SetPosData(ColorData(LinearPositions({{0.0f, {1.5f, -0.5f, 0.25f}}}), 1));
    spColor->SetKeyTimes(0.0f, 1.0f);
    spColor->AttachToTarget(spLight);
    const NiRgb kKey(1.0f, 0.0f, 0.25f), kBlack(0, 0, 0);

    const uint32_t uiRevision = spLight->revision;
    spColor->AdvanceTo(0.5f);
    EXPECT_EQ(spLight->m_amb, kBlack);
    EXPECT_EQ(spLight->m_diff, kKey);
    EXPECT_EQ(spLight->m_spec, kKey);
    EXPECT_EQ(spLight->revision, uiRevision + 3);

    spColor->SetAmbient(true);
    spColor->AdvanceTo(0.5f);  // the same time: nothing
    EXPECT_EQ(spLight->m_amb, kBlack);
    spColor->AdvanceTo(0.6f);
    EXPECT_EQ(spLight->m_amb, kKey);
    EXPECT_EQ(spLight->m_diff, kBlack);
    EXPECT_EQ(spLight->m_spec, kBlack);

    // Without keys nothing is written.
    spColor->SetPosData(new NiPosData);
    spLight->m_amb = NiRgb(0.5f, 0.5f, 0.5f);
    spColor->AdvanceTo(0.7f);
    EXPECT_EQ(spLight->m_amb, NiRgb(0.5f, 0.5f, 0.5f));
}

TEST_F(NiSimpleControllersTest, ColourControllersCompareOnlyTheirOwnFlagField) {
    // The light's field is bit 4, the material's bits 4 to 6; bits above are not compared.
    struct Case {
        bool bLight;
        uint16_t usBit;
        bool bEqual;
    };
    const Case aCases[] = {{true, 4, false}, {true, 5, true},   {true, 6, true},
                           {false, 4, false}, {false, 6, false}, {false, 7, true}};
    for (const Case& c : aCases) {
        NiRef<NiTimeController> spA;
        if (c.bLight) spA = new NiLightColorController;
        else spA = new NiMaterialColorController;
        NiRef<NiTimeController> spB = NiCastTo<NiTimeController>(spA->CreateCopy());
        ASSERT_TRUE(spB);
        spB->SetFlagBit(true, c.usBit);
        EXPECT_EQ(spB->IsEqualTo(spA), c.bEqual) << spA->GetClassName() << " bit " << c.usBit;
    }
}

TEST_F(NiSimpleControllersTest, MaterialColourFieldChoosesTheColour) {
    const NiRgb kKey(0.0f, 1.0f, 0.5f);
    const NiRgb kGrey(0.5f, 0.5f, 0.5f), kBlack(0, 0, 0);
    struct Case {
        uint16_t usField;
        NiRgb kAmb, kDiff, kSpec, kEmit;
        bool bChanged;
    };
    const Case aCases[] = {
        {0, kKey, kGrey, kBlack, kBlack, true}, {1, kGrey, kKey, kBlack, kBlack, true},
        {2, kGrey, kGrey, kKey, kBlack, true},  {3, kGrey, kGrey, kBlack, kKey, true},
        {5, kGrey, kGrey, kBlack, kBlack, false},
    };
    for (const Case& c : aCases) {
        NiRef<NiMaterialProperty> spMaterial = new NiMaterialProperty;
        spMaterial->SetChanged(false);
        NiRef<NiMaterialColorController> spColor = new NiMaterialColorController;
        spColor->SetPosData(ColorData(LinearPositions({{0.0f, {-1.0f, 2.0f, 0.5f}}}), 1));
        spColor->SetField(c.usField);
        spColor->AttachToTarget(spMaterial);
        spColor->AdvanceTo(1.0f);
        EXPECT_EQ(spMaterial->GetAmbientColor(), c.kAmb) << c.usField;
        EXPECT_EQ(spMaterial->GetDiffuseColor(), c.kDiff) << c.usField;
        EXPECT_EQ(spMaterial->GetSpecularColor(), c.kSpec) << c.usField;
        EXPECT_EQ(spMaterial->GetEmittance(), c.kEmit) << c.usField;
        EXPECT_EQ(spMaterial->IsChanged(), c.bChanged) << c.usField;

        // The field travels in the flags word and takes part in equality.
        auto kLoaded = RoundTrip({spMaterial});
        ASSERT_EQ(kLoaded.size(), 1u);
        auto* pkLoaded = NiCastTo<NiMaterialColorController>(
            NiCastTo<NiMaterialProperty>(kLoaded[0].Get())->FirstController());
        ASSERT_TRUE(pkLoaded);
        EXPECT_EQ(pkLoaded->GetField(), c.usField);
        EXPECT_TRUE(pkLoaded->IsEqualTo(spColor));
        pkLoaded->SetField((c.usField + 1) & 7);
        EXPECT_FALSE(pkLoaded->IsEqualTo(spColor));
    }
}

class NiLookAtControllerTest : public AnimationTest {
protected:
    // A root with the turning object and the object it looks at.
    void SetUp() override {
        AnimationTest::SetUp();
        m_spRoot = new NiNode;
        m_pkTurner = new NiNode;
        m_pkTurner->AssignName("turner");
        m_pkTarget = new NiNode;
        m_pkTarget->AssignName("target");
        m_spRoot->InsertChild(m_pkTurner);
        m_spRoot->InsertChild(m_pkTarget);
        m_pkLookAt = new NiLookAtController;
        m_pkLookAt->SetLookAt(m_pkTarget);
        m_pkLookAt->AttachToTarget(m_pkTurner);
    }
    NiMat3 WorldRotationAfterUpdate(const NiVec3& kTargetAt) {
        m_pkTarget->m_localTranslate = kTargetAt;
        m_spRoot->UpdateSubtree(m_fTime += 1.0f);
        m_pkLookAt->AdvanceTo(m_fTime += 1.0f);
        return m_spRoot->m_worldRotate * m_pkTurner->m_localRotate;
    }
    float m_fTime = 0.0f;
    NiRef<NiNode> m_spRoot;
    NiNode* m_pkTurner;
    NiNode* m_pkTarget;
    NiLookAtController* m_pkLookAt;
};

TEST_F(NiLookAtControllerTest, TheChosenAxisFacesAwayOrTowardsTheObject) {
    m_spRoot->m_localRotate.MakeZRotation(0.7f);  // the parent's rotation is undone
    m_spRoot->m_localTranslate = NiVec3(1, 1, 0);
    struct Case {
        const char* pcName;
        bool bFlip;
        uint16_t usAxis;
        NiVec3 kTargetAt;      // in the root's frame
        int iColumn;
        float fSign;
    };
    const Case aCases[] = {
        {"X away", false, 0, {5, 0, 0}, 0, -1.0f},  {"X towards", true, 0, {5, 0, 0}, 0, 1.0f},
        {"Y towards", true, 1, {0, 4, 3}, 1, 1.0f}, {"Z away", false, 2, {-2, 1, 1}, 2, -1.0f},
        {"straight above", true, 0, {0, 0, 6}, 0, 1.0f},
        {"straight below", true, 2, {0, 0, -6}, 2, 1.0f},
    };
    for (const Case& c : aCases) {
        m_pkLookAt->SetFlip(c.bFlip);
        m_pkLookAt->SetAxis(c.usAxis);
        const NiMat3 kWorld = WorldRotationAfterUpdate(c.kTargetAt);
        NiVec3 kDir = m_pkTarget->m_worldTranslate - m_pkTurner->m_worldTranslate;
        kDir.NormalizeInPlace();
        EXPECT_TRUE(NearVec(kWorld.GetColumn(c.iColumn), kDir * c.fSign, 1e-5f)) << c.pcName;
        // A proper rotation, never a collapsed matrix.
        EXPECT_NEAR(kWorld.Determinant(), 1.0f, 1e-4f) << c.pcName;
    }
}

TEST_F(NiLookAtControllerTest, CloseObjectsGiveTheIdentityAndNoParentMeansLocalPosition) {
    m_pkTurner->m_localRotate.MakeXRotation(1.0f);
    WorldRotationAfterUpdate(NiVec3(0.01f, 0.0f, 0.0f));
    EXPECT_EQ(m_pkTurner->m_localRotate, NiMat3::Identity);

    // A parentless target: its local translation is its position.
    NiRef<NiNode> spAlone = new NiNode;
    spAlone->m_localTranslate = NiVec3(5, 0, 0);
    m_pkTarget->m_localTranslate = NiVec3(0, 0, 0);
    m_spRoot->UpdateSubtree(0.5f);
    NiRef<NiLookAtController> spLook = new NiLookAtController;
    spLook->SetLookAt(m_pkTarget);
    spLook->SetFlip(true);
    spLook->AttachToTarget(spAlone);
    spLook->AdvanceTo(1.0f);
    EXPECT_TRUE(NearVec(spAlone->m_localRotate.GetColumn(0), NiVec3(-1, 0, 0)));

    // No look-at object or inactive: nothing changes.
    spLook->SetLookAt(nullptr);
    spAlone->m_localRotate = NiMat3();
    spLook->AdvanceTo(2.0f);
    EXPECT_EQ(spAlone->m_localRotate, NiMat3());
}

TEST_F(NiLookAtControllerTest, CopiesLookAtTheCopiedObjectOrKeepTheOriginal) {
    m_pkLookAt->SetAxis(2);
    m_pkLookAt->SetFlip(true);
    NiRef<NiNode> spRootCopy = NiCastTo<NiNode>(m_spRoot->MakeCopy());
    ASSERT_TRUE(spRootCopy);
    auto* pkTurnerCopy = NiCastTo<NiNode>(spRootCopy->GetChildAt(0));
    auto* pkTargetCopy = NiCastTo<NiNode>(spRootCopy->GetChildAt(1));
    ASSERT_TRUE(pkTurnerCopy && pkTargetCopy);
    auto* pkCopied = NiCastTo<NiLookAtController>(pkTurnerCopy->FirstController());
    ASSERT_TRUE(pkCopied);
    EXPECT_EQ(pkCopied->GetLookAt(), pkTargetCopy);
    EXPECT_EQ(pkCopied->GetAxis(), 2);
    EXPECT_TRUE(pkCopied->GetFlip());

    // The turner alone: the object looked at was not copied, so the copy keeps it.
    NiRef<NiNode> spTurnerCopy = NiCastTo<NiNode>(m_pkTurner->MakeCopy());
    ASSERT_TRUE(spTurnerCopy);
    auto* pkAlone = NiCastTo<NiLookAtController>(spTurnerCopy->FirstController());
    ASSERT_TRUE(pkAlone);
    EXPECT_EQ(pkAlone->GetLookAt(), m_pkTarget);

    // Through the stream: the link comes back, and comparing the trees terminates.
    auto kLoaded = RoundTrip({m_spRoot});
    ASSERT_EQ(kLoaded.size(), 1u);
    auto* pkRoot = NiCastTo<NiNode>(kLoaded[0].Get());
    ASSERT_TRUE(pkRoot);
    auto* pkLoaded = NiCastTo<NiLookAtController>(pkRoot->FindObjectNamed("turner")->FirstController());
    ASSERT_TRUE(pkLoaded);
    EXPECT_EQ(pkLoaded->GetLookAt(), pkRoot->FindObjectNamed("target"));
    EXPECT_TRUE(pkRoot->IsEqualTo(m_spRoot));
}

}  // namespace
