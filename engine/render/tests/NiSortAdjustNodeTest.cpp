// Sort-adjust node: drawing with the parent's accumulator, with none, or with its own
// (falling back to unsorted drawing), always giving the renderer its accumulator back;
// records with and without the accumulator link, copies and equality.
#include <gtest/gtest.h>

#include "engine/core/NiSortAdjustNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/tests/RecordBuilder.h"
#include "engine/render/tests/SpecialNodeDrawHelpers.h"

namespace {

// An accumulator that takes every shape, with a type record and a record of its own.
class TakingAccumulator : public TestAccumulator {
    NI_DECLARE_CLASS(TakingAccumulator)
    NI_DECLARE_CREATE_FUNCTION
public:
    bool TakeObject(NiAVObject* pkObject) override {
        m_kTake.assign(1, pkObject);
        return TestAccumulator::TakeObject(pkObject);
    }
    NiObject* CreateCopy() override { return new TakingAccumulator; }
};
NI_IMPLEMENT_CLASS(TakingAccumulator, NiAccumulator)
NI_IMPLEMENT_CONCRETE_LOADER(TakingAccumulator)

class NiSortAdjustNodeDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSceneClasses();
        TakingAccumulator::RegisterLoader();
        m_spNode->InsertChild(new TestShape);
        m_spNode->m_localTranslate = NiVec3(10, 0, 0);
        m_spNode->UpdateSubtree(0.0f);
        m_spCamera = CameraAt(m_spRender, NiVec3(0, 0, 0), NiVec3(10, 0, 0));
    }

    // The accumulator the renderer held when the shape's draw call arrived, or
    // "collected" when the shape was taken and drawn at EndCollect.
    std::vector<const NiAccumulator*> DrawAccumulators() const {
        std::vector<const NiAccumulator*> kSeen;
        for (const NiRecordedCall& kCall : m_spRender->GetCalls()) {
            if (kCall.m_kName == "DrawTriShape") kSeen.push_back(kCall.m_pkAccumulator);
        }
        return kSeen;
    }

    NiRef<NiRecordingRender> m_spRender = new NiRecordingRender;
    NiRef<NiCamera> m_spCamera;
    NiRef<NiSortAdjustNode> m_spNode = new NiSortAdjustNode;
};

}  // namespace

TEST_F(NiSortAdjustNodeDrawTest, EachModeDrawsThroughItsAccumulatorAndRestoresTheRenderers) {
    NiRef<TakingAccumulator> spParent = new TakingAccumulator;
    NiRef<TakingAccumulator> spOwn = new TakingAccumulator;
    m_spNode->SetAccumulator(spOwn);
    ASSERT_TRUE(spParent->BeginCollect(m_spCamera));

    struct Case {
        const char* pcWhat;
        int32_t iMode;
        bool bOwn;                 // the node has its own accumulator
        int iParentTakes;          // shapes the parent's accumulator took
        int iOwnEndCollects;       // EndCollect calls of the node's accumulator
        size_t uiImmediateDraws;   // draw calls made at once (not collected)
    };
    const Case kCases[] = {
        {"as parent", NiSortAdjustNode::SORT_AS_PARENT, true, 1, 0, 0},
        {"unknown mode acts as parent", 7, true, 1, 0, 0},
        {"none", NiSortAdjustNode::SORT_NONE, true, 0, 0, 1},
        {"own", NiSortAdjustNode::SORT_OWN, true, 0, 1, 1},
        {"own without one", NiSortAdjustNode::SORT_OWN, false, 0, 0, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        m_spRender->SetAccumulator(spParent);
        m_spRender->ClearLog();
        m_spNode->sortingMode = c.iMode;
        m_spNode->SetAccumulator(c.bOwn ? spOwn.Get() : nullptr);
        size_t uiParentBefore = spParent->m_kNodes.size();
        int iOwnBefore = spOwn->m_iEndCollects;

        m_spNode->CullAndDraw(m_spCamera);

        EXPECT_EQ(static_cast<int>(spParent->m_kNodes.size() - uiParentBefore), c.iParentTakes);
        EXPECT_EQ(spOwn->m_iEndCollects - iOwnBefore, c.iOwnEndCollects);
        // Immediate draws happen with no accumulator set; the own accumulator's deferred
        // draw goes through the camera with none either.
        std::vector<const NiAccumulator*> kSeen = DrawAccumulators();
        EXPECT_EQ(kSeen.size(), c.uiImmediateDraws);
        for (const NiAccumulator* pkSeen : kSeen) EXPECT_EQ(pkSeen, nullptr);
        EXPECT_EQ(m_spRender->GetAccumulator(), spParent.Get());
        EXPECT_EQ(spOwn->GetCamera(), nullptr);
    }
    spParent->EndCollect();

    // A renderer with no accumulator gets none back.
    m_spRender->SetAccumulator(nullptr);
    m_spNode->sortingMode = NiSortAdjustNode::SORT_OWN;
    m_spNode->SetAccumulator(spOwn);
    m_spNode->CullAndDraw(m_spCamera);
    EXPECT_EQ(m_spRender->GetAccumulator(), nullptr);
}

TEST_F(NiSortAdjustNodeDrawTest, RecordsLinkTheAccumulatorFromVersion301) {
    auto NodePart = [](RecordBuilder& b, uint32_t uiId) -> RecordBuilder& {
        b.Record("NiSortAdjustNode", uiId).Str(nullptr).Link(0).Link(0).U16(0x000C);
        b.F32(0).F32(0).F32(0);
        for (float f : {1, 0, 0, 0, 1, 0, 0, 0, 1}) b.F32(f);
        return b.F32(1).F32(0).F32(0).F32(0).U32(0).U32(0).U32(0).U32(0);
    };
    RecordBuilder b;
    b.Header().TopLevel();
    NodePart(b, 1).I32(NiSortAdjustNode::SORT_OWN).Link(2);
    b.Record("TakingAccumulator", 2).End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiSortAdjustNode* pkNode = NiCastTo<NiSortAdjustNode>(kStream.TopLevelObject(0));
    ASSERT_NE(pkNode, nullptr);
    EXPECT_EQ(pkNode->sortingMode, NiSortAdjustNode::SORT_OWN);
    ASSERT_NE(pkNode->GetAccumulator(), nullptr);
    EXPECT_TRUE(pkNode->GetAccumulator()->IsExactly(&TakingAccumulator::ms_kTypeRecord));

    // Written back and read again: equal, with an accumulator copy of its own in a copy.
    NiStream kOut;
    kOut.AddTopLevelObject(pkNode);
    std::vector<uint8_t> kWritten;
    ASSERT_TRUE(kOut.SaveToMemory(kWritten));
    NiStream kReload;
    ASSERT_TRUE(kReload.LoadFromMemory(kWritten.data(), kWritten.size())) << NiStreamErrorText;
    EXPECT_TRUE(kReload.TopLevelObject(0)->IsEqualTo(pkNode));
    NiRef<NiSortAdjustNode> spCopy = NiCastTo<NiSortAdjustNode>(pkNode->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    ASSERT_NE(spCopy->GetAccumulator(), nullptr);
    EXPECT_NE(spCopy->GetAccumulator(), pkNode->GetAccumulator());
    EXPECT_TRUE(spCopy->IsEqualTo(pkNode));
    spCopy->SetAccumulator(nullptr);
    EXPECT_FALSE(spCopy->IsEqualTo(pkNode));

    // Before 3.01 the record ends with the mode.
    RecordBuilder kOld;
    kOld.Header("Nimbusware File Format, Version 3.0").TopLevel();
    NodePart(kOld, 1).I32(NiSortAdjustNode::SORT_NONE).End();
    NiStream kOldStream;
    ASSERT_TRUE(kOldStream.LoadFromMemory(kOld.Data(), kOld.Size())) << NiStreamErrorText;
    NiSortAdjustNode* pkOld = NiCastTo<NiSortAdjustNode>(kOldStream.TopLevelObject(0));
    ASSERT_NE(pkOld, nullptr);
    EXPECT_EQ(pkOld->sortingMode, NiSortAdjustNode::SORT_NONE);
    EXPECT_EQ(pkOld->GetAccumulator(), nullptr);

    // A link naming an object that is not an accumulator fails the load.
    RecordBuilder kWrong;
    kWrong.Header().TopLevel();
    NodePart(kWrong, 1).I32(0).Link(1).End();
    NiStream kWrongStream;
    EXPECT_FALSE(kWrongStream.LoadFromMemory(kWrong.Data(), kWrong.Size()));
    EXPECT_EQ(NiStreamErrorCode, NI_STREAM_WRONG_LINK_CLASS);
}
