// Fixtures of the particle tests: a manager with its own scene root and clock, particle
// files written to a scratch folder, and captured message boxes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/NiCoreRegistration.h"
#include "engine/geometry/NiGeometryRegistration.h"
#include "engine/render/NiRenderRegistration.h"
#include "game/scene/ParticleSystem.h"
#include "game/scene/ParticleSystemManager.h"
#include "game/scene/TraceParticleSystem.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool s_bRegistered = false;
        if (!s_bRegistered) {
            NiRegisterCoreClasses();
            NiRegisterGeometryClasses();
            NiRegisterRenderClasses();
            s_bRegistered = true;
        }
        static int s_iCounter = 0;
        m_kFolder = std::filesystem::temp_directory_path() /
                    ("psys_" + std::to_string(::getpid()) + "_" + std::to_string(++s_iCounter));
        std::filesystem::create_directories(m_kFolder);
        KartSetMessageBoxPresenter([this](const char* pcText, const char* pcCaption, UINT) {
            m_kBoxes.push_back(std::string(pcCaption) + "|" + pcText);
            return 1;
        });
        m_spRoot = new NiNode;
        m_spRoot->AssignName("ParticleRoot");
        m_kManager.Init(m_spRoot);
        CrtSrand(7);
    }
    void TearDown() override
    {
        m_kManager.Clear();
        m_kManager.RemoveConstants();
        KartSetMessageBoxPresenter({});
        std::error_code kError;
        std::filesystem::remove_all(m_kFolder, kError);
    }

    std::string Write(const std::string& kName, const std::string& kText)
    {
        const std::string kPath = (m_kFolder / kName).string();
        std::ofstream(kPath, std::ios::binary) << kText;
        return kPath;
    }
    // Loads a text as one file: the first system created, and the count.
    BaseParticleSystem* Load(const std::string& kText, int* piCount = nullptr)
    {
        int iCount = 0;
        BaseParticleSystem* pkFirst = m_kManager.LoadFile(Write("test.psys", kText).c_str(), iCount);
        if (piCount)
            *piCount = iCount;
        return pkFirst;
    }
    // Systems of the manager's list, front first, by name.
    std::vector<std::string> ListNames() const
    {
        std::vector<std::string> kNames;
        for (BaseParticleSystem* p = m_kManager.GetHead(); p; p = p->m_pNextSystem)
            kNames.push_back(p->m_kName);
        return kNames;
    }

    std::filesystem::path m_kFolder;
    std::vector<std::string> m_kBoxes;
    NiRef<NiNode> m_spRoot;
    ParticleSystemManager m_kManager;
};
