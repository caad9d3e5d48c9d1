// Drawing order of the two-sided plane node: the child on the camera's far side first,
// by the camera's position, or by its view direction when the camera lies on the plane.
#include <gtest/gtest.h>

#include "engine/core/NiBSPNode.h"
#include "engine/render/tests/SpecialNodeDrawHelpers.h"

namespace {

class NiBSPNodeDrawTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterSceneClasses(); }
    NiRef<NiRecordingRender> m_spRender = new NiRecordingRender;
};

}  // namespace

TEST_F(NiBSPNodeDrawTest, ChildOrderFollowsTheCamerasSideOfThePlane) {
    // The world plane x = 0 after the node's update; the children on either side.
    std::vector<const NiAVObject*> kLog;
    NiRef<NiBSPNode> spBsp = new NiBSPNode;
    spBsp->m_modelPlane = NiPlaneEq(NiVec3(1, 0, 0), 0.0f);
    LoggedShape* pkChild0 = new LoggedShape(&kLog);
    LoggedShape* pkChild1 = new LoggedShape(&kLog);
    pkChild0->m_localTranslate = NiVec3(1, 0, 0);
    pkChild1->m_localTranslate = NiVec3(-1, 0, 0);
    spBsp->InsertChild(pkChild0);
    spBsp->InsertChild(pkChild1);
    spBsp->UpdateSubtree(0.0f);

    struct Case {
        const char* pcWhat;
        NiVec3 kFrom;
        NiVec3 kTarget;
        const NiAVObject* pkFirst;
    };
    const Case kCases[] = {
        {"negative side", NiVec3(-5, 0, 0), NiVec3(0, 0, 0), pkChild1},
        {"positive side", NiVec3(5, 0, 0), NiVec3(0, 0, 0), pkChild0},
        // On the plane: the view direction decides (normal . direction alone).
        {"on the plane looking to -x", NiVec3(0, 0, 10), NiVec3(-3, 0, 0), pkChild1},
        {"on the plane looking to +x", NiVec3(0, 0, 10), NiVec3(3, 0, 0), pkChild0},
        {"on the plane looking along it", NiVec3(0, 0, 10), NiVec3(0, 0, 0), pkChild0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        NiRef<NiCamera> spCamera = CameraAt(m_spRender, c.kFrom, c.kTarget);
        kLog.clear();
        spBsp->CullAndDraw(spCamera);
        ASSERT_EQ(kLog.size(), 2u);
        EXPECT_EQ(kLog[0], c.pkFirst);
    }

    // The same under a plane constant far from zero: a camera at the plane's own offset
    // on the plane still decides by its view direction alone.
    spBsp->m_modelPlane = NiPlaneEq(NiVec3(1, 0, 0), 0.0f);
    spBsp->m_localTranslate = NiVec3(50, 0, 0);
    spBsp->UpdateSubtree(0.0f);
    EXPECT_EQ(spBsp->m_worldPlane.constant, 50.0f);
    NiRef<NiCamera> spCamera = CameraAt(m_spRender, NiVec3(50, 0, 10), NiVec3(53, 0, 0));
    kLog.clear();
    spBsp->CullAndDraw(spCamera);
    ASSERT_EQ(kLog.size(), 2u);
    EXPECT_EQ(kLog[0], pkChild0);
}
