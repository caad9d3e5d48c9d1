// The animation blender: records (empty lists carry no key type, no sequences at all),
// what a write collects, copies pointed at the copied scene, comparison (the root by
// identity, objects and controllers by their own comparison, in bounded time however the
// lists repeat and nest), and checked counts.
#include <gtest/gtest.h>

#include "engine/animation/NiAnimBlender.h"
#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/NiKeyframeController.h"
#include "engine/animation/NiKeyframeData.h"
#include "engine/animation/NiLookAtController.h"
#include "engine/animation/tests/ControllerTestSupport.h"
#include "engine/core/NiNode.h"

namespace {

class BlenderTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterAllEngineClasses(); }
};

// root ─ a, b; each child animated by a keyframe controller; the blender on the root
// carries two sequences: a moves in both, b only rotates in the second.
struct BlendedScene {
    BlendedScene() {
        spRoot = new NiNode;
        spRoot->AssignName("root");
        for (NiNode*& rpkChild : apkChildren) {
            rpkChild = new NiNode;
            auto* pkKeyframes = new NiKeyframeController;
            pkKeyframes->SetKeyframeData(new NiKeyframeData);
            pkKeyframes->AttachToTarget(rpkChild);
            spRoot->InsertChild(rpkChild);
        }
        pkBlender = new NiAnimBlender;
        pkBlender->SetShape(spRoot, {apkChildren[0], apkChildren[1]},
                            {apkChildren[0]->FirstController(), apkChildren[1]->FirstController()}, 2);
        pkBlender->PositionKeys(0, 0).Replace(
            LinearPositions({{0.0f, NiVec3(0, 0, 0)}, {1.0f, NiVec3(1, 2, 3)}}), 2,
            NiAnimationKey::KEY_LINEAR);
        NiPosKey** ppkTCB = new NiPosKey*[2]{new NiTCBPosKey(0, NiVec3(), 0.5f, 0, 0),
                                             new NiTCBPosKey(2, NiVec3(4, 0, 0), 0, 0, 0)};
        NiPosKeyTable::GetOperations(NiAnimationKey::KEY_TCB)->pfnFillDerived(ppkTCB, 2, 0);
        pkBlender->PositionKeys(1, 0).Replace(ppkTCB, 2, NiAnimationKey::KEY_TCB);
        NiRotKey** ppkRot = new NiRotKey*[1]{new NiLinRotKey(0.5f, NiQuat(1, 0, 0, 0))};
        pkBlender->RotationKeys(1, 1).Replace(ppkRot, 1, NiAnimationKey::KEY_LINEAR);
        pkBlender->Length(0) = 1.0f;
        pkBlender->Length(1) = 2.0f;
        pkBlender->CycleType(1) = 2;
        pkBlender->AddTextKey(0, 0.0f, "start");
        pkBlender->AddTextKey(0, 1.0f, "end");
        pkBlender->AttachToTarget(spRoot);
    }
    NiRef<NiNode> spRoot;
    NiNode* apkChildren[2];
    NiAnimBlender* pkBlender;
};

NiAnimBlender* BlenderOf(NiObject* pkRoot) {
    for (NiTimeController* p = static_cast<NiNode*>(pkRoot)->FirstController(); p; p = p->GetNext()) {
        if (auto* pkBlender = NiCastTo<NiAnimBlender>(p)) return pkBlender;
    }
    return nullptr;
}

TEST_F(BlenderTest, RecordRoundTrip) {
    BlendedScene kScene;
    auto kLoaded = RoundTrip({kScene.spRoot});
    ASSERT_EQ(kLoaded.size(), 1u);
    // The scenes differ in one thing only: each blender names its own root, and roots are
    // compared by identity.
    EXPECT_FALSE(kLoaded[0]->IsEqualTo(kScene.spRoot));
    NiAnimBlender* pkRead = BlenderOf(kLoaded[0]);
    ASSERT_NE(pkRead, nullptr);
    auto* pkRoot = static_cast<NiNode*>(kLoaded[0].Get());
    EXPECT_EQ(pkRead->GetRoot(), pkRoot);
    EXPECT_EQ(pkRead->GetObjectAt(1), pkRoot->GetChildAt(1));
    EXPECT_EQ(pkRead->GetControllerAt(1), pkRoot->GetChildAt(1)->FirstController());
    EXPECT_EQ(pkRead->PositionKeys(1, 1).GetNumKeys(), 0u);
    EXPECT_EQ(pkRead->GetTextKeyCount(0), 2u);
    EXPECT_STREQ(pkRead->GetTextKey(0, 1).GetText(), "end");
    EXPECT_EQ(pkRead->CycleType(1), 2u);
    EXPECT_TRUE(pkRoot->GetChildAt(0)->IsEqualTo(kScene.apkChildren[0]));
}

TEST_F(BlenderTest, AWriteCollectsTheObjectsAndControllers) {
    // The blender sits on child 0 and also animates child 1, outside the written subtree:
    // writing child 0 alone writes child 1 (and its controller) for the blender's links.
    BlendedScene kScene;
    kScene.apkChildren[1]->AssignName("outside");
    auto* pkBlender = new NiAnimBlender;
    pkBlender->SetShape(kScene.spRoot, {kScene.apkChildren[0], kScene.apkChildren[1]},
                        {kScene.apkChildren[0]->FirstController(),
                         kScene.apkChildren[1]->FirstController()},
                        0);
    pkBlender->AttachToTarget(kScene.apkChildren[0]);
    NiStream kWriter;
    kWriter.AddTopLevelObject(kScene.apkChildren[0]);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kWriter.SaveToMemory(kBytes));
    const std::string kText(kBytes.begin(), kBytes.end());
    EXPECT_NE(kText.find("outside"), std::string::npos);
    // Two keyframe controllers and their data: one per child.
    size_t uiControllers = 0;
    for (size_t i = kText.find("NiKeyframeController"); i != std::string::npos;
         i = kText.find("NiKeyframeController", i + 1))
        ++uiControllers;
    EXPECT_EQ(uiControllers, 2u);
}

TEST_F(BlenderTest, ALinkHeldElsewhereSurvivesTheLoopCheck) {
    // A look-at object that holds a blender naming the turning node: the blender does not
    // hold what it names, so the look-at link closes no reference loop and is kept.
    BlendedScene kScene;
    NiNode* pkTurner = kScene.apkChildren[0];
    NiNode* pkLookAt = kScene.apkChildren[1];
    auto* pkController = new NiLookAtController;
    pkController->SetLookAt(pkLookAt);
    pkController->AttachToTarget(pkTurner);
    auto* pkBlender = new NiAnimBlender;
    pkBlender->SetShape(kScene.spRoot, {pkTurner}, {pkController}, 0);
    pkBlender->AttachToTarget(pkLookAt);
    auto kLoaded = RoundTrip({kScene.spRoot});
    ASSERT_EQ(kLoaded.size(), 1u);
    auto* pkRoot = static_cast<NiNode*>(kLoaded[0].Get());
    auto* pkRead = NiCastTo<NiLookAtController>(pkRoot->GetChildAt(0)->FirstController());
    ASSERT_NE(pkRead, nullptr);
    EXPECT_EQ(pkRead->GetLookAt(), pkRoot->GetChildAt(1));
}

TEST_F(BlenderTest, EmptyBlenderIsFollowedDirectlyByTheNextRecord) {
    // Root id, N = 0, S = 0, then the next record at once.
    RecordBuilder kB;
    kB.Header().TopLevel().Record("NiAnimBlender", 1).Link(0).U16(12).F32(1).F32(0).F32(0).F32(1)
        .Link(0);
    kB.Link(0).U32(0).U32(0);
    kB.TopLevel().Record("NiNode", 2);
    RecordBuilder kNode;  // the node's own body, taken from the engine's writer
    std::vector<uint8_t> kNodeBytes;
    {
        NiRef<NiNode> spNode = new NiNode;
        NiStream kStream;
        kStream.AddTopLevelObject(spNode);
        ASSERT_TRUE(kStream.SaveToMemory(kNodeBytes));
    }
    NiStream kProbe;
    ASSERT_TRUE(kProbe.LoadFromMemory(kNodeBytes.data(), kNodeBytes.size()));
    // Writing a node alone gives header + "Top Level Object" + "NiNode" + id + body + end:
    // the body is what lies between the id and the end marker.
    const std::string kMarker = "NiNode";
    const std::string kText(kNodeBytes.begin(), kNodeBytes.end());
    const size_t uiBody = kText.find(kMarker) + kMarker.size() + 4;
    const size_t uiEnd = kNodeBytes.size() - (4 + std::string("End Of File").size());
    kB.Raw(kNodeBytes.data() + uiBody, uiEnd - uiBody).End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(kB.Data(), kB.Size())) << NiStreamErrorText;
    ASSERT_EQ(kStream.GetTopLevelCount(), 2u);
    auto* pkBlender = static_cast<NiAnimBlender*>(kStream.TopLevelObject(0));
    EXPECT_EQ(pkBlender->GetSequenceCount(), 0u);
    EXPECT_TRUE(kStream.TopLevelObject(1)->IsExactly(&NiNode::ms_kTypeRecord));
}

TEST_F(BlenderTest, ALoadDropsLinksToObjectsThatGoWithIt) {
    // The blender also names a blender that nothing in the scene holds, whose chain holds a
    // keyframe controller: the write takes both along, and on loading both go when the
    // load ends, so the links to them are dropped (a later write or comparison follows
    // the links).
    BlendedScene kScene;
    NiRef<NiAnimBlender> spLoose = new NiAnimBlender;
    auto* pkChained = new NiKeyframeController;
    spLoose->SetNext(pkChained);
    auto* pkBlender = new NiAnimBlender;
    pkBlender->SetShape(kScene.spRoot, {kScene.apkChildren[0], kScene.apkChildren[1]},
                        {spLoose, pkChained}, 0);
    pkBlender->AttachToTarget(kScene.apkChildren[0]);
    auto kLoaded = RoundTrip({kScene.spRoot});
    ASSERT_EQ(kLoaded.size(), 1u);
    auto* pkRoot = static_cast<NiNode*>(kLoaded[0].Get());
    NiAnimBlender* pkRead = BlenderOf(pkRoot->GetChildAt(0));
    ASSERT_NE(pkRead, nullptr);
    EXPECT_EQ(pkRead->GetRoot(), pkRoot);
    EXPECT_EQ(pkRead->GetObjectAt(1), pkRoot->GetChildAt(1));
    EXPECT_EQ(pkRead->GetControllerAt(0), nullptr);
    EXPECT_EQ(pkRead->GetControllerAt(1), nullptr);
    EXPECT_EQ(RoundTrip({pkRoot}).size(), 1u);
    EXPECT_TRUE(pkRead->IsEqualTo(pkRead));
}

TEST_F(BlenderTest, CopiesPointAtTheCopiedSceneAndOwnTheirKeys) {
    BlendedScene kScene;
    NiRef<NiObject> spCopy = kScene.spRoot->MakeCopy();
    auto* pkRoot = static_cast<NiNode*>(spCopy.Get());
    NiAnimBlender* pkCopy = BlenderOf(pkRoot);
    ASSERT_NE(pkCopy, nullptr);
    EXPECT_EQ(pkCopy->GetRoot(), pkRoot);
    for (uint32_t n = 0; n < 2; ++n) {
        EXPECT_EQ(pkCopy->GetObjectAt(n), pkRoot->GetChildAt(n));
        EXPECT_EQ(pkCopy->GetControllerAt(n), pkRoot->GetChildAt(n)->FirstController());
    }
    // The copy names the copied root, another object: compared by identity, they differ.
    EXPECT_FALSE(pkCopy->IsEqualTo(kScene.pkBlender));
    EXPECT_NE(pkCopy->PositionKeys(1, 0).GetKeys()[0], kScene.pkBlender->PositionKeys(1, 0).GetKeys()[0]);
    kScene.spRoot = nullptr;  // the source goes; the copy keeps its own keys and texts
    EXPECT_STREQ(pkCopy->GetTextKey(0, 0).GetText(), "start");
    EXPECT_EQ(pkCopy->PositionKeys(1, 0).GetKeys()[1]->m_fTime, 2.0f);
}

TEST_F(BlenderTest, ComparisonTakesTheRootByIdentityAndTheRestByTheirOwnComparison) {
    BlendedScene kScene;
    NiNode* pkA = kScene.apkChildren[0];
    NiNode* pkB = kScene.apkChildren[1];
    NiTimeController* pkControllerB = pkB->FirstController();
    // Equal to the scene's objects but other objects.
    NiRef<NiObject> spRootTwin = kScene.spRoot->MakeCopy();
    NiRef<NiObject> spBTwin = pkB->MakeCopy();
    NiRef<NiNode> spRenamed = NiCastTo<NiNode>(pkB->MakeCopy());
    spRenamed->AssignName("renamed");
    // Controllers on a node of their own (a controller compares equal only with a target
    // when the other has one).
    NiRef<NiNode> spHolder = new NiNode;
    auto* pkOtherKeys = new NiKeyframeController;
    pkOtherKeys->SetPositionKeys(LinearPositions({{0.0f, NiVec3(1, 0, 0)}}), 1,
                                 NiAnimationKey::KEY_LINEAR, false);
    pkOtherKeys->AttachToTarget(spHolder);
    auto* pkSameKeys = NiCastTo<NiTimeController>(pkControllerB->CreateCopy());
    pkSameKeys->AttachToTarget(spHolder);

    struct Case {
        const char* pcWhat;
        NiObjectNET* pkRoot;
        NiObjectNET* pkObject;
        NiTimeController* pkController;
        float fKeyTime;
        bool bEqual;
    };
    const Case aCases[] = {
        {"the same", kScene.spRoot, pkB, pkControllerB, 1.0f, true},
        {"an equal root", NiCastTo<NiNode>(spRootTwin.Get()), pkB, pkControllerB, 1.0f, false},
        {"no root", nullptr, pkB, pkControllerB, 1.0f, false},
        {"an equal object", kScene.spRoot, NiCastTo<NiNode>(spBTwin.Get()), pkControllerB, 1.0f,
         true},
        {"another object", kScene.spRoot, spRenamed, pkControllerB, 1.0f, false},
        {"no object", kScene.spRoot, nullptr, pkControllerB, 1.0f, false},
        {"an equal controller", kScene.spRoot, pkB, pkSameKeys, 1.0f, true},
        {"other keys", kScene.spRoot, pkB, pkOtherKeys, 1.0f, false},
        {"no controller", kScene.spRoot, pkB, nullptr, 1.0f, false},
        {"a later key", kScene.spRoot, pkB, pkControllerB, 5.0f, false},
    };
    auto Make = [pkA](NiObjectNET* pkRoot, NiObjectNET* pkObject, NiTimeController* pkController,
                      float fKeyTime) {
        NiRef<NiAnimBlender> spBlender = new NiAnimBlender;
        spBlender->SetShape(pkRoot, {pkA, pkObject}, {pkA->FirstController(), pkController}, 1);
        spBlender->PositionKeys(0, 1).Replace(
            LinearPositions({{0.0f, NiVec3(0, 0, 0)}, {fKeyTime, NiVec3(1, 2, 3)}}), 2,
            NiAnimationKey::KEY_LINEAR);
        return spBlender;
    };
    const NiRef<NiAnimBlender> spReference = Make(kScene.spRoot, pkB, pkControllerB, 1.0f);
    for (const Case& c : aCases) {
        const NiRef<NiAnimBlender> spOther = Make(c.pkRoot, c.pkObject, c.pkController, c.fKeyTime);
        EXPECT_EQ(spOther->IsEqualTo(spReference), c.bEqual) << c.pcWhat;
        EXPECT_EQ(spReference->IsEqualTo(spOther), c.bEqual) << c.pcWhat;
    }
}

// A node that counts the comparisons made of it.
class CountingNode : public NiNode {
public:
    bool IsEqualTo(const NiObject* pkOther) const override {
        ++s_uiComparisons;
        return NiNode::IsEqualTo(pkOther);
    }
    static inline uint32_t s_uiComparisons = 0;
};

TEST_F(BlenderTest, RepeatedAndNestedObjectListsCompareInBoundedTime) {
    // A root with a chain of children; every child holds a blender that lists the root,
    // itself and the next child, each many times, and the root holds one listing itself
    // as often. Each blender met while another compares its objects is not entered again,
    // and a repeated pair is compared once: the count stays near (children + 1)^2 whatever
    // the repetition. Without the guard the comparison would not end; entering every
    // nested blender would multiply the cost by the repetition at each level.
    constexpr uint32_t CHILDREN = 6;
    constexpr uint32_t REPEATS = 40;
    NiRef<CountingNode> spRoot = new CountingNode;
    std::vector<NiNode*> kChildren;
    for (uint32_t i = 0; i < CHILDREN; ++i) {
        kChildren.push_back(new CountingNode);
        spRoot->InsertChild(kChildren.back());
    }
    auto Blend = [&](NiNode* pkHolder, std::vector<NiObjectNET*> kListed) {
        std::vector<NiObjectNET*> kObjects;
        for (uint32_t r = 0; r < REPEATS; ++r) {
            kObjects.insert(kObjects.end(), kListed.begin(), kListed.end());
        }
        auto* pkBlender = new NiAnimBlender;
        pkBlender->SetShape(spRoot, kObjects, {}, 0);
        pkBlender->AttachToTarget(pkHolder);
    };
    Blend(spRoot, {spRoot});
    for (uint32_t i = 0; i < CHILDREN; ++i) {
        Blend(kChildren[i], {spRoot, kChildren[i], kChildren[(i + 1) % CHILDREN]});
    }
    CountingNode::s_uiComparisons = 0;
    EXPECT_TRUE(spRoot->IsEqualTo(spRoot));
    EXPECT_LE(CountingNode::s_uiComparisons, 4 * (CHILDREN + 1) * (CHILDREN + 1));
    EXPECT_GT(CountingNode::s_uiComparisons, CHILDREN);
}

TEST_F(BlenderTest, UpdatesChangeNothing) {
    BlendedScene kScene;
    kScene.apkChildren[0]->m_localTranslate = NiVec3(1, 2, 3);
    kScene.spRoot->UpdateSubtree(0.5f);
    EXPECT_TRUE(kScene.apkChildren[0]->m_worldTranslate == NiVec3(1, 2, 3));
}

TEST_F(BlenderTest, CountsBeyondTheFileFail) {
    struct Case {
        uint32_t uiObjects, uiSequences;
    };
    const Case aCases[] = {{0x10000000, 0}, {1, 0x10000000}};
    for (const Case& c : aCases) {
        RecordBuilder kB;
        kB.Header().TopLevel().Record("NiAnimBlender", 1).Link(0).U16(12).F32(1).F32(0).F32(0)
            .F32(1).Link(0);
        kB.Link(0).U32(c.uiObjects);
        if (c.uiObjects == 1) kB.Link(0).Link(0);
        kB.U32(c.uiSequences).End();
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(kB.Data(), kB.Size()));
        EXPECT_EQ(NiStreamErrorCode, NI_STREAM_BAD_VALUE);
    }
}

}  // namespace
