// Inverse kinematics: goal errors, delta application (springs, damping, limits, soft
// limits), chain preparation, both solvers on a two-joint arm, records and copies.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/NiIKCCDSolver.h"
#include "engine/animation/NiIKController.h"
#include "engine/animation/NiIKGoal.h"
#include "engine/animation/NiIKJtSolver.h"
#include "engine/animation/NiIKMaster.h"
#include "engine/animation/tests/ControllerTestSupport.h"
#include "engine/core/NiMath.h"
#include "engine/core/NiNode.h"

namespace {

class IKTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterAllEngineClasses(); }
};

// world ─┬─ goal node (at the goal)
//        └─ A (joint, rotation about Z) ── B at (1, 0, 0) (joint, rotation about Z)
//                                           └─ C at (1, 0, 0) (effector joint, no DOF)
struct Arm {
    Arm(NiIKSolver* pkSolver, const NiVec3& kGoal, bool bGoal = true) {
        spWorld = new NiNode;
        pkGoalNode = new NiNode;
        pkGoalNode->m_localTranslate = kGoal;
        spWorld->InsertChild(pkGoalNode);
        pkA = new NiNode;
        pkB = new NiNode;
        pkC = new NiNode;
        pkB->m_localTranslate = NiVec3(1, 0, 0);
        pkC->m_localTranslate = NiVec3(1, 0, 0);
        spWorld->InsertChild(pkA);
        pkA->InsertChild(pkB);
        pkB->InsertChild(pkC);
        spMaster = new NiIKMaster(pkSolver);
        spMaster->m_fPositionTolerance = 1e-6f;
        pkJA = Joint(pkA, 2);
        pkJB = Joint(pkB, 1);
        pkJC = Joint(pkC, 0);
        pkJC->SetDofMask(0);
        spMaster->SetRootController(pkJA);
        spGoal = new NiIKGoal;
        spGoal->SetGoalObject(pkGoalNode);
        spGoal->SetEffector(pkJC);
        if (bGoal) spMaster->AddGoal(spGoal);
    }
    NiIKController* Joint(NiNode* pkNode, uint32_t uiIndex) {
        auto* pkJoint = new NiIKController;
        pkJoint->SetMaster(spMaster);
        pkJoint->m_uiChainIndex = uiIndex;
        pkJoint->m_kRestTranslation = pkNode->m_localTranslate;
        pkJoint->SetKeyTimes(0.0f, 100.0f);
        pkJoint->AttachToTarget(pkNode);
        return pkJoint;
    }
    // Scene updates at the given times (the first one places the goal node).
    void Run(int iFrames) {
        for (int i = 0; i < iFrames; ++i) spWorld->UpdateSubtree(1.0f + 0.01f * i);
    }
    float Angle(const NiNode* pkNode) const {
        return std::atan2(pkNode->m_localRotate.GetEntry(1, 0), pkNode->m_localRotate.GetEntry(0, 0));
    }
    NiRef<NiNode> spWorld;
    NiNode *pkGoalNode, *pkA, *pkB, *pkC;
    NiRef<NiIKMaster> spMaster;
    NiRef<NiIKGoal> spGoal;
    NiIKController *pkJA, *pkJB, *pkJC;
};

float Distance(const NiVec3& kA, const NiVec3& kB) { return (kA - kB).Length(); }

TEST_F(IKTest, GoalErrorsFollowTheConstrainedAxes) {
    NiRef<NiNode> spGoalNode = new NiNode;
    spGoalNode->m_worldTranslate = NiVec3(1, 2, 3);
    NiRef<NiNode> spEffectorNode = new NiNode;
    auto* pkEffector = new NiIKController;
    pkEffector->AttachToTarget(spEffectorNode);
    pkEffector->SetCachedWorld(NiMat3::Identity, NiVec3(0, 0, 1));
    struct Case {
        uint32_t uiPositionBits;
        NiVec3 kAxis, kError;
    };
    const Case aCases[] = {
        {7, NiVec3(), NiVec3(1, 2, 2)},       // all three
        {0, NiVec3(), NiVec3()},              // none: never blocks convergence
        {4, NiVec3(0, 0, 1), NiVec3(0, 0, 2)},  // Z only: only the Z difference
        {1, NiVec3(1, 0, 0), NiVec3(1, 0, 0)},
        {3, NiVec3(0, 0, 1), NiVec3(1, 2, 0)},  // X and Y: Z removed
        {5, NiVec3(0, 1, 0), NiVec3(1, 0, 2)},
    };
    for (const Case& c : aCases) {
        NiRef<NiIKGoal> spGoal = new NiIKGoal;
        for (uint32_t uiBit = 0; uiBit < 3; ++uiBit) spGoal->SetFlag(uiBit, (c.uiPositionBits >> uiBit) & 1u);
        spGoal->SetGoalObject(spGoalNode);
        spGoal->SetEffector(pkEffector);
        EXPECT_TRUE(spGoal->m_kConstraintAxis == c.kAxis) << c.uiPositionBits;
        EXPECT_TRUE(NearVec(spGoal->PositionError(), c.kError)) << c.uiPositionBits;
        EXPECT_TRUE(spGoal->OrientationError() == NiVec3());
    }
    // Orientation about Z only: the angle about world Z between effector and target.
    NiRef<NiIKGoal> spTurn = new NiIKGoal;
    spTurn->SetFlag(5, true);
    spTurn->SetGoalObject(spGoalNode);
    spTurn->SetEffector(pkEffector);
    spGoalNode->m_worldRotate.MakeZRotation(-0.5f);  // +0.5 rad about Z
    const NiVec3 kErr = spTurn->OrientationError();
    EXPECT_NEAR(std::fabs(kErr.z), 0.5f, 1e-4f);
    EXPECT_EQ(kErr.x, 0.0f);
}

// One joint at the origin with a single DOF; returns the delta that was applied.
struct DeltaCase {
    const char* pcName;
    uint32_t uiDof;
    float fCurrent, fDelta;
    uint8_t ucLimit, ucSoft, ucSpring;
    float fLower, fUpper, fSpringTarget, fGain, fDamping;
    float fExpectedDelta;
};

TEST_F(IKTest, DeltasPassSpringDampingLimitsAndSoftLimits) {
    const float fMax = NiPi * 0.0888889f;
    const DeltaCase aCases[] = {
        {"rotation cut to 16 degrees", 5, 0, 1.0f, 0, 0, 0, 0, 0, 0, 1, 0, fMax},
        {"damping 1 freezes", 0, 0.5f, 0.3f, 0, 0, 0, 0, 0, 0, 1, 1, 0.0f},
        {"damping 0.5 halves", 0, 0.5f, 0.3f, 0, 0, 0, 0, 0, 0, 1, 0.5f, 0.15f},
        {"spring pulls to its target", 0, 0.5f, 0.0f, 0, 0, 1, 0, 0, 2.5f, 0.5f, 0, 1.0f},
        {"limit clamps", 1, 0.5f, 0.8f, 1, 0, 0, 0, 1, 0, 1, 0, 0.5f},
        {"limit with no range never moves", 1, 0.5f, 0.8f, 1, 0, 0, 0.5f, 0.5f, 0, 1, 0, 0.0f},
        {"no range with a soft limit: no delta", 1, 0.4f, 0.8f, 1, 1, 0, 0.5f, 0.5f, 0, 1, 0, 0.0f},
        // Soft limits scale a step by the room left before the limit it moves towards.
        {"soft limit towards the upper limit", 0, 2.5f, 0.2f, 0, 1, 0, 1, 3, 0, 1, 0, 0.05f},
        {"soft limit towards the lower limit", 0, 1.5f, -0.2f, 0, 1, 0, 1, 3, 0, 1, 0, -0.05f},
        {"soft limit at the far limit: full step", 0, 1.0f, 0.2f, 0, 1, 0, 1, 3, 0, 1, 0, 0.2f},
    };
    for (const DeltaCase& c : aCases) {
        NiRef<NiNode> spNode = new NiNode;
        if (c.uiDof < 3) {
            spNode->m_localTranslate = NiVec3(7, 7, 7);
            (c.uiDof == 0 ? spNode->m_localTranslate.x : spNode->m_localTranslate.y) = c.fCurrent;
        } else {
            spNode->m_localRotate.MakeZRotation(-c.fCurrent);
        }
        auto* pkJoint = new NiIKController;
        pkJoint->AttachToTarget(spNode);
        pkJoint->SetDofMask(static_cast<uint8_t>(1u << c.uiDof));
        const uint8_t ucBit = static_cast<uint8_t>(1u << c.uiDof);
        pkJoint->m_ucLimitMask = c.ucLimit ? ucBit : 0;
        pkJoint->m_ucSoftLimitMask = c.ucSoft ? ucBit : 0;
        pkJoint->m_ucSpringMask = c.ucSpring ? ucBit : 0;
        pkJoint->m_afLower[c.uiDof] = c.fLower;
        pkJoint->m_afUpper[c.uiDof] = c.fUpper;
        pkJoint->m_afSpringTarget[c.uiDof] = c.fSpringTarget;
        pkJoint->m_afSpringGain[c.uiDof] = c.fGain;
        pkJoint->m_afDamping[c.uiDof] = c.fDamping;
        float fDelta = c.fDelta;
        pkJoint->ApplyDeltas(&fDelta, nullptr);
        EXPECT_NEAR(fDelta, c.fExpectedDelta, 1e-5f) << c.pcName;
        if (c.uiDof >= 3) {
            const float fAngle = std::atan2(spNode->m_localRotate.GetEntry(1, 0),
                                            spNode->m_localRotate.GetEntry(0, 0));
            EXPECT_NEAR(fAngle, c.fCurrent + c.fExpectedDelta, 1e-4f) << c.pcName;
        }
    }
}

TEST_F(IKTest, TranslationToExactlyZeroKeepsTheOldOne) {
    NiRef<NiNode> spNode = new NiNode;
    spNode->m_localTranslate = NiVec3(0.5f, 0, 0);
    auto* pkJoint = new NiIKController;
    pkJoint->AttachToTarget(spNode);
    pkJoint->SetDofMask(1);
    float fDelta = -0.5f;
    pkJoint->ApplyDeltas(&fDelta, nullptr);
    EXPECT_TRUE(spNode->m_localTranslate == NiVec3(0.5f, 0, 0));
}

TEST_F(IKTest, CachedTransformsFollowAppliedDeltas) {
    // After a step with a goal list, the joint's and the effector's cached transforms
    // are those a full recomputation gives.
    Arm kArm(new NiIKCCDSolver, NiVec3(0, 2, 0));
    kArm.pkA->m_localRotate.MakeZRotation(-0.3f);
    kArm.spWorld->UpdateSubtree(0.0f);
    kArm.pkJA->SetDofMask(0x38);
    kArm.pkJA->RecomputeWorld();
    std::vector<NiIKGoal*> kGoals = {kArm.spGoal};
    float afDeltas[3] = {0.1f, -0.2f, 0.25f};
    kArm.pkJA->ApplyDeltas(afDeltas, &kGoals);
    const NiMat3 kRot = kArm.pkJC->GetCachedRotation();
    const NiVec3 kPos = kArm.pkJC->GetCachedPosition();
    EXPECT_TRUE(kArm.pkJC->IsWorldValid());
    kArm.pkJA->RecomputeWorld();
    EXPECT_TRUE(NearMat(kRot, kArm.pkJC->GetCachedRotation(), 1e-5f));
    EXPECT_TRUE(NearVec(kPos, kArm.pkJC->GetCachedPosition(), 1e-5f));
}

TEST_F(IKTest, PreparationOrdersTheChainFromTheLargestIndex) {
    struct Case {
        uint32_t auiIndex[3];  // A, B, C
        uint32_t uiOrder;
        const char* pcExpected;  // targets in solving order
    };
    const Case aCases[] = {
        {{2, 1, 0}, NiIKMaster::ORDER_INCREASING, "ABC"},  // leaves to root increasing: reversed
        {{0, 1, 2}, NiIKMaster::ORDER_DECREASING, "CBA"},
        {{1, 2, 0}, NiIKMaster::ORDER_MIXED, "BAC"},
    };
    for (const Case& c : aCases) {
        Arm kArm(new NiIKCCDSolver, NiVec3(0, 2, 0));
        kArm.pkJA->m_uiChainIndex = c.auiIndex[0];
        kArm.pkJB->m_uiChainIndex = c.auiIndex[1];
        kArm.pkJC->m_uiChainIndex = c.auiIndex[2];
        kArm.spMaster->GetSolver()->Prepare(1.0f);
        EXPECT_EQ(kArm.spMaster->GetChainOrder(), c.uiOrder);
        std::string kOrder;
        for (NiIKController* pkJoint : kArm.spMaster->GetChain()) {
            kOrder += pkJoint == kArm.pkJA ? 'A' : (pkJoint == kArm.pkJB ? 'B' : 'C');
        }
        EXPECT_EQ(kOrder, c.pcExpected);
        // The goal is on its effector and on every joint above it.
        EXPECT_EQ(kArm.pkJA->GoalList().size(), 1u);
        EXPECT_EQ(kArm.pkJC->GoalList().size(), 1u);
    }
}

TEST_F(IKTest, BothSolversReachAReachableGoal) {
    for (int iSolver = 0; iSolver < 2; ++iSolver) {
        NiIKSolver* pkSolver = iSolver == 0 ? static_cast<NiIKSolver*>(new NiIKCCDSolver)
                                            : static_cast<NiIKSolver*>(new NiIKJtSolver);
        if (iSolver == 1) static_cast<NiIKJtSolver*>(pkSolver)->m_fGain = 0.3f;
        Arm kArm(pkSolver, NiVec3(1, 1, 0));
        kArm.Run(iSolver == 0 ? 5 : 60);
        EXPECT_LT(Distance(kArm.pkC->m_worldTranslate, NiVec3(1, 1, 0)), 0.01f)
            << "solver " << iSolver << " ends at (" << kArm.pkC->m_worldTranslate.x << ", "
            << kArm.pkC->m_worldTranslate.y << ")";
    }
}

TEST_F(IKTest, UnreachableGoalStretchesTheArmTowardsIt) {
    Arm kArm(new NiIKCCDSolver, NiVec3(0, 5, 0));
    kArm.Run(10);
    EXPECT_LT(Distance(kArm.pkC->m_worldTranslate, NiVec3(0, 2, 0)), 0.02f);
}

TEST_F(IKTest, LimitsHoldDuringSolving) {
    Arm kArm(new NiIKCCDSolver, NiVec3(-1, 1, 0));
    kArm.pkJB->m_ucLimitMask = 1u << 5;
    kArm.pkJB->m_afLower[5] = 0.0f;
    kArm.pkJB->m_afUpper[5] = 0.5f;
    kArm.Run(10);
    EXPECT_GE(kArm.Angle(kArm.pkB), -1e-4f);
    EXPECT_LE(kArm.Angle(kArm.pkB), 0.5f + 1e-4f);
}

TEST_F(IKTest, NothingMovesWithoutGoalsOrIterations) {
    {
        Arm kArm(new NiIKCCDSolver, NiVec3(0, 2, 0), false);
        kArm.Run(3);
        EXPECT_EQ(kArm.Angle(kArm.pkA), 0.0f);
        EXPECT_EQ(kArm.Angle(kArm.pkB), 0.0f);
    }
    {
        Arm kArm(new NiIKCCDSolver, NiVec3(0, 2, 0));
        kArm.spMaster->GetSolver()->m_iMaxIterations = 0;
        kArm.Run(3);
        EXPECT_EQ(kArm.Angle(kArm.pkA), 0.0f);
    }
}

TEST_F(IKTest, ANonIncrementalSolverStartsFromTheRestPose) {
    Arm kArm(new NiIKCCDSolver, NiVec3(0, 2, 0));
    kArm.spMaster->GetSolver()->m_bIncremental = false;
    kArm.spMaster->GetSolver()->m_iMaxIterations = 0;
    kArm.pkJA->m_kRestRotation.MakeZRotation(-0.25f);
    kArm.pkA->m_localRotate.MakeZRotation(-1.0f);
    kArm.Run(1);
    EXPECT_NEAR(kArm.Angle(kArm.pkA), 0.25f, 1e-6f);
}

TEST_F(IKTest, RecordsRoundTripAndCopiesCarryNoJoints) {
    Arm kArm(new NiIKJtSolver, NiVec3(1, 1, 0));
    kArm.spGoal->m_fPositionWeight = 3.0f;
    kArm.pkJB->m_afDamping[5] = 0.25f;
    kArm.pkJB->m_ucSoftLimitMask = 32;
    auto kLoaded = RoundTrip({kArm.spWorld});
    ASSERT_EQ(kLoaded.size(), 1u);
    EXPECT_TRUE(kLoaded[0]->IsEqualTo(kArm.spWorld));
    // The loaded chain solves like the original.
    auto* pkWorld = static_cast<NiNode*>(kLoaded[0].Get());
    auto* pkA = static_cast<NiNode*>(pkWorld->GetChildAt(1));
    auto* pkJA = static_cast<NiIKController*>(pkA->FirstController());
    ASSERT_NE(pkJA->GetMaster(), nullptr);
    EXPECT_TRUE(pkJA->GetMaster()->GetSolver()->IsExactly(&NiIKJtSolver::ms_kTypeRecord));
    EXPECT_EQ(pkJA->GetMaster()->GetRootController(), pkJA);
    auto* pkC = static_cast<NiNode*>(static_cast<NiNode*>(pkA->GetChildAt(0))->GetChildAt(0));
    auto* pkJC = static_cast<NiIKController*>(pkC->FirstController());
    ASSERT_NE(pkJC->GetGoal(), nullptr);
    EXPECT_EQ(pkJC->GetGoal()->GetEffector(), pkJC);
    EXPECT_EQ(pkJC->GetGoal()->GetGoalObject(), pkWorld->GetChildAt(0));

    NiRef<NiObject> spCopy = kArm.spWorld->MakeCopy();
    auto* pkCopyA = static_cast<NiNode*>(static_cast<NiNode*>(spCopy.Get())->GetChildAt(1));
    EXPECT_EQ(pkCopyA->FirstController(), nullptr);
}

}  // namespace
