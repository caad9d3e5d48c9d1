// The racing line: sampling the track's path, curve classes, the AI tables' reading rules,
// the finish point, the carburettor keys and the distance to a border.
#include "game/race/tests/AIOvalRace.h"
#include "game/race/tests/RaceTestSupport.h"

#include <gtest/gtest.h>

using namespace ai_test;

namespace {

// A racing line of n points round a circle of radius R (metres), one node a second.
std::vector<NiVec3> Circle(int n, float R)
{
    std::vector<NiVec3> k;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(n);
        k.push_back(NiVec3(R * std::cos(a), 0.0f, R * std::sin(a)));
    }
    return k;
}

NiRef<NiNode> SceneWithPath(const std::vector<NiVec3>& kPoints, float fDuration)
{
    NiRef<NiNode> spRoot = new NiNode();
    auto* pkLine = new NiNode();
    pkLine->AssignName("position depart 01");
    if (!kPoints.empty())
        AttachPath(pkLine, kPoints, fDuration);
    spRoot->InsertChild(pkLine);
    spRoot->UpdateSubtree(0.0f);
    return spRoot;
}

// The racing line loaded from a scene for a class, reading the tables of the stem.
bool LoadLine(CRacingLine& r, NiAVObject* pkRoot, const std::string& kStem = "", int iCategory = 1,
              const std::string& kCarburettor = "none.txt")
{
    CRacingLineSetup s;
    s.m_pkSceneRoot = pkRoot;
    s.m_kTableStem = kStem;
    s.m_iKartCategory = iCategory;
    s.m_fKartMaxSpeed = 25.0f;
    s.m_kCarburettorFile = kCarburettor;
    return r.Load(s);
}

}  // namespace

TEST(CRacingLine, SamplesThePathOneNodeASecondAndRefusesUnusablePaths)
{
    CRacingLine r;
    // A path lasting 57.9 s: 57 nodes at 0 ... 56 s.
    NiRef<NiNode> spRoot = SceneWithPath(Circle(57, 40.0f), 57.9f);
    ASSERT_TRUE(LoadLine(r, spRoot));
    ASSERT_EQ(r.m_kNodes.size(), 57u);
    EXPECT_NEAR(r.m_kNodes[0].m_kPosition.y, CRacingLine::NODE_RAISE, 1e-5f);
    EXPECT_NEAR(r.m_kPositions[0].y, 0.0f, 1e-5f);
    // Without the finish marker the finish is taken at node 1.
    EXPECT_NEAR((r.m_kFinishPoint - r.m_kNodes[1].m_kPosition).Length(), 0.0f, 1e-4f);

    struct Case {
        const char* pcName;
        NiRef<NiNode> spRoot;
    } akCases[] = {
        {"no path node", new NiNode()},
        {"no animation", SceneWithPath({}, 0.0f)},
        {"shorter than four nodes", SceneWithPath(Circle(3, 10.0f), 3.5f)},
        {"far too long", SceneWithPath(Circle(8, 10.0f), 1e9f)},
    };
    for (Case& c : akCases) {
        DebugCapture kLog;
        EXPECT_FALSE(LoadLine(r, c.spRoot)) << c.pcName;
        EXPECT_FALSE(r.HasLine()) << c.pcName;
        EXPECT_EQ(r.FindClosestNode(NiVec3(1.0f, 0.0f, 1.0f)), 0) << c.pcName;
        EXPECT_NE(kLog.Text().find("LOAD ERROR"), std::string::npos) << c.pcName;
    }
}

TEST(CRacingLine, CurveClassesStartAtTheThresholds)
{
    struct Case {
        float fCurvature;
        int iSide, iClass;
    } akCases[] = {
        {0.0f, 1, 0},   {0.0499f, 0, 0}, {0.05f, 1, 2}, {0.05f, 0, 1},   {0.1199f, 1, 2},
        {0.12f, 1, 4},  {0.12f, 0, 3},   {CRacingLine::FAR, 0, 3}, {NAN, 1, 0},
    };
    for (const Case& c : akCases)
        EXPECT_EQ(CRacingLine::CurveClass(c.fCurvature, c.iSide), c.iClass) << c.fCurvature << " " << c.iSide;

    // A circle of radius 10 m turns sharply at every node; one of 40 m gently.
    CRacingLine r;
    r.SetNodePositions(Circle(64, 5.0f));
    r.ComputeCurvature(nullptr);
    EXPECT_GE(r.m_kNodes[3].m_aiCurveClass[1], 3);
    r.SetNodePositions(Circle(64, 10.0f));
    r.ComputeCurvature(nullptr);
    EXPECT_TRUE(r.m_kNodes[3].m_aiCurveClass[1] == 1 || r.m_kNodes[3].m_aiCurveClass[1] == 2);
    r.SetNodePositions(Circle(64, 40.0f));
    r.ComputeCurvature(nullptr);
    EXPECT_EQ(r.m_kNodes[3].m_aiCurveClass[1], 0);
    // A line straight everywhere (a circle far too large to bend): the next curve of each
    // node is the node before it.
    r.SetNodePositions(Circle(10, 10000.0f));
    r.ComputeCurvature(nullptr);
    EXPECT_EQ(r.m_kNodes[0].m_iNextCurve, 9);
    EXPECT_EQ(r.m_kNodes[4].m_iNextCurve, 3);
}

TEST(CRacingLine, TablesGiveAtMostOneNumberANodeAndDefaultsForTheRest)
{
    TempFolder kFolder;
    const std::string kStem = kFolder.Path() + "layout";
    NiRef<NiNode> spRoot = SceneWithPath(Circle(6, 5.0f), 6.0f);
    struct Case {
        const char* pcName;
        const char* pcThrottle;  // null: no file
        const char* pcSpeeds;
        std::vector<float> kThrottle, kSpeed;  // expected; NAN: the default
    } akCases[] = {
        {"whole tables", "0.1 0.2 0.3 0.4 0.5 0.6\n", "1\n2\n3\n4\n5\n6\n", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f},
         {1, 2, 3, 4, 5, 6}},
        {"numbers beyond the nodes", "0 0 0 0 0 0 0.9 0.9", "7 7 7 7 7 7 7 7 7", {0, 0, 0, 0, 0, 0},
         {7, 7, 7, 7, 7, 7}},
        {"short tables", "0.5 0.5", "3", {0.5f, 0.5f, NAN, NAN, NAN, NAN}, {3, NAN, NAN, NAN, NAN, NAN}},
        {"a word ends the table", "0.5 x 0.5 0.5 0.5 0.5", "2 2 2e nan 2 2", {0.5f, NAN, NAN, NAN, NAN, NAN},
         {2, 2, NAN, NAN, NAN, NAN}},
        {"not finite", "inf 1 1 1 1 1", "1e50 1 1 1 1 1", {NAN, NAN, NAN, NAN, NAN, NAN}, {NAN, NAN, NAN, NAN, NAN, NAN}},
        {"no files", nullptr, nullptr, {NAN, NAN, NAN, NAN, NAN, NAN}, {NAN, NAN, NAN, NAN, NAN, NAN}},
    };
    for (const Case& c : akCases) {
        std::filesystem::remove(CRacingLine::ThrottleFile(kStem, 1));
        std::filesystem::remove(CRacingLine::IdealSpeedFile(kStem, 1));
        if (c.pcThrottle)
            std::ofstream(CRacingLine::ThrottleFile(kStem, 1)) << c.pcThrottle;
        if (c.pcSpeeds)
            std::ofstream(CRacingLine::IdealSpeedFile(kStem, 1)) << c.pcSpeeds;
        CRacingLine r;
        ASSERT_TRUE(LoadLine(r, spRoot, kStem, 1));
        for (int i = 0; i < 6; ++i) {
            const CRacingLineNode& k = r.m_kNodes[size_t(i)];
            // Defaults: full throttle, a touch of brake where the segment ends sharply; the
            // kart's top speed.
            const float fThrottle = k.m_aiCurveClass[2] >= 3 ? -0.1f : 1.0f;
            EXPECT_FLOAT_EQ(k.m_fThrottle, std::isnan(c.kThrottle[size_t(i)]) ? fThrottle : c.kThrottle[size_t(i)])
                << c.pcName << " node " << i;
            EXPECT_FLOAT_EQ(k.m_fIdealSpeed, std::isnan(c.kSpeed[size_t(i)]) ? 25.0f : c.kSpeed[size_t(i)])
                << c.pcName << " node " << i;
        }
    }
    EXPECT_EQ(CRacingLine::ThrottleFile("a/b", 2), "a/b_e250cc_AIThrottle.dat");
    EXPECT_EQ(CRacingLine::IdealSpeedFile("a/b", 0), "a/b_e100cc_IdealSpeeds.dat");
}

TEST(CRacingLine, CarburettorKeysFillTheirBlocksAndAFaultyFileKeepsWhatItGave)
{
    TempFolder kFolder;
    NiRef<NiNode> spRoot = SceneWithPath(Circle(8, 10.0f), 8.0f);
    const std::string kFile = kFolder.Write("IACarburator.txt",
                                            "; windows\nCarburator.Germany.Short.Off.3 17\n"
                                            "Carburator.France.Long.On.1 4\nCarburator.Canada.Long.Off.2 9\n"
                                            "Nonsense.Key 3\nCarburator.Asia.Short.On.1 5\n");
    DebugCapture kLog;
    CRacingLine r;
    ASSERT_TRUE(LoadLine(r, spRoot, "", 0, kFile));
    EXPECT_EQ(r.m_aaiCarburettor[0][5], 17);
    EXPECT_EQ(r.m_aaiCarburettor[19][0], 4);
    EXPECT_EQ(r.m_aaiCarburettor[7][3], 9);
    // Everything after the line that cannot be read stays empty.
    EXPECT_EQ(r.m_aaiCarburettor[10][0], -1);
    EXPECT_NE(kLog.Text().find("LOAD ERROR"), std::string::npos);
    int iSet = 0;
    for (auto& ai : r.m_aaiCarburettor)
        for (int i : ai)
            iSet += i != -1;
    EXPECT_EQ(iSet, 3);
}

TEST(CRacingLine, SignedDistanceToABorderAndBordersBySide)
{
    // A square of side 20 round the origin, counter-clockwise seen with x right and z up.
    const NiVec3 akSquare[4] = {NiVec3(-10, 0, -10), NiVec3(10, 0, -10), NiVec3(10, 0, 10), NiVec3(-10, 0, 10)};
    struct Case {
        NiVec3 kPoint;
        float fDistance;
    } akCases[] = {
        {NiVec3(0, 0, -8), 2.0f},     // inside, near the first edge
        {NiVec3(0, 0, -13), -3.0f},   // outside the same edge
        {NiVec3(8, 0, 8), 2.0f},      // inside a corner
        {NiVec3(13, 0, 14), -5.0f},   // outside a corner: the distance to the vertex
    };
    for (const Case& c : akCases) {
        int iHint = -1;
        EXPECT_NEAR(SignedDistanceToPolyline(c.kPoint, 4, akSquare, iHint), c.fDistance, 1e-4f)
            << c.kPoint.x << " " << c.kPoint.z;
        // The hint of a far vertex walks to the nearest one.
        iHint = 2;
        EXPECT_NEAR(SignedDistanceToPolyline(c.kPoint, 4, akSquare, iHint), c.fDistance, 1e-4f);
    }
    int iHint = 0;
    EXPECT_EQ(SignedDistanceToPolyline(NiVec3(), 0, nullptr, iHint), 0.0f);
    // Every vertex as far from the point (the centre of a circle of vertices): the walk
    // ends after one round.
    const std::vector<NiVec3> kRing = Circle(12, 5.0f);
    iHint = 3;
    EXPECT_NEAR(std::fabs(SignedDistanceToPolyline(NiVec3(), 12, kRing.data(), iHint)), 5.0f * std::cos(PI / 12.0f),
                1e-3f);

    // Borders: the first is the one on the positive side of node 0's perpendicular.
    CRacingLine r;
    Oval o;
    r.SetNodePositions(o.Line(0.0f, 4.0f));
    r.ComputeCurvature(nullptr);
    const std::vector<NiVec3> kInside = o.Line(o.W, 1.0f), kOutside = o.Line(-o.W, 1.0f);
    r.SetBorders(kInside, kOutside);
    const bool bInsideFirst = r.m_kFirstBorder[0] == kInside[0];
    r.SetBorders(kOutside, kInside);
    EXPECT_EQ(r.m_kFirstBorder[0] == kInside[0], bInsideFirst);
    r.ComputeBorderDistances();
    EXPECT_NEAR(r.m_kNodes[0].m_fFirstBorderDistance, o.W, 0.05f);
    EXPECT_NEAR(r.m_kNodes[0].m_fSecondBorderDistance, o.W, 0.05f);
}
