// What racerun's LAN play prints of a circuit's results: the record that came, and nothing
// of a record that never came (a joiner whose host went away before its results).
#include "game/career/CGame.h"
#include "game/career/CNetRaceResults.h"
#include "tools/racerun/RaceRunNetwork.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Printed(const CNetRaceResults& kResults, CMenuGame& kMenu)
{
    char* pcText = nullptr;
    std::size_t uiSize = 0;
    std::FILE* pkOut = open_memstream(&pcText, &uiSize);
    PrintNetRaceResults(pkOut, 2, kResults, kMenu);
    std::fclose(pkOut);
    std::string kText(pcText, uiSize);
    std::free(pcText);
    return kText;
}

TEST(RaceRunNetwork, ResultsThatCameArePrintedAndOnesThatNeverCameAreNot)
{
    CMenuGame kMenu;
    kMenu.NewGame(GAME_MULTIPLAYER);
    const std::uint8_t aucStats[5] = {};
    for (int iKart : {7, 0}) {
        CPilotProfile kPlayer;
        kPlayer.PlayerId = static_cast<std::uint8_t>(iKart);
        ASSERT_TRUE(kMenu.AddNetPlayer(kPlayer, aucStats));
    }

    // Nothing filled the record: no table of places (not kart 0 in each of eight).
    EXPECT_EQ(Printed(CNetRaceResults(), kMenu), "net: circuit 2: no results came\n");

    CNetRaceResults kResults;
    kResults.m_aucOrder[0] = 0;
    kResults.m_aucOrder[1] = 6; // a kart whose player left
    kResults.m_aucOrder[2] = 7;
    kResults.m_afRaceTime[0] = 61.5f;
    kResults.m_afBestLap[0] = 61.5f;
    kResults.m_afSpeed[0] = 20.0f;
    kResults.m_afSpeed[7] = 19.0f;
    EXPECT_EQ(Printed(kResults, kMenu), "results of circuit 2:\n"
                                        "  place 1 kart 0 time 61.500 best 61.500 speed 20.00\n"
                                        "  place 2 kart 6 left\n"
                                        "  place 3 kart 7 time - best - speed 19.00\n"
                                        "standings after circuit 2: kart 7 0 pts kart 0 0 pts\n");
}

} // namespace
