// The recording menus that game-type tests and tools run on: the screen pair kept for going
// back, lookups by kind, and list rows.
#include "game/shell/CRecordingMenuServices.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingMenuServices, ThePreviousScreenIsKeptForGoingBack)
{
    CRecordingMenuServices kMenus;
    kMenus.RequestScript("a.txt", "one", false);
    kMenus.RequestScript("b.txt", "two", true);
    // Asking again for the screen shown keeps the one before it.
    kMenus.RequestScript("b.txt", "two", true);
    std::string kScript;
    std::string kContainer;
    kMenus.GetCurrentScript(kScript, kContainer);
    EXPECT_EQ(kScript + "/" + kContainer, "a.txt/one");
    kMenus.RequestPreviousScript();
    EXPECT_EQ(kMenus.GetRequestedScript() + "/" + kMenus.GetRequestedContainer(), "a.txt/one");
    EXPECT_EQ(kMenus.Calls(), (std::vector<std::string>{"RequestScript(a.txt, one, fade)",
                                                        "RequestScript(b.txt, two, nofade)",
                                                        "RequestScript(b.txt, two, nofade)", "RequestPreviousScript()"}));
}

TEST(RecordingMenuServices, ControlsAreFoundByTheirKind)
{
    CRecordingMenuServices kMenus;
    ASSERT_NE(kMenus.FindText("title"), nullptr);
    EXPECT_EQ(kMenus.FindList("title"), nullptr);
    kMenus.FindText("title")->SetText("Results");
    EXPECT_EQ(kMenus.GetText("title"), "Results");
    EXPECT_NE(kMenus.FindControl("title"), nullptr);
    kMenus.AddListRow("rows", "1|a", ROW_BLUE);
    kMenus.AddListRow("rows", "", ROW_ORANGE);
    IMenuList* pkList = kMenus.FindList("rows");
    ASSERT_NE(pkList, nullptr);
    pkList->SelectRow(5);
    EXPECT_EQ(pkList->GetSelectedIndex(), -1);
    pkList->SelectRow(1);
    EXPECT_EQ(pkList->GetSelectedIndex(), 1);
    EXPECT_EQ(kMenus.GetRows("rows"), (std::vector<std::string>{"1|a", " "}));
    kMenus.SetAutoCreate(false);
    EXPECT_EQ(kMenus.FindText("unknown"), nullptr);
    EXPECT_EQ(kMenus.FindModelView("unknown"), nullptr);
}

} // namespace
