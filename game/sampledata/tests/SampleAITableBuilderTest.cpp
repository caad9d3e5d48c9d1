// The computer pilots' tables of the generated tracks: one number per node of the racing line
// the game samples, slower and braked bends, full pace elsewhere, and the carburettor windows
// on straights.
#include "game/sampledata/SampleAITableBuilder.h"

#include "engine/animation/NiEngineRegistration.h"
#include "game/career/CTrackInfo.h"
#include "game/race/CRacingLine.h"
#include "game/race/KartPhysicsProperties.h"
#include "game/sampledata/SampleCircuitBuilder.h"
#include "game/sampledata/SampleCircuitLayout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Every layout's tables written by the builder into a folder of their own, removed at the end.
struct TablesFolder {
    explicit TablesFolder(const std::string& kTag)
        : m_kTop(fs::temp_directory_path() / (kTag + std::to_string(::getpid()))),
          m_kText(std::string(KART_SOURCE_DIR) + "/data/scripts/")
    {
        NiRegisterAllEngineClasses();
        fs::create_directories(m_kTop / "circuits");
        fs::create_directories(m_kTop / "scripts");
        m_bWritten = WriteAITables((m_kTop / "circuits").string(), (m_kTop / "scripts").string(),
                                   m_kText + "kartphysics/", m_kText + "physettings.cfg", m_kError);
    }
    ~TablesFolder() { fs::remove_all(m_kTop); }
    TablesFolder(const TablesFolder&) = delete;
    TablesFolder& operator=(const TablesFolder&) = delete;

    fs::path m_kTop;
    std::string m_kText;
    std::string m_kError;
    bool m_bWritten = false;
};

// A stadium of two 120 m straights and half circles of 12 m, a node every 4 m.
std::vector<NiVec3> Stadium(std::vector<bool>* pkOnStraight = nullptr)
{
    const float S = 120.0f, R = 12.0f, PI = 3.14159265f;
    const float L = 2.0f * S + 2.0f * PI * R;
    const int n = static_cast<int>(L / 4.0f);
    std::vector<NiVec3> k;
    for (int i = 0; i < n; ++i) {
        const float s = L * static_cast<float>(i) / static_cast<float>(n);
        bool bStraight = true;
        NiVec3 p;
        if (s < S) {
            p = NiVec3(R, 0, s);
        } else if (s < S + PI * R) {
            const float a = (s - S) / R;
            p = NiVec3(R * std::cos(a), 0, S + R * std::sin(a));
            bStraight = false;
        } else if (s < 2 * S + PI * R) {
            p = NiVec3(-R, 0, S - (s - S - PI * R));
        } else {
            const float a = PI + (s - 2 * S - PI * R) / R;
            p = NiVec3(R * std::cos(a), 0, R * std::sin(a));
            bStraight = false;
        }
        k.push_back(p);
        if (pkOnStraight)
            pkOnStraight->push_back(bStraight);
    }
    return k;
}

}  // namespace

TEST(SampleAITables, BendsAreSlowerAndBrakedForAndTheStraightsFlatOut)
{
    std::vector<bool> kStraight;
    const std::vector<NiVec3> kLine = Stadium(&kStraight);
    AIKartLimits kLimits;
    kLimits.m_fMaxSpeed = 26.0f;
    kLimits.m_fCornerGrip = 8.0f;
    kLimits.m_fBraking = 6.0f;
    const AITables t = ComputeAITables(kLine, kLimits);
    ASSERT_EQ(t.m_kIdealSpeed.size(), kLine.size());
    ASSERT_EQ(t.m_kThrottle.size(), kLine.size());
    const float fBend = std::sqrt(8.0f * 12.0f);
    bool bBraked = false;
    for (size_t i = 0; i < kLine.size(); ++i) {
        // Mid-bend: the bend's speed, never the brakes; mid-straight: full pace.
        const bool bMidBend = !kStraight[i] && !kStraight[(i + 4) % kLine.size()] &&
                              !kStraight[(i + kLine.size() - 4) % kLine.size()];
        if (bMidBend) {
            EXPECT_NEAR(t.m_kIdealSpeed[i], fBend, 0.5f) << i;
            EXPECT_GE(t.m_kThrottle[i], 0.0f) << i;
        }
        if (i >= 5 && i <= 12) {
            EXPECT_FLOAT_EQ(t.m_kIdealSpeed[i], 26.0f) << i;
            EXPECT_FLOAT_EQ(t.m_kThrottle[i], 1.0f) << i;
        }
        // The brakes come on at the end of a straight, before the bend.
        if (kStraight[i] && !kStraight[(i + 2) % kLine.size()] && t.m_kThrottle[i] < 0.0f)
            bBraked = true;
    }
    EXPECT_TRUE(bBraked);
    // Where the planned speed comes down, the node before brakes too: a pilot reads the node
    // nearest it, up to half a node before the braking begins.
    const size_t n = kLine.size();
    for (size_t j = 0; j < n; ++j) {
        if (t.m_kIdealSpeed[j] - t.m_kIdealSpeed[(j + 1) % n] > 0.5f) {
            EXPECT_LT(t.m_kThrottle[j], 0.0f) << j;
            EXPECT_LT(t.m_kThrottle[(j + n - 1) % n], 0.0f) << j;
        }
    }
    // With the kart's pull given, the speed out of a bend rises no faster than the pull takes
    // it, so the straight's first nodes are planned below the top speed, on full throttle.
    kLimits.m_fAcceleration = 4.0f;
    const AITables a = ComputeAITables(kLine, kLimits);
    for (size_t i = 0; i < kLine.size(); ++i) {
        const size_t j = (i + 1) % kLine.size();
        const float d = (kLine[j] - kLine[i]).Length();
        EXPECT_LE(a.m_kIdealSpeed[j] * a.m_kIdealSpeed[j], a.m_kIdealSpeed[i] * a.m_kIdealSpeed[i] + 2.0f * 4.0f * d + 1e-2f) << i;
    }
    EXPECT_LT(a.m_kIdealSpeed[5], 26.0f);
    EXPECT_FLOAT_EQ(a.m_kThrottle[5], 1.0f);
    // The straights get carburettor windows that keep off their ends.
    const auto kWindows = FindStraightWindows(kLine);
    ASSERT_EQ(kWindows.size(), 2u);
    for (const auto& w : kWindows) {
        EXPECT_LT(w.first, w.second);
        for (int i = w.first; i <= w.second; ++i)
            EXPECT_TRUE(kStraight[size_t(i)]) << i;
    }
}

TEST(SampleAITables, EveryRacedClassOfEveryLayoutGetsATableOfItsRacingLine)
{
    const TablesFolder kTables("ai-tables-");
    ASSERT_TRUE(kTables.m_bWritten) << kTables.m_kError;
    const fs::path& kTop = kTables.m_kTop;
    std::string kError;
    // The builder's line is the line a race samples from the layout's model.
    const CircuitParams kParams = MakeSiteCircuit(1, true);
    std::vector<NiVec3> kSampled;
    NiRef<NiNode> spModel = BuildCircuitModel(kParams);
    spModel->UpdateSubtree(0.0f);
    ASSERT_TRUE(CRacingLine::SampleRacingLine(spModel, kSampled, kError)) << kError;
    const std::vector<NiVec3> kNodes = CircuitRacingNodes(kParams);
    ASSERT_EQ(kSampled.size(), kNodes.size());
    for (size_t i = 0; i < kNodes.size(); i += 17)
        EXPECT_LT((kSampled[i] - kNodes[i]).Length(), 1e-3f) << i;
    for (int iSite = 0; iSite < TRACK_COUNT; ++iSite) {
        for (bool bLong : {false, true}) {
            const std::string kStem = (kTop / "circuits" / MakeSiteCircuit(iSite, bLong).m_kStem).string();
            const int n = static_cast<int>(CircuitRacingNodes(MakeSiteCircuit(iSite, bLong)).size());
            for (int c = 0; c < KART_CATEGORY_COUNT; ++c) {
                std::vector<float> kValues(size_t(n) + 1);
                const int iThrottles = CRacingLine::ReadTable(CRacingLine::ThrottleFile(kStem, c), n + 1, kValues.data());
                const int iSpeeds = CRacingLine::ReadTable(CRacingLine::IdealSpeedFile(kStem, c), n + 1, kValues.data());
                const int iExpected = GetTrackInfo(iSite)->InCategory[c] ? n : -1;
                EXPECT_EQ(iThrottles, iExpected) << kStem << " class " << c;
                EXPECT_EQ(iSpeeds, iExpected) << kStem << " class " << c;
            }
        }
    }
    // The carburettor windows load into the racing line's table.
    CRacingLine kLine;
    CCarburettorScript kScript(kLine.m_aaiCarburettor);
    for (auto& ai : kLine.m_aaiCarburettor)
        for (int& i : ai)
            i = -1;
    EXPECT_EQ(kScript.LoadFile((kTop / "scripts" / "IACarburator.txt").string().c_str(), false), SCRIPT_FILE_OK);
    int iWindows = 0;
    for (auto& ai : kLine.m_aaiCarburettor)
        for (int k = 0; k < 3; ++k)
            if (ai[2 * k] >= 0) {
                EXPECT_LE(ai[2 * k], ai[2 * k + 1]);
                ++iWindows;
            }
    EXPECT_GT(iWindows, 0);
}

// The 125cc and 250cc karts reach their speed on every layout they race on: each layout's
// tables plan the class speed, or nearly, along a stretch of a straight, not only at a node
// or two between bends (the shared layouts' wiggles leave the 125cc karts less room).
TEST(SampleAITables, EveryFastClassLayoutHasAStretchPlannedNearTheClassSpeed)
{
    struct Case {
        int iCategory;
        float fShare;   // of the class speed
        float fMetres;  // the stretch at least that fast
        int iLayouts;
    };
    const Case akCases[] = {{1, 0.9f, 15.0f, 14}, {2, 0.95f, 60.0f, 6}};
    const TablesFolder kTables("ai-tables-fast-");
    ASSERT_TRUE(kTables.m_bWritten) << kTables.m_kError;
    const fs::path& kTop = kTables.m_kTop;
    const std::string& kText = kTables.m_kText;
    for (const Case& c : akCases) {
        std::string kError;
        KartPhysicsProperties kKart;
        KartPropertyRequest kRequest;
        kRequest.m_iCategory = c.iCategory;
        kRequest.m_bAI = true;
        kRequest.m_kFolder = kText + "kartphysics/";
        ASSERT_TRUE(kKart.LoadProperties(kRequest, kError)) << kError;
        const float fNear = c.fShare * kKart.GetMaxSpeed();
        int iLayouts = 0;
        for (int iSite = 0; iSite < TRACK_COUNT; ++iSite) {
            if (!GetTrackInfo(iSite)->InCategory[c.iCategory])
                continue;
            for (bool bLong : {false, true}) {
                const CircuitParams kParams = MakeSiteCircuit(iSite, bLong);
                const std::vector<NiVec3> kNodes = CircuitRacingNodes(kParams);
                const int n = static_cast<int>(kNodes.size());
                std::vector<float> kSpeed(static_cast<size_t>(n));
                const std::string kStem = (kTop / "circuits" / kParams.m_kStem).string();
                ASSERT_EQ(CRacingLine::ReadTable(CRacingLine::IdealSpeedFile(kStem, c.iCategory), n, kSpeed.data()), n);
                // The longest run of nodes planned near the class speed, in metres, round the lap.
                float fLongest = 0.0f, fRun = 0.0f;
                for (int i = 0; i < 2 * n; ++i) {
                    const int a = i % n, b = (i + 1) % n;
                    const bool bNear = kSpeed[size_t(a)] >= fNear && kSpeed[size_t(b)] >= fNear;
                    fRun = bNear ? fRun + (kNodes[size_t(b)] - kNodes[size_t(a)]).Length() : 0.0f;
                    fLongest = std::max(fLongest, std::min(fRun, 1e4f));
                }
                EXPECT_GE(fLongest, c.fMetres) << kParams.m_kStem << " " << c.iCategory;
                ++iLayouts;
            }
        }
        EXPECT_EQ(iLayouts, c.iLayouts) << c.iCategory;
    }
}
