// Collision switch: with propagation off, no collision and no pick reach the subtree even
// when its children touch; with it on, the node's own behaviour.
#include <gtest/gtest.h>

#include "engine/core/NiCollisionSwitch.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/tests/SceneTestClasses.h"
#include "engine/core/tests/SurfaceTestHelpers.h"
#include "engine/geometry/NiPickQuery.h"

using namespace surface_test;

namespace {

class NiCollisionSwitchTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterCoreClasses(); }
};

// A leaf that collides and is picked by its bound.
class SolidLeaf : public SceneTestLeaf {
public:
    bool TestCollisionTree(float fTime, NiCollisionSide&, NiCollisionSide& kSideB) override {
        return TestCollision(fTime, kSideB.current);
    }
    int FindCollisionsTree(float fTime, NiCollisionSide&, NiCollisionSide& kSideB) override {
        return TestCollision(fTime, kSideB.current) ? 1 : 0;
    }
    bool PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery) override {
        if (!RayHitsBound(kOrigin, kDirection)) return false;
        NiPickRecord* pkRecord = new NiPickRecord;
        pkRecord->object = this;
        kQuery.AddRecord(pkRecord);
        return true;
    }
};

}  // namespace

TEST_F(NiCollisionSwitchTest, PropagationOffStopsCollisionsAndPicks) {
    NiRef<NiCollisionSwitch> spSwitch = new NiCollisionSwitch;
    EXPECT_TRUE(spSwitch->GetPropagate());
    spSwitch->InsertChild(new SolidLeaf);
    spSwitch->UpdateSubtree(0.0f);
    NiRef<SolidLeaf> spOther = new SolidLeaf;
    spOther->m_localTranslate = NiVec3(1.0f, 0.0f, 0.0f);
    spOther->UpdateSubtree(0.0f);

    for (bool bPropagate : {true, false}) {
        SCOPED_TRACE(bPropagate);
        spSwitch->SetPropagate(bPropagate);
        NiCollisionSide kA{spSwitch, spSwitch}, kB{spOther, spOther};
        EXPECT_EQ(spSwitch->TestCollisionTree(0.0f, kA, kB), bPropagate);
        EXPECT_EQ(spSwitch->FindCollisionsTree(0.0f, kA, kB), bPropagate ? 1 : 0);
        NiPickQuery kQuery;
        EXPECT_EQ(spSwitch->PickWithRay(NiVec3(-10, 0, 0), NiVec3(1, 0, 0), kQuery), bPropagate);
        EXPECT_EQ(kQuery.results.GetUsed(), bPropagate ? 1u : 0u);
    }

    // App-culled and skipped by the query: nothing, whatever the switch.
    spSwitch->SetPropagate(true);
    spSwitch->SetAppCulledFlag(true);
    NiPickQuery kQuery;
    kQuery.skipAppCulled = 1;
    EXPECT_FALSE(spSwitch->PickWithRay(NiVec3(-10, 0, 0), NiVec3(1, 0, 0), kQuery));
}

TEST_F(NiCollisionSwitchTest, TheSwitchTravelsInTheFlagsWord) {
    RecordBuilder b;
    b.Header().TopLevel();
    NodePart(b, "NiCollisionSwitch", 1, 0x000C, {}).End();  // bit 5 clear
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiCollisionSwitch* pkSwitch = TopAs<NiCollisionSwitch>(kStream, 0);
    ASSERT_NE(pkSwitch, nullptr);
    EXPECT_FALSE(pkSwitch->GetPropagate());
    EXPECT_EQ(Body(Resave(kStream)), Body(b.Bytes()));
    NiRef<NiCollisionSwitch> spCopy = NiCastTo<NiCollisionSwitch>(pkSwitch->MakeCopy());
    EXPECT_TRUE(spCopy->IsEqualTo(pkSwitch));
    spCopy->SetPropagate(true);
    EXPECT_FALSE(spCopy->IsEqualTo(pkSwitch));
    EXPECT_EQ(LinesAfter(*spCopy, "--- NiCollisionSwitch ---"), (std::vector<std::string>{"m_bPropagate = true"}));
}
