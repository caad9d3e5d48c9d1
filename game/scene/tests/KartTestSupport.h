// Fixtures of the kart tests: a temporary working folder, KF files written with the
// engine's writer, and a pilot skeleton.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/NiKeyframeController.h"
#include "engine/animation/NiSequenceStreamHelper.h"
#include "engine/animation/tests/ControllerTestSupport.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiStringExtraData.h"

namespace karttest {

// Runs the test inside a fresh folder (the game's paths are relative to the working
// folder) and removes it afterwards.
class WorkingFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        NiRegisterAllEngineClasses();
        m_kOld = std::filesystem::current_path();
        char acDir[] = "/tmp/kartSceneXXXXXX";
        ASSERT_NE(mkdtemp(acDir), nullptr);
        m_kDir = acDir;
        std::filesystem::current_path(m_kDir);
    }
    void TearDown() override {
        std::filesystem::current_path(m_kOld);
        std::filesystem::remove_all(m_kDir);
    }
    std::filesystem::path m_kOld;
    std::filesystem::path m_kDir;
};

inline NiNode* MakeNode(const char* pcName) {
    auto* pkNode = new NiNode;
    pkNode->AssignName(pcName);
    return pkNode;
}

// A KF file whose one sequence moves the named bone from the origin to kTo over one
// second (creating the folders on the way).
inline void WriteKf(const std::string& kPath, const char* pcBone, const NiVec3& kTo) {
    std::filesystem::create_directories(std::filesystem::path(kPath).parent_path());
    NiRef<NiSequenceStreamHelper> spHelper = new NiSequenceStreamHelper;
    spHelper->AddExtraData(new NiStringExtraData(pcBone));
    auto* pkController = new NiKeyframeController;
    pkController->SetPositionKeys(LinearPositions({{0.0f, {0, 0, 0}}, {1.0f, kTo}}), 2,
                                  NiAnimationKey::KEY_LINEAR, true);
    pkController->AttachToTarget(spHelper);
    NiStream kStream;
    kStream.AddTopLevelObject(spHelper);
    ASSERT_TRUE(kStream.SaveFile(kPath.c_str()));
}

// A pilot: "parent" { "Bip01" { "Spine", "Foot" } }.
inline NiNode* MakePilot() {
    NiNode* pkPilot = MakeNode("parent");
    NiNode* pkBip = MakeNode("Bip01");
    pkBip->InsertChild(MakeNode("Spine"));
    pkBip->InsertChild(MakeNode("Foot"));
    pkPilot->InsertChild(pkBip);
    return pkPilot;
}

// An image that names its file only (the texture cache's images in the tests).
inline NiImage* NamedImage(const char* pcFile) {
    auto* pkImage = new NiImage;
    pkImage->SetFileName(pcFile);
    return pkImage;
}

// A square of four coloured vertices (red r) with a material and, when named, a texture.
inline NiTriShape* MakeQuad(const char* pcName, float fRed, const char* pcTexture = nullptr,
                            float fSize = 0.4f) {
    auto* pkPoints = new NiVec3[4]{{-fSize, 0, -fSize}, {fSize, 0, -fSize}, {fSize, 0, fSize},
                                   {-fSize, 0, fSize}};
    auto* pkColors = new NiRgba[4];
    for (int i = 0; i < 4; ++i) pkColors[i] = NiRgba(fRed, fRed, fRed, 1);
    auto* pusTriangles = new uint16_t[6]{0, 2, 1, 0, 3, 2};  // facing +y
    auto* pkShape = new NiTriShape(4, pkPoints, nullptr, pkColors, nullptr, 2, pusTriangles);
    pkShape->AssignName(pcName);
    pkShape->AttachProperty(new NiMaterialProperty);
    if (pcTexture) {
        auto* pkTexture = new NiTextureProperty;
        pkTexture->SetImage(NamedImage(pcTexture));
        pkShape->AttachProperty(pkTexture);
    }
    return pkShape;
}

// What a kart model may lack, for the fault cases.
struct KartModelOptions {
    bool bChassis = true;
    bool bReflections = true;
    const char* pcClassSkin = "Data\\kart\\k_skin_100_jaune.tga";
};

// A kart model as the kart code expects it: a top node holding "Scene Root" with the
// chassis at (0, 0.3, 0), the pilot ("parent", with "Bip01", a "Biped Object" and
// "Bip01 Footsteps"), four wheels, a steering wheel, a bound box, the number plates and
// the reflection lights.
inline NiNode* MakeKartModel(const KartModelOptions& kOptions = {}) {
    NiNode* pkTop = MakeNode("Kart model");
    NiNode* pkRoot = MakeNode("Scene Root");
    pkTop->InsertChild(pkRoot);
    if (kOptions.bChassis) {
        NiNode* pkChassis = MakeNode("chassis");
        pkChassis->m_localTranslate = NiVec3(0, 0.3f, 0);
        pkChassis->InsertChild(MakeQuad("body", 0.8f, kOptions.pcClassSkin, 0.6f));
        pkChassis->InsertChild(MakeQuad("plate tens", 0.5f, "Data\\kart\\k_11_32.tga"));
        pkChassis->InsertChild(MakeQuad("plate units", 0.5f, "Data\\kart\\k_33_32.tga"));
        pkChassis->InsertChild(MakeQuad("seat", 0.5f, "Data\\kart\\k_skin_100_noir.tga"));
        pkRoot->InsertChild(pkChassis);
    }
    NiNode* pkPilot = MakePilot();
    pkPilot->m_localTranslate = NiVec3(0, 0.8f, 0);
    pkPilot->InsertChild(MakeQuad("suit", 0.7f, kOptions.pcClassSkin));
    pkPilot->InsertChild(MakeQuad("face", 0.7f, "Data\\kart\\p_skin_pilote_jaune.tga"));
    NiNode* pkBiped = MakeNode("Biped Object");
    pkBiped->InsertChild(MakeNode("Biped Object"));
    pkPilot->InsertChild(pkBiped);
    pkPilot->InsertChild(MakeNode("Bip01 Footsteps"));
    NiNode* pkHelmet = MakeNode("casque");
    pkHelmet->InsertChild(MakeNode("reflect casque"));
    pkPilot->InsertChild(pkHelmet);
    pkRoot->InsertChild(pkPilot);
    const NiVec3 akWheels[4] = {{0.5f, 0.1f, 0.6f}, {-0.5f, 0.1f, 0.6f}, {0.5f, 0.1f, -0.6f},
                                {-0.5f, 0.1f, -0.6f}};
    for (int e = 0; e < 4; ++e) {
        char acName[sizeof("roue0-2147483648")];  // any int fits
        std::snprintf(acName, sizeof(acName), "roue0%d", e + 1);
        NiNode* pkWheel = MakeNode(acName);
        pkWheel->m_localTranslate = akWheels[e];
        pkWheel->InsertChild(MakeQuad("tyre", 0.2f, nullptr, 0.1f));
        pkRoot->InsertChild(pkWheel);
    }
    NiNode* pkSteering = MakeNode("volant");
    pkSteering->m_localTranslate = NiVec3(0, 0.5f, 0.3f);
    pkRoot->InsertChild(pkSteering);
    NiNode* pkBox = MakeNode("kartboundbox");
    pkBox->m_localTranslate = NiVec3(0, 0.3f, 0);
    pkRoot->InsertChild(pkBox);
    pkRoot->InsertChild(MakeNode("kartvolume"));
    pkRoot->InsertChild(MakeNode("reflect chassis"));
    pkRoot->InsertChild(MakeNode("muffler"));
    if (kOptions.bReflections) {
        for (const char* pcLight : {"Direct01", "Direct02"}) {
            NiNode* pkLight = MakeNode(pcLight);
            pkLight->InsertChild(new NiTextureEffect);
            pkRoot->InsertChild(pkLight);
        }
    }
    pkTop->InsertChild(MakeNode("Camera01"));
    pkTop->UpdateSubtree(0.0f);
    return pkTop;
}

// Writes a model with the engine's writer.
inline void WriteModel(const std::string& kPath, NiNode* pkModel) {
    NiRef<NiNode> spHeld = pkModel;
    if (std::filesystem::path(kPath).has_parent_path()) {
        std::filesystem::create_directories(std::filesystem::path(kPath).parent_path());
    }
    NiStream kStream;
    kStream.AddTopLevelObject(pkModel);
    ASSERT_TRUE(kStream.SaveFile(kPath.c_str()));
}

}  // namespace karttest
