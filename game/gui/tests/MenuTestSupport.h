// Fixture of the menu tests: a menu driver working in the scratch folder (the driver reads
// data/scripts and Save from the working folder), with a clock that lets blocking fades end.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "game/career/CPilotTable.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/MenuActions.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/shell/StringTable.h"

namespace guitest {

// Tests write their scripts under m_kFolder and set their links after SetUp; they clear
// their links and games before TearDown, which stops the driver and restores the folder.
class MenuFixture : public GuiFixture {
protected:
    MenuFixture() : m_kOldFolder(std::filesystem::current_path()) {}
    void SetUp() override
    {
        GuiFixture::SetUp();
        // Blocking fades wait on the clock.
        TestClock::Step() = 0.05;
        std::filesystem::create_directories(m_kFolder.Path("Save"));
        std::filesystem::current_path(m_kFolder.Path(""));
        m_pkDriver = std::make_unique<CMenuDriver>();
        m_pkDriver->SetQuitRequest([this] { ++m_iQuits; });
    }
    void TearDown() override
    {
        m_pkDriver->Stop();
        m_pkDriver.reset();
        ClearMenuHandlers();
        ClearPrebuiltKarts();
        StringTable::GetInstance().Clear();
        std::filesystem::current_path(m_kOldFolder);
        GuiFixture::TearDown();
    }
    // Asks for the screen and shows it at once.
    void Show(const std::string& kScript, const std::string& kContainer)
    {
        m_pkDriver->RequestScript(kScript, kContainer, true);
        m_pkDriver->PerformPendingScript();
    }

    std::filesystem::path m_kOldFolder;
    std::unique_ptr<CMenuDriver> m_pkDriver;
    int m_iQuits = 0;
};

}  // namespace guitest
