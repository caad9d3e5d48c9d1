// Track sectors: the sector file, sector finding, the visibility lists and the section
// nodes shown and hidden as the camera moves, and the files made when missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiStream.h"
#include "game/scene/CTrackScene.h"
#include "game/scene/nitools3/sectorizer/TSectorData.h"
#include "platform/win32/Win32Debug.h"

namespace fs = std::filesystem;

namespace {

// A square ring of four sectors around the origin, 4 units wide, each seeing its next two
// and its previous one.
const char* const kFourSectors =
    "SectionCount 4\n"
    "InnerPoints (<-8,0,-8>,<8,0,-8>,<8,0,8>,<-8,0,8>)\n"
    "OuterPoints (<-12,0,-12>,<12,0,-12>,<12,0,12>,<-12,0,12>)\n"
    "BasePoints ()\n"
    "MaxForwardSectorSize (3,3,3,3)\n"
    "MaxBackwardSectorSize (1,1,1,1)\n"
    "_NEXTSECTVAL (0,1,2,1,2,3,2,3,0,3,0,1)\n"
    "_NEXTSECTIND (3,3,3,3)\n"
    "_PREVSECTVAL (3,0,1,2)\n"
    "_PREVSECTIND (1,1,1,1)\n";

struct TrackSectorsTest : ::testing::Test {
    fs::path m_kDir;
    std::string m_kPath;
    NiRef<NiNode> m_spRoot = new NiNode();
    NiRef<NiNode> m_spCameraNode = new NiNode();

    void SetUp() override {
        NiRegisterAllEngineClasses();
        KartSetDebugOutputSink([](const char*) {});
        m_kDir = fs::temp_directory_path() /
                 ("track_sectors_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_kDir);
        fs::create_directories(m_kDir);
        m_kPath = (m_kDir / "ring").string();
        WriteModel(4);
    }
    void TearDown() override {
        KartSetDebugOutputSink(nullptr);
        fs::remove_all(m_kDir);
    }
    void WriteText(const std::string& kFile, const std::string& kText) {
        std::ofstream(kFile) << kText;
    }
    void WriteModel(int iSections) {
        NiRef<NiNode> spTrack = new NiNode();
        spTrack->AssignName("New Track Node");
        for (int i = 0; i < iSections; ++i) {
            NiNode* pkSection = new NiNode();
            pkSection->AssignName(("Section " + std::to_string(i)).c_str());
            // A second child keeps the section from being folded by the optimiser.
            pkSection->InsertChild(new NiNode());
            pkSection->InsertChild(new NiNode());
            spTrack->InsertChild(pkSection);
        }
        spTrack->InsertChild(new NiNode());
        NiStream kStream;
        kStream.AddTopLevelObject(spTrack);
        ASSERT_TRUE(kStream.SaveFile((m_kPath + "_S.NIF").c_str()));
    }
    void LoadTrack(CTrackScene& kTrack) {
        ASSERT_TRUE(kTrack.LoadModel(m_kPath, m_spRoot));
        kTrack.Load();
        kTrack.StartWith(nullptr, m_spCameraNode);
    }
    std::vector<bool> Shown(const CTrackScene& kTrack) {
        std::vector<bool> kShown;
        for (NiNode* pkSection : kTrack.GetSectionNodes())
            kShown.push_back(!pkSection->GetAppCulledFlag());
        return kShown;
    }
};

TEST_F(TrackSectorsTest, PointsInsideOutsideAndOnThePlanes) {
    WriteText(m_kPath + ".SECTO", kFourSectors);
    CTrackScene kTrack;
    LoadTrack(kTrack);
    ASSERT_EQ(kTrack.GetSectorCount(), 4);
    struct Case { NiVec3 p; int sector; } kCases[] = {
        {{0.0f, 0.0f, -10.0f}, 0},    // middle of the first side
        {{10.0f, 5.0f, 0.0f}, 1},     // height does not matter
        {{0.0f, 0.0f, 10.0f}, 2},
        {{-10.0f, 0.0f, 0.0f}, 3},
        {{0.0f, 0.0f, 0.0f}, 255},    // inside the ring's hole
        {{0.0f, 0.0f, -20.0f}, 255},  // beyond the outer edge
        {{0.0f, 0.0f, -8.0f}, 255},   // on the inner plane
        {{0.0f, 0.0f, -12.0f}, 255},  // on the outer plane
    };
    for (const Case& c : kCases)
        EXPECT_EQ(kTrack.FindSector(c.p, false), c.sector) << c.p.x << "," << c.p.z;
    // On the start plane of sector 1 (the diagonal through (8,-8) and (12,-12)).
    EXPECT_EQ(kTrack.FindSector(NiVec3(10.0f, 0.0f, -10.0f), false), 255);
}

TEST_F(TrackSectorsTest, SectionsFollowTheCameraRoundTheRing) {
    WriteText(m_kPath + ".SECTO", kFourSectors);
    CTrackScene kTrack;
    LoadTrack(kTrack);
    m_spCameraNode->m_localTranslate = NiVec3(0.0f, 0.0f, -10.0f);
    m_spCameraNode->UpdateSubtree(0.0f);
    kTrack.RequestSectorRecompute();
    kTrack.Update(0.0f);
    EXPECT_EQ(kTrack.GetCurrentSector(), 0);
    // Sector 0 sees 0, 1, 2 ahead and 3 behind (its backward size 1).
    EXPECT_EQ(Shown(kTrack), (std::vector<bool>{true, true, true, true}));
    kTrack.AdjustSectorSizes(-1, false);  // forward size 2: sector 2 goes
    EXPECT_EQ(Shown(kTrack), (std::vector<bool>{true, true, false, true}));
    EXPECT_TRUE(kTrack.IsSectorVisible(0, 3, false));
    EXPECT_FALSE(kTrack.IsSectorVisible(0, 2, false));

    // Moving on to sector 1 and round to sector 3, then across the ring's seam to 0.
    kTrack.TrackSector(NiVec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(kTrack.GetCurrentSector(), 1);
    EXPECT_EQ(Shown(kTrack), (std::vector<bool>{true, true, true, true}));
    kTrack.TrackSector(NiVec3(0.0f, 0.0f, 10.0f));
    kTrack.TrackSector(NiVec3(-10.0f, 0.0f, 0.0f));
    EXPECT_EQ(kTrack.GetCurrentSector(), 3);
    kTrack.TrackSector(NiVec3(0.0f, 0.0f, -10.0f));
    EXPECT_EQ(kTrack.GetCurrentSector(), 0);
    kTrack.TrackSector(NiVec3(-10.0f, 0.0f, 0.0f));  // backwards again
    EXPECT_EQ(kTrack.GetCurrentSector(), 3);

    // The changed size was written to the tuning file.
    CTrackScene kAgain;
    LoadTrack(kAgain);
    EXPECT_EQ(kAgain.GetForwardSizes()[0], 2);
}

TEST_F(TrackSectorsTest, MissingFilesAreWrittenAndAMissingSectorFileMeansNoSectors) {
    CTrackScene kTrack;
    LoadTrack(kTrack);
    EXPECT_EQ(kTrack.GetSectorCount(), 0);
    EXPECT_TRUE(fs::exists(m_kPath + ".SECTO"));
    EXPECT_TRUE(fs::exists(m_kPath + ".TUNE"));
    EXPECT_FALSE(fs::exists(m_kPath + ".SECTO.tmp"));
    EXPECT_EQ(kTrack.FindSector(NiVec3(0.0f, 0.0f, -10.0f), true), 255);
    kTrack.TrackSector(NiVec3(0.0f, 0.0f, -10.0f));
    kTrack.AdjustSectorSizes(1, true);
    EXPECT_FALSE(kTrack.IsSectorVisible(0, 0, false));
    // Every section of the model stays as it was.
    for (int i = 0; i < 4; ++i) {
        NiAVObject* pkSection = m_spRoot->FindObjectNamed(("Section " + std::to_string(i)).c_str());
        ASSERT_TRUE(pkSection);
        EXPECT_FALSE(pkSection->GetAppCulledFlag());
    }
}

TEST_F(TrackSectorsTest, DefaultListsAndTuningMadeFromThem) {
    // Ten sectors without visibility lists: each sees itself and the next two, and the
    // three before it.
    std::ostringstream kText;
    kText << "SectionCount 10\nInnerPoints (";
    for (int i = 0; i < 10; ++i)
        kText << (i ? "," : "") << "<" << 8 * std::cos(i * 0.6283f) << ",0," << 8 * std::sin(i * 0.6283f) << ">";
    kText << ")\nOuterPoints (";
    for (int i = 0; i < 10; ++i)
        kText << (i ? "," : "") << "<" << 12 * std::cos(i * 0.6283f) << ",0," << 12 * std::sin(i * 0.6283f) << ">";
    kText << ")\n";
    WriteText(m_kPath + ".SECTO", kText.str());
    WriteModel(10);
    WriteText(m_kPath + ".TUNE", "MaxForwardSectorSize (3,3,3,3,3,3,3,3,3,3)\nMaxBackwardSectorSize (0)\n");
    CTrackScene kTrack;
    LoadTrack(kTrack);
    std::vector<TSectorRecord>& kRecords = kTrack.GetSectorData().GetRecords();
    ASSERT_EQ(kRecords.size(), 10u);
    EXPECT_EQ(kRecords[0].m_kForward, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(kRecords[0].m_kBackward, (std::vector<int>{7, 8, 9}));
    // A backward size of 0 (and the ones missing from the short list) shows one entry at
    // least.
    kTrack.FindSector(NiVec3(10.0f * std::cos(0.3f), 0.0f, 10.0f * std::sin(0.3f)), true);
    EXPECT_EQ(kTrack.GetCurrentSector(), 0);
    EXPECT_TRUE(kTrack.IsSectorVisible(0, 7, false));
    EXPECT_FALSE(kTrack.IsSectorVisible(0, 8, false));
    EXPECT_FALSE(kTrack.IsSectorVisible(0, 5, false));
}

TEST_F(TrackSectorsTest, SectorNumbersOutsideTheTrackAreIgnored) {
    // Sector 0 lists sectors 9 and -1, which do not exist; sector 1's lists are empty and
    // are extended from the sector itself (its tuning sizes, made from the list lengths, are
    // 0 and raised to 1).
    WriteText(m_kPath + ".SECTO",
              "SectionCount 4\nInnerPoints (<-8,0,-8>,<8,0,-8>,<8,0,8>,<-8,0,8>)\n"
              "OuterPoints (<-12,0,-12>,<12,0,-12>,<12,0,12>,<-12,0,12>)\n"
              "_NEXTSECTVAL (0,9,1,2,3,0)\n_NEXTSECTIND (3,0,2,1)\n"
              "_PREVSECTVAL (-1,1,2)\n_PREVSECTIND (1,0,1,1)\n");
    CTrackScene kTrack;
    LoadTrack(kTrack);
    EXPECT_EQ(kTrack.GetSectorData().GetRecords()[1].m_kForward, (std::vector<int>{1}));
    EXPECT_EQ(kTrack.GetSectorData().GetRecords()[1].m_kBackward, (std::vector<int>{0}));
    kTrack.FindSector(NiVec3(0.0f, 0.0f, -10.0f), true);
    EXPECT_EQ(Shown(kTrack), (std::vector<bool>{true, true, false, false}));
    EXPECT_FALSE(kTrack.IsSectorVisible(0, 9, false));
    EXPECT_EQ(kTrack.GetTriangleCount(0), 0);
}

TEST_F(TrackSectorsTest, SizesAndSectorNumbersBeyondTheTrackAreBounded) {
    // Sector 0's forward list ends on the largest sector number a file can hold, and the
    // tuning asks for two thousand million entries: the lists grow to the track's four
    // sectors at most, stepping on from a sector of the track.
    WriteText(m_kPath + ".SECTO",
              "SectionCount 4\nInnerPoints (<-8,0,-8>,<8,0,-8>,<8,0,8>,<-8,0,8>)\n"
              "OuterPoints (<-12,0,-12>,<12,0,-12>,<12,0,12>,<-12,0,12>)\n"
              "_NEXTSECTVAL (0,2147483647,1,2,3,0)\n_NEXTSECTIND (2,1,2,1)\n"
              "_PREVSECTVAL (-2147483648,1,2,3)\n_PREVSECTIND (1,1,1,1)\n");
    WriteText(m_kPath + ".TUNE", "MaxForwardSectorSize (2000000000,3,3,3)\nMaxBackwardSectorSize (2000000000,1,1,1)\n");
    CTrackScene kTrack;
    LoadTrack(kTrack);
    const std::vector<TSectorRecord>& kRecords = kTrack.GetSectorData().GetRecords();
    EXPECT_EQ(kRecords[0].m_kForward, (std::vector<int>{0, 2147483647, 0, 1}));
    EXPECT_EQ(kRecords[0].m_kBackward, (std::vector<int>{-2147483648, 3, 2, 1}));
    EXPECT_EQ(kTrack.GetForwardSizes()[0], 4);
    // Raising a size by hand stops at the sector count too.
    kTrack.FindSector(NiVec3(0.0f, 0.0f, -10.0f), true);
    kTrack.AdjustSectorSizes(1, false);
    EXPECT_EQ(kTrack.GetForwardSizes()[0], 4);
}

TEST_F(TrackSectorsTest, NegativeSizesInTheTuningAreReadAsZero) {
    // The smallest int as a size: lowering it by hand (a debug key) must not step below it.
    WriteText(m_kPath + ".SECTO", kFourSectors);
    WriteText(m_kPath + ".TUNE",
              "MaxForwardSectorSize (-2147483648,-2,3,3)\nMaxBackwardSectorSize (-2147483648,1,-1,1)\n");
    CTrackScene kTrack;
    LoadTrack(kTrack);
    EXPECT_EQ(kTrack.GetForwardSizes(), (std::vector<int>{0, 0, 3, 3}));
    EXPECT_EQ(kTrack.GetBackwardSizes(), (std::vector<int>{0, 1, 0, 1}));
    kTrack.FindSector(NiVec3(0.0f, 0.0f, -10.0f), true);
    ASSERT_EQ(kTrack.GetCurrentSector(), 0);
    kTrack.AdjustSectorSizes(-1, false);
    kTrack.AdjustSectorSizes(-1, true);
    EXPECT_EQ(kTrack.GetForwardSizes()[0], 0);
    EXPECT_EQ(kTrack.GetBackwardSizes()[0], 0);
}

TEST_F(TrackSectorsTest, DamagedSectorFilesFailTheLoad) {
    const char* const kBad[] = {
        // Counts that do not add up to the values.
        "SectionCount 2\nInnerPoints (<0,0,0>,<1,0,0>)\nOuterPoints (<0,0,1>,<1,0,1>)\n"
        "_NEXTSECTVAL (0,1)\n_NEXTSECTIND (2,5)\n_PREVSECTVAL (1,0)\n_PREVSECTIND (1,1)\n",
        // Different numbers of forward and backward lists.
        "SectionCount 2\nInnerPoints (<0,0,0>,<1,0,0>)\nOuterPoints (<0,0,1>,<1,0,1>)\n"
        "_NEXTSECTVAL (0,1)\n_NEXTSECTIND (1,1)\n_PREVSECTVAL (1)\n_PREVSECTIND (1)\n",
        // A negative length.
        "SectionCount 1\nInnerPoints (<0,0,0>)\nOuterPoints (<0,0,1>)\n"
        "_NEXTSECTVAL ()\n_NEXTSECTIND (-1)\n_PREVSECTVAL ()\n_PREVSECTIND (1)\n",
        // A line that does not parse.
        "SectionCount many\n",
    };
    for (const char* pcText : kBad) {
        WriteText(m_kPath + ".SECTO", pcText);
        CTrackScene kTrack;
        EXPECT_FALSE(kTrack.LoadModel(m_kPath, m_spRoot)) << pcText;
        EXPECT_FALSE(kTrack.GetSectorData().GetError().empty());
        EXPECT_EQ(m_spRoot->GetChildCount(), 0u);
    }
    // A section count beyond the points uses only the sectors the points describe.
    WriteText(m_kPath + ".SECTO",
              "SectionCount 200\nInnerPoints (<-8,0,-8>,<8,0,-8>,<8,0,8>,<-8,0,8>)\n"
              "OuterPoints (<-12,0,-12>,<12,0,-12>,<12,0,12>,<-12,0,12>)\n");
    CTrackScene kTrack;
    LoadTrack(kTrack);
    EXPECT_EQ(kTrack.GetSectorCount(), 4);
    EXPECT_EQ(kTrack.FindSector(NiVec3(-10.0f, 0.0f, 0.0f), false), 3);
}

}  // namespace

namespace {

TEST(RainZoneTest, CoveredStretchesStopTheRain) {
    const struct { int track; bool long_; int node; bool covered; } kRows[] = {
        {1, true, 44, true},   {1, true, 47, true},   {1, true, 48, false}, {1, false, 45, false},
        {2, true, 62, true},   {2, true, 64, false},  {2, true, 69, true},  {2, false, 37, true},
        {4, true, 54, true},   {4, false, 50, false}, {5, true, 136, true}, {5, false, 105, true},
        {5, false, 106, false}, {8, false, 41, true}, {8, false, 52, true}, {8, false, 53, false},
        {8, true, 45, false},  {3, true, 45, false},  {1, true, -1, false},
    };
    for (const auto& r : kRows)
        EXPECT_EQ(IsUnderCover(r.track, r.long_, r.node), r.covered) << r.track << " " << r.node;
}

}  // namespace
