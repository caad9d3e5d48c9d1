// The animation blender: records (empty lists carry no key type, no sequences at all),
// copies pointed at the copied scene, comparison, and checked counts.
#include <gtest/gtest.h>

#include "engine/animation/NiAnimBlender.h"
#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/NiKeyframeController.h"
#include "engine/animation/NiKeyframeData.h"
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
    EXPECT_TRUE(kLoaded[0]->IsEqualTo(kScene.spRoot));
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
    // A changed key is seen.
    pkRead->PositionKeys(0, 0).GetKeys()[1]->m_fTime = 5.0f;
    EXPECT_FALSE(pkRead->IsEqualTo(kScene.pkBlender));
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
    EXPECT_TRUE(pkCopy->IsEqualTo(kScene.pkBlender));
    EXPECT_NE(pkCopy->PositionKeys(1, 0).GetKeys()[0], kScene.pkBlender->PositionKeys(1, 0).GetKeys()[0]);
    kScene.spRoot = nullptr;  // the source goes; the copy keeps its own keys and texts
    EXPECT_STREQ(pkCopy->GetTextKey(0, 0).GetText(), "start");
    EXPECT_EQ(pkCopy->PositionKeys(1, 0).GetKeys()[1]->m_fTime, 2.0f);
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
