// Fixture of the menu tests: a menu driver working in the scratch folder (the driver reads
// data/scripts and Save from the working folder), with a clock that lets blocking fades end;
// the video options screen's lists and a renderer with a known texture memory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "game/career/CPilotTable.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/MenuActions.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/shell/MenuServices.h"
#include "game/shell/StringTable.h"

namespace guitest {

// The video options screen's device list and mode list, as a container of a test's
// screen script holds them.
inline const std::string VIDEO_OPTION_LISTS = R"(  new List
  {
    name "device_list"
    x 0.1
    y 0.5
    size_x 0.4
    size_y 0.3
  }
  new List
  {
    name "video_mode_list"
    x 0.5
    y 0.1
    size_x 0.4
    size_y 0.3
  }
)";

// A renderer with 12 MB of texture memory.
class MemoryRender : public NiRecordingRender {
public:
    bool QueryTextureMemory(uint32_t& uiTotal, uint32_t& uiFree) override
    {
        uiTotal = uiFree = 12u << 20;
        return true;
    }
};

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
        // File trouble an earlier test queued would cover this test's screens.
        ClearFileTrouble();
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
    // Asks for the screen and shows it at once, with the update of the root that the
    // menu frame which loads it gives.
    void Show(const std::string& kScript, const std::string& kContainer)
    {
        m_pkDriver->RequestScript(kScript, kContainer, true);
        m_pkDriver->PerformPendingScript();
        GetScreenManager()->UpdateRoot();
    }

    std::filesystem::path m_kOldFolder;
    std::unique_ptr<CMenuDriver> m_pkDriver;
    int m_iQuits = 0;
};

}  // namespace guitest
