// Drawing of switch-family nodes: the switch draws its active child only, the flip-book
// draws the child of its time and is at -1 between drawings, and the level-of-detail node
// selects by camera distance (table of ranges, node scales, camera scales, overlaps and
// range centres).
#include <gtest/gtest.h>

#include "engine/core/NiFltAnimationNode.h"
#include "engine/core/NiLODNode.h"
#include "engine/core/NiSwitchNode.h"
#include "engine/render/tests/SpecialNodeDrawHelpers.h"

namespace {

class NiSwitchNodeDrawTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterSceneClasses(); }

    // Four logged shapes at the node's origin.
    std::vector<LoggedShape*> AddShapes(NiNode* pkNode, int iCount = 4) {
        std::vector<LoggedShape*> kShapes;
        for (int i = 0; i < iCount; ++i) {
            auto* pkShape = new LoggedShape(&m_kLog);
            pkNode->InsertChild(pkShape);
            kShapes.push_back(pkShape);
        }
        return kShapes;
    }

    std::vector<const NiAVObject*> m_kLog;
    NiRef<NiRecordingRender> m_spRender = new NiRecordingRender;
};

}  // namespace

TEST_F(NiSwitchNodeDrawTest, SwitchDrawsOnlyItsActiveChild) {
    NiRef<NiSwitchNode> spSwitch = new NiSwitchNode;
    std::vector<LoggedShape*> kShapes = AddShapes(spSwitch);
    spSwitch->m_localTranslate = NiVec3(10, 0, 0);
    spSwitch->UpdateSubtree(0.0f);
    NiRef<NiCamera> spCamera = CameraAt(m_spRender, NiVec3(0, 0, 0), NiVec3(10, 0, 0));

    spSwitch->m_iIndex = 2;
    spSwitch->CullAndDraw(spCamera);
    EXPECT_EQ(m_kLog, (std::vector<const NiAVObject*>{kShapes[2]}));

    m_kLog.clear();
    for (int32_t iIndex : {-1, 4, 99}) {
        spSwitch->m_iIndex = iIndex;
        spSwitch->CullAndDraw(spCamera);
    }
    spSwitch->RemoveChildAt(1);
    spSwitch->m_iIndex = 1;  // an empty slot
    spSwitch->CullAndDraw(spCamera);
    EXPECT_TRUE(m_kLog.empty());
}

TEST_F(NiSwitchNodeDrawTest, FlipBookDrawsTheChildOfItsTimeAndResetsItsIndex) {
    NiRef<NiFltAnimationNode> spFlt = new NiFltAnimationNode;
    std::vector<LoggedShape*> kShapes = AddShapes(spFlt);
    spFlt->m_dPeriod = 2.0;
    spFlt->m_localTranslate = NiVec3(10, 0, 0);
    NiRef<NiCamera> spCamera = CameraAt(m_spRender, NiVec3(0, 0, 0), NiVec3(10, 0, 0));
    struct Case {
        float fTime;
        int iChild;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{0.6f, 1}, Case{1.9f, 3}, Case{2.1f, 0}}) {
        SCOPED_TRACE(c.fTime);
        m_kLog.clear();
        spFlt->UpdateSubtree(c.fTime);
        spFlt->CullAndDraw(spCamera);
        EXPECT_EQ(m_kLog, (std::vector<const NiAVObject*>{kShapes[c.iChild]}));
        EXPECT_EQ(spFlt->m_iIndex, -1);
    }
}

TEST_F(NiSwitchNodeDrawTest, LodSelectsTheChildWhoseRangeHoldsTheCameraDistance) {
    struct Case {
        const char* pcWhat;
        float fDistance;   // camera to child 0's bound centre, along -X
        float fNodeScale;
        float fLodScale;
        int iChild;        // -1: nothing drawn
    };
    const Case kCases[] = {
        {"near range", 5.0f, 1.0f, 1.0f, 0},     {"second range starts at 10", 10.0f, 1.0f, 1.0f, 1},
        {"third range", 60.0f, 1.0f, 1.0f, 2},   {"beyond every range", 1000.0f, 1.0f, 1.0f, -1},
        {"node scale 2", 10.0f, 2.0f, 1.0f, 0},  {"camera scale 2", 10.0f, 1.0f, 2.0f, 1},
        {"camera scale 2 doubles", 6.0f, 1.0f, 2.0f, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        NiRef<NiLODNode> spLod = new NiLODNode;
        std::vector<LoggedShape*> kShapes = AddShapes(spLod, 3);
        spLod->SetRange(0, 0.0f, 10.0f, NiVec3(0, 0, 0));
        spLod->SetRange(1, 10.0f, 50.0f, NiVec3(0, 0, 0));
        spLod->SetRange(2, 50.0f, 1000.0f, NiVec3(0, 0, 0));
        spLod->m_fLocalScale = c.fNodeScale;
        spLod->m_localTranslate = NiVec3(c.fDistance, 0, 0);
        spLod->UpdateSubtree(0.0f);
        NiRef<NiCamera> spCamera = CameraAt(m_spRender, NiVec3(0, 0, 0), NiVec3(1, 0, 0));
        spCamera->lodScale = c.fLodScale;
        m_kLog.clear();
        spLod->CullAndDraw(spCamera);
        if (c.iChild < 0) {
            EXPECT_TRUE(m_kLog.empty());
        } else {
            EXPECT_EQ(m_kLog, (std::vector<const NiAVObject*>{kShapes[c.iChild]}));
        }
        EXPECT_EQ(spLod->m_iIndex, c.iChild);
    }
}

TEST_F(NiSwitchNodeDrawTest, LodOverlapsRangeCentresAndAMissingFirstChild) {
    NiRef<NiLODNode> spLod = new NiLODNode;
    std::vector<LoggedShape*> kShapes = AddShapes(spLod, 2);
    spLod->SetRange(0, 0.0f, 20.0f, NiVec3(0, 0, 0));
    spLod->SetRange(1, 10.0f, 30.0f, NiVec3(0, 0, 0));
    spLod->m_localTranslate = NiVec3(15, 0, 0);
    spLod->UpdateSubtree(0.0f);
    NiRef<NiCamera> spCamera = CameraAt(m_spRender, NiVec3(0, 0, 0), NiVec3(1, 0, 0));
    spLod->CullAndDraw(spCamera);
    EXPECT_EQ(m_kLog, (std::vector<const NiAVObject*>{kShapes[1]}));  // the last match wins

    // Measured from each range's own centre: range 0's centre is 25 units closer.
    spLod->SetPositionInRange(true);
    spLod->SetRange(0, 0.0f, 5.0f, NiVec3(-12, 0, 0));
    spLod->SetRange(1, 0.0f, 5.0f, NiVec3(0, 0, 0));
    spLod->UpdateSubtree(0.0f);
    m_kLog.clear();
    spLod->CullAndDraw(spCamera);
    EXPECT_EQ(m_kLog, (std::vector<const NiAVObject*>{kShapes[0]}));

    // Distances taken from child 0, which is missing: nothing is selected.
    spLod->SetPositionInRange(false);
    spLod->RemoveChildAt(0);
    spLod->UpdateSubtree(0.0f);
    m_kLog.clear();
    spLod->CullAndDraw(spCamera);
    EXPECT_TRUE(m_kLog.empty());
    EXPECT_EQ(spLod->m_iIndex, -1);
}
