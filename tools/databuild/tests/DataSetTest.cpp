// The built data set, as the game meets it: run in the build folder, every file under
// "data" goes through the reader that the game uses for it, with no error line on the
// debug output and no message box. Every track layout is loaded into a race scene with
// eight karts of its class, the physics is started on it and steps a second; every kart
// model takes every pilot animation of its class and resolution.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/NiImageFile.h"
#include "engine/core/NiRawImageData.h"
#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/NiKeyframeManager.h"
#include "engine/animation/NiKeyframeSequence.h"
#include "engine/animation/NiPathController.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/render/NiCamera.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"
#include "tools/databuild/tests/DataSetSupport.h"
#include "tools/databuild/tests/GameTypeDataCheck.h"
#include "tools/databuild/tests/MenuScriptDataCheck.h"
#include "game/career/CKartPart.h"
#include "game/gui/BitmapFontCache.h"
#include "game/gui/HudControl.h"
#include "game/sampledata/SampleGuiBuilder.h"
#include "game/career/CPilotTable.h"
#include "game/career/CGameType.h"
#include "game/career/CTrackInfo.h"
#include "game/io/SampleData.h"
#include "game/race/CPhysicsDriver.h"
#include "game/race/CRacingLine.h"
#include "game/race/CTrackBorderData.h"
#include "game/race/KartPhysicsProperties.h"
#include "game/scene/CCameraManager.h"
#include "game/scene/CCameraRig.h"
#include "game/scene/CKartSet.h"
#include "game/scene/CKartVisual.h"
#include "game/scene/CRaceScene.h"
#include "game/scene/CTrackBillboards.h"
#include "game/scene/CTrackEnvironment.h"
#include "game/scene/RaceEffects.h"
#include "game/scene/RaceKartSet.h"
#include "game/scene/KartAnimationManager.h"
#include "game/scene/ParticleSystemFactory.h"
#include "game/scene/ParticleSystemManager.h"
#include "game/sampledata/SampleCircuitBuilder.h"
#include "game/sampledata/SampleKartBuilder.h"
#include "game/scene/SceneGraphHelpers.h"
#include "game/scene/nitools3/sectorizer/TSectorData.h"
#include "game/shell/CRenderSettings.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/SettingsFile.h"
#include "game/shell/StringTable.h"
#include "game/career/CAmateurEventGenerator.h"
#include "game/career/CSponsorTable.h"
#include "game/career/CareerTables.h"
#include "game/career/ShopLayout.h"
#include "game/sampledata/SamplePartModelBuilder.h"
#include "platform/ifc/ImmProjectFile.h"
#include "platform/win32/Win32Debug.h"

namespace fs = std::filesystem;
using namespace dataset;

namespace {

// ---------------------------------------------------------------- every file


FileCheck CheckScene(const std::string& kPath)
{
    NiStream kStream;
    if (!kStream.LoadFile(kPath.c_str()) || kStream.GetTopLevelCount() == 0)
        return Fail("the scene file does not load");
    return Ok();
}

FileCheck CheckText(const std::string& kPath)
{
    std::ifstream kIn(kPath, std::ios::binary);
    std::string kText((std::istreambuf_iterator<char>(kIn)), std::istreambuf_iterator<char>());
    std::vector<ImmEffectDefinition> kEffects;
    std::string kError;
    if (!ImmProjectFile::Parse(kText, kEffects, kError))
        return Fail(kError);
    for (const char* pcName : {"Springs", "Collision", "Skidding", "Engine", "Bumpers", "CollisionWheels"}) {
        const bool bFound = std::any_of(kEffects.begin(), kEffects.end(),
                                        [&](const ImmEffectDefinition& k) { return k.kName == pcName; });
        if (!bFound)
            return Fail(std::string("no effect ") + pcName);
    }
    return Ok();
}

// A glyph font with its palette: every character of the set has its glyph.
FileCheck CheckGlyphFont(const std::string& kFont, const std::string& kPalette, const std::string& kCharacters)
{
    std::ifstream kIn(kPalette, std::ios::binary);
    const std::string kBytes((std::istreambuf_iterator<char>(kIn)), std::istreambuf_iterator<char>());
    if (kBytes.size() != 768 || kBytes[0] != 0 || kBytes[1] != 0 || kBytes[2] != 0)
        return Fail("the palette is not 768 bytes with a black entry 0");
    // Glyph textures are made by the renderer's image factory; a plain one stands in.
    struct PlainImages {
        NiImageFactory m_pfnBefore = NiImage::GetFactory();
        PlainImages() { NiImage::SetFactory([]() { return new NiImage(); }); }
        ~PlainImages() { NiImage::SetFactory(m_pfnBefore); }
    } kImages;
    BitmapFontCache& kCache = BitmapFontCache::Get();
    BitmapFontRecord* pkRecord = kCache.LoadGlyphs(kFont, kPalette, kCharacters);
    if (!pkRecord)
        return Fail("the glyphs cannot be built");
    for (unsigned char c : kCharacters) {
        const GlyphMetrics& kGlyph = pkRecord->m_akMetrics[c];
        if (!kGlyph.m_bLoaded || (c != ' ' && kGlyph.m_usWidth == 0))
            return Fail(std::string("no glyph for '") + char(c) + "'");
    }
    if (!kCache.RenderText(kFont, kPalette, kCharacters))
        return Fail("the text cannot be composed");
    kCache.Release();
    return Ok();
}

FileCheck CheckFile(const fs::path& kFile)
{
    const std::string kPath = kFile.generic_string();
    const std::string kName = Lower(kFile.filename().string());
    const std::string kExtension = Lower(kFile.extension().string());
    const std::string kFolder = Lower(kFile.parent_path().generic_string());
    std::string kError;
    if (kExtension == ".img")
        return CheckGlyphFont(kPath, kFile.parent_path().generic_string() + "/digital_white.act",
                              SAMPLE_DIGIT_CHARACTERS);
    if (kExtension == ".act")
        return Ok();  // read with its glyph font
    // The trophies of the season-end screens are models among the menu images.
    if (kName == "gold.nif" || kName == "silver.nif" || kName == "bronze.nif")
        return CheckScene(kPath);
    // So are the kart parts of the shop and the workshop.
    for (const std::string& kModel : PartModelFiles())
        if (Lower(fs::path(kModel).filename().string()) == kName)
            return CheckScene(kPath);
    if (kExtension == ".nif") {
        // The season-end trophies are models among the menus' images.
        if (kName == "gold.nif" || kName == "silver.nif" || kName == "bronze.nif")
            return CheckScene(kPath);
        // Images stored as scene files: light maps, mini-maps, the fog sky, the waterfall,
        // menu backgrounds.
        if (kName.find("_light.nif") != std::string::npos || kFolder.find("interface") != std::string::npos ||
            kFolder.find("menus") != std::string::npos ||
            kFolder.find("animatedtextures") != std::string::npos || kName == "m_skybrumeux_v01.nif")
            return CheckImage(kPath);
        return CheckScene(kPath);
    }
    if (kExtension == ".tga")
        return CheckImage(kPath);
    if (kExtension == ".kf") {
        auto spSequence = NiKeyframeSequence::LoadFromFile(kPath.c_str(), "check", 0);
        if (!spSequence || spSequence->GetNumObjects() == 0)
            return Fail("the keyframe file has no sequence");
        return Ok();
    }
    const std::string kStem = kPath.substr(0, kPath.size() - kExtension.size());
    if (kExtension == ".secto") {
        TSectorData kSectors;
        if (!kSectors.Load((kStem + ".nif").c_str()) || kSectors.GetSectorCount() < 4)
            return Fail("the sectors do not load");
        return Ok();
    }
    if (kExtension == ".tune") {
        ScriptArray<int> kForward(25), kBackward(25);
        Anything kTune;
        kTune.AddProperty("MaxForwardSectorSize", ScriptBinding::BindIntList(&kForward));
        kTune.AddProperty("MaxBackwardSectorSize", ScriptBinding::BindIntList(&kBackward));
        if (kTune.LoadFile(kPath.c_str(), false) != SCRIPT_FILE_OK || kForward.GetCount() == 0 ||
            kForward.GetCount() != kBackward.GetCount())
            return Fail("the tuning does not load");
        return Ok();
    }
    if (kExtension == ".cfg" && kFolder.find("circuits") != std::string::npos) {
        CTrackEnvironment kEnvironment;
        kEnvironment.m_kTrackPath = kStem;
        if (!kEnvironment.Load())
            return Fail("the environment does not load");
        // Sound points the sound driver takes: ambient samples 40-70, styles 0-2.
        const int n = kEnvironment.m_kSoundPositions.GetCount();
        if (n == 0 || kEnvironment.m_kSoundIndices.GetCount() != n || kEnvironment.m_kSoundStyles.GetCount() != n ||
            kEnvironment.m_kSoundScales.GetCount() != n || kEnvironment.m_kSoundGains.GetCount() != n)
            return Fail("the sound point lists do not pair up");
        for (int i = 0; i < n; ++i) {
            if (kEnvironment.m_kSoundIndices[i] < 40 || kEnvironment.m_kSoundIndices[i] > 70 ||
                kEnvironment.m_kSoundStyles[i] < 0 || kEnvironment.m_kSoundStyles[i] > 2)
                return Fail("sound point " + std::to_string(i) + " names no ambient sound");
        }
        return Ok();
    }
    if (kExtension == ".coll") {
        CTrackBorderData kBorders;
        if (kBorders.Load(kPath, kError) != CTrackBorderData::COLL_OK)
            return Fail(kError);
        return Ok();
    }
    if (kExtension == ".psys") {
        // The wheel effects provide these variables while they load the files, and hang
        // the systems under the node the files name.
        int iKart = 0, iWheel = 1, iLeft = 1;
        float fX = 0.4f, fY = 0.1f, fZ = -0.3f, fWidth = 0.35f;
        GlobalScriptManager* pkScripts = GetGlobalScriptManager();
        pkScripts->AddProperty("current_kart", ScriptBinding::BindInt(&iKart));
        pkScripts->AddProperty("current_whell", ScriptBinding::BindInt(&iWheel));
        pkScripts->AddProperty("leftWheels", ScriptBinding::BindInt(&iLeft));
        pkScripts->AddProperty("current_kart_X_ajust", ScriptBinding::BindFloat(&fX));
        pkScripts->AddProperty("current_kart_Y_ajust", ScriptBinding::BindFloat(&fY));
        pkScripts->AddProperty("current_kart_Z_ajust", ScriptBinding::BindFloat(&fZ));
        pkScripts->AddProperty("current_wheel_width", ScriptBinding::BindFloat(&fWidth));
        ParticleSystemManager kManager;
        NiRef<NiNode> spRoot = new NiNode();
        spRoot->AssignName("SeenGraphNode");
        kManager.Init(spRoot);
        int iCount = 0;
        const bool bLoaded = kManager.LoadFile(kPath.c_str(), iCount) != nullptr && iCount > 0;
        kManager.Clear();
        kManager.RemoveConstants();
        for (const char* pcName : {"current_kart", "current_whell", "leftWheels", "current_kart_X_ajust",
                                   "current_kart_Y_ajust", "current_kart_Z_ajust", "current_wheel_width"})
            pkScripts->RemoveProperty(pcName);
        return bLoaded ? Ok() : Fail("no particle system");
    }
    if (kName.find("_aithrottle.dat") != std::string::npos || kName.find("_idealspeeds.dat") != std::string::npos) {
        // A computer pilots' table: a number for each node of its layout's racing line.
        const std::string kLayout = kPath.substr(0, kPath.rfind("_e"));
        NiStream kStream;
        if (!kStream.LoadFile((kLayout + "_S.NIF").c_str()) || kStream.GetTopLevelCount() == 0)
            return Fail("the layout's model does not load");
        auto* pkRoot = NiCastTo<NiAVObject>(kStream.TopLevelObject(0));
        if (pkRoot)
            pkRoot->UpdateSubtree(0.0f);
        std::vector<NiVec3> kLine;
        if (!CRacingLine::SampleRacingLine(pkRoot, kLine, kError))
            return Fail(kError);
        std::vector<float> kValues(kLine.size() + 1);
        const int iRead = CRacingLine::ReadTable(kPath, static_cast<int>(kValues.size()), kValues.data());
        return iRead == static_cast<int>(kLine.size()) ? Ok() : Fail("not one number for each racing-line node");
    }
    if (kName == "iacarburator.txt") {
        CRacingLine kLine;
        CCarburettorScript kScript(kLine.m_aaiCarburettor);
        return kScript.LoadFile(kPath.c_str(), false) == SCRIPT_FILE_OK ? Ok() : Fail("the carburettor windows do not load");
    }
    if (kExtension == ".dat" || (kExtension == ".wav" && kFolder.find("music") != std::string::npos)) {
        SampleData kSample(kPath.c_str(), true);
        return kSample.GetImage() ? Ok() : Fail("not a sample");
    }
    if (kExtension == ".ifr")
        return CheckText(kPath);
    if (kName == "physettings.cfg") {
        CPhysicsSettings kSettings;
        return kSettings.Load(kPath) ? Ok() : Fail("the physics settings do not load");
    }
    if (kFolder.find("kartphysics") != std::string::npos) {
        KartPhysicsProperties kProperties;
        return kProperties.LoadOne(kPath, kError) ? Ok() : Fail(kError);
    }
    bool bGameTypeFile = false;
    const FileCheck kGameTypeCheck = CheckGameTypeFile(kPath, kName, bGameTypeFile);
    if (bGameTypeFile)
        return kGameTypeCheck;
    if (kName == "ig_script2.txt") {
        // Every section whole: the two panels, the kart list, the engine-speed limits and
        // the replay caption.
        const std::pair<const char*, int> akSections[] = {{"CInGameInterface::Panel", 11},
                                                          {"CInGameInterface::Panel640x480", 11},
                                                          {"KartList::init", 6},
                                                          {"RPMHack", 3},
                                                          {"PulsingReplay", 10}};
        for (const auto& [pcTitle, iCount] : akSections) {
            float afValues[11] = {};
            if (hud::ReadSection(kPath.c_str(), pcTitle, afValues, iCount) != iCount)
                return Fail(std::string("the section ") + pcTitle + " is not whole");
        }
        return Ok();
    }
    // The HUD's layout and the credits are loaded by the HUD's picture test; here their
    // containers and classes are looked for.
    if (kName == "ig_script.txt" || kName == "credits.txt") {
        std::ifstream kFile(kPath);
        const std::string kText((std::istreambuf_iterator<char>(kFile)), std::istreambuf_iterator<char>());
        const std::vector<std::string> kWanted =
            kName == "credits.txt"
                ? std::vector<std::string>{"\"menu_credits\"", "ActionCredits"}
                : std::vector<std::string>{"\"base_container\"", "SpeedoMeter", "LapTime", "BestTime", "KartList",
                                           "RaceTrack", "Flag", "CountDown"};
        for (const std::string& kWord : kWanted)
            if (kText.find(kWord) == std::string::npos)
                return Fail("no " + kWord);
        return Ok();
    }
    bool bMenuFile = false;
    const FileCheck kMenuCheck = CheckMenuDriverScript(kPath, kName, bMenuFile);
    if (bMenuFile)
        return kMenuCheck;
    if (kName == "local.txt")
        return StringTable::GetInstance().Load(kPath.c_str()) && StringTable::GetInstance().GetCount() > 0
                   ? Ok()
                   : Fail("the string table does not load");
    if (kName == "settings.cfg") {
        // The variables the program registers before it reads the file.
        GlobalScriptManager* pkScripts = GetGlobalScriptManager();
        CRenderSettings kRender;
        kRender.RegisterVariables();
        int iPort = 0, iMusic = 0, iEffects = 0, iProvider = 0, iUnits = 0;
        std::string kProfile;
        pkScripts->AddProperty("Game.NetPort", ScriptBinding::BindInt(&iPort));
        pkScripts->AddProperty("Profile.LastProfile", ScriptBinding::BindString(&kProfile));
        pkScripts->AddProperty("Sound.MusicVolume", ScriptBinding::BindInt(&iMusic));
        pkScripts->AddProperty("Sound.EffectVolume", ScriptBinding::BindInt(&iEffects));
        pkScripts->AddProperty("Sound.Provider", ScriptBinding::BindInt(&iProvider));
        pkScripts->AddProperty("MeasurementSystem", ScriptBinding::BindInt(&iUnits));
        const int iResult = LoadSettingsFile(kPath.c_str());
        pkScripts->Clear();
        // The bindings point into this frame: later tests read "MeasurementSystem" (the
        // HUD's units) and must not find them.
        kRender.UnregisterVariables();
        for (const char* pcName :
             {"Game.NetPort", "Profile.LastProfile", "Sound.MusicVolume", "Sound.EffectVolume", "Sound.Provider",
              "MeasurementSystem"})
            pkScripts->RemoveProperty(pcName);
        return iResult == 0 ? Ok() : Fail("the settings do not load");
    }
    if (kName == "carriere.txt")
        return ReadCareerTables(kPath.c_str()) ? Ok() : Fail("the career tables do not load whole");
    if (kName == "sponsors.txt") {
        CSponsorTable kSponsors;
        return kSponsors.ReadSponsors(kPath.c_str()) ? Ok() : Fail("the sponsors do not load whole");
    }
    if (kName == "amateurs.txt") {
        CAmateurEventGenerator kAmateurs(nullptr);
        return kAmateurs.ReadAmateurs(kPath.c_str()) ? Ok() : Fail("the amateur prizes do not load whole");
    }
    if (kName == "shop.txt")
        return ReadShopLayout(kPath.c_str()) ? Ok() : Fail("the shop layout does not load whole");
    if (kName == "parts.txt")
        return ReadPartCosts(kPath.c_str()) == 0 ? Ok() : Fail("the part costs do not load");
    if (kName == "pilots.txt")
        return ReadPilotTable(kPath.c_str()) ? Ok() : Fail("the pilot table does not load");
    if (kName == "prefaits.txt")
        return ReadPrebuiltKarts(kPath.c_str()) == 0 && PrebuiltKartCount() > 0 ? Ok()
                                                                                : Fail("the prebuilt karts do not load");
    if (kName == "aiqualifs.txt") {
        std::ifstream kIn(kPath);
        std::string kFirst;
        kIn >> kFirst;
        LoadAIQualifs(kPath.c_str());
        return kFirst == AI_QUALIFS_VERSION ? Ok() : Fail("not a qualifying-time table");
    }
    if (kName == "camera.txt") {
        // The camera manager reads it in every race of the layout test; here its keys.
        Anything kScript;
        return kScript.LoadFile(kPath.c_str(), true) == SCRIPT_FILE_OK ? Ok() : Fail("the script does not parse");
    }
    if (kName == "configcamera.txt") {
        // Read from the working folder, where the build puts a copy.
        CFollowCamera kCamera;
        NiRef<NiNode> spNode = new NiNode();
        if (!fs::exists("configCamera.txt") || !kCamera.SetFromSettings(spNode, true))
            return Fail("the follow camera does not read configCamera.txt from the working folder");
        return Ok();
    }
    return Fail("no reader is known for this file");
}

TEST_F(DataSet, EveryFileLoadsThroughItsReader)
{
    int iFiles = 0;
    std::map<std::string, int> kKinds;
    for (const auto& kEntry : fs::recursive_directory_iterator("data")) {
        if (!kEntry.is_regular_file() || kEntry.path().generic_string().find("/.stamps/") != std::string::npos)
            continue;
        const FileCheck kCheck = CheckFile(kEntry.path());
        EXPECT_TRUE(kCheck.bOk) << kEntry.path() << ": " << kCheck.kWhy;
        ++iFiles;
        ++kKinds[Lower(kEntry.path().extension().string())];
    }
    // The set is complete: twenty layouts of six files each, with their mini-maps; nine
    // kart models and the menu models; every pilot animation.
    EXPECT_GE(kKinds[".secto"], 20);
    EXPECT_GE(kKinds[".coll"], 20);
    EXPECT_GE(kKinds[".kf"], static_cast<int>(PilotAnimationFiles().size()));
    EXPECT_GT(iFiles, 400);
    // The GUI: the intro's background and both bitmap fonts ("fonts/" beside "data/").
    EXPECT_TRUE(fs::exists("data/menus/drevalin.nif"));
    EXPECT_EQ(kKinds[".img"], 1);
    const FileCheck kText = CheckGlyphFont("fonts/Font.img", "fonts/pal2.ACT", SamplePrintableAscii());
    EXPECT_TRUE(kText.bOk) << kText.kWhy;
}

TEST_F(DataSet, EveryMenuScriptNumberIsAnsweredByATable)
{
    int iScripts = 0;
    for (const auto& kEntry : fs::directory_iterator("data/scripts")) {
        const std::string kName = Lower(kEntry.path().filename().string());
        if (kName.rfind("menu_", 0) != 0)
            continue;
        const FileCheck kCheck = CheckMenuNumbers(kEntry.path().string());
        EXPECT_TRUE(kCheck.bOk) << kEntry.path() << ": " << kCheck.kWhy;
        ++iScripts;
    }
    EXPECT_GT(iScripts, 5);
}

// The set-up screens' start buttons begin their runs in the race stage: the single race's
// confirms its settings first, the time trial's first takes its ghost choice.
TEST_F(DataSet, StartButtonsSendTheirRequestsThenTheRaceStart)
{
    EXPECT_EQ(MenuButtonRequests("menu_arcade.txt", "container_arcade_course_simple", "arcade_cs_course"),
              (std::vector<int>{2018, 2012}));
    EXPECT_EQ(MenuButtonRequests("menu_course_montre.txt", "container_course_montre_menu_principal",
                                 "arcade_championnat_creer_accepter"),
              (std::vector<int>{3004, 2012}));
}

// Every layout's card on the set-up screens and the empty card, under the names the menus
// ask the texture cache for.
TEST_F(DataSet, EveryTrackCardTheMenusShowExists)
{
    std::vector<std::string> kNames = {EMPTY_PREVIEW};
    for (int i = 0; i < TRACK_COUNT; ++i)
        for (const char* pcLayout : {"_court.nif", "_long.nif"})
            kNames.push_back(std::string(GetTrackInfo(i)->MenuImage) + pcLayout);
    for (std::string kName : kNames) {
        std::replace(kName.begin(), kName.end(), '\\', '/');
        NiRawImageData* pkRaw = NiImage::ReadRawImage(kName.c_str());
        ASSERT_NE(nullptr, pkRaw) << kName;
        EXPECT_EQ(pkRaw->GetWidth(), 256u) << kName;
        EXPECT_EQ(pkRaw->GetHeight(), 128u) << kName;
    }
}

TEST_F(DataSet, EveryParticleTextureExists)
{
    for (const auto& kEntry : fs::directory_iterator("data/ParticleSystems")) {
        std::ifstream kIn(kEntry.path());
        std::string kLine;
        while (std::getline(kIn, kLine)) {
            const size_t a = kLine.find("TEXTURE \"");
            if (a != 0)
                continue;
            std::string kName = kLine.substr(9, kLine.find('"', 9) - 9);
            std::replace(kName.begin(), kName.end(), '\\', '/');
            EXPECT_TRUE(CheckImage(kName).bOk) << kEntry.path() << " names " << kName;
        }
    }
}

// ---------------------------------------------------------------- karts and pilots

TEST_F(DataSet, EveryKartModelTakesEveryPilotAnimationOfItsClass)
{
    const char* const CLASSES[3] = {"100", "125", "250"};
    const char* const RESOLUTIONS[3] = {"low", "med", "high"};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            const std::string kModel = std::string("Data\\kart\\ckart_") + CLASSES[c] + "cc_" + RESOLUTIONS[r] + ".nif";
            NiRef<NiAVObject> spModel = LoadNifFile(kModel.c_str());
            ASSERT_TRUE(spModel) << kModel;
            NiNode* pkRoot = NiCastTo<NiNode>(FindNodeByName(spModel, "Scene Root"));
            ASSERT_TRUE(pkRoot) << kModel;
            for (const char* pcName : {"chassis", "parent", "Bip01", "casque", "reflect casque", "roue01", "roue02",
                                       "roue03", "roue04", "volant", "kartboundbox", "kartvolume", "Direct01",
                                       "Direct02", "reflect chassis", "muffler", "Biped Object", "Bip01 Footsteps"})
                EXPECT_TRUE(FindNodeByName(pkRoot, pcName)) << kModel << " lacks " << pcName;

            KartAnimationManager kAnimations;
            kAnimations.LoadTable(c, r);
            ASSERT_EQ(kAnimations.AddKart(pkRoot), 0);
            KartAnimState* pkState = kAnimations.GetState(0);
            for (const auto& spEntry : kAnimations.GetMainList()) {
                pkState->PlayMain(spEntry->GetStateName());
                EXPECT_STREQ(pkState->GetActiveMainName(), spEntry->GetStateName()) << spEntry->GetSequenceName();
            }
            for (const auto& spEntry : kAnimations.GetPedalList()) {
                pkState->PlayPedal(spEntry->GetStateName());
                EXPECT_STREQ(pkState->GetActivePedalName(), spEntry->GetStateName()) << spEntry->GetSequenceName();
            }
            kAnimations.Clear();
        }
    }
}

struct Context : IRaceSceneContext {
    int m_iTrack = 0;
    bool m_bLong = false;
    int m_iWeather = 0;
    CRenderSettings m_kSettings;
    int GetWeather() const override { return m_iWeather; }
    int GetTrackIndex() const override { return m_iTrack; }
    bool IsLongLayout() const override { return m_bLong; }
    const CRenderSettings& GetRenderSettings() const override { return m_kSettings; }
    const char* GetTracksFolder() const override { return "Data\\circuits\\"; }
    bool IsRenderDriverPaused() const override { return false; }
    int GetRaceKartCount() const override { return 8; }
};

// Eight karts of a class through the race scene's own kart set: each colour's skins, a
// number each and the three model resolutions.
struct RaceKarts {
    NamedTextures m_kTextures;
    CRenderSettings m_kSettings;
    KartSceneLinks m_kLinks;
    CRaceKartSet* m_pkKarts = nullptr;

    RaceKarts(CRaceScene& kScene, int iClass)
    {
        m_kSettings.m_bKartShading = true;
        m_kLinks.pkTextures = &m_kTextures;
        m_kLinks.pkSettings = &m_kSettings;
        m_kLinks.iKartClass = iClass;
        std::unique_ptr<IKartSet> spKarts = CreateRaceKartSet(kScene, m_kLinks);
        m_pkKarts = dynamic_cast<CRaceKartSet*>(spKarts.get());
        kScene.SetKartSet(std::move(spKarts));
        kScene.SetKartCount(8);
        const char* const CLASSES[3] = {"100", "125", "250"};
        const char* const WORDS[8] = {"blanc", "bleu", "jaune", "noir", "gold", "rouge", "vert", "violet"};
        const char* const WORDS_250[8] = {"eagle", "racer1", "snake", "bones", "flame", "dragon", "racer2", "racer3"};
        for (int i = 0; i < 8; ++i) {
            const std::string kModel = std::string("Data\\kart\\ckart_") + CLASSES[iClass] + "cc_" +
                                       (i % 3 == 0 ? "low" : i % 3 == 1 ? "med" : "high") + ".nif";
            const std::string kWord = iClass == 2 ? WORDS_250[i] : WORDS[i];
            const std::string kSkin = std::string("Data\\kart\\k_skin_") + CLASSES[iClass] + "_" + kWord + ".tga";
            const std::string kPilot = "Data\\kart\\p_skin_pilote_" + kWord + ".tga";
            m_pkKarts->SetContestantPilotSkin(i, kPilot.c_str());
            EXPECT_TRUE(kScene.SetKartEntry(i, kModel.c_str(), kSkin.c_str(), kPilot.c_str(), 7 + 11 * i, iClass));
        }
    }
    // The race mode's placing of the karts on their grid slots.
    void PlaceOnGrid()
    {
        for (int i = 0; i < 8; ++i) {
            NiNode* pkKart = m_pkKarts->GetKartNode(i);
            pkKart->m_localTranslate = m_pkKarts->GetGridPosition(i);
            pkKart->m_localRotate = m_pkKarts->GetGridRotation(i).ToRotation();
            pkKart->UpdateSubtree(0.0f);
        }
    }
};

struct Window {
    explicit Window(int iWidth = 64, int iHeight = 48) : m_hWnd(d3dtest::MakeWindow(iWidth, iHeight)) {}
    ~Window() { DestroyWindow(m_hWnd); }
    HWND m_hWnd;
};

// The scene's render device on the back end, windowed in 32-bit colour.
CRenderDevice* CreateDevice(CRaceScene& kScene, const Window& kWindow, d3d7::Backend eBackend, int iWidth, int iHeight)
{
    d3d7::SetBackend(eBackend);
    NiD3DRender::ResetDeviceList();
    CRenderDevice* pkDevice = kScene.GetRenderDevice();
    pkDevice->SetWidth(iWidth);
    pkDevice->SetHeight(iHeight);
    pkDevice->SetFullScreen(0);
    pkDevice->Set32BitColour(1);
    pkDevice->Create(kWindow.m_hWnd);
    return pkDevice;
}

TEST_F(DataSet, EveryLayoutRacesEightKartsWithPhysics)
{
    Window kWindow;
    for (int iSite = 0; iSite < TRACK_COUNT; ++iSite) {
        for (bool bLong : {false, true}) {
            const CTrackInfo* pkInfo = GetTrackInfo(iSite);
            const std::string kStem = bLong ? pkInfo->LongStem : pkInfo->ShortStem;
            SCOPED_TRACE(kStem);
            const int iClass = pkInfo->InCategory[0] ? 0 : 2;
            // Each weather on some layouts: sun, fog (the fog sky) and rain.
            Context kContext;
            kContext.m_iTrack = iSite;
            kContext.m_bLong = bLong;
            kContext.m_iWeather = (iSite + (bLong ? 1 : 0)) % 3;
            {
                CRaceScene kScene;
                CRenderDevice* pkDevice = CreateDevice(kScene, kWindow, d3d7::Backend::Recording, 64, 48);
                ASSERT_TRUE(pkDevice->GetRenderer());
                kScene.SetContext(&kContext);
                InstallRaceEffects(kScene);
                RaceKarts kKarts(kScene, iClass);
                CRaceKartSet* pkKarts = kKarts.m_pkKarts;
                kScene.SetTrackPath(("Data\\circuits\\" + kStem).c_str());
                ASSERT_TRUE(kScene.Load());
                ASSERT_TRUE(pkKarts->IsLoaded());
                kScene.Start();

                // The track's parts: sky layers in the sky scene, sectors with sections,
                // the outside path, the racing line with a node per second.
                // The sky scene holds both sky layers and, in sunny weather, the sun.
                const bool bSun = kContext.m_iWeather == 0;
                EXPECT_EQ(kScene.GetSkyScene()->GetChildCount(), bSun ? 3u : 2u);
                for (const char* pcName : {"sky", "sky02"})
                    EXPECT_TRUE(FindNodeByName(kScene.GetSkyScene(), pcName)) << pcName;
                // The first layer carries the sky's texture itself, so that in fog (weathers 1
                // and 2, but on track 5) the fog sky's image takes its place.
                {
                    NiAVObject* pkLayer = FindNodeByName(kScene.GetSkyScene(), "sky");
                    auto* pkTexture = pkLayer ? static_cast<NiTextureProperty*>(
                                                    pkLayer->FindPropertyOfType(NiProperty::TEXTURE))
                                              : nullptr;
                    ASSERT_TRUE(pkTexture && pkTexture->GetImage());
                    const char* pcImage = pkTexture->GetImage()->GetFileName();
                    const bool bFogSky = pcImage && std::strstr(pcImage, "m_skybrumeux_v01.nif");
                    EXPECT_EQ(bFogSky, !bSun && iSite != 5) << (pcImage ? pcImage : "(no file name)");
                }
                CTrackScene* pkTrack = kScene.GetTrack();
                EXPECT_GE(pkTrack->GetSectorCount(), 20);
                EXPECT_EQ(static_cast<int>(pkTrack->GetSectionNodes().size()), pkTrack->GetSectorCount());
                // Trees stand beside the track as models of their own: the only billboard
                // (which glows additively, as lights do) is the sun, high above the track.
                ASSERT_TRUE(pkTrack->GetBillboards());
                EXPECT_EQ(pkTrack->GetBillboards()->GetCount(), bSun ? 1u : 0u);
                {
                    NiRef<NiAVObject> spModel = LoadNifFile(("data/circuits/" + kStem + "_S.NIF").c_str());
                    ObjectArray kTrees(32);
                    CollectNodesByName(spModel, "tree ", kTrees);
                    EXPECT_GE(kTrees.GetCount(), 8);
                }
                if (bSun) {
                    NiAVObject* pkSun = FindNodeByName(kScene.GetSkyScene(), "sun");
                    ASSERT_TRUE(pkSun && pkSun->GetParent());
                    EXPECT_GT(pkSun->GetParent()->m_worldTranslate.y, 200.0f);
                }
                EXPECT_NE(kScene.GetCurrentSector(), 255);
                NiVec3 kCorner;
                float fWidth = 0, fDepth = 0;
                EXPECT_TRUE(pkTrack->GetOutsidePathBounds(kCorner, fWidth, fDepth));
                EXPECT_GT(fWidth, 50.0f);
                NiNode* pkRoot = pkDevice->GetSceneRoot();
                NiAVObject* pkLine = FindNodeByName(pkRoot, "position depart 01");
                ASSERT_TRUE(pkLine);
                auto* pkPath = NiCastTo<NiPathController>(pkLine->FirstController());
                ASSERT_TRUE(pkPath);
                EXPECT_GE(pkPath->GetHiKeyTime(), 100.0f);
                for (const auto& [a, b] : MakeSiteCircuit(iSite, bLong).m_kCovered)
                    EXPECT_LT(b, static_cast<int>(pkPath->GetHiKeyTime()));
                // Every racing-line node lies in a sector, and the sectors follow each
                // other along the line (so karts and the camera are always placed).
                int iOutside = 0, iJumps = 0, iLast = -1;
                for (int n = 0; n < static_cast<int>(pkPath->GetHiKeyTime()); ++n) {
                    pkLine->UpdateSubtree(static_cast<float>(n));
                    const int iSector = pkTrack->FindSector(pkLine->m_localTranslate, false);
                    if (iSector == 255) {
                        ADD_FAILURE() << "racing-line node " << n << " at " << pkLine->m_localTranslate.x << ", "
                                      << pkLine->m_localTranslate.z << " after sector " << iLast;
                        ++iOutside;
                        continue;
                    }
                    if (iLast >= 0 && iSector != iLast && iSector != (iLast + 1) % pkTrack->GetSectorCount())
                        ++iJumps;
                    iLast = iSector;
                }
                EXPECT_EQ(iOutside, 0);
                EXPECT_EQ(iJumps, 0);
                // A computer kart out of the visible sectors is frozen and moved along the
                // line unseen: from the race camera behind any node of the line, every node
                // in its view up to 100 m lies in a sector its own sector counts as visible.
                {
                    const NiFrustum& kView = kScene.GetCameraManager()->GetCamera()->GetFrustum();
                    const float fReach = std::min(kView.m_fFar, 100.0f);
                    std::vector<NiVec3> kNodes;
                    for (int n = 0; n < static_cast<int>(pkPath->GetHiKeyTime()); ++n) {
                        pkLine->UpdateSubtree(static_cast<float>(n));
                        kNodes.push_back(pkLine->m_localTranslate);
                    }
                    int iUnseen = 0;
                    for (size_t c = 0; c < kNodes.size(); ++c) {
                        NiVec3 d = kNodes[(c + 1) % kNodes.size()] - kNodes[c];
                        d.y = 0.0f;
                        d = d * (1.0f / std::max(d.Length(), 1e-3f));
                        const NiVec3 kEye = kNodes[c] - d * 3.2f;
                        pkTrack->FindSector(kEye, true);
                        for (size_t k = 0; k < kNodes.size(); ++k) {
                            const NiVec3 v = kNodes[k] - kEye;
                            const float fAhead = v.x * d.x + v.z * d.z, fSide = std::fabs(v.x * d.z - v.z * d.x);
                            if (fAhead <= 0.0f || fSide > fAhead * kView.m_fRight || std::hypot(v.x, v.z) > fReach)
                                continue;
                            if (!pkTrack->IsSectorVisible(0, pkTrack->FindSector(kNodes[k], false), false)) {
                                if (iUnseen++ < 3)
                                    ADD_FAILURE() << "node " << k << " in view of the camera behind node " << c;
                            }
                        }
                    }
                    EXPECT_EQ(iUnseen, 0);
                    pkTrack->FindSector(kScene.GetCameraManager()->GetCameraNode()->m_worldTranslate, true);
                }
                for (int i = 0; i < 8; ++i)
                    EXPECT_NE(pkTrack->FindSector(pkKarts->GetGridPosition(i), false), 255) << "grid slot " << i;
                pkLine->UpdateSubtree(0.0f);
                ASSERT_TRUE(kScene.GetCameraManager()->GetEntry(0, CCameraEntry::TRACKSIDE));
                EXPECT_GE(kScene.GetCameraManager()->GetEntry(0, CCameraEntry::TRACKSIDE)->GetRigCount(), 4);
                // The trackside cameras stand in the track's sectors, so that the camera
                // nearest the followed kart by sector takes the view: at every node of the
                // racing line the chosen camera stands near the kart.
                {
                    CCameraManager* pkCameras = kScene.GetCameraManager();
                    CCameraEntry* pkTrackside = pkCameras->GetEntry(0, CCameraEntry::TRACKSIDE);
                    for (int i = 0; i < pkTrackside->GetRigCount(); ++i) {
                        const auto* pkRig = static_cast<const CTracksideCamera*>(pkTrackside->GetRig(i));
                        EXPECT_NE(pkTrack->FindSector(pkRig->GetStandPoint(), false), 255) << "trackside camera " << i;
                    }
                    NiNode* pkKart = pkKarts->GetKartNode(0);
                    const NiVec3 kKeep = pkKart->m_localTranslate;
                    ASSERT_TRUE(pkCameras->SelectGroup(CCameraEntry::TRACKSIDE, -1));
                    // The replay begins with the karts on the grid: a camera beside it.
                    for (int i = 0; i < 8; ++i) {
                        pkKart->m_localTranslate = pkKarts->GetGridPosition(i);
                        pkKart->UpdateSubtree(0.0f);
                        pkCameras->Update(0.0f);
                        const NiVec3 d = pkCameras->GetCameraNode()->m_worldTranslate - pkKart->m_worldTranslate;
                        EXPECT_LT(std::hypot(d.x, d.z), 40.0f) << "the trackside camera of grid slot " << i;
                    }
                    int iFar = 0;
                    for (int n = 0; n < static_cast<int>(pkPath->GetHiKeyTime()); ++n) {
                        pkLine->UpdateSubtree(static_cast<float>(n));
                        pkKart->m_localTranslate = pkLine->m_localTranslate;
                        pkKart->UpdateSubtree(0.0f);
                        pkCameras->Update(static_cast<float>(n));
                        const NiVec3 d = pkCameras->GetCameraNode()->m_worldTranslate - pkLine->m_worldTranslate;
                        if (std::hypot(d.x, d.z) > 130.0f && iFar++ < 3)
                            ADD_FAILURE() << "the trackside camera stands " << std::hypot(d.x, d.z)
                                          << " m from the kart at line node " << n;
                    }
                    EXPECT_EQ(iFar, 0);
                    pkKart->m_localTranslate = kKeep;
                    pkKart->UpdateSubtree(0.0f);
                    pkCameras->SelectGroup(CCameraEntry::KART, -1);
                }
                ASSERT_TRUE(kScene.GetCameraManager()->GetEntry(0, CCameraEntry::FLY_BY));
                EXPECT_EQ(kScene.GetCameraManager()->GetEntry(0, CCameraEntry::FLY_BY)->GetRigCount(), 2);
                EXPECT_TRUE(kScene.GetCameraManager()->GetScriptError().empty());
                for (const char* pcName : {"arrivee dummy 01", "position01", "position02",
                                           "intro travelling position dummy 01"})
                    EXPECT_TRUE(FindNodeByName(pkRoot, pcName)) << pcName;
                if (iSite == 1) {
                    EXPECT_TRUE(FindNodeByName(pkRoot, "waterfall"));
                }
                for (int f = 1; f <= 5; ++f)
                    kScene.Frame(0.02f);

                // Physics on the loaded scene: ground, kerbs, walls and strips; the karts
                // settle on the grid and stay on the track.
                CPhysicsRaceSetup kSetup;
                kSetup.m_pkSceneRoot = pkRoot;
                kSetup.m_iKartCount = 8;
                kSetup.m_iTrackIndex = iSite;
                kSetup.m_bLongLayout = bLong;
                kSetup.m_iWeather = kContext.m_iWeather;
                kSetup.m_iGroundKind = pkInfo->GroundKind;
                kSetup.m_iCategory = iClass;
                kSetup.m_kTrackPath = "data/circuits/" + kStem;
                // Kart 0 is the player's (player class file and a prebuilt kart), the rest AI.
                kSetup.m_kAI.assign(8, true);
                kSetup.m_kAI[0] = false;
                for (int i = 0; i < 8; ++i) {
                    std::array<NiVec3, 4> kWheels;
                    pkKarts->GetWheelOffsets(i, kWheels.data());
                    kSetup.m_kWheelPositions.push_back(kWheels);
                    kSetup.m_kShadowQuads.push_back(pkKarts->GetShadowQuad(i));
                }
                kKarts.PlaceOnGrid();
                std::vector<float> kGridY;
                for (int i = 0; i < 8; ++i)
                    kGridY.push_back(pkKarts->GetKartNode(i)->m_worldTranslate.y);
                CPhysicsDriver kPhysics;
                std::string kError;
                ASSERT_TRUE(kPhysics.Start(kSetup, kError)) << kError;
                ASSERT_TRUE(kPhysics.Load(kError)) << kError;
                for (int s = 0; s < 85; ++s)
                    kPhysics.Update(CPhysicsDriver::STEP);
                for (int i = 0; i < 8; ++i) {
                    ASSERT_TRUE(kPhysics.GetKart(i));
                    const KitPose kPose = kPhysics.GetKart(i)->GetBody()->GetPose();
                    EXPECT_NEAR(kPose.position.y, kGridY[i], 1.0f) << "kart " << i;
                }
                kPhysics.Stop();
                kScene.Unload();
                kScene.GetRenderDevice()->ReleaseRenderer();
            }
        }
    }
}

}  // namespace

namespace {

// The builder is deterministic and leaves unchanged files alone: a second run into a
// folder rewrites nothing, and a fresh folder gets the same bytes as the build's data.
TEST_F(DataSet, SecondRunChangesNothingAndOutputIsTheSame)
{
    const fs::path kFolder = fs::temp_directory_path() / ("databuild_" + std::to_string(::getpid()));
    fs::remove_all(kFolder);
    fs::create_directories(kFolder);
    const std::string kRun = std::string(DATABUILD_PATH) + " " + kFolder.string();
    for (const char* pcPart : {" shared", " karts", " tracks 3", " gui"})
        ASSERT_EQ(std::system((kRun + pcPart).c_str()), 0) << pcPart;
    std::map<std::string, fs::file_time_type> kTimes;
    for (const auto& kEntry : fs::recursive_directory_iterator(kFolder / "data")) {
        if (kEntry.is_regular_file() && kEntry.path().generic_string().find("/.stamps/") == std::string::npos)
            kTimes[kEntry.path().string()] = kEntry.last_write_time();
    }
    ASSERT_GT(kTimes.size(), 50u);
    for (const char* pcPart : {" shared", " karts", " tracks 3", " gui"})
        ASSERT_EQ(std::system((kRun + pcPart).c_str()), 0) << pcPart;
    for (const auto& [kPath, kTime] : kTimes)
        EXPECT_EQ(fs::last_write_time(kPath), kTime) << kPath << " was written again";
    for (const char* pcFile : {"kart/ckart_250cc_high.nif", "circuits/ville-long_S.NIF", "circuits/ville-court.COLL",
                               "interface/ville-court_track.nif", "kart/k_skin_125_vert.tga",
                               "menus/drevalin.nif", "fonts/digital.img"}) {
        std::ifstream a(kFolder / "data" / pcFile, std::ios::binary), b(fs::path("data") / pcFile, std::ios::binary);
        const std::string kA((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        const std::string kB((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(kA.empty()) << pcFile;
        EXPECT_TRUE(kA == kB) << pcFile << " differs between two runs";
    }
    fs::remove_all(kFolder);
}

}  // namespace

namespace {

// A frame of a layout drawn on the GL back end, as the camera behind kart 0 sees it on the
// grid: sky above, the road and the karts below.
TEST_F(DataSet, GridFrameShowsSkyAboveAndTrackBelow)
{
    const fs::path kBuild = fs::current_path();
    const fs::path kFolder = fs::temp_directory_path() / ("dataset_frame_" + std::to_string(::getpid()));
    fs::remove_all(kFolder);
    fs::create_directories(kFolder);
    fs::create_directory_symlink(kBuild / "data", kFolder / "data");
    fs::current_path(kFolder);
    {
        Window kWindow(160, 120);
        Context kContext;
        kContext.m_iTrack = 0;
        CRaceScene kScene;
        ASSERT_TRUE(CreateDevice(kScene, kWindow, d3d7::Backend::OpenGL, 160, 120)->GetRenderer());
        kScene.SetContext(&kContext);
        InstallRaceEffects(kScene);
        RaceKarts kKarts(kScene, 0);
        kScene.SetTrackPath("Data\\circuits\\typique-court");
        ASSERT_TRUE(kScene.Load());
        kScene.Start();
        kKarts.PlaceOnGrid();
        for (int f = 0; f < 20; ++f)
            kScene.Frame(0.05f);
        EXPECT_TRUE(kScene.OnDebugKey('Q'));
        kScene.Frame(0.05f);
        kScene.Unload();
        kScene.GetRenderDevice()->ReleaseRenderer();
    }
    NiRef<NiRawImageData> spFrame = new NiRawImageData;
    const bool bRead = NiLoadImageFile("Screenshots/Screen0000.bmp", spFrame);
    fs::current_path(kBuild);
    if (const char* pcKeep = std::getenv("DATASET_KEEP_FRAME"))
        fs::copy_file(kFolder / "Screenshots/Screen0000.bmp", pcKeep, fs::copy_options::overwrite_existing);
    fs::remove_all(kFolder);
    ASSERT_TRUE(bRead);
    ASSERT_EQ(spFrame->GetWidth(), 160u);
    ASSERT_EQ(spFrame->GetHeight(), 120u);
    auto Pixel = [&](int x, int yFromTop) { return spFrame->GetRgb(x, yFromTop); };
    auto Mean = [&](int y0, int y1, int iChannel) {
        double d = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 40; x < 120; ++x, ++n)
                d += (Pixel(x, y) >> (8 * iChannel)) & 0xFF;
        return d / n;
    };
    // Upper middle, under the start gantry that crosses the top of the view: the site's
    // blue sky (blue well above red). Bottom middle: road and kart, nowhere near as blue.
    EXPECT_GT(Mean(22, 34, 0), Mean(22, 34, 2) + 40) << "sky";
    EXPECT_LT(Mean(90, 120, 0), Mean(90, 120, 2) + 30) << "track";
}

}  // namespace
