// The payload records and the game: a joined player's counters, the race setup's players and
// start order, the race settings (which replace the joiner's circuits), and the driver's
// silence while the machine has no network role.
#include "NetPlayTestSupport.h"

#include "game/net/CNetGameSettings.h"
#include "game/net/CNetPlayerEntry.h"
#include "game/net/CNetPlayerList.h"

using namespace netplay;
using namespace nettest;

namespace {

// A multiplayer game with players of these kart numbers.
std::unique_ptr<CMenuGame> GameWith(std::initializer_list<int> kKarts)
{
    auto pkGame = std::make_unique<CMenuGame>();
    pkGame->NewGame(GAME_MULTIPLAYER);
    const std::uint8_t aucStats[5] = {};
    for (int iKart : kKarts) {
        CPilotProfile kPlayer;
        kPlayer.PlayerId = static_cast<std::uint8_t>(iKart);
        kPlayer.Name = "P" + std::to_string(iKart);
        pkGame->AddNetPlayer(kPlayer, aucStats);
    }
    return pkGame;
}

TEST(NetPayloadTest, APlayerEntryCarriesTheLowBytesOfItsCounters)
{
    auto pkGame = GameWith({7, 6});
    KartRecord* pkRecord = pkGame->FindEntry(6)->m_pkKartRecord;
    pkRecord->Points = 300;
    pkRecord->NbPole = 2;
    pkRecord->NbFirstPos = 257;
    CPilotProfile kProfile = *pkGame->FindEntry(6);
    kProfile.TypeSkin = 4;
    CNetPlayerEntry kEntry;
    EXPECT_EQ(kEntry.m_ucPoints, 255); // a new entry
    kEntry.Assign(kProfile, pkGame.get());
    EXPECT_EQ(kEntry.m_ucPoints, 44);
    EXPECT_EQ(kEntry.m_ucPoles, 2);
    EXPECT_EQ(kEntry.m_ucWins, 1);
    EXPECT_EQ(kEntry.m_kProfile.TypeSkin, 4);
    EXPECT_EQ(kEntry.m_kProfile.Name, "P6");
    // A player the game does not hold yet has no counters.
    kProfile.PlayerId = 3;
    kEntry.Assign(kProfile, pkGame.get());
    EXPECT_EQ(kEntry.m_ucPoints, 0);
    EXPECT_EQ(kEntry.m_ucPoles, 0);
}

TEST(NetPayloadTest, ThePlayerListCarriesColoursNumbersAndTheStartOrder)
{
    auto pkHost = GameWith({7, 6, 5});
    pkHost->FindEntry(6)->TypeSkin = 3;
    pkHost->FindEntry(6)->KartNumber = 66;
    const std::uint8_t aucOrder[3] = {5, 7, 6};
    std::copy(aucOrder, aucOrder + 3, pkHost->GetDescription()->Ranking);
    CNetPlayerList kList;
    kList.FillFromGame(*pkHost);
    ASSERT_EQ(kList.m_kPlayers.size(), 3u);
    EXPECT_EQ(kList.m_kPlayers[1].PlayerId, 6);
    EXPECT_EQ(kList.m_kPlayers[1].m_pkKartRecord, nullptr);
    EXPECT_TRUE(kList.IsValid());

    // A machine that lacks kart 5 skips it and takes the rest.
    auto pkClient = GameWith({6, 7});
    kList.ApplyToGame(*pkClient);
    EXPECT_EQ(pkClient->FindEntry(6)->TypeSkin, 3);
    EXPECT_EQ(pkClient->FindEntry(6)->KartNumber, 66);
    EXPECT_EQ(pkClient->GetRosterSize(), 2);
    EXPECT_EQ(pkClient->GetDescription()->Ranking[0], 5);
    EXPECT_EQ(pkClient->GetDescription()->Ranking[2], 6);
}

// The host's circuits replace the joiner's: the current index names a circuit of the host's
// list, so appending them behind the joiner's own would race the wrong one.
TEST(NetPayloadTest, RaceSettingsReplaceTheCircuitsOfTheGame)
{
    auto pkHost = GameWith({7});
    CGameDescription& kHost = *pkHost->GetDescription();
    kHost.RefTolerence = 9;
    for (int i = 0; i < 3; ++i) {
        CircuitInstance kCircuit;
        kCircuit.Laps = 4;
        kCircuit.TrackIndex = 2 + i;
        kCircuit.LongTrack = i & 1;
        kCircuit.Weather = i;
        kCircuit.KartCategory = 2;
        kHost.Circuits.push_back(kCircuit);
    }
    kHost.CurrentCircuit = 1;
    CNetGameSettings kSettings;
    kSettings.FillFromRace(*pkHost);
    EXPECT_EQ(kSettings.m_iKartCategory, 2);
    EXPECT_EQ(kSettings.m_kCircuits.size(), 3u);

    auto pkClient = GameWith({});
    CircuitInstance kOwn;
    kOwn.TrackIndex = 9;
    pkClient->GetDescription()->Circuits = {kOwn, kOwn};
    kSettings.ApplyToRace(*pkClient);
    const CGameDescription& kClient = *pkClient->GetDescription();
    ASSERT_EQ(kClient.CircuitCount(), 3);
    EXPECT_EQ(kClient.CurrentCircuit, 1);
    EXPECT_EQ(kClient.RefTolerence, 9);
    EXPECT_EQ(pkClient->GetCurrentCircuit()->TrackIndex, 3);
    for (int i = 0; i < 3; ++i) {
        const CircuitInstance& kCircuit = kClient.Circuits[static_cast<std::size_t>(i)];
        EXPECT_EQ(kCircuit.Laps, 4);
        EXPECT_EQ(kCircuit.LongTrack, i & 1);
        EXPECT_EQ(kCircuit.Weather, i);
        EXPECT_EQ(kCircuit.KartCategory, 2);
        EXPECT_TRUE(kCircuit.Qualified);
        EXPECT_FALSE(kCircuit.Amateur);
    }
    // Settings that fail their checks leave the game as it was.
    kSettings.m_kCircuits[0].ucTrack = 10;
    kSettings.ApplyToRace(*pkHost);
    EXPECT_EQ(pkHost->GetDescription()->Circuits[0].TrackIndex, 2);
}

TEST(NetPayloadTest, WithoutARoleTheNetworkIsNotRunAndAHostsClientUsesLoopback)
{
    Machine kIdle("Idle");
    RawPeer kPeer;
    ASSERT_TRUE(kPeer.SendDatagram({kNetMsgDiscoveryRequest}, kIdle.Endpoint().GetUdpPort()));
    RunFrames({&kIdle}, kFrame, 5);
    EXPECT_EQ(kIdle.Endpoint().GetTraffic().uiUdpBytesReceived, 0u);

    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    EXPECT_EQ(kHost.Client()->GetConnection()->GetAddress(), LoopbackAddress(usPort));
    EXPECT_TRUE(kHost.Client()->IsOwnServer());
}

} // namespace
