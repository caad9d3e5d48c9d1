// The 3-D model view on the menu pilot as the data builder writes it (model and keyframe
// file): placement, spin and tilt for each axis set, the looping animation on the stepped
// menu clock, a deactivated control freezing it, the scene root left clean; and the
// state-switch and activator actions.
#include "game/gui/ActionRotate3DObject.h"

#include <cmath>

#include "engine/animation/NiEngineRegistration.h"
#include "game/gui/ActionStateSwitch.h"
#include "game/gui/Button.h"
#include "game/gui/FastFont.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/sampledata/SampleKartBuilder.h"
#include "game/sampledata/SampleMenuPilotBuilder.h"
#include "game/sampledata/SampleTrackBuilder.h"

namespace {

float Dot(const NiVec3& a, const NiVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

class ModelViewTest : public guitest::GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        NiRegisterAllEngineClasses();
        m_spRoot = new NiNode;
        GetScreenManager()->SetRenderTargets(m_spRender, m_spCamera, m_spRoot);
        std::string kError;
        m_kModel = m_kFolder.Path("ph_100cc_menu1.NIF");
        ASSERT_TRUE(WriteSceneIfChanged(BuildMenuPilotModel(), m_kModel, kError)) << kError;
        ASSERT_TRUE(WriteMenuPilotAnimation(m_kFolder.Path(""), kError)) << kError;
    }
    void TearDown() override
    {
        GetScreenManager()->SetRoot(nullptr);
        GuiFixture::TearDown();
        m_spRoot = nullptr;
    }
    // A button "view" holding the action with the keys, in a full-screen root.
    ActionRotate3DObject* ShowView(const std::string& kKeys)
    {
        EXPECT_EQ(LoadScript("new Container\n{\n name \"screen\"\n new Button\n {\n  name \"view\"\n  size_x 0.1\n"
                             "  size_y 0.1\n  on_idle ActionRotate3DObject\n  {\n   file \"" + m_kModel + "\"\n" +
                             kKeys + "  }\n }\n}\n"),
                  0);
        GetScreenManager()->SetRoot(Find<Container>("screen"));
        return dynamic_cast<ActionRotate3DObject*>(Find<Button>("view")->GetEventAction(BaseGUI::ON_IDLE));
    }

    NiRef<NiNode> m_spRoot;
    std::string m_kModel;
};

TEST_F(ModelViewTest, ModelSpinsAboutOneAxisTiltedAboutAnother)
{
    const struct {
        int m_iAxes;
        NiVec3 m_kSpin, m_kTilt, m_kAcross;
    } akRows[] = {{0, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
                  {1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                  {2, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                  {7, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};  // outside 0..2: as 0
    for (const auto& k : akRows) {
        SCOPED_TRACE(k.m_iAxes);
        ActionRotate3DObject* pkView = ShowView("   x 1\n   y 2\n   z 30\n   scale -2\n   tick 0.5\n   angle 0.3\n"
                                                "   tilt_amplitude 0\n   axis_rotation " + std::to_string(k.m_iAxes) + "\n");
        ASSERT_TRUE(pkView && pkView->GetModel());
        NiAVObject* pkModel = pkView->GetModel();
        EXPECT_EQ(pkModel->GetParent(), m_spRoot);
        EXPECT_FLOAT_EQ(pkModel->m_localTranslate.x, 30.0f);
        EXPECT_FLOAT_EQ(pkModel->m_localTranslate.y, 2.0f);
        EXPECT_FLOAT_EQ(pkModel->m_localTranslate.z, 1.0f);
        EXPECT_FLOAT_EQ(pkModel->m_fLocalScale, 2.0f);
        auto At = [&](float fTime, const NiVec3& kV) {
            pkView->Tick(fTime);
            return pkModel->m_localRotate * kV;
        };
        // The spin axis keeps the tilt: 0.3 away from itself, across the tilt axis.
        const NiVec3 kAxis = At(0.7f, k.m_kSpin);
        EXPECT_NEAR(Dot(kAxis, k.m_kSpin), std::cos(0.3f), 1e-5f);
        EXPECT_NEAR(Dot(kAxis, k.m_kTilt), 0.0f, 1e-5f);
        // Tick 0.5: a turn every 2 s, half a turn in 1 s, a quarter in 0.5 s.
        const NiVec3 kStart = At(0.7f, k.m_kAcross);
        EXPECT_NEAR(Dot(At(2.7f, k.m_kAcross), kStart), 1.0f, 1e-4f);
        EXPECT_NEAR(Dot(At(1.7f, k.m_kAcross), kStart), -1.0f, 1e-4f);
        EXPECT_NEAR(Dot(At(1.2f, k.m_kAcross), kStart), 0.0f, 1e-4f);
        // Execute turns to the menu clock.
        GetScreenManager()->SetMenuClock(2.7f);
        pkView->Execute();
        EXPECT_NEAR(Dot(pkModel->m_localRotate * k.m_kAcross, kStart), 1.0f, 1e-4f);
        GetScreenManager()->SetRoot(nullptr);
        GetGlobalScriptManager()->Clear();
        EXPECT_EQ(m_spRoot->GetUsedChildCount(), 0u);
    }
}

TEST_F(ModelViewTest, AnimationLoopsAfterItsLengthAndFreezesWithTheControl)
{
    ActionRotate3DObject* pkView = ShowView("");
    ASSERT_TRUE(pkView && pkView->GetModel());
    pkView->SetAnimation(m_kModel, true, 60.0f);
    ASSERT_TRUE(pkView->GetCurrentSequence());
    EXPECT_TRUE(pkView->IsAnimated());
    EXPECT_FLOAT_EQ(pkView->GetAnimationLength(), 60.0f * 0.03194449f);
    NiAVObject* pkHead = pkView->GetModel()->FindObjectNamed("Bip01 Head");
    ASSERT_TRUE(pkHead);

    // Frames 0.125 s apart: the time grows past 1.9167 s, then starts again at 0.
    float fClock = 20.0f;
    auto Frame = [&] {
        fClock += 0.125f;
        GetScreenManager()->SetMenuClock(fClock);
        GetScreenManager()->UpdateRoot();
        return pkView->GetAnimationTime();
    };
    Frame();
    while (pkView->GetAnimationTime() != 0.0f)
        ASSERT_LT(Frame(), 30.0f);
    std::vector<float> kTimes;
    NiMat3 kQuarter;
    for (int i = 0; i < 18; ++i) {
        kTimes.push_back(Frame());
        if (kTimes.back() == 0.5f)
            kQuarter = pkHead->m_localRotate;
    }
    const std::vector<float> kExpected = {0.125f, 0.25f, 0.375f, 0.5f,  0.625f, 0.75f, 0.875f, 1.0f,  1.125f,
                                          1.25f,  1.375f, 1.5f,  1.625f, 1.75f,  1.875f, 2.0f,  0.0f, 0.125f};
    EXPECT_EQ(kTimes, kExpected);
    // The keyframes drive the skeleton: the head turned a quarter of the way through.
    EXPECT_LT(kQuarter.GetEntry(0, 0), 0.95f);

    // A deactivated control freezes the model: no turn, no animation.
    Button* pkControl = Find<Button>("view");
    pkControl->SetActivated(false);
    const NiMat3 kFrozen = pkView->GetModel()->m_localRotate;
    const float fFrozen = pkView->GetAnimationTime();
    for (int i = 0; i < 3; ++i) {
        Frame();
        pkView->Execute();
    }
    EXPECT_EQ(pkView->GetAnimationTime(), fFrozen);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(pkView->GetModel()->m_localRotate.GetEntry(r, c), kFrozen.GetEntry(r, c));
}

TEST_F(ModelViewTest, SceneRootIsCleanWhenHiddenOrDeletedAndSharedModelsLoseTheAnimation)
{
    ActionRotate3DObject* pkView = ShowView("");
    ASSERT_TRUE(pkView);
    EXPECT_EQ(m_spRoot->GetUsedChildCount(), 1u);
    GetScreenManager()->SetRoot(nullptr);
    EXPECT_EQ(m_spRoot->GetUsedChildCount(), 0u);
    GetScreenManager()->SetRoot(Find<Container>("screen"));
    EXPECT_EQ(m_spRoot->GetUsedChildCount(), 1u);

    // A model owned elsewhere (the menu's pilot model): shown in place of the file's, and
    // handed back without the action's controllers.
    NiRef<NiNode> spShared = BuildMenuPilotModel();
    pkView->SetModel(spShared);
    EXPECT_EQ(m_spRoot->GetUsedChildCount(), 1u);
    EXPECT_EQ(spShared->GetParent(), m_spRoot);
    pkView->SetAnimation(m_kModel, true, 60.0f);
    NiAVObject* pkSkeleton = spShared->FindObjectNamed("Bip01");
    NiAVObject* pkHead = spShared->FindObjectNamed("Bip01 Head");
    ASSERT_TRUE(pkSkeleton->FirstController() && pkHead->FirstController());
    GetGlobalScriptManager()->Clear();  // deleted while shown
    EXPECT_EQ(m_spRoot->GetUsedChildCount(), 0u);
    EXPECT_FALSE(pkSkeleton->FirstController());
    EXPECT_FALSE(pkHead->FirstController());
}

TEST_F(ModelViewTest, ModelFilesAndAnimationsThatDoNotFit)
{
    ActionRotate3DObject* pkView = ShowView("");
    ASSERT_TRUE(pkView);
    // The keyframe file's first object is no scene object: no model.
    pkView->SetModelFile(m_kFolder.Path("ph_100cc_menu1.kf"));
    EXPECT_FALSE(pkView->GetModel());
    EXPECT_EQ(m_spRoot->GetUsedChildCount(), 0u);
    pkView->SetModelFile(m_kFolder.Path("missing.nif"));
    EXPECT_FALSE(pkView->GetModel());
    pkView->SetAnimation(m_kModel, true, 60.0f);
    EXPECT_FALSE(pkView->IsAnimated());
    // Without the keyframe file nothing plays.
    pkView->SetModelFile(m_kModel);
    pkView->SetAnimation(m_kFolder.Path("other.nif"), true, 60.0f);
    EXPECT_TRUE(pkView->GetKeyframeManager());
    EXPECT_FALSE(pkView->GetCurrentSequence());
    // A model without a skeleton plays nothing.
    pkView->SetModel(new NiNode);
    pkView->SetAnimation(m_kModel, true, 60.0f);
    EXPECT_FALSE(pkView->IsAnimated());
    EXPECT_FALSE(pkView->GetKeyframeManager());
    EXPECT_EQ(ActionRotate3DObject::AnimationFileFor("data\\kart\\ph_100cc_menu1.NIF"), "data\\kart\\ph_100cc_menu1.kf");
    EXPECT_EQ(ActionRotate3DObject::AnimationFileFor("menu/pilot"), "menu/pilot.kf");
    EXPECT_EQ(ActionRotate3DObject::AnimationFileFor("menu.v2/pilot"), "menu.v2/pilot.kf");
    EXPECT_EQ(ActionRotate3DObject::AnimationFileFor("pilot.a.nif"), "pilot.a.kf");
}

TEST_F(ModelViewTest, StateSwitchCyclesAndActivatorToggles)
{
    ASSERT_EQ(LoadScript("new Container\n{\n name \"screen\"\n"
                         " new Button\n {\n  name \"three\"\n  state_normal ActionList\n  {\n  }\n"
                         "  state_normal ActionList\n  {\n  }\n  state_normal ActionList\n  {\n  }\n"
                         "  on_click ActionStateSwitch\n  {\n  }\n }\n"
                         " new Button\n {\n  name \"none\"\n  on_click ActionStateSwitch\n  {\n  }\n }\n"
                         " new FastFont\n {\n  name \"text\"\n  on_click ActionStateSwitch\n  {\n  }\n }\n"
                         " new Button\n {\n  name \"switch\"\n  on_click ActionActivator\n  {\n   target \"three\"\n"
                         "  }\n }\n"
                         " new Button\n {\n  name \"nobody\"\n  on_click ActionActivator\n  {\n   target \"ghost\"\n"
                         "  }\n }\n}\n"),
              0);
    auto* pkThree = Find<Button>("three");
    auto* pkNone = Find<Button>("none");
    auto* pkSwitch = Find<Button>("switch");
    ASSERT_EQ(pkThree->GetStateNormal().GetCount(), 3);
    // The activator deactivated its target once the script was loaded.
    EXPECT_FALSE(pkThree->IsActivated());
    pkSwitch->OnMouseDown(0, 0, 0);
    EXPECT_TRUE(pkThree->IsActivated());
    std::vector<int> kIndices;
    for (int i = 0; i < 4; ++i) {
        pkThree->OnMouseDown(0, 0, 0);
        pkNone->OnMouseDown(0, 0, 0);
        kIndices.push_back(pkThree->GetStateIndex());
    }
    EXPECT_EQ(kIndices, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(pkNone->GetStateIndex(), 0);
    Find<FastFont>("text")->OnMouseDown(0, 0, 0);  // not a button: nothing to switch
    pkSwitch->OnMouseDown(0, 0, 0);
    EXPECT_FALSE(pkThree->IsActivated());
    Find<Button>("nobody")->OnMouseDown(0, 0, 0);
}

}  // namespace
