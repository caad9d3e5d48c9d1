// The menus' link: each saved-game call reaches the file of its kind, slot -1 and unknown
// kinds change nothing, and the workshop's sale answers reach the career.
#include "game/career/CCareerLink.h"
#include "game/career/tests/SavedGameTestSupport.h"

using namespace career_test;

TEST_F(SavedGameTest, TheMenusLinkReachesTheFileOfEachKind)
{
    CCareerLink kLink;
    NewChampionship({{5, 0, 1}});
    const std::string kGame = DumpGame();
    EXPECT_TRUE(kLink.SaveGame(ICareerLink::SAVE_ARCADE, -1));
    EXPECT_TRUE(kLink.SaveGame(ICareerLink::SAVE_ARCADE, -1));
    EXPECT_TRUE(kLink.SaveGame(ICareerLink::SAVE_CHAMPIONSHIP, -1));
    EXPECT_FALSE(kLink.SaveGame(2, -1));
    EXPECT_EQ(kLink.SavedGameExists(ICareerLink::SAVE_ARCADE), 2);
    EXPECT_EQ(kLink.SavedGameExists(ICareerLink::SAVE_CHAMPIONSHIP), 1);
    EXPECT_EQ(kLink.SavedGameExists(-1), 0);
    const std::string kName = GetTrackInfo(5)->GetDisplayName();
    EXPECT_EQ(kLink.ListSavedGames(ICareerLink::SAVE_CHAMPIONSHIP),
              std::vector<std::string>{kName + "|125|" + SAVE_DATE});
    EXPECT_TRUE(kLink.ListSavedGames(7).empty());

    FreshGameFor(true);
    EXPECT_FALSE(kLink.LoadSavedGame(ICareerLink::SAVE_ARCADE, -1));
    EXPECT_TRUE(kLink.LoadSavedGame(ICareerLink::SAVE_ARCADE, 1));
    EXPECT_EQ(DumpGame(), kGame);
    EXPECT_FALSE(kLink.DeleteSavedGame(ICareerLink::SAVE_ARCADE, -1));
    EXPECT_TRUE(kLink.DeleteSavedGame(ICareerLink::SAVE_ARCADE, 0));
    EXPECT_EQ(kLink.SavedGameExists(ICareerLink::SAVE_ARCADE), 1);
    EXPECT_EQ(kLink.SavedGameExists(ICareerLink::SAVE_CHAMPIONSHIP), 1);
}

TEST_F(SavedGameTest, TheMenusLinkAnswersTheWorkshopsSaleQuestion)
{
    CCareerLink kLink;
    NewCareer();
    KartRecord& k = Player();
    // The workshop on its engines, the spare selected, the sale question asked and answered yes.
    ChooseWornSpareEngine();
    Career().HandleShopRequest(7004);
    ASSERT_EQ(m_kMenus.GetAlertCode(), ALERT_SALE_QUESTION);
    const int iCash = k.Cash;
    kLink.SellSelectedPart();
    kLink.MarkSaleAnswered();
    EXPECT_EQ(k.Cash, iCash + 200);
    EXPECT_TRUE(k.SpareEngines.empty());
    EXPECT_NE(Career().m_iWorkshopKind & WORKSHOP_REOPEN_MARK, 0);
}
