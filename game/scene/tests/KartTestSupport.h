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
#include "engine/core/NiNode.h"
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

}  // namespace karttest
