// Scene-graph helpers, the texture cache, the sky layers, the track environment file and
// the track's outside path: search orders, loaders, property and texture editing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/NiPathController.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiMultiTextureProperty.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriShapeData.h"
#include "game/scene/CCameraRig.h"
#include "game/scene/CSkyLayers.h"
#include "game/scene/CTextureCache.h"
#include "game/scene/CTrackEnvironment.h"
#include "game/scene/CTrackScene.h"
#include "game/sampledata/SampleTrackBuilder.h"
#include "game/scene/SceneGraphHelpers.h"
#include "platform/win32/Win32Debug.h"

namespace fs = std::filesystem;

namespace {

NiNode* Named(const char* pcName, NiNode* pkParent = nullptr)
{
    auto* pkNode = new NiNode();
    pkNode->AssignName(pcName);
    if (pkParent)
        pkParent->InsertChild(pkNode);
    return pkNode;
}

NiTriShape* Triangle(const char* pcName, NiNode* pkParent)
{
    auto* pkShape = new NiTriShape(new NiTriShapeData(
        3, new NiVec3[3]{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, nullptr, nullptr, nullptr, 1,
        new uint16_t[3]{0, 1, 2}));
    pkShape->AssignName(pcName);
    pkParent->InsertChild(pkShape);
    return pkShape;
}

NiImage* ImageNamed(const char* pcFile)
{
    auto* pkImage = new NiImage();
    pkImage->SetFileName(pcFile);
    return pkImage;
}

struct SceneHelpersTest : ::testing::Test {
    fs::path m_kDir;
    std::vector<std::string> m_kDebug;
    void SetUp() override {
        NiRegisterAllEngineClasses();
        KartSetDebugOutputSink([this](const char* pcText) { m_kDebug.emplace_back(pcText); });
        m_kDir = fs::temp_directory_path() / ("scene_helpers_" + std::to_string(::getpid()));
        fs::create_directories(m_kDir);
    }
    void TearDown() override {
        KartSetDebugOutputSink(nullptr);
        fs::remove_all(m_kDir);
    }
};

TEST_F(SceneHelpersTest, SearchesArePreOrderAndStopAtAMatchingNode) {
    NiRef<NiNode> spRoot = Named("root");
    NiNode* pkA = Named("wheel", spRoot);
    Named("wheel", pkA);           // hidden by its parent
    NiNode* pkB = Named("b", spRoot);
    NiNode* pkDeep = Named("wheel front", pkB);
    Triangle("wheel leaf", pkB);
    EXPECT_EQ(FindNodeByName(spRoot, "wheel"), pkA);
    EXPECT_EQ(FindNodeByName(spRoot, "Wheel"), nullptr);  // names compare exactly
    EXPECT_EQ(FindNodeByName(nullptr, "wheel"), nullptr);

    ObjectArray kNodes(4), kObjects(4);
    CollectNodesByName(spRoot, "wheel", kNodes);
    ASSERT_EQ(kNodes.GetCount(), 2);  // the matching node only, not its child; no leaf
    EXPECT_EQ(kNodes[0], pkA);
    EXPECT_EQ(kNodes[1], pkDeep);
    CollectObjectsByName(spRoot, "wheel", kObjects);
    ASSERT_EQ(kObjects.GetCount(), 3);  // the leaf too
    EXPECT_STREQ(kObjects[2]->GetNameText(), "wheel leaf");
    EXPECT_EQ(CountTriangles(spRoot), 1u);
}

TEST_F(SceneHelpersTest, LoadersTakeTheFirstObjectAndAttachEveryAVObject) {
    const std::string kFile = (m_kDir / "mixed.nif").string();
    {
        NiStream kStream;
        kStream.AddTopLevelObject(new NiMaterialProperty());  // not an AV object
        NiRef<NiNode> spNode = Named("second");
        kStream.AddTopLevelObject(spNode);
        ASSERT_TRUE(kStream.SaveFile(kFile.c_str()));
    }
    EXPECT_FALSE(LoadNifFile(kFile.c_str()));
    NiRef<NiNode> spParent = new NiNode();
    EXPECT_FALSE(LoadNifIntoNode(kFile.c_str(), spParent));
    ASSERT_EQ(spParent->GetChildCount(), 1u);
    EXPECT_STREQ(spParent->GetChildAt(0)->GetNameText(), "second");

    m_kDebug.clear();
    EXPECT_FALSE(LoadNifFile((m_kDir / "missing.nif").string().c_str()));
    ASSERT_EQ(m_kDebug.size(), 1u);
    EXPECT_EQ(m_kDebug[0].rfind("LOAD ERROR: ", 0), 0u);
    EXPECT_NE(m_kDebug[0].find("missing.nif"), std::string::npos);
}

TEST_F(SceneHelpersTest, PlanesPropertiesAndPathControllers) {
    const NiVec3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    EXPECT_GT(OrientedPlaneFromPoints(a, b, c, NiVec3(0, 0, 5)).Distance(NiVec3(0, 0, 5)), 0.0f);
    EXPECT_GT(OrientedPlaneFromPoints(a, b, c, NiVec3(0, 0, -5)).Distance(NiVec3(0, 0, -5)), 0.0f);
    // A reference on the plane gives the plane the other way round.
    NiPlaneEq kForward;
    kForward.FromPoints(a, b, c);
    EXPECT_EQ(OrientedPlaneFromPoints(a, b, c, NiVec3(2, 2, 0)).normal, kForward.normal * -1.0f);

    NiRef<NiNode> spRoot = Named("root");
    NiNode* pkExcluded = Named("excluded", spRoot);
    NiNode* pkChild = Named("child", pkExcluded);
    NiNode* pkBare = Named("bare", spRoot);
    pkExcluded->AttachProperty(new NiAlphaProperty());
    pkChild->AttachProperty(new NiAlphaProperty());
    NiRef<NiAlphaProperty> spShared = new NiAlphaProperty();
    NiPtrArray<NiAVObject> kExcluded(1, 1);
    kExcluded.Add(pkExcluded);
    ReplacePropertyInSubtree(spRoot, spShared, &kExcluded);
    EXPECT_NE(pkExcluded->FindPropertyOfType(NiProperty::ALPHA), spShared.Get());
    EXPECT_EQ(pkChild->FindPropertyOfType(NiProperty::ALPHA), spShared.Get());
    EXPECT_EQ(pkBare->FindPropertyOfType(NiProperty::ALPHA), nullptr);
    SetPropertyOnSubtree(spRoot, spShared);
    EXPECT_EQ(spRoot->FindPropertyOfType(NiProperty::ALPHA), spShared.Get());
    EXPECT_EQ(pkExcluded->FindPropertyOfType(NiProperty::ALPHA), nullptr);
    EXPECT_EQ(pkChild->FindPropertyOfType(NiProperty::ALPHA), nullptr);

    // The path controller is found by its exact class, below the properties' controllers.
    NiRef<NiNode> spPath = BuildFlyByPath({{0, 0, 0}, {1, 0, 0}}, 1.0f);
    pkBare->InsertChild(spPath);
    EXPECT_EQ(FindPathController(spRoot), spPath->FirstController());
    EXPECT_EQ(FindPathController(pkExcluded), nullptr);
}

TEST_F(SceneHelpersTest, TextureUsesBelowTheNodeAndTheTextureCache) {
    NiRef<NiNode> spRoot = Named("root");
    spRoot->AttachProperty(new NiTextureProperty());  // the given node itself: never looked at
    static_cast<NiTextureProperty*>(spRoot->FindPropertyOfType(NiProperty::TEXTURE))->SetImage(ImageNamed("skin.tga"));
    NiNode* pkA = Named("a", spRoot);
    auto* pkTexture = new NiTextureProperty();
    pkTexture->SetImage(ImageNamed("Data\\Kart\\SKIN.TGA"));
    pkA->AttachProperty(pkTexture);
    NiNode* pkB = Named("b", pkA);
    auto* pkMulti = new NiMultiTextureProperty();
    for (uint32_t i = 0; i < 6; ++i) {
        auto* pkMap = new NiMultiTextureMap();
        pkMap->m_spImage = ImageNamed("data\\kart\\skin.tga");
        pkMulti->SetMap(i, pkMap);
    }
    pkB->AttachProperty(pkMulti);
    TextureUseList kUses;
    CollectTextureUses(spRoot, "data\\kart\\skin.tga", kUses);
    ASSERT_EQ(kUses.size(), 3u);  // the texture property, then maps 4 and 5
    EXPECT_EQ(kUses[0].m_pkProperty, pkTexture);
    EXPECT_EQ(kUses[1].m_pkMap, pkMulti->GetMap(4));
    EXPECT_EQ(kUses[2].m_pkMap, pkMulti->GetMap(5));
    NiRef<NiImage> spNew = ImageNamed("other.tga");
    ReplaceTextureImages(kUses, spNew);
    EXPECT_EQ(pkTexture->GetImage(), spNew.Get());
    EXPECT_EQ(pkMulti->GetMap(5)->m_spImage.Get(), spNew.Get());
    EXPECT_NE(pkMulti->GetMap(3)->m_spImage.Get(), spNew.Get());
    // Names compare ignoring case only: the other kind of slash is another name. A texture
    // that could not be loaded leaves every use as it was.
    pkTexture->SetImage(ImageNamed("Data\\Kart\\K_11_32.tga"));
    TextureUseList kSlashed;
    CollectTextureUses(spRoot, "data/kart/k_11_32.tga", kSlashed);
    EXPECT_TRUE(kSlashed.empty());
    TextureUseList kCased;
    CollectTextureUses(spRoot, "DATA\\kart\\k_11_32.TGA", kCased);
    ASSERT_EQ(kCased.size(), 1u);
    NiRef<NiImage> spKept = pkTexture->GetImage();
    ReplaceTextureImages(kCased, nullptr);
    EXPECT_EQ(pkTexture->GetImage(), spKept.Get());

    // The cache: one entry per name whatever its case; -1 and null at the edges. Images
    // are made by the renderer's factory; a plain one stands in for it here.
    const NiImageFactory pfnOld = NiImage::GetFactory();
    NiImage::SetFactory([]() { return new NiImage(); });
    CTextureCache& kCache = CTextureCache::Get();
    kCache.Clear();
    const std::string kImage = (m_kDir / "sky.tga").string();
    {
        // A 1 x 1 uncompressed true-colour image.
        const uint8_t aucTga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 255, 0, 0};
        std::ofstream(kImage, std::ios::binary).write(reinterpret_cast<const char*>(aucTga), sizeof aucTga);
    }
    const int i = kCache.GetTextureIndex(kImage.c_str());
    EXPECT_EQ(i, 0);
    std::string kUpper = kImage;
    for (char& ch : kUpper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(kCache.GetTextureIndex(kUpper.c_str()), i);
    EXPECT_EQ(kCache.GetTextureIndex(nullptr), -1);
    // The karts ask the cache for skins they may lack: an empty name is no texture.
    IKartTextureCache& kKartTextures = kCache;
    EXPECT_EQ(kKartTextures.GetTexture(""), nullptr);
    EXPECT_EQ(kKartTextures.GetTexture(kImage.c_str()), kCache.GetTextureByIndex(i));
    EXPECT_EQ(kCache.GetTextureByIndex(kCache.GetCount()), nullptr);
    EXPECT_EQ(kCache.GetTexture(kImage.c_str()), kCache.GetTextureByIndex(i));
    EXPECT_EQ(kCache.GetCount(), 1);
    // A name whose image cannot be made is remembered: the second lookup answers the same
    // entry without asking the factory again, and the cache does not grow.
    static int s_iMade = 0;
    NiImage::SetFactory([]() -> NiImage* {
        ++s_iMade;
        return nullptr;
    });
    const int iMissing = kCache.GetTextureIndex("data/menus/absent.nif");
    EXPECT_EQ(iMissing, 1);
    EXPECT_EQ(kCache.GetTextureByIndex(iMissing), nullptr);
    EXPECT_EQ(kCache.GetTextureIndex("DATA/MENUS/ABSENT.NIF"), iMissing);
    EXPECT_EQ(kCache.GetTexture("data/menus/absent.nif"), nullptr);
    EXPECT_EQ(s_iMade, 1);
    EXPECT_EQ(kCache.GetCount(), 2);
    kCache.Clear();
    NiImage::SetFactory(pfnOld);
}

TEST_F(SceneHelpersTest, SkyLayersMoveToTheSkySceneWithoutDepth) {
    NiRef<NiNode> spRoot = Named("root");
    NiNode* pkOuter = Named("outer", spRoot);
    pkOuter->m_localTranslate = NiVec3(10, 0, 0);
    NiNode* pkSky = Named("sky", pkOuter);
    pkSky->m_localTranslate = NiVec3(0, 5, 0);
    Named("sky01", spRoot);
    NiNode* pkSky2 = Named("sky02", spRoot);
    spRoot->UpdateSubtree(0.0f);
    NiRef<NiNode> spSkyScene = Named("SkyScene");
    CSkyLayers kSky;
    kSky.SetNodes(spRoot, spSkyScene);
    kSky.Load();
    EXPECT_EQ(kSky.GetLayer1(), pkSky);  // "sky" wins over "sky01"
    EXPECT_EQ(kSky.GetLayer2(), pkSky2);
    EXPECT_EQ(pkSky->GetParent(), spSkyScene.Get());
    EXPECT_EQ(pkSky->m_worldTranslate, NiVec3(10, 5, 0));  // kept its place in the world
    kSky.Start();
    for (NiNode* pkLayer : {pkSky, pkSky2}) {
        auto* pkDepth = static_cast<NiZBufferProperty*>(pkLayer->FindPropertyOfType(NiProperty::ZBUFFER));
        ASSERT_TRUE(pkDepth);
        EXPECT_FALSE(pkDepth->GetZBufferTest());
        EXPECT_FALSE(pkDepth->GetZBufferWrite());
    }
    kSky.Pause();
    kSky.Update(1.0f);
    kSky.Resume();
    kSky.Update(0.5f);
    EXPECT_FLOAT_EQ(kSky.GetSkyTime(), 0.5f);
}

TEST_F(SceneHelpersTest, EnvironmentFileIsCreatedWithDefaultsAndListsKeptAsRead) {
    CTrackEnvironment kEnvironment;
    kEnvironment.m_kTrackPath = (m_kDir / "track").string();
    EXPECT_TRUE(kEnvironment.Load());  // created, then read: success
    EXPECT_TRUE(fs::exists(m_kDir / "track.CFG"));
    EXPECT_FLOAT_EQ(kEnvironment.m_fFogDepth, 1.0f);
    EXPECT_FLOAT_EQ(kEnvironment.m_fFogFactor, 1.0f);
    EXPECT_EQ(kEnvironment.m_kSoundPositions.GetCount(), 0);

    std::ofstream(m_kDir / "track.CFG")
        << "FogDepth 0.5\nSoundPosition (<1,2,3>,<4,5,6>,<7,8,9>,<1,1,1>,<2,2,2>)\nSoundIndex (1,2,3)\n";
    EXPECT_TRUE(kEnvironment.Load());
    EXPECT_FLOAT_EQ(kEnvironment.m_fFogDepth, 0.5f);
    EXPECT_EQ(kEnvironment.m_kSoundPositions.GetCount(), 5);
    EXPECT_EQ(kEnvironment.m_kSoundIndices.GetCount(), 3);
    std::ofstream(m_kDir / "track.CFG") << "FogFactor 0.3\nFogDepth deep\n";
    EXPECT_FALSE(kEnvironment.Load());
    EXPECT_FLOAT_EQ(kEnvironment.m_fFogFactor, 0.3f);  // read before the bad line
}

TEST_F(SceneHelpersTest, OutsidePathBoundsNeedAPathOfTwoKeys) {
    NiRef<NiNode> spRoot = Named("root");
    CTrackScene kTrack;
    kTrack.SetSceneRoot(spRoot);
    NiVec3 kCorner;
    float fWidth = 0, fDepth = 0;
    EXPECT_FALSE(kTrack.GetOutsidePathBounds(kCorner, fWidth, fDepth));
    NiRef<NiNode> spOne = BuildFlyByPath({{1, 0, 1}}, 1.0f);
    spOne->AssignName("dummy outside path");
    spRoot->InsertChild(spOne);
    EXPECT_FALSE(kTrack.GetOutsidePathBounds(kCorner, fWidth, fDepth));
    spRoot->RemoveChild(spOne);
    // A closed square loop of side 4 round the origin: the last key repeats the first.
    NiRef<NiNode> spLoop = BuildFlyByPath({{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}, {-2, 0, -2}}, 1.0f);
    spLoop->AssignName("dummy outside path");
    spRoot->InsertChild(spLoop);
    ASSERT_TRUE(kTrack.GetOutsidePathBounds(kCorner, fWidth, fDepth));
    EXPECT_EQ(kCorner, NiVec3(-2, 0, -2));
    EXPECT_FLOAT_EQ(fWidth, 4.0f);
    EXPECT_FLOAT_EQ(fDepth, 4.0f);
}

TEST_F(SceneHelpersTest, TravellingCameraFliesItsPathAndRestartsOnAnEarlierTime) {
    NiRef<NiNode> spPath = BuildFlyByPath({{0, 0, 0}, {10, 0, 0}}, 2.0f);
    NiRef<NiNode> spHolder = new NiNode();
    NiRef<NiNode> spTarget = new NiNode();
    CTravellingCamera kFly;
    kFly.SetPath(FindPathController(spPath), spHolder, 2.0f, false, spTarget);
    kFly.SnapToTime(5.0f);
    EXPECT_NEAR(kFly.GetEye().x, 0.0f, 1e-4f);
    kFly.SnapToTime(5.0f);
    kFly.SetBlends(1.0f, 1.0f);
    kFly.Update(6.0f);
    EXPECT_NEAR(kFly.GetEye().x, 5.0f, 1e-3f);
    kFly.Update(4.0f);  // before the start: the flight starts again from there
    EXPECT_NEAR(kFly.GetEye().x, 0.0f, 1e-4f);
    // A flight without length is over at once.
    CTravellingCamera kEmpty;
    kEmpty.SetPath(FindPathController(spPath), spHolder, 0.0f, false, spTarget);
    EXPECT_FLOAT_EQ(kEmpty.GetProgress(), 1.0f);
    CTravellingCamera kNone;
    EXPECT_FLOAT_EQ(kNone.GetProgress(), 1.0f);
}

}  // namespace
