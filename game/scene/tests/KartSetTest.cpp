// Kart set: a start grid of eight karts from a generated track, skins and numbers, sector
// visibility, the light map and the shading it gives, and the ghost kart.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/NiRawImageData.h"
#include "engine/geometry/NiGeometryData.h"
#include "game/career/CReplayFrame.h"
#include "game/scene/CKartSet.h"
#include "game/scene/CKartShadows.h"
#include "game/scene/CKartVisual.h"
#include "game/scene/tests/KartTestSupport.h"
#include "game/shell/CRenderSettings.h"
#include "platform/win32/Win32Debug.h"

using namespace karttest;

namespace {

constexpr const char* MODEL = "data/kart/test_kart.nif";

class FakeTrack : public IKartSetHost, public IKartTrackSectors, public IKartTextureCache {
public:
    NiNode* GetTrackRoot() override { return m_spRoot; }
    std::string GetTrackPath() override { return "tracks/test"; }
    IKartTrackSectors* GetTrackSectors() override { return this; }
    uint8_t GetCameraSector() override { return m_ucCamera; }
    const std::vector<std::array<float, 2>>& GetKartMapCoordinates() override { return m_kUv; }
    // Sector = 1 + the integer part of x / 10 inside 0..50, none elsewhere.
    uint8_t FindSector(const NiVec3& k) override {
        return k.x >= 0 && k.x < 50 ? static_cast<uint8_t>(1 + k.x / 10) : NO_SECTOR;
    }
    bool IsSectorVisible(uint8_t ucFrom, uint8_t ucSector) override {
        return std::abs(ucFrom - ucSector) <= 1;
    }
    NiImage* GetTexture(const char* pcFile) override {
        m_kAsked.push_back(pcFile);
        NiRef<NiImage>& rspImage = m_kImages[pcFile];
        if (!rspImage) rspImage = NamedImage(pcFile);
        return rspImage;
    }

    NiRef<NiNode> m_spRoot;
    uint8_t m_ucCamera = 1;
    std::vector<std::array<float, 2>> m_kUv;
    std::vector<std::string> m_kAsked;
    std::map<std::string, NiRef<NiImage>> m_kImages;
};

// Grid node n at (n, 0, 2n), turned n/4 rad about y; start positions 1..3 only.
NiNode* MakeTrack(int iMissingGridNode = 0) {
    NiNode* pkTrack = MakeNode("track");
    NiNode* pkGrid = MakeNode("grid");
    for (int n = 1; n <= 8; ++n) {
        if (n == iMissingGridNode) continue;
        char acName[sizeof("start0-2147483648")];  // any int fits
        std::snprintf(acName, sizeof(acName), "start0%i", n);
        NiNode* pkNode = MakeNode(acName);
        pkNode->m_localTranslate = NiVec3(static_cast<float>(n), 0, 2.0f * n);
        pkNode->m_localRotate.MakeYRotation(n / 4.0f);
        pkGrid->InsertChild(pkNode);
    }
    pkTrack->InsertChild(pkGrid);
    for (int n : {1, 2, 3, 5}) {
        char acName[32];
        std::snprintf(acName, sizeof(acName), "position depart %02d", n);
        pkTrack->InsertChild(MakeNode(acName));
    }
    return pkTrack;
}

class KartSetTest : public WorkingFolderTest {
protected:
    void SetUp() override {
        WorkingFolderTest::SetUp();
        WriteModel(MODEL, MakeKartModel());
        m_kTrack.m_spRoot = MakeTrack();
        m_kLinks.pkTextures = &m_kTrack;
        m_kLinks.pkSettings = &m_kSettings;
    }
    std::unique_ptr<CKartSet> MakeSet(int iKarts) {
        auto spSet = std::make_unique<CKartSet>(m_kTrack, m_kLinks);
        for (int i = 0; i < iKarts; ++i) {
            spSet->SetKartEntry(i, MODEL, "Data\\kart\\k_skin_own.tga", "Data\\kart\\p_skin_own.tga",
                                i == 1 ? 42 : 7, 0, "Data\\kart\\p_skin_pilote_rouge.tga");
        }
        spSet->SetKartCount(iKarts);
        return spSet;
    }
    static std::string TextureOf(NiAVObject* pkRoot, const char* pcObject) {
        auto* pkTexture = static_cast<NiTextureProperty*>(
            pkRoot->FindObjectNamed(pcObject)->FindPropertyOfType(NiProperty::TEXTURE));
        return pkTexture->GetImage()->GetFileName();
    }

    FakeTrack m_kTrack;
    CRenderSettings m_kSettings;
    KartSceneLinks m_kLinks;
};

TEST_F(KartSetTest, EightKartsStandOnTheGridOfTheTrack) {
    auto spSet = MakeSet(8);
    ASSERT_TRUE(spSet->Load());
    for (int n = 1; n <= 8; ++n) {
        EXPECT_TRUE(NearVec(spSet->GetGridPosition(n - 1), {float(n), 0.2f, 2.0f * n}));
        NiMat3 kExpected;
        kExpected.MakeYRotation(n / 4.0f);
        EXPECT_TRUE(NearMat(spSet->GetGridRotation(n - 1).ToRotation(), kExpected));
    }
    // The grid nodes leave the track; the start positions stop at the first gap.
    EXPECT_EQ(m_kTrack.m_spRoot->FindObjectNamed("start03"), nullptr);
    EXPECT_TRUE(spSet->GetStartPositionNode(2));
    EXPECT_EQ(spSet->GetStartPositionNode(3), nullptr);
    EXPECT_EQ(spSet->GetStartPositionNode(4), nullptr);
    for (int i = 0; i < 8; ++i) {
        NiNode* pkKart = spSet->GetKartNode(i);
        ASSERT_TRUE(pkKart);
        EXPECT_EQ(pkKart->GetNameText(), "Kart #" + std::to_string(i));
        EXPECT_EQ(pkKart->GetParent()->GetNameText(), "Parent KartMesh #" + std::to_string(i));
        EXPECT_EQ(pkKart->GetParent()->GetParent(), m_kTrack.m_spRoot);
        EXPECT_TRUE(NearVec(pkKart->m_localTranslate, spSet->GetGridPosition(0)));
        EXPECT_EQ(pkKart->GetParent()->FindObjectNamed("Camera01"), nullptr);
    }
    // The race mode puts each kart on its slot with a frame.
    CReplayFrame kFrame;
    kFrame.m_kPosition = spSet->GetGridPosition(5);
    kFrame.m_kRotation = spSet->GetGridRotation(5);
    spSet->GetVisual(5)->ApplyFrame(kFrame);
    spSet->Start();
    spSet->Update(0.5f);
    EXPECT_TRUE(NearVec(spSet->GetKartNode(5)->m_worldTranslate, {6, 0.2f, 12}));
    spSet->Unload();
    EXPECT_EQ(spSet->GetKartCount(), 0);
    EXPECT_EQ(spSet->GetVisual(0), nullptr);
}

TEST_F(KartSetTest, MissingGridNodeOrModelFailsTheLoadWithAMessage) {
    struct Case {
        const char* pcWhat;
        int iMissingGridNode;
        const char* pcModel;
        const char* pcMessage;
    };
    const Case kCases[] = {
        {"grid node", 5, MODEL, "start05"},
        {"model file", 0, "data/kart/none.nif", "none.nif"},
    };
    for (const Case& c : kCases) {
        m_kTrack.m_spRoot = MakeTrack(c.iMissingGridNode);
        std::string kLog;
        KartDebugSink kOld = KartSetDebugOutputSink([&](const char* pc) { kLog += pc; });
        CKartSet kSet(m_kTrack, m_kLinks);
        kSet.SetKartEntry(0, c.pcModel, "", "", 0, 0);
        kSet.SetKartCount(1);
        EXPECT_FALSE(kSet.Load()) << c.pcWhat;
        KartSetDebugOutputSink(kOld);
        EXPECT_NE(kLog.find(c.pcMessage), std::string::npos) << kLog;
    }
    // A model without a chassis is refused too.
    WriteModel("data/kart/bad.nif", MakeKartModel({.bChassis = false}));
    m_kTrack.m_spRoot = MakeTrack();
    CKartSet kSet(m_kTrack, m_kLinks);
    kSet.SetKartEntry(0, "data/kart/bad.nif", "", "", 0, 0);
    kSet.SetKartCount(1);
    KartDebugSink kOld = KartSetDebugOutputSink([](const char*) {});
    EXPECT_FALSE(kSet.Load());
    KartSetDebugOutputSink(kOld);
}

TEST_F(KartSetTest, SkinsAndNumbersGoOnTheirTextureUses) {
    auto spSet = MakeSet(2);
    ASSERT_TRUE(spSet->Load());
    NiNode* pkKart0 = spSet->GetKartNode(0);
    EXPECT_EQ(TextureOf(pkKart0, "suit"), "Data\\kart\\p_skin_pilote_rouge.tga");
    EXPECT_EQ(TextureOf(pkKart0, "body"), "Data\\kart\\k_skin_own.tga");
    EXPECT_EQ(TextureOf(pkKart0, "face"), "Data\\kart\\p_skin_own.tga");
    EXPECT_EQ(TextureOf(pkKart0, "seat"), "Data\\kart\\k_skin_100_noir.tga");  // class 0
    EXPECT_EQ(TextureOf(pkKart0, "plate tens"), "data/kart/k_00_32.tga");    // number 7
    EXPECT_EQ(TextureOf(pkKart0, "plate units"), "data/kart/k_77_32.tga");
    NiNode* pkKart1 = spSet->GetKartNode(1);
    EXPECT_EQ(TextureOf(pkKart1, "plate tens"), "data/kart/k_44_32.tga");    // number 42
    EXPECT_EQ(TextureOf(pkKart1, "plate units"), "data/kart/k_22_32.tga");

    // A 250cc kart: its pilot-skin image also goes on the black seat.
    WriteModel("data/kart/k250.nif", MakeKartModel({.pcClassSkin = "Data\\kart\\k_skin_250_bones.tga"}));
    m_kTrack.m_spRoot = MakeTrack();
    CKartSet kSet(m_kTrack, m_kLinks);
    kSet.SetKartEntry(0, "data/kart/k250.nif", "Data\\kart\\k_skin_own.tga", "p.tga", 120, 2,
                      "Data\\kart\\p_skin_pilote_bleu.tga");
    kSet.SetKartCount(1);
    ASSERT_TRUE(kSet.Load());
    EXPECT_EQ(TextureOf(kSet.GetKartNode(0), "seat"), "Data\\kart\\p_skin_pilote_bleu.tga");
    EXPECT_EQ(TextureOf(kSet.GetKartNode(0), "suit"), "Data\\kart\\p_skin_pilote_bleu.tga");
    EXPECT_EQ(TextureOf(kSet.GetKartNode(0), "plate units"), "data/kart/k_99_32.tga");  // 99 at most
}

TEST_F(KartSetTest, VisibilityBySectorAndViewedKart) {
    auto spSet = MakeSet(4);
    ASSERT_TRUE(spSet->Load());
    spSet->Start();
    const float afX[] = {45, 5, 25, 60};  // sectors 5, 1, 3 and none
    for (int i = 0; i < 4; ++i) spSet->GetKartNode(i)->m_localTranslate = NiVec3(afX[i], 0, 0);
    struct Case {
        const char* pcWhat;
        uint8_t ucCamera;
        bool bExternal;
        bool abVisible[4];
    };
    const Case kCases[] = {
        {"camera in sector 2", 2, true, {true, true, true, false}},
        {"camera in sector 4", 4, true, {true, false, true, false}},
        {"camera outside every sector keeps the last answer", 255, true, {true, false, true, false}},
        {"on board: the viewed kart is not drawn", 1, false, {false, true, false, false}},
    };
    for (const Case& c : kCases) {
        m_kTrack.m_ucCamera = c.ucCamera;
        spSet->SetExternalView(c.bExternal);
        spSet->Update(1.0f);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(spSet->GetVisual(i)->IsVisible(), c.abVisible[i]) << c.pcWhat << ", kart " << i;
        }
    }
    // A withdrawn kart stays hidden, even as the viewed kart.
    spSet->SetExternalView(true);
    spSet->EnableKart(0, false);
    spSet->Update(1.1f);
    EXPECT_FALSE(spSet->GetVisual(0)->IsVisible());
    EXPECT_FALSE(spSet->GetVisual(0)->GetShadow()->IsEnabled());
}

// A light map file: one raw image, cell (c, r) = value(c, r) in the red byte.
template <class F>
void WriteLightMap(const char* pcFile, uint32_t uiSize, NiRawImageData::Format eFormat, F&& value) {
    NiRef<NiRawImageData> spImage = new NiRawImageData(eFormat, uiSize, uiSize);
    for (uint32_t r = 0; r < uiSize; ++r) {
        for (uint32_t c = 0; c < uiSize; ++c) {
            spImage->GetPixels()[r * spImage->GetRowStride() + c * spImage->GetPixelStride()] =
                static_cast<uint8_t>(value(c, r));
        }
    }
    std::filesystem::create_directories("tracks");
    NiStream kStream;
    kStream.AddTopLevelObject(spImage);
    ASSERT_TRUE(kStream.SaveFile(pcFile));
}

TEST_F(KartSetTest, LightMapShadesTheKarts) {
    WriteLightMap("tracks/test_light.nif", 256, NiRawImageData::FORMAT_RGB,
                  [](uint32_t c, uint32_t r) { return c == 255 && r == 255 ? 51 : (c + r) % 256; });
    m_kSettings.m_bKartShading = true;
    auto spSet = MakeSet(2);
    ASSERT_TRUE(spSet->Load());
    EXPECT_EQ(spSet->GetLightMapCell(3, 4), 7);
    // Edges read a single cell: every index clamps.
    EXPECT_FLOAT_EQ(spSet->SampleLightMap(0, 0), 0.0f);
    EXPECT_NEAR(spSet->SampleLightMap(255.9f, 255.9f), 0.2f, 1e-5f);
    // Cell c covers c .. c + 1: (10.5, 20) lies between rows 19 and 20 on column 10.
    EXPECT_NEAR(spSet->SampleLightMap(10.5f, 20.0f), 29.5f / 255.0f, 1e-5f);

    spSet->Start();
    // Kart 0's colours in walk order: the chassis quads first.
    ASSERT_GT(spSet->GetBaseColorCount(), 8u);
    EXPECT_FLOAT_EQ(spSet->GetBaseColors()[0], 0.8f);
    m_kTrack.m_kUv = {{30.0f / 256, 0.5f / 256}, {0, 0}};
    spSet->Update(1.0f);
    auto* pkBody = static_cast<NiGeometry*>(spSet->GetKartNode(0)->FindObjectNamed("body"));
    const float fShade = spSet->GetVisual(0)->GetShade();
    EXPECT_NEAR(fShade, 29.5f / 255.0f, 1e-5f);
    EXPECT_NEAR(pkBody->ModelData()->GetColors()[0].g, 0.8f * fShade, 1e-5f);
    EXPECT_FLOAT_EQ(spSet->GetVisual(1)->GetShade(), 0.0f);

    // A light map of the wrong size or format gives the random bright map.
    struct Case { uint32_t uiSize; NiRawImageData::Format eFormat; };
    for (const Case& c : {Case{128, NiRawImageData::FORMAT_RGB}, Case{256, NiRawImageData::FORMAT_RGBA}}) {
        WriteLightMap("tracks/test_light.nif", c.uiSize, c.eFormat, [](uint32_t, uint32_t) { return 0; });
        KartDebugSink kOld = KartSetDebugOutputSink([](const char*) {});
        EXPECT_FALSE(spSet->ReadLightMap("tracks/test_light.nif"));
        KartSetDebugOutputSink(kOld);
        for (int i = 0; i < 256; i += 17) {
            EXPECT_GE(spSet->GetLightMapCell(i, 255 - i), 216);
        }
    }
}

TEST_F(KartSetTest, GhostKartIsBuiltFromTheFirstEntry) {
    auto spSet = MakeSet(1);
    ASSERT_TRUE(spSet->Load());
    CKartVisual* pkGhost = spSet->CreateGhostKart();
    ASSERT_TRUE(pkGhost);
    EXPECT_EQ(spSet->GetGhostVisual(), pkGhost);
    EXPECT_EQ(pkGhost->GetKartIndex(), CKartVisual::GHOST);
    EXPECT_STREQ(pkGhost->GetParentNode()->GetNameText(), "Parent KartGhostMesh");
    EXPECT_EQ(pkGhost->GetParentNode()->GetParent(), m_kTrack.m_spRoot);
    EXPECT_EQ(TextureOf(pkGhost->GetKartRoot(), "body"), "Data\\kart\\k_skin_own.tga");
    EXPECT_FLOAT_EQ(pkGhost->GetAlpha(), 0.5f);
}

}  // namespace
