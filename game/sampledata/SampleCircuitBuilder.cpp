#include "game/sampledata/SampleCircuitBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/animation/NiPathController.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiMat3.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/geometry/NiTriShape.h"
#include "game/career/CTrackInfo.h"
#include "game/scene/CTrackEnvironment.h"
#include "game/sampledata/SampleImageBuilder.h"
#include "game/sampledata/SampleTrackBuilder.h"
#include "game/scene/nitools3/sectorizer/TSectorData.h"
#include "game/shell/Anything.h"

namespace {

constexpr float PI = 3.14159265f;
constexpr float RACING_NODE_STEP = 4.0f;  // metres between racing-line nodes
// A corner's kerb across (m): its width, the width of its level top from the road's edge,
// the top's height and the outer edge's. The race lifts the kerbs' collision 3 cm over the
// drawn mesh, so the wheels meet no edge of a kerb more than 4 cm over the road or verge, and
// a wheel rolls onto an edge that low from any side (a higher one stopped a kart coming back
// from the verge dead, or kicked up a wheel meeting the start of a kerb at speed); beyond
// its level top the kerb slopes down under the verge.
constexpr float KERB_WIDTH = 1.2f;
constexpr float KERB_LEVEL = 0.6f;
constexpr float KERB_TOP = 0.01f;
constexpr float KERB_OUTER = -0.02f;

int RacingNodeCount(float fLength)
{
    return std::max(8, static_cast<int>(std::lround(fLength / RACING_NODE_STEP)));
}
constexpr int FORWARD_SECTORS = 10;
constexpr int BACKWARD_SECTORS = 3;
constexpr int MAX_KERBS = 34;

SampleColour Colour(const NiRgb& k, float fScale = 1.0f, float fAlpha = 1.0f)
{
    return SampleRgb(k.r * fScale, k.g * fScale, k.b * fScale, fAlpha);
}

// ---------------------------------------------------------------- textures

struct TrackTextures {
    NiRef<NiImage> m_spRoad, m_spGround, m_spKerb, m_spWall, m_spSky, m_spClouds, m_spSun,
        m_spTree, m_spWater, m_spLine, m_spRoof, m_spChecker, m_spWaterfall, m_spBanner;
};

NiImage* ImageOf(const SampleCanvas& kCanvas, bool bAlpha)
{
    auto* pkImage = new NiImage();
    pkImage->SetRawData(kCanvas.ToRaw(bAlpha));
    pkImage->SetSize(kCanvas.Width(), kCanvas.Height());
    pkImage->SetPrefTexFormat(NiImage::TEX_DEFAULT);
    return pkImage;
}

SampleCanvas WaterfallFrame(int iFrame)
{
    // Falling streaks that move down a quarter of a streak per frame.
    SampleCanvas kCanvas(32, 64, SampleRgb(0.55f, 0.7f, 0.85f, 0.75f));
    for (int x = 0; x < 32; ++x) {
        const float fPhase = SampleHash(31, x) * 64.0f;
        for (int y = 0; y < 64; ++y) {
            const float v = std::fmod(y + fPhase - iFrame * 4.0f + 640.0f, 16.0f) / 16.0f;
            const float f = 0.75f + 0.35f * v;
            kCanvas.Set(x, y, SampleRgb(0.55f * f + 0.2f * v, 0.7f * f + 0.2f * v, 0.85f * f + 0.15f * v,
                                        0.6f + 0.3f * v));
        }
    }
    return kCanvas;
}

TrackTextures MakeTextures(const CircuitParams& p)
{
    TrackTextures t;
    const uint32_t uiSeed = static_cast<uint32_t>(p.m_iSite * 2 + (p.m_bLong ? 1 : 0));
    {
        SampleCanvas k(64, 64, Colour(p.m_kRoad));
        k.Noise(uiSeed + 1, 0.25f, 8);
        k.FillRect(1, 0, 3, 64, SampleRgb(0.95f, 0.95f, 0.95f));
        k.FillRect(61, 0, 63, 64, SampleRgb(0.95f, 0.95f, 0.95f));
        t.m_spRoad = ImageOf(k, false);
    }
    {
        SampleCanvas k(64, 64, Colour(p.m_kGround));
        k.Noise(uiSeed + 2, 0.45f, 8);
        t.m_spGround = ImageOf(k, false);
    }
    {
        SampleCanvas k(32, 8, Colour(p.m_kKerbA));
        k.FillRect(0, 0, 16, 8, Colour(p.m_kKerbB));
        t.m_spKerb = ImageOf(k, false);
    }
    {
        SampleCanvas k(32, 16, Colour(p.m_kWall));
        for (int y = 0; y < 16; y += 4)
            k.FillRect(0, y, 32, y + 1, SampleRgb(0.08f, 0.08f, 0.08f));
        k.Noise(uiSeed + 3, 0.2f, 4);
        t.m_spWall = ImageOf(k, false);
    }
    {
        SampleCanvas k(4, 64);
        k.VerticalGradient(Colour(p.m_kSkyTop), Colour(p.m_kSkyHorizon));
        t.m_spSky = ImageOf(k, false);
    }
    {
        SampleCanvas k(64, 64, SampleRgb(1, 1, 1, 0));
        for (int i = 0; i < 18; ++i) {
            const float x = SampleHash(uiSeed, i, 1) * 64.0f, y = SampleHash(uiSeed, i, 2) * 64.0f;
            const float r = 4.0f + SampleHash(uiSeed, i, 3) * 8.0f;
            for (float dx : {-64.0f, 0.0f, 64.0f})
                for (float dy : {-64.0f, 0.0f, 64.0f})
                    k.Disc(x + dx, y + dy, r, SampleRgb(1, 1, 1, 0.8f), r * 0.8f);
        }
        t.m_spClouds = ImageOf(k, true);
    }
    {
        SampleCanvas k(32, 32, SampleRgb(1.0f, 0.95f, 0.7f, 1.0f));
        k.RadialAlpha(0.8f);
        t.m_spSun = ImageOf(k, true);
    }
    {
        SampleCanvas k(32, 64, SampleRgb(0.2f, 0.4f, 0.15f, 0.0f));
        k.FillRect(14, 40, 18, 64, SampleRgb(0.35f, 0.22f, 0.1f));
        k.Disc(16, 24, 14, SampleRgb(0.15f + 0.1f * SampleHash(uiSeed, 9), 0.45f, 0.15f), 1.5f);
        k.Noise(uiSeed + 4, 0.3f, 4);
        t.m_spTree = ImageOf(k, true);
    }
    {
        SampleCanvas k(32, 32, SampleRgb(0.15f, 0.35f, 0.6f, 0.65f));
        k.Noise(uiSeed + 5, 0.3f, 8);
        t.m_spWater = ImageOf(k, true);
    }
    {
        SampleCanvas k(8, 8, SampleRgb(0.08f, 0.08f, 0.08f, 0.35f));
        t.m_spLine = ImageOf(k, true);
    }
    {
        SampleCanvas k(16, 16, SampleRgb(0.55f, 0.55f, 0.58f));
        k.Noise(uiSeed + 6, 0.2f, 4);
        t.m_spRoof = ImageOf(k, false);
    }
    {
        SampleCanvas k(32, 8, SampleRgb(0.05f, 0.05f, 0.05f));
        for (int x = 0; x < 32; x += 4)
            for (int y = 0; y < 8; y += 4)
                if (((x / 4) + (y / 4)) % 2 == 0)
                    k.FillRect(x, y, x + 4, y + 4, SampleRgb(1, 1, 1));
        t.m_spChecker = ImageOf(k, false);
    }
    {
        // The start and finish banner: three rows of black and white squares between two
        // bands of the kerb colour.
        SampleCanvas k(64, 16, Colour(p.m_kKerbA));
        for (int x = 0; x < 64; x += 4)
            for (int y = 2; y < 14; y += 4)
                k.FillRect(x, y, x + 4, y + 4, ((x + y - 2) / 4) % 2 == 0 ? SampleRgb(1, 1, 1) : SampleRgb(0.05f, 0.05f, 0.05f));
        t.m_spBanner = ImageOf(k, false);
    }
    t.m_spWaterfall = ImageOf(WaterfallFrame(0), true);
    return t;
}

// ---------------------------------------------------------------- meshes

// Collects quads and triangles of one look (texture, alpha) and makes a shape of them.
class Mesh {
public:
    Mesh(NiImage* pkImage, bool bAlpha = false) : m_spImage(pkImage), m_bAlpha(bAlpha) {}

    // A quad p0 p1 p2 p3 (in order round its edge) with texture coordinates, wound to
    // face kFacing (both ways when kFacing is zero).
    void Quad(const NiVec3& p0, const NiVec3& p1, const NiVec3& p2, const NiVec3& p3, const NiVec2& t0,
              const NiVec2& t1, const NiVec2& t2, const NiVec2& t3, const NiVec3& kFacing, float fShade = 1.0f)
    {
        const uint16_t b = static_cast<uint16_t>(m_kPoints.size());
        for (const NiVec3& v : {p0, p1, p2, p3})
            m_kPoints.push_back(v);
        for (const NiVec2& v : {t0, t1, t2, t3})
            m_kUv.push_back(v);
        for (int i = 0; i < 4; ++i)
            m_kShades.push_back(fShade);
        const NiVec3 n = (p1 - p0).Cross(p2 - p0);
        const bool bBoth = kFacing.SqrLength() == 0.0f;
        const bool bFlip = !bBoth && n.Dot(kFacing) < 0.0f;
        auto Tri = [&](int a, int c, int d) {
            if (bFlip)
                std::swap(c, d);
            m_kTriangles.push_back(uint16_t(b + a));
            m_kTriangles.push_back(uint16_t(b + c));
            m_kTriangles.push_back(uint16_t(b + d));
        };
        Tri(0, 1, 2);
        Tri(0, 2, 3);
        if (bBoth) {
            Tri(0, 2, 1);
            Tri(0, 3, 2);
        }
    }
    void Quad(const NiVec3& p0, const NiVec3& p1, const NiVec3& p2, const NiVec3& p3, float u0, float v0,
              float u1, float v1, const NiVec3& kFacing, float fShade = 1.0f)
    {
        Quad(p0, p1, p2, p3, {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, kFacing, fShade);
    }

    bool Empty() const { return m_kTriangles.empty(); }
    size_t Vertices() const { return m_kPoints.size(); }
    size_t Triangles() const { return m_kTriangles.size() / 3; }

    // The shape (unlit: the vertex colours give the light), or null when empty.
    NiTriShape* Make(const char* pcName) const
    {
        std::vector<NiRgba> kColours;
        for (float f : m_kShades)
            kColours.emplace_back(f, f, f, 1.0f);
        NiTriShape* pkShape = Empty() ? nullptr : MakeUnlitShape(pcName, m_kPoints, m_kUv, kColours, m_kTriangles, m_spImage);
        if (pkShape && m_bAlpha) {
            auto* pkAlpha = new NiAlphaProperty();
            pkAlpha->SetAlphaBlending(true);
            pkAlpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
            pkAlpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
            pkAlpha->SetAlphaTesting(true);
            pkAlpha->SetTestMode(NiAlphaProperty::TEST_GREATER);
            pkAlpha->SetTestRef(8);
            pkShape->AttachProperty(pkAlpha);
        }
        return pkShape;
    }

private:
    NiRef<NiImage> m_spImage;
    bool m_bAlpha;
    std::vector<NiVec3> m_kPoints;
    std::vector<NiVec2> m_kUv;
    std::vector<float> m_kShades;
    std::vector<uint16_t> m_kTriangles;
};

NiNode* NamedNode(const std::string& kName)
{
    auto* pkNode = new NiNode();
    pkNode->AssignName(kName.c_str());
    return pkNode;
}

NiNode* Marker(const std::string& kName, const NiVec3& kAt)
{
    NiNode* pkNode = NamedNode(kName);
    pkNode->m_localTranslate = kAt;
    return pkNode;
}

// The turn about y that takes +z to the horizontal direction.
NiMat3 FacingRotation(const NiVec3& kDirection)
{
    const float fAngle = std::atan2(kDirection.x, kDirection.z);
    NiMat3 kRotation;
    kRotation.MakeYRotation(fAngle);
    if ((kRotation * NiVec3(0, 0, 1) - kDirection).SqrLength() > 1e-3f)
        kRotation.MakeYRotation(-fAngle);
    return kRotation;
}

// Adds the shape of each non-empty mesh to the node; answers the triangles added.
int AddShapes(NiNode* pkNode, std::initializer_list<std::pair<const Mesh*, const char*>> kMeshes)
{
    int iTriangles = 0;
    for (const auto& [pkMesh, pcName] : kMeshes) {
        if (NiTriShape* pkShape = pkMesh->Make(pcName)) {
            pkNode->InsertChild(pkShape);
            iTriangles += static_cast<int>(pkMesh->Triangles());
        }
    }
    return iTriangles;
}

// ---------------------------------------------------------------- the model

struct SectionMeshes {
    Mesh road, verge, wall, kerbInner, kerbOuter, line, roof, extra;
    explicit SectionMeshes(const TrackTextures& t)
        : road(t.m_spRoad), verge(t.m_spGround), wall(t.m_spWall), kerbInner(t.m_spKerb), kerbOuter(t.m_spKerb),
          line(t.m_spLine, true), roof(t.m_spRoof), extra(t.m_spChecker)
    {
    }
};

bool Covered(const CircuitParams& p, int iRacingNode)
{
    for (const auto& [a, b] : p.m_kCovered) {
        if (iRacingNode >= a && iRacingNode <= b)
            return true;
    }
    return false;
}

}  // namespace

namespace {

// The model being built and what its parts are placed by.
struct Built {
    NiRef<NiNode> m_spTop;
    NiNode* m_pkTrack = nullptr;  // "New Track Node"
    std::vector<NiNode*> m_kSections;
    CircuitLayout m_kLayout;
    std::vector<NiVec3> m_kRacing;
    CircuitSummary m_kSummary;
};

// Ground meshes for the physics: the road, in groups of sectors, two halves each. A site
// without off-track ground (kind 11) has no strips beside the road: its ground reaches the
// barriers, or a kart leaving the road falls through the verge.
void AddGround(const CircuitParams& p, const CircuitLayout& kLayout, Built& kParts)
{
    const std::vector<CrossSection>& S = kLayout.m_kSections;
    const int N = static_cast<int>(S.size());
    const float fHalf = p.m_iGroundKind == 11 ? p.m_fWidth * 0.5f + p.m_fVerge : p.m_fWidth * 0.5f + 0.3f;
    const NiVec3 kUp(0.0f, 1.0f, 0.0f);
    NiNode* pkTrack = kParts.m_pkTrack;
    {
        const int iGroups = std::max(1, kLayout.m_iSectors / 6);
        std::vector<std::unique_ptr<Mesh>> kLeft, kRight;
        for (int g = 0; g < iGroups; ++g) {
            kLeft.push_back(std::make_unique<Mesh>(nullptr));
            kRight.push_back(std::make_unique<Mesh>(nullptr));
        }
        for (int i = 0; i < N; ++i) {
            const CrossSection& a = S[i];
            const CrossSection& b = S[(i + 1) % N];
            const int g = std::min(iGroups - 1, a.sector * iGroups / kLayout.m_iSectors);
            kLeft[g]->Quad(CircuitPoint(a, -fHalf), CircuitPoint(a, 0), CircuitPoint(b, 0), CircuitPoint(b, -fHalf), 0, 0, 1, 1, kUp);
            kRight[g]->Quad(CircuitPoint(a, 0), CircuitPoint(a, fHalf), CircuitPoint(b, fHalf), CircuitPoint(b, 0), 0, 0, 1, 1, kUp);
        }
        for (int g = 0; g < iGroups; ++g) {
            char acName[32];
            std::snprintf(acName, sizeof(acName), "sol %02d", g + 1);
            NiNode* pkGround = NamedNode(acName);
            AddShapes(pkGround, {{kLeft[g].get(), "left"}, {kRight[g].get(), "right"}});
            pkTrack->InsertChild(pkGround);
        }
    }
}

// The terrain round the track.
void AddTerrain(const CircuitLayout& kLayout, const TrackTextures& t, Built& kParts)
{
    const NiVec3 kUp(0.0f, 1.0f, 0.0f);
    NiNode* pkTrack = kParts.m_pkTrack;
    {
        Mesh kTerrain(t.m_spGround), kFar(t.m_spGround);
        const float y = kLayout.m_fMinY - 0.6f;
        const float x0 = kLayout.m_kMin.x - 150.0f, x1 = kLayout.m_kMax.x + 150.0f;
        const float z0 = kLayout.m_kMin.z - 150.0f, z1 = kLayout.m_kMax.z + 150.0f;
        const int iTiles = 8;
        for (int a = 0; a < iTiles; ++a) {
            for (int b = 0; b < iTiles; ++b) {
                const float xa = x0 + (x1 - x0) * a / iTiles, xb = x0 + (x1 - x0) * (a + 1) / iTiles;
                const float za = z0 + (z1 - z0) * b / iTiles, zb = z0 + (z1 - z0) * (b + 1) / iTiles;
                Mesh& kMesh = (a + b) % 2 ? kFar : kTerrain;
                kMesh.Quad({xa, y, za}, {xb, y, za}, {xb, y, zb}, {xa, y, zb}, xa / 16.0f, za / 16.0f, xb / 16.0f,
                           zb / 16.0f, kUp, 0.8f);
            }
        }
        NiNode* pkTerrain = NamedNode("terrain");
        kParts.m_kSummary.m_iTriangles += AddShapes(pkTerrain, {{&kTerrain, "terrain a"}, {&kFar, "terrain b"}});
        pkTrack->InsertChild(pkTerrain);
    }
}

// Start gantry over the finish line: two posts and a banner.
void AddGantry(const CircuitParams& p, const CircuitLayout& kLayout, const TrackTextures& t, Built& kParts)
{
    const std::vector<CrossSection>& S = kLayout.m_kSections;
    const float W = p.m_fWidth * 0.5f;
    const NiVec3 kNone(0.0f, 0.0f, 0.0f);
    {
        const CrossSection& k = S[0];
        Mesh kPosts(t.m_spWall), kBanner(t.m_spBanner);
        for (float u : {-W - 0.8f, W + 0.8f}) {
            const NiVec3 c = CircuitPoint(k, u);
            const NiVec3 dx = k.d * 0.25f, dz = k.n * 0.25f, h(0, 5.5f, 0);
            kPosts.Quad(c - dx - dz, c + dx - dz, c + dx - dz + h, c - dx - dz + h, 0, 0, 1, 4, -k.n);
            kPosts.Quad(c - dx + dz, c + dx + dz, c + dx + dz + h, c - dx + dz + h, 0, 0, 1, 4, k.n);
            kPosts.Quad(c - dx - dz, c - dx + dz, c - dx + dz + h, c - dx - dz + h, 0, 0, 1, 4, -k.d);
            kPosts.Quad(c + dx - dz, c + dx + dz, c + dx + dz + h, c + dx - dz + h, 0, 0, 1, 4, k.d);
        }
        const NiVec3 l = CircuitPoint(k, -W - 0.8f, 4.2f), r = CircuitPoint(k, W + 0.8f, 4.2f), h(0, 1.3f, 0);
        // Read from the grid: the text runs left to right as seen against the direction of travel.
        kBanner.Quad(l, r, r + h, l + h, 1, 1, 0, 0, kNone);
        NiNode* pkGantry = NamedNode("start gantry");
        AddShapes(pkGantry, {{&kPosts, "posts"}, {&kBanner, "banner"}});
        kParts.m_kSections[S[0].sector]->InsertChild(pkGantry);
    }
}

// Grid, racing line, finish, mini-map corners, cameras.
void AddMarkers(const CircuitParams& p, const CircuitLayout& kLayout, Built& kParts)
{
    const std::vector<CrossSection>& S = kLayout.m_kSections;
    const int N = static_cast<int>(S.size());
    const float L = kLayout.m_fLength;
    const float W = p.m_fWidth * 0.5f;
    const float fOut = W + p.m_fVerge;
    NiNode* pkTrack = kParts.m_pkTrack;
    for (int n = 1; n <= 8; ++n) {
        NiVec3 kAt, kDirection;
        CircuitGridSlot(p, kLayout, n, kAt, kDirection);
        char acName[32];
        std::snprintf(acName, sizeof(acName), "start%02d", n);
        NiNode* pkStart = Marker(acName, kAt);
        // The kart's forward axis is +z: turn it to the direction of travel.
        pkStart->m_localRotate = FacingRotation(kDirection);
        pkTrack->InsertChild(pkStart);
        if (n > 1) {
            std::snprintf(acName, sizeof(acName), "position depart %02d", n);
            pkTrack->InsertChild(Marker(acName, kAt));
        }
    }
    {
        NiNode* pkLine = Marker("position depart 01", kParts.m_kRacing[0]);
        AttachPathController(pkLine, kParts.m_kRacing, static_cast<float>(kParts.m_kRacing.size()), true);
        pkTrack->InsertChild(pkLine);
        // The finish marker gives the direction across which the racing line's first node
        // is crossed: it stands on the line's second node, ahead in the direction of travel.
        pkTrack->InsertChild(Marker("arrivee dummy 01", kParts.m_kRacing[1]));
        pkTrack->InsertChild(Marker("position01", NiVec3(kLayout.m_kMin.x, kLayout.m_fMinY, kLayout.m_kMin.z)));
        pkTrack->InsertChild(Marker("position02", NiVec3(kLayout.m_kMax.x, kLayout.m_fMinY, kLayout.m_kMax.z)));
    }
    {
        const int iCameras = std::clamp(static_cast<int>(L / 90.0f), 4, 31);
        for (int c = 0; c < iCameras; ++c) {
            // The first one beside the grid (10 to 41.5 m before the line), where the race
            // and its replay begin: the cameras are chosen by sector number, which does not
            // wrap round the lap, so one just past the line would not be taken there.
            const CrossSection& k = CircuitSectionAt(kLayout, L * c / iCameras - 25.0f + (c == 0 ? L : 0.0f));
            // 2 m past the wall on the inside of the bend: within the track's sectors, which
            // reach 3 m past the walls (on the outside of a bend their straight edges cut
            // inside that), as the trackside cameras are chosen by their sector.
            const float u = (k.k >= 0.0f ? 1.0f : -1.0f) * (fOut + 2.0f);
            char acName[32];
            std::snprintf(acName, sizeof(acName), "follow cam%02d", c + 1);
            pkTrack->InsertChild(Marker(acName, CircuitPoint(k, u, 5.0f)));
        }
        NiVec3 kGrid, kDirection;
        CircuitGridSlot(p, kLayout, 1, kGrid, kDirection);
        // The intro flight's path is laid out in this node's frame: standing at the first
        // grid slot and turned like it (+z ahead), the flight ends behind and beside it.
        NiNode* pkIntro = Marker("intro travelling position dummy 01", kGrid);
        pkIntro->m_localRotate = FacingRotation(kDirection);
        pkTrack->InsertChild(pkIntro);
        pkTrack->InsertChild(Marker("intro travelling target dummy 01", kGrid));
        std::vector<NiVec3> kOutside;
        for (int i = 0; i < N; i += 4)
            kOutside.push_back(CircuitPoint(S[i], -fOut - 10.0f, 6.0f));
        NiNode* pkOutside = NamedNode("dummy outside path");
        AttachPathController(pkOutside, kOutside, 40.0f, true);
        pkTrack->InsertChild(pkOutside);
    }
}

// Trees beside the track: two crossed upright quads each, cut out by the texture's alpha.
// (Not billboards: the track makes those glow additively, as lights.)
void AddTrees(const CircuitParams& p, const CircuitLayout& kLayout, const TrackTextures& t, Built& kParts)
{
    const float L = kLayout.m_fLength;
    const float W = p.m_fWidth * 0.5f;
    const float fOut = W + p.m_fVerge;
    NiNode* pkTrack = kParts.m_pkTrack;
    const int iTrees = std::clamp(static_cast<int>(L / 60.0f), 8, 30);
    for (int b = 0; b < iTrees; ++b) {
        const CrossSection& k = CircuitSectionAt(kLayout, L * (b + 0.5f) / iTrees);
        const float fSide = (SampleHash(p.m_iSite, b) < 0.5f) ? -1.0f : 1.0f;
        // Trees stand outside the corners' outer edge, clear of the road.
        const float u = (k.k * fSide > 0.0f ? -fSide : fSide) * (fOut + 6.0f + 10.0f * SampleHash(p.m_iSite, b, 1));
        NiVec3 c = CircuitPoint(k, u);
        c.y = kLayout.m_fMinY - 0.6f;
        const float h = 7.0f + 4.0f * SampleHash(p.m_iSite, b, 2), w = h * 0.3f;
        // The node stands at the tree's foot; its quads face both ways.
        Mesh kTree(t.m_spTree, true);
        kTree.Quad({-w, 0, 0}, {w, 0, 0}, {w, h, 0}, {-w, h, 0}, 0, 1, 1, 0, NiVec3());
        kTree.Quad({0, 0, -w}, {0, 0, w}, {0, h, w}, {0, h, -w}, 0, 1, 1, 0, NiVec3());
        char acName[32];
        std::snprintf(acName, sizeof(acName), "tree %02d", b + 1);
        NiNode* pkTree = Marker(acName, c);
        AddShapes(pkTree, {{&kTree, "tree"}});
        pkTrack->InsertChild(pkTree);
    }
}

// Lake (and the waterfall above it) in the infield.
void AddWater(const CircuitParams& p, const CircuitLayout& kLayout, const TrackTextures& t, Built& kParts)
{
    const std::vector<CrossSection>& S = kLayout.m_kSections;
    const float W = p.m_fWidth * 0.5f;
    const float fOut = W + p.m_fVerge;
    const NiVec3 kUp(0.0f, 1.0f, 0.0f);
    const NiVec3 kNone(0.0f, 0.0f, 0.0f);
    NiNode* pkTrack = kParts.m_pkTrack;
    const NiVec3 kMid((kLayout.m_kMin.x + kLayout.m_kMax.x) * 0.5f, kLayout.m_fMinY - 0.5f,
                      (kLayout.m_kMin.z + kLayout.m_kMax.z) * 0.5f);
    float fClear = 1e9f;
    for (const CrossSection& k : S) {
        NiVec3 d = k.c - kMid;
        d.y = 0.0f;
        fClear = std::min(fClear, d.Length() - fOut - 3.0f);
    }
    if (p.m_bLake && fClear > 10.0f) {
        const float r = std::min(fClear * 0.7f, 40.0f);
        Mesh kLake(t.m_spWater, true);
        const int iSides = 16;
        for (int q = 0; q < iSides; ++q) {
            const float a0 = 2 * PI * q / iSides, a1 = 2 * PI * (q + 1) / iSides;
            const NiVec3 e0 = kMid + NiVec3(std::cos(a0), 0, std::sin(a0)) * r;
            const NiVec3 e1 = kMid + NiVec3(std::cos(a1), 0, std::sin(a1)) * r;
            kLake.Quad(kMid, e0, e1, kMid + (e0 + e1 - kMid * 2.0f) * 0.01f, 0.5f, 0.5f, 1.0f, 1.0f, kUp);
        }
        if (NiTriShape* pkLake = kLake.Make("transparent lac"))
            pkTrack->InsertChild(pkLake);
        if (p.m_bWaterfall) {
            Mesh kFall(t.m_spWaterfall, true);
            const NiVec3 c = kMid + NiVec3(0, 0, r * 0.8f);
            kFall.Quad(c + NiVec3(-5, 0, 0), c + NiVec3(5, 0, 0), c + NiVec3(5, 9, 0), c + NiVec3(-5, 9, 0), 0, 1, 1, 0,
                       kNone);
            if (NiTriShape* pkFall = kFall.Make("waterfall"))
                pkTrack->InsertChild(pkFall);
        }
    }
}

// Sky: a coloured drum round the track and a cloud layer above.
void AddSky(const CircuitLayout& kLayout, const TrackTextures& t, Built& kParts)
{
    const NiVec3 kMid((kLayout.m_kMin.x + kLayout.m_kMax.x) * 0.5f, kLayout.m_fMinY - 0.5f,
                      (kLayout.m_kMin.z + kLayout.m_kMax.z) * 0.5f);
    NiNode* pkTrack = kParts.m_pkTrack;
    {
        // The sky's texture is the layer node's own property, which the race scene swaps
        // for the fog sky's image in fog: the drum and the cap carry none of their own.
        Mesh kDrum(nullptr), kCap(nullptr);
        const float R = 900.0f, y0 = kLayout.m_fMinY - 100.0f, y1 = kLayout.m_fMinY + 350.0f, y2 = kLayout.m_fMinY + 500.0f;
        const int iSides = 16;
        const NiVec3 c(kMid.x, 0, kMid.z);
        for (int q = 0; q < iSides; ++q) {
            const float a0 = 2 * PI * q / iSides, a1 = 2 * PI * (q + 1) / iSides;
            const NiVec3 e0 = c + NiVec3(std::cos(a0), 0, std::sin(a0)) * R;
            const NiVec3 e1 = c + NiVec3(std::cos(a1), 0, std::sin(a1)) * R;
            const NiVec3 kIn = (c - (e0 + e1) * 0.5f);
            kDrum.Quad(NiVec3(e0.x, y0, e0.z), NiVec3(e1.x, y0, e1.z), NiVec3(e1.x, y1, e1.z), NiVec3(e0.x, y1, e0.z),
                       0.0f, 1.0f, 1.0f, 0.0f, kIn);
            kCap.Quad(NiVec3(e0.x, y1, e0.z), NiVec3(e1.x, y1, e1.z), NiVec3(c.x, y2, c.z), NiVec3(c.x, y2, c.z),
                      {0, 0}, {1, 0}, {1, 0}, {0, 0}, kIn + NiVec3(0, -R, 0));
        }
        NiNode* pkSky = NamedNode("sky");
        AddShapes(pkSky, {{&kDrum, "sky drum"}, {&kCap, "sky cap"}});
        auto* pkSkyTexture = new NiTextureProperty();
        pkSkyTexture->SetImage(t.m_spSky);
        pkSky->AttachProperty(pkSkyTexture);
        auto* pkSkyMode = new NiTextureModeProperty();
        pkSkyMode->SetFilterMode(NiTextureModeProperty::FILTER_BILERP);
        pkSky->AttachProperty(pkSkyMode);
        kParts.m_spTop->InsertChild(pkSky);
        Mesh kClouds(t.m_spClouds, true), kHigh(t.m_spClouds, true);
        const float s = 1200.0f, h = kLayout.m_fMinY + 220.0f;
        kClouds.Quad({c.x - s, h, c.z - s}, {c.x + s, h, c.z - s}, {c.x + s, h, c.z + s}, {c.x - s, h, c.z + s}, 0, 0, 6,
                     6, NiVec3(0, -1, 0));
        kHigh.Quad({c.x - s, h + 60, c.z - s}, {c.x + s, h + 60, c.z - s}, {c.x + s, h + 60, c.z + s},
                   {c.x - s, h + 60, c.z + s}, 0.3f, 0.2f, 4.3f, 4.2f, NiVec3(0, -1, 0));
        NiNode* pkClouds = NamedNode("sky02");
        AddShapes(pkClouds, {{&kClouds, "clouds low"}, {&kHigh, "clouds high"}});
        kParts.m_spTop->InsertChild(pkClouds);

        // The sun: a billboard whose one child is the disc the lens flare follows.
        Mesh kSun(t.m_spSun, true);
        const float r = 40.0f;
        kSun.Quad({-r, -r, 0}, {r, -r, 0}, {r, r, 0}, {-r, r, 0}, 0, 1, 1, 0, NiVec3(0, 0, 1));
        NiNode* pkSun = Marker("billboard sun", c + NiVec3(350.0f, kLayout.m_fMinY + 300.0f, 250.0f));
        AddShapes(pkSun, {{&kSun, "sun"}});
        pkTrack->InsertChild(pkSun);
    }
}


Built Build(const CircuitParams& p)
{
    Built kBuilt;
    CircuitLayout& kLayout = kBuilt.m_kLayout;
    kLayout = MakeCircuitLayout(p);
    const std::vector<CrossSection>& S = kLayout.m_kSections;
    const int N = static_cast<int>(S.size());
    const float L = kLayout.m_fLength;
    const float W = p.m_fWidth * 0.5f;
    const float fOut = W + p.m_fVerge;
    const TrackTextures t = MakeTextures(p);
    const NiVec3 kUp(0.0f, 1.0f, 0.0f), kNone(0.0f, 0.0f, 0.0f);
    CircuitSummary& kSummary = kBuilt.m_kSummary;
    kSummary.m_fLength = L;
    kSummary.m_iSectors = kLayout.m_iSectors;

    const int iNodes = RacingNodeCount(L);
    kBuilt.m_kRacing = CircuitRacingLine(p, kLayout, iNodes);
    kSummary.m_iRacingNodes = iNodes;
    const float fNodeStep = L / static_cast<float>(iNodes);

    kBuilt.m_spTop = NamedNode("Scene Root");
    NiNode* pkTrack = NamedNode("New Track Node");
    kBuilt.m_pkTrack = pkTrack;
    kBuilt.m_spTop->InsertChild(pkTrack);
    // Depth test and write for the whole track (the race scene sets its own as well).
    auto* pkDepth = new NiZBufferProperty();
    pkDepth->SetZBufferTest(true);
    pkDepth->SetZBufferWrite(true);
    kBuilt.m_spTop->AttachProperty(pkDepth);

    // Corners: runs of cross-sections whose curvature passes the kerb threshold.
    std::vector<int> kCorner(N, 0);
    int iCorners = 0;
    {
        int iStart = 0;
        while (iStart < N && std::fabs(S[iStart].k) >= p.m_fKerbCurvature)
            ++iStart;
        for (int j = 0; j < N && iStart < N; ++j) {
            const int i = (iStart + j) % N;
            if (std::fabs(S[i].k) < p.m_fKerbCurvature)
                continue;
            const int iPrev = CircuitWrap(i - 1, N);
            if (std::fabs(S[iPrev].k) < p.m_fKerbCurvature && iCorners < MAX_KERBS)
                ++iCorners;
            kCorner[i] = iCorners;
        }
    }
    kSummary.m_iKerbs = iCorners;

    // The sections.
    std::vector<NiNode*>& kSections = kBuilt.m_kSections;
    for (int iSector = 0; iSector < kLayout.m_iSectors; ++iSector) {
        char acName[32];
        std::snprintf(acName, sizeof(acName), "Section %d", iSector);
        kSections.push_back(NamedNode(acName));
        pkTrack->InsertChild(kSections.back());
    }
    std::vector<std::unique_ptr<SectionMeshes>> kMeshes;
    for (int i = 0; i < kLayout.m_iSectors; ++i)
        kMeshes.push_back(std::make_unique<SectionMeshes>(t));
    // Kerbs per corner and sector, each its own node.
    struct KerbKey {
        int corner, sector;
        std::unique_ptr<Mesh> inner, outer;
    };
    std::vector<KerbKey> kKerbs;
    auto KerbFor = [&](int iCorner, int iSector) -> KerbKey& {
        for (KerbKey& k : kKerbs)
            if (k.corner == iCorner && k.sector == iSector)
                return k;
        kKerbs.push_back({iCorner, iSector, std::make_unique<Mesh>(t.m_spKerb), std::make_unique<Mesh>(t.m_spKerb)});
        return kKerbs.back();
    };

    for (int i = 0; i < N; ++i) {
        const CrossSection& a = S[i];
        const CrossSection& b = S[(i + 1) % N];
        SectionMeshes& m = *kMeshes[a.sector];
        const float v0 = a.s / 10.0f, v1 = (i + 1 == N ? L : b.s) / 10.0f;
        // Road.
        m.road.Quad(CircuitPoint(a, -W), CircuitPoint(a, W), CircuitPoint(b, W), CircuitPoint(b, -W), 0.0f, v0, 1.0f, v1, kUp);
        // Verges to the walls on both sides, walls, and the racing-line decal.
        for (int iSide : {-1, 1}) {
            const float e = iSide * W, o = iSide * fOut;
            m.verge.Quad(CircuitPoint(a, e), CircuitPoint(a, o), CircuitPoint(b, o), CircuitPoint(b, e), 0.0f, a.s / 8.0f, p.m_fVerge / 8.0f,
                         (a.s + CIRCUIT_SECTION_STEP) / 8.0f, kUp, 0.92f);
            const NiVec3 kIn = a.n * static_cast<float>(-iSide);
            m.wall.Quad(CircuitPoint(a, o), CircuitPoint(b, o), CircuitPoint(b, o, 1.0f), CircuitPoint(a, o, 1.0f), a.s / 4.0f, 0.0f,
                        (a.s + CIRCUIT_SECTION_STEP) / 4.0f, 1.0f, kIn, 0.85f);
            // The outer face of the barrier and the embankment down to the terrain.
            NiVec3 a0 = CircuitPoint(a, o), b0 = CircuitPoint(b, o);
            NiVec3 a1 = a0, b1 = b0;
            a1.y = b1.y = kLayout.m_fMinY - 0.6f;
            m.wall.Quad(CircuitPoint(a, o, 1.0f), CircuitPoint(b, o, 1.0f), b0, a0, 0.0f, 0.0f, 1.0f, 1.0f, -kIn, 0.6f);
            m.verge.Quad(a0, b0, b1, a1, 0.0f, 0.0f, 1.0f, 0.5f, -kIn, 0.75f);
            // Kerbs on both edges through the corners.
            if (kCorner[i] > 0) {
                KerbKey& kKerb = KerbFor(kCorner[i], a.sector);
                Mesh& kMesh = iSide < 0 ? *kKerb.inner : *kKerb.outer;
                // Level from the road's edge, then down to the verge.
                const float k0 = e, km = e + iSide * KERB_LEVEL, k1 = e + iSide * KERB_WIDTH;
                const float fLevelU = KERB_LEVEL / KERB_WIDTH;
                const float fV0 = a.s / 2.0f, fV1 = (a.s + CIRCUIT_SECTION_STEP) / 2.0f;
                kMesh.Quad(CircuitPoint(a, k0, KERB_TOP), CircuitPoint(a, km, KERB_TOP), CircuitPoint(b, km, KERB_TOP),
                           CircuitPoint(b, k0, KERB_TOP), 0.0f, fV0, fLevelU, fV1, kUp);
                kMesh.Quad(CircuitPoint(a, km, KERB_TOP), CircuitPoint(a, k1, KERB_OUTER), CircuitPoint(b, k1, KERB_OUTER),
                           CircuitPoint(b, km, KERB_TOP), fLevelU, fV0, 1.0f, fV1, kUp);
            }
        }
        // Finish line across the road.
        if (i == 0)
            m.extra.Quad(CircuitPoint(a, -W, 0.02f), CircuitPoint(a, W, 0.02f), CircuitPoint(a, W, 0.02f) + a.d * 1.5f,
                         CircuitPoint(a, -W, 0.02f) + a.d * 1.5f, 0.0f, 0.0f, 4.0f, 1.0f, kUp);
    }

    // Racing-line decals and roofs follow the racing-line nodes.
    for (int j = 0; j < iNodes; ++j) {
        const NiVec3& p0 = kBuilt.m_kRacing[j];
        const NiVec3& p1 = kBuilt.m_kRacing[(j + 1) % iNodes];
        const CrossSection& k = CircuitSectionAt(kLayout, j * fNodeStep);
        SectionMeshes& m = *kMeshes[k.sector];
        NiVec3 kSide = (p1 - p0).Cross(kUp);
        kSide.y = 0.0f;
        kSide.NormalizeInPlace();
        kSide *= 0.45f;
        const NiVec3 kLift(0.0f, 0.015f, 0.0f);
        m.line.Quad(p0 - kSide + kLift, p0 + kSide + kLift, p1 + kSide + kLift, p1 - kSide + kLift, 0, 0, 1, 1, kUp);
        if (Covered(p, j)) {
            const CrossSection& k1 = CircuitSectionAt(kLayout, (j + 1) * fNodeStep);
            const float h = 5.0f;
            m.roof.Quad(CircuitPoint(k, -fOut, h), CircuitPoint(k, fOut, h), CircuitPoint(k1, fOut, h), CircuitPoint(k1, -fOut, h), 0, 0, 4, 1, kNone, 0.7f);
            for (float u : {-fOut, fOut})
                m.roof.Quad(CircuitPoint(k, u), CircuitPoint(k1, u), CircuitPoint(k1, u, h), CircuitPoint(k, u, h), 0, 0, 1, 1, kNone, 0.55f);
        }
    }

    for (int iSector = 0; iSector < kLayout.m_iSectors; ++iSector) {
        SectionMeshes& m = *kMeshes[iSector];
        NiNode* pkSection = kSections[iSector];
        char acLine[32];
        std::snprintf(acLine, sizeof(acLine), "trajet parfait %02d", iSector);
        kSummary.m_iTriangles += AddShapes(pkSection, {{&m.road, "road"}, {&m.verge, "verge"}, {&m.wall, "barrier"},
                                                       {&m.line, acLine}, {&m.extra, "finish line"}});
        if (!m.roof.Empty()) {
            char acRoof[32];
            std::snprintf(acRoof, sizeof(acRoof), "covered stretch %02d", iSector);
            NiNode* pkRoof = NamedNode(acRoof);
            kSummary.m_iTriangles += AddShapes(pkRoof, {{&m.roof, "roof"}});
            // A lamp marker beside the roof keeps the node from being folded into its shape.
            pkRoof->InsertChild(NamedNode("roof lamp"));
            pkSection->InsertChild(pkRoof);
        }
    }
    for (KerbKey& k : kKerbs) {
        char acName[32];
        std::snprintf(acName, sizeof(acName), "vibreur %02d", k.corner);
        NiNode* pkKerb = NamedNode(acName);
        kSummary.m_iTriangles += AddShapes(pkKerb, {{k.inner.get(), "kerb a"}, {k.outer.get(), "kerb b"}});
        if (pkKerb->GetChildCount() < 2)
            pkKerb->InsertChild(NamedNode("kerb end"));
        kSections[k.sector]->InsertChild(pkKerb);
    }

    AddGround(p, kLayout, kBuilt);
    AddTerrain(kLayout, t, kBuilt);
    AddGantry(p, kLayout, t, kBuilt);
    AddMarkers(p, kLayout, kBuilt);
    AddTrees(p, kLayout, t, kBuilt);
    AddWater(p, kLayout, t, kBuilt);
    AddSky(kLayout, t, kBuilt);
    return kBuilt;
}

bool Fail(std::string& kError, const std::string& kWhat)
{
    kError = kWhat;
    return false;
}

}  // namespace

std::vector<NiVec3> CircuitRacingNodes(const CircuitParams& kParams)
{
    const CircuitLayout kLayout = MakeCircuitLayout(kParams);
    return CircuitRacingLine(kParams, kLayout, RacingNodeCount(kLayout.m_fLength));
}

NiRef<NiNode> BuildCircuitModel(const CircuitParams& kParams, CircuitSummary* pkSummary)
{
    Built kBuilt = Build(kParams);
    if (pkSummary)
        *pkSummary = kBuilt.m_kSummary;
    return kBuilt.m_spTop;
}

bool WriteCircuitBorders(const CircuitParams& p, const std::string& kTracksFolder, std::string& kError)
{
    // Side "Inner" at -u, "Outer" at +u; in-points on the road edge, out-points at the
    // barrier.
    const CircuitLayout kLayout = MakeCircuitLayout(p);
    const std::vector<CrossSection>& S = kLayout.m_kSections;
    const float W = p.m_fWidth * 0.5f, fOut = W + p.m_fVerge;
    const std::string kBase = kTracksFolder + "/" + p.m_kStem;
    ScriptArray<int> kInnerIn(25), kInnerOut(25), kOuterIn(25), kOuterOut(25);
    ScriptArray<ScriptVec3> kInnerInP(25), kInnerOutP(25), kOuterInP(25), kOuterOutP(25);
    for (const CrossSection& k : S) {
        auto V = [](const NiVec3& v) { return ScriptVec3{{v.x, v.y, v.z}}; };
        kInnerIn.Add(k.sector);
        kInnerOut.Add(k.sector);
        kOuterIn.Add(k.sector);
        kOuterOut.Add(k.sector);
        kInnerInP.Add(V(CircuitPoint(k, -W)));
        kInnerOutP.Add(V(CircuitPoint(k, -fOut)));
        kOuterInP.Add(V(CircuitPoint(k, W)));
        kOuterOutP.Add(V(CircuitPoint(k, fOut)));
    }
    // Closing the loop: the first point again, so the last run reaches the start.
    kInnerIn.Add(S[0].sector);
    kInnerOut.Add(S[0].sector);
    kOuterIn.Add(S[0].sector);
    kOuterOut.Add(S[0].sector);
    kInnerInP.Add(kInnerInP[0]);
    kInnerOutP.Add(kInnerOutP[0]);
    kOuterInP.Add(kOuterInP[0]);
    kOuterOutP.Add(kOuterOutP[0]);
    Anything kBorders;
    kBorders.AddProperty("Inner.inSector", ScriptBinding::BindIntList(&kInnerIn));
    kBorders.AddProperty("Inner.outSector", ScriptBinding::BindIntList(&kInnerOut));
    kBorders.AddProperty("Outer.inSector", ScriptBinding::BindIntList(&kOuterIn));
    kBorders.AddProperty("Outer.outSector", ScriptBinding::BindIntList(&kOuterOut));
    kBorders.AddProperty("Inner.inPoints", ScriptBinding::BindVec3List(&kInnerInP));
    kBorders.AddProperty("Inner.outPoints", ScriptBinding::BindVec3List(&kInnerOutP));
    kBorders.AddProperty("Outer.inPoints", ScriptBinding::BindVec3List(&kOuterInP));
    kBorders.AddProperty("Outer.outPoints", ScriptBinding::BindVec3List(&kOuterOutP));
    if (!WriteScriptIfChanged(kBorders, kBase + ".COLL", kError))
        return false;
    return true;
}

bool WriteCircuit(const CircuitParams& p, const std::string& kTracksFolder, const std::string& kInterfaceFolder,
                  std::string& kError, CircuitSummary* pkSummary)
{
    Built kBuilt = Build(p);
    if (pkSummary)
        *pkSummary = kBuilt.m_kSummary;
    const CircuitLayout& kLayout = kBuilt.m_kLayout;
    const std::vector<CrossSection>& S = kLayout.m_kSections;
    const int N = static_cast<int>(S.size());
    const float W = p.m_fWidth * 0.5f, fOut = W + p.m_fVerge;
    const std::string kBase = kTracksFolder + "/" + p.m_kStem;

    // The model: the top node holds "Scene Root", as the track loader expects its content
    // under the render device's root.
    NiRef<NiNode> spFile = NamedNode("track " + p.m_kStem);
    spFile->InsertChild(kBuilt.m_spTop);
    if (!WriteSceneIfChanged(spFile, kBase + "_S.NIF", kError))
        return false;

    // Sectors: boundaries a little outside the walls, half-way between two cross-sections,
    // so that no cross-section (the grid, the finish) lies on one.
    {
        TSectorData kSectors;
        const int n = kLayout.m_iSectors;
        std::vector<int> kFirst(n, -1);
        for (int i = 0; i < N; ++i)
            if (kFirst[S[i].sector] < 0)
                kFirst[S[i].sector] = i;
        for (int s = 0; s < n; ++s) {
            const CrossSection& k = S[kFirst[s]];
            const CrossSection& kBefore = S[CircuitWrap(kFirst[s] - 1, N)];
            const NiVec3 I = (CircuitPoint(k, -fOut - 3.0f) + CircuitPoint(kBefore, -fOut - 3.0f)) * 0.5f;
            const NiVec3 O = (CircuitPoint(k, fOut + 3.0f) + CircuitPoint(kBefore, fOut + 3.0f)) * 0.5f;
            kSectors.m_kInnerPoints.Add({{I.x, I.y, I.z}});
            kSectors.m_kOuterPoints.Add({{O.x, O.y, O.z}});
            kSectors.m_kBasePoints.Add({{k.c.x, k.c.y, k.c.z}});
            kSectors.m_kForwardSizes.Add(FORWARD_SECTORS);
            kSectors.m_kBackwardSizes.Add(BACKWARD_SECTORS);
            TSectorRecord kRecord;
            for (int f = 0; f < FORWARD_SECTORS && f < n; ++f)
                kRecord.m_kForward.push_back((s + f) % n);
            for (int b = 1; b <= BACKWARD_SECTORS && b < n; ++b)
                kRecord.m_kBackward.push_back((s - b + n) % n);
            kSectors.GetRecords().push_back(kRecord);
        }
        const std::string kFile = kBase + ".SECTO";
        kSectors.SetSectorFileName(kFile + ".new");
        if (!kSectors.Save())
            return Fail(kError, kFile + ": cannot be written");
        if (!ReplaceFromScratch(kFile + ".new", kFile, kError))
            return false;

        ScriptArray<int> kForward(25), kBackward(25);
        for (int s = 0; s < n; ++s) {
            kForward.Add(FORWARD_SECTORS);
            kBackward.Add(BACKWARD_SECTORS);
        }
        Anything kTune;
        kTune.AddProperty("MaxForwardSectorSize", ScriptBinding::BindIntList(&kForward));
        kTune.AddProperty("MaxBackwardSectorSize", ScriptBinding::BindIntList(&kBackward));
        if (!WriteScriptIfChanged(kTune, kBase + ".TUNE", kError))
            return false;
    }

    // Environment: fog of the site.
    {
        CTrackEnvironment kEnvironment;
        kEnvironment.m_fFogDepth = p.m_fFogDepth;
        kEnvironment.m_kFogColour = p.m_kFog;
        kEnvironment.m_iFogFunc = 0;
        kEnvironment.m_fFogFactor = 1.0f;
        // Ambient sound points: a crowd by the grid and two sounds of the site beside the
        // track (ambient sample ids start at 40; style 0 continuous, 1 frequent, 2 rare).
        static const int SITE_SOUNDS[10][4] = {
            {53, 1, 66, 2}, {61, 0, 49, 2}, {69, 0, 40, 2}, {44, 2, 65, 0}, {67, 0, 47, 1},
            {54, 0, 65, 0}, {50, 0, 60, 2}, {51, 0, 66, 2}, {44, 2, 45, 2}, {48, 0, 55, 1}};
        const int* piSounds = SITE_SOUNDS[std::clamp(p.m_iSite, 0, 9)];
        const int aiIds[3] = {48, piSounds[0], piSounds[2]};
        const int aiStyles[3] = {0, piSounds[1], piSounds[3]};
        const float afAt[3] = {0.0f, kLayout.m_fLength / 3.0f, kLayout.m_fLength * 2.0f / 3.0f};
        for (int i = 0; i < 3; ++i) {
            const NiVec3 q = CircuitPoint(CircuitSectionAt(kLayout, afAt[i]), fOut + 12.0f, 2.0f);
            kEnvironment.m_kSoundPositions.Add({{q.x, q.y, q.z}});
            kEnvironment.m_kSoundScales.Add(i == 0 ? 40.0f : 25.0f);
            kEnvironment.m_kSoundGains.Add(1.0f);
            kEnvironment.m_kSoundIndices.Add(aiIds[i]);
            kEnvironment.m_kSoundStyles.Add(aiStyles[i]);
        }
        if (!WriteScriptIfChanged(kEnvironment, kBase + ".CFG", kError))
            return false;
    }

    if (!WriteCircuitBorders(p, kTracksFolder, kError))
        return false;

    // Light map and mini-map picture, over the track's bounds (x across, z down the picture).
    const float x0 = kLayout.m_kMin.x, x1 = kLayout.m_kMax.x, z0 = kLayout.m_kMin.z, z1 = kLayout.m_kMax.z;
    {
        SampleCanvas kLight(256, 256, SampleRgb(0.96f, 0.96f, 0.96f));
        kLight.Noise(static_cast<uint32_t>(p.m_iSite * 7 + 3), 0.04f, 16);
        const float fNodeStep = kLayout.m_fLength / static_cast<float>(kBuilt.m_kRacing.size());
        for (size_t j = 0; j < kBuilt.m_kRacing.size(); ++j) {
            if (!Covered(p, static_cast<int>(j)))
                continue;
            const CrossSection& k = CircuitSectionAt(kLayout, j * fNodeStep);
            for (float u = -fOut; u <= fOut; u += 1.0f) {
                const NiVec3 q = CircuitPoint(k, u);
                kLight.Disc((q.x - x0) / (x1 - x0) * 256.0f, (q.z - z0) / (z1 - z0) * 256.0f, 2.5f,
                            SampleRgb(0.55f, 0.55f, 0.55f));
            }
        }
        if (!WriteSampleImageNif(kBase + "_light.nif", kLight, false))
            return Fail(kError, kBase + "_light.nif: cannot be written");
    }
    {
        // As the map's markers are placed: the lowest z on the top row, the lowest x on the left
        // column, which is the track seen from above.
        SampleCanvas kMap(128, 128, SampleRgb(0, 0, 0, 0));
        for (int pass = 0; pass < 2; ++pass) {
            for (const CrossSection& k : S) {
                const float u = (k.c.x - x0) / (x1 - x0) * 127.0f;
                const float v = (k.c.z - z0) / (z1 - z0) * 127.0f;
                kMap.Disc(u + 0.5f, v + 0.5f, pass == 0 ? 3.0f : 1.8f,
                          pass == 0 ? SampleRgb(0.1f, 0.1f, 0.1f, 0.9f) : SampleRgb(0.95f, 0.95f, 0.95f));
            }
        }
        const CrossSection& k = S[0];
        kMap.Disc((k.c.x - x0) / (x1 - x0) * 127.0f + 0.5f, (k.c.z - z0) / (z1 - z0) * 127.0f + 0.5f, 3.0f,
                  Colour(p.m_kKerbA));
        const std::string kMapFile = kInterfaceFolder + "/" + p.m_kStem + "_track.nif";
        if (!WriteSampleImageNif(kMapFile, kMap, true))
            return Fail(kError, kMapFile + ": cannot be written");
    }
    return true;
}

bool WriteSharedTrackFiles(const std::string& kTracksFolder, std::string& kError)
{
    std::error_code kCode;
    std::filesystem::create_directories(kTracksFolder + "/AnimatedTextures", kCode);
    {
        SampleCanvas kFog(4, 64);
        kFog.VerticalGradient(SampleRgb(0.78f, 0.78f, 0.8f), SampleRgb(0.93f, 0.93f, 0.93f));
        if (!WriteSampleImageNif(kTracksFolder + "/m_skybrumeux_v01.nif", kFog, false))
            return Fail(kError, kTracksFolder + "/m_skybrumeux_v01.nif: cannot be written");
    }
    {
        SampleCanvas kFlare(64, 64, SampleRgb(1.0f, 0.95f, 0.8f));
        kFlare.RadialAlpha(1.5f);
        kFlare.Disc(32, 32, 9, SampleRgb(1, 1, 1, 0.5f), 4.0f);
        if (!WriteSampleTga(kTracksFolder + "/soleil-lens.tga", kFlare))
            return Fail(kError, kTracksFolder + "/soleil-lens.tga: cannot be written");
    }
    for (int n = 1; n <= 15; ++n) {
        char acName[64];
        std::snprintf(acName, sizeof(acName), "/AnimatedTextures/waterfall%02d.nif", n);
        if (!WriteSampleImageNif(kTracksFolder + acName, WaterfallFrame(n - 1), true))
            return Fail(kError, kTracksFolder + acName + ": cannot be written");
    }
    return true;
}
