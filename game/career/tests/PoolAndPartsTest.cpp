// The computer pilots' class groups and the fitting of kart parts.
#include "game/career/CAIContestantPool.h"
#include "game/career/KartRecord.h"
#include "game/career/tests/CareerTestSupport.h"
#include "platform/win32/Crt.h"

#include <algorithm>

using namespace career_test;

namespace {

class PoolTest : public CareerTest {
protected:
    void SetUp() override
    {
        CareerTest::SetUp();
        LoadPilots(26);
    }
    static std::vector<int> Group(const CAIContestantPool& kPool, int iGroup)
    {
        return std::vector<int>(kPool.m_aaiGroupLists[iGroup], kPool.m_aaiGroupLists[iGroup] + kPool.GroupCount(iGroup));
    }
    static int CountInGroup(const CAIContestantPool& kPool, int iGroup)
    {
        return static_cast<int>(std::count_if(kPool.m_kEntries.begin(), kPool.m_kEntries.end(),
                                              [&](const CAIPoolEntry& k) { return k.m_ucGroup == iGroup; }));
    }
};

class FittingTest : public CareerTest {
protected:
    void SetUp() override
    {
        CareerTest::SetUp();
        InitPartCatalogue();
    }
};

} // namespace

TEST_F(PoolTest, GroupsAfterAReset)
{
    CAIContestantPool kPool;
    ASSERT_EQ(kPool.PilotCount(), 26);
    kPool.ResetGroups();
    kPool.BuildGroupLists();
    EXPECT_EQ(Group(kPool, 0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Group(kPool, 1), (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(Group(kPool, 2), (std::vector<int>{15, 16, 17, 18, 19, 20, 21, 22}));
    EXPECT_EQ(kPool.m_kEntries[25].m_ucGroup, POOL_OUTSIDE);
    EXPECT_FLOAT_EQ(kPool.m_kEntries[20].m_fExperience, 0.20f);
}

TEST_F(PoolTest, PromotionsAndRelegationsKeepTheGroupSizes)
{
    CAIContestantPool kPool;
    kPool.ResetGroups();
    kPool.BuildGroupLists();
    kPool.ClearUsed();
    // The 250cc winner stays where he is.
    kPool.SwapIntoGroup(15, 2);
    EXPECT_EQ(kPool.m_kEntries[15].m_ucGroup, 2);
    EXPECT_EQ(kPool.m_kUsed[15], 1);
    // A promotion exchanges with an unmoved pilot of the group above.
    CrtSrand(5);
    kPool.SwapIntoGroup(7, 1);
    EXPECT_EQ(kPool.m_kEntries[7].m_ucGroup, 2);
    EXPECT_EQ(CountInGroup(kPool, 1), 8);
    EXPECT_EQ(CountInGroup(kPool, 2), 8);
    // Relegated from group 0: a pilot from outside takes the place.
    kPool.MovePilot(0, 0);
    EXPECT_EQ(kPool.m_kEntries[0].m_ucGroup, POOL_OUTSIDE);
    EXPECT_EQ(CountInGroup(kPool, 0), 7);
    EXPECT_EQ(CountInGroup(kPool, POOL_OUTSIDE), 3);
    // With nobody left outside, nothing changes.
    for (CAIPoolEntry& kEntry : kPool.m_kEntries)
        if (kEntry.m_ucGroup == POOL_OUTSIDE)
            kEntry.m_ucGroup = 1;
    kPool.MovePilot(1, 0);
    EXPECT_EQ(kPool.m_kEntries[1].m_ucGroup, 0);
}

TEST_F(PoolTest, AMovedPilotIsNotTakenTwice)
{
    CAIContestantPool kPool;
    kPool.ResetGroups();
    kPool.BuildGroupLists();
    kPool.ClearUsed();
    // Every pilot of group 2 but position 4 has moved: the draw lands on position 4.
    for (int b = 0; b < 7; ++b)
        if (b != 4)
            kPool.m_kUsed[kPool.m_aaiGroupLists[2][b]] = 1;
    for (unsigned uiSeed = 1; uiSeed < 20; ++uiSeed) {
        CAIContestantPool kCopy = kPool;
        CrtSrand(uiSeed);
        kCopy.SwapIntoGroup(8, 1);
        EXPECT_EQ(kCopy.m_kEntries[19].m_ucGroup, 1) << uiSeed;
        EXPECT_EQ(kCopy.m_kEntries[8].m_ucGroup, 2) << uiSeed;
    }
    // After the player moved up to 125cc, one pilot of group 1 goes down.
    kPool.SetGroup(1);
    EXPECT_EQ(kPool.m_kEntries[14].m_ucGroup, 0);
    EXPECT_EQ(kPool.m_kUsed[14], 1);
}

TEST_F(PoolTest, ExperienceGrowsToTheCap)
{
    CAIContestantPool kPool;
    kPool.ResetGroups();
    kPool.BuildGroupLists();
    for (int i = 0; i < 200; ++i)
        kPool.GrowExperience(1, 0.05f);
    EXPECT_FLOAT_EQ(kPool.m_kEntries[7].m_fExperience, POOL_EXPERIENCE_MAX);
    EXPECT_FLOAT_EQ(kPool.m_kEntries[13].m_fExperience, POOL_EXPERIENCE_MAX);
    // The eighth listed pilot does not grow.
    EXPECT_FLOAT_EQ(kPool.m_kEntries[14].m_fExperience, 0.14f);
}

TEST_F(PoolTest, BadGroupBytesAndOverfullGroupsStayInBounds)
{
    CAIContestantPool kPool;
    kPool.ResetGroups();
    // As a saved game might hold them: an unknown group byte and a group of eleven.
    kPool.m_kEntries[3].m_ucGroup = 7;
    for (int i = 23; i < 26; ++i)
        kPool.m_kEntries[i].m_ucGroup = 2;
    kPool.m_aiClassToGroup[1] = 9;
    kPool.BuildGroupLists();
    EXPECT_EQ(kPool.GroupCount(0), 6);
    EXPECT_EQ(kPool.GroupCount(2), POOL_GROUP_SIZE);
    EXPECT_EQ(kPool.GroupOfClass(1), -1);
    kPool.ClearUsed();
    kPool.SwapIntoGroup(8, 1);
    kPool.MovePilot(8, 1);
    kPool.GrowExperience(1, 0.5f);
    EXPECT_EQ(kPool.m_kEntries[8].m_ucGroup, 1);
    kPool.SwapIntoGroup(99, 0);
    kPool.MovePilot(-1, 2);
}

TEST_F(FittingTest, FullFitTakesTheClassDefaults)
{
    struct Case {
        int iClass;
        float fFront, fRear;
        int iEngine, iFrame;
    };
    const Case akCases[] = {{0, 0.0f, 100.0f, 3, 9}, {1, 50.0f, 50.0f, 4, 10}, {2, 50.0f, 50.0f, 5, 11}};
    for (const Case& kCase : akCases) {
        KartRecord kRecord;
        kRecord.FrontTorsionPipe = true;
        kRecord.SpareEngines.push_back(GetEnginePrototype(0));
        kRecord.FitParts(kCase.iClass, true);
        EXPECT_EQ(kRecord.FrontBrake.Percent, kCase.fFront) << kCase.iClass;
        EXPECT_EQ(kRecord.RearBrake.Percent, kCase.fRear) << kCase.iClass;
        EXPECT_EQ(kRecord.Engine.KartPartId, kCase.iEngine);
        EXPECT_EQ(kRecord.Frame.KartPartId, kCase.iFrame);
        EXPECT_EQ(kRecord.FrontTires.KartPartId, PART_HARD_TIRES);
        EXPECT_EQ(kRecord.Crown.NbTeeths, 81);
        EXPECT_FALSE(kRecord.FrontTorsionPipe);
        EXPECT_EQ(kRecord.SpareEngines.size(), 1u);
    }
}

TEST_F(FittingTest, RefitKeepsTheAdjustments)
{
    KartRecord kRecord;
    kRecord.FitParts(0, true);
    kRecord.FrontTires.Pressure = 0.8f;
    kRecord.FrontTires.Damage = 40.0f;
    kRecord.FrontTires.Price = 1;
    kRecord.RearBrake.Percent = 70.0f;
    kRecord.Frame.WheelSpacingFront = 1100.0f;
    kRecord.Frame.Rigidity = 20.0f;
    kRecord.Frame.Damage = 30.0f;
    kRecord.FitParts(1, false);
    EXPECT_EQ(kRecord.FrontTires.Pressure, 0.8f);
    EXPECT_EQ(kRecord.FrontTires.Damage, 0.0f);
    EXPECT_EQ(kRecord.FrontTires.Price, GetTirePrototype(0).Price);
    EXPECT_EQ(kRecord.RearBrake.Percent, 70.0f);
    EXPECT_EQ(kRecord.FrontBrake.Percent, 0.0f);
    EXPECT_EQ(kRecord.RearBrake.KartPartId, 7);
    EXPECT_EQ(kRecord.Frame.WheelSpacingFront, 1100.0f);
    EXPECT_EQ(kRecord.Frame.Rigidity, 20.0f);
    EXPECT_EQ(kRecord.Frame.Damage, 0.0f);
    EXPECT_EQ(kRecord.Frame.KartPartId, 10);
    EXPECT_EQ(kRecord.Frame.RepairCost, 997);
}

TEST_F(FittingTest, PartsMoveBetweenKartAndStock)
{
    KartRecord kRecord;
    kRecord.FitParts(2, true);
    kRecord.StoreTires(true, false);
    kRecord.StoreBrakes(false, true);
    kRecord.StoreEngine();
    kRecord.StoreFrame();
    kRecord.StoreCrown();
    EXPECT_EQ(kRecord.SpareFrontTires.size(), 1u);
    EXPECT_TRUE(kRecord.SpareRearTires.empty());
    EXPECT_EQ(kRecord.SpareRearBrakes.size(), 1u);
    EXPECT_EQ(kRecord.SpareEngines.at(0).KartPartId, 5);
    EXPECT_EQ(kRecord.SpareFrames.size(), 1u);
    EXPECT_EQ(kRecord.SpareCrowns.at(0).NbTeeths, 81);
    kRecord.FrontTorsionPipe = true;
    kRecord.RemoveTorsionPipes(true, true);
    EXPECT_FALSE(kRecord.FrontTorsionPipe);
    EXPECT_EQ(kRecord.BackFrontTorsionPipeCount, 1);
    EXPECT_EQ(kRecord.BackBackTorsionPipeCount, 0);
    CTirePart kRain = GetTirePrototype(2);
    kRain.Pressure = 2.0f;
    kRecord.RearTires.Pressure = 1.2f;
    kRecord.CopySetup(kRain, false, true);
    EXPECT_EQ(kRecord.RearTires.KartPartId, 2);
    EXPECT_EQ(kRecord.RearTires.Pressure, 1.2f);
    EXPECT_EQ(kRecord.FrontTires.KartPartId, 0);
    CBrakePart kBrake = GetBrakePrototype(0);
    kBrake.Percent = 10.0f;
    kRecord.InstallBrakes(kBrake, true, false);
    EXPECT_EQ(kRecord.FrontBrake.KartPartId, 6);
    EXPECT_EQ(kRecord.FrontBrake.Percent, 50.0f);
}
