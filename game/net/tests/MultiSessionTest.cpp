// The session controller: failures by state and role (alert codes, texts, what is left of
// the session), players who leave in the lobby, while loading and while racing, a player
// that goes silent while the others load, the lobby's ready rule, the chat box and the race
// clock.
#include "NetPlayTestSupport.h"

#include "game/net/CNetServerConnection.h"
#include "game/net/NetEndpoint.h"
#include "game/net/NetGameMessages.h"
#include "game/net/NetSession.h"
#include "platform/win32/Win32Debug.h"

#include <algorithm>

using namespace netplay;
using namespace nettest;

namespace {

struct Alert {
    int iCode;
    std::string kFirstText;
};

Alert AlertOf(Machine& k)
{
    return {k.m_kView.m_iAlertCode, k.m_kView.m_kAlertTexts.empty() ? "" : k.m_kView.m_kAlertTexts[0]};
}

// The debug lines written while it lives; the sink before it is put back at its end.
struct DebugLines {
    std::vector<std::string> kLines;
    KartDebugSink kOld = KartSetDebugOutputSink([this](const char* pcText) { kLines.emplace_back(pcText); });
    ~DebugLines() { KartSetDebugOutputSink(kOld); }
    DebugLines() = default;
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;
    // How many lines hold every one of the pieces.
    long Count(std::initializer_list<const char*> kPieces) const
    {
        return std::count_if(kLines.begin(), kLines.end(), [&](const std::string& k) {
            return std::all_of(kPieces.begin(), kPieces.end(),
                               [&](const char* pc) { return k.find(pc) != std::string::npos; });
        });
    }
};

// Seconds the host has heard nothing from the player of a kart; -1 once he is dropped.
float SilenceOfPlayer(Machine& kHost, int iKart)
{
    const CNetPlayerSlot* pkPlayer = kHost.Server()->GetPlayer(iKart);
    return pkPlayer ? pkPlayer->m_pkConnection->GetSilence() : -1.0f;
}

// A port where nobody listens.
std::uint16_t DeadPort()
{
    return FreePort();
}

// The guests say they are ready; once the host sees each of them ready it says so too.
bool AllReady(Machine& kHost, std::initializer_list<Machine*> kGuests)
{
    std::vector<Machine*> kAll{&kHost};
    for (Machine* pk : kGuests) {
        pk->Session().SetLocalReady(true);
        kAll.push_back(pk);
    }
    const bool bSeen = RunUntil(kAll, kFrame, [&] {
        for (Machine* pk : kGuests) {
            const CPilotProfile* pkEntry = kHost.Menu() ? kHost.Menu()->FindEntry(pk->Client()->GetOwnSlot()) : nullptr;
            if (!pkEntry || !pkEntry->ReadyLoadGame)
                return false;
        }
        return true;
    });
    if (bSeen)
        kHost.Session().SetLocalReady(true);
    return bSeen;
}

TEST(MultiSessionTest, FailuresShowTheAlertOfTheirStateAndRole)
{
    // State 0: a failure pending refuses hosting and searching.
    {
        Machine kHost("Host", 1);
        kHost.m_kDriver.GetSession()->RaiseErrorLevel(kNetErrorUdp);
        kHost.Session().HostGame(HostRecord(FreePort()));
        EXPECT_EQ(AlertOf(kHost).iCode, 4);
        EXPECT_EQ(AlertOf(kHost).kFirstText, "Could not start the network.");
        EXPECT_EQ(kHost.m_kView.m_iAlertKind, 0x1000);
        EXPECT_EQ(kHost.Session().GetRole(), 0);
        EXPECT_EQ(kHost.Server(), nullptr);
        // Leaving the network cleared the failure: the next try goes ahead.
        kHost.Session().SetLocalPlayer();
        kHost.Session().HostGame(HostRecord(FreePort()));
        EXPECT_NE(kHost.Server(), nullptr);
    }
    {
        Machine kSearcher("Anna");
        kSearcher.m_kDriver.GetSession()->RaiseErrorLevel(kNetErrorUdp);
        kSearcher.Session().SearchServers(FreePort());
        EXPECT_EQ(AlertOf(kSearcher).iCode, 12);
        EXPECT_EQ(kSearcher.Session().GetRole(), 0);
        EXPECT_EQ(kSearcher.m_kDriver.GetServerSearch(), nullptr);
    }
    // State 1: joining fails; the alert says how the player chose the host.
    {
        Machine kAnna("Anna");
        kAnna.Session().JoinAddress(LoopbackAddress(DeadPort()));
        EXPECT_EQ(kAnna.State(), CMultiSession::STATE_JOINING);
        ASSERT_TRUE(RunUntil({&kAnna}, kFrame, [&] { return kAnna.m_kView.m_iAlerts > 0; }));
        EXPECT_EQ(AlertOf(kAnna).iCode, 11);
        EXPECT_EQ(AlertOf(kAnna).kFirstText, "Could not join that game.");
        // The player may search or join again at once.
        EXPECT_EQ(kAnna.State(), CMultiSession::STATE_IDLE);
        EXPECT_NE(kAnna.m_kDriver.GetLobbyListener(), nullptr);
    }
    {
        Machine kAnna("Anna");
        CNetServerInfo kFound;
        kFound.m_kServerName = "Gone";
        kFound.m_kAddress = LoopbackAddress(DeadPort());
        kAnna.Session().AddFoundServerRow(kFound);
        kAnna.m_kView.m_iSelectedServer = 0;
        kAnna.Session().JoinSelectedServer();
        ASSERT_TRUE(RunUntil({&kAnna}, kFrame, [&] { return kAnna.m_kView.m_iAlerts > 0; }));
        EXPECT_EQ(AlertOf(kAnna).iCode, 10);
    }
    // State 2: the host's own connection is lost, and a client's host goes away.
    {
        Machine kHost("Host", 1);
        const std::uint16_t usPort = HostLobby(kHost);
        Machine kAnna("Anna");
        ASSERT_TRUE(Join(kAnna, usPort, {&kHost}));
        kHost.Session().Leave();
        ASSERT_TRUE(RunUntil({&kAnna}, kFrame, [&] { return kAnna.m_kView.m_iAlerts > 0; }));
        EXPECT_EQ(AlertOf(kAnna).iCode, 5);
        EXPECT_EQ(AlertOf(kAnna).kFirstText, "Waiting for the other players...");
        EXPECT_EQ(kAnna.m_kView.m_kAlertTexts[1], "");
        EXPECT_EQ(kAnna.Session().GetRole(), 0);
        EXPECT_EQ(kAnna.m_kDriver.GetClient(), nullptr);
    }
    {
        Machine kHost("Host", 1);
        HostLobby(kHost);
        kHost.Client()->GetConnection()->Close();
        ASSERT_TRUE(RunUntil({&kHost}, kFrame, [&] { return kHost.m_kView.m_iAlerts > 0; }));
        EXPECT_EQ(AlertOf(kHost).iCode, 4);
        EXPECT_EQ(AlertOf(kHost).kFirstText, "The connection was lost.");
        EXPECT_EQ(kHost.Server(), nullptr);
    }
}

TEST(MultiSessionTest, AHostThatLeavesDuringTheRaceSendsItsPlayersToTheMenusAlone)
{
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    Machine kBert("Bert");
    ASSERT_TRUE(JoinInTurn(usPort, kHost, {&kAnna, &kBert}));
    ASSERT_TRUE(Loaded(kHost, {&kAnna, &kBert}));
    ASSERT_TRUE(RunUntil({&kHost, &kAnna, &kBert}, kFrame,
                         [&] { return AllIn({&kHost, &kAnna, &kBert}, CMultiSession::STATE_RACING); }));

    kHost.Session().Leave();
    ASSERT_TRUE(RunUntil({&kAnna, &kBert}, kFrame, [&] { return kAnna.Menu() && kBert.Menu(); }));
    for (Machine* pk : {&kAnna, &kBert}) {
        EXPECT_EQ(pk->m_kView.m_iAlerts, 0); // no popup during a race
        EXPECT_EQ(pk->m_kLink.Count("menu"), 1u);
        EXPECT_EQ(pk->Session().GetRole(), 0);
        // The abandoned race brings no roster back into the menus.
        EXPECT_EQ(pk->Menu()->GetRosterSize(), 0);
    }
}

TEST(MultiSessionTest, AHostSilentDuringTheRaceSendsItsPlayersToTheMenusAfterTheLimit)
{
    DebugLines kLog;
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    ASSERT_TRUE(Join(kAnna, usPort, {&kHost}));
    ASSERT_TRUE(Loaded(kHost, {&kAnna}));
    const auto Both = {&kHost, &kAnna};
    ASSERT_TRUE(RunUntil(Both, kFrame, [&] { return AllIn(Both, CMultiSession::STATE_RACING); }));
    const float fStep = 0.25f;

    // Anna's kart finished on both machines: she sends nothing more, and the host's own
    // client then hears from nobody. Both stay in the race; Anna hears the host's clock.
    kHost.Race()->GetContestantByKart(6)->GetKartRecord()->Activity = ACTIVITY_FINISHED;
    kAnna.Race()->GetContestantByKart(6)->GetKartRecord()->Activity = ACTIVITY_FINISHED;
    const double dFrom = kHost.Client()->GetPhaseTimer();
    ASSERT_TRUE(RunUntil(Both, fStep, [&] { return !kHost.Client() || kHost.Client()->GetPhaseTimer() - dFrom >= 40.0; }));
    ASSERT_NE(kHost.Client(), nullptr);
    EXPECT_TRUE(AllIn(Both, CMultiSession::STATE_RACING));
    EXPECT_NE(kHost.Server()->GetPlayer(6), nullptr);
    EXPECT_LT(kAnna.Client()->GetSilence(), 1.0f);

    // The host's machine stops (its connections stay open): just short of the limit Anna
    // still races, at the limit she is taken to the menus as when the host left.
    ASSERT_TRUE(RunUntil({&kAnna}, fStep, [&] { return kAnna.Client()->GetSilence() >= 29.5f; }));
    EXPECT_EQ(kAnna.State(), CMultiSession::STATE_RACING);
    ASSERT_TRUE(RunUntil({&kAnna}, fStep, [&] { return kAnna.Menu() != nullptr; }));
    EXPECT_EQ(kAnna.m_kLink.Count("menu"), 1u);
    EXPECT_EQ(kAnna.Session().GetRole(), 0);
    EXPECT_EQ(kLog.Count({"the host sent nothing for 30."}), 1);
}

TEST(MultiSessionTest, PlayersWhoLeaveAreDroppedInTheLobbyCountAsLoadedAndEndTheirRace)
{
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    Machine kBert("Bert");
    Machine kCarl("Carl");
    ASSERT_TRUE(JoinInTurn(usPort, kHost, {&kAnna, &kBert}));

    // In the lobby the roster loses the player, with a notice.
    kBert.Session().Leave();
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return kAnna.Menu()->GetRosterSize() == 2; }));
    EXPECT_EQ(kAnna.Menu()->FindEntry(5), nullptr);
    EXPECT_EQ(kAnna.Session().GetChatLines().back().kText, "'Bert' has left.");
    EXPECT_EQ(kAnna.Session().GetChatLines().back().iSender, -1);

    // While loading: Carl's race never loads; when he leaves the host counts him loaded and
    // the countdown starts; his race ends out of the race (status 1).
    ASSERT_TRUE(Join(kCarl, usPort, {&kHost, &kAnna}));
    kCarl.m_kLink.m_bAutoLoad = false;
    ASSERT_TRUE(AllReady(kHost, {&kAnna, &kCarl}));
    ASSERT_TRUE(RunUntil({&kHost, &kAnna, &kCarl}, kFrame, [&] {
        return kHost.State() == CMultiSession::STATE_LOADED && kAnna.State() == CMultiSession::STATE_LOADED &&
               kHost.Session().IsSlotLoaded(6) && kHost.Session().IsSlotLoaded(7);
    }));
    RunFrames({&kHost, &kAnna, &kCarl}, kFrame, 10);
    EXPECT_EQ(kHost.State(), CMultiSession::STATE_LOADED); // still waiting for Carl
    kCarl.Session().Leave();
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return kHost.State() == CMultiSession::STATE_COUNTDOWN; }));
    EXPECT_EQ(kHost.m_kLink.Count("race end 5 1"), 1u);
    EXPECT_TRUE(kHost.Race()->HasKartLeft(5));
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return kAnna.m_kLink.Count("race end 5 1") == 1; }));

    // While racing: the kart leaves the race with status 1 on every machine; kart numbers
    // that the race does not hold are nobody's.
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return AllIn({&kHost, &kAnna}, CMultiSession::STATE_RACING); }));
    kHost.Session().OnPlayerLeft(4);
    kHost.Session().OnPlayerLeft(9);
    EXPECT_EQ(kHost.m_kLink.Count("race end"), 1u);
    kAnna.Session().Leave();
    ASSERT_TRUE(RunUntil({&kHost}, kFrame, [&] { return kHost.m_kLink.Count("race end 6 1") == 1; }));
    EXPECT_TRUE(kHost.Race()->HasKartLeft(6));
    EXPECT_EQ(kHost.Session().GetChatLines().back().kText, "'Anna' has left.");
}

TEST(MultiSessionTest, APlayerWhoLeavesBeforeTheHostsRaceHasLoadedLeavesItOnceLoaded)
{
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    Machine kCarl("Carl");
    ASSERT_TRUE(JoinInTurn(usPort, kHost, {&kAnna, &kCarl}));
    kHost.m_kLink.m_bAutoLoad = false; // the host's race takes its time to load
    ASSERT_TRUE(AllReady(kHost, {&kAnna, &kCarl}));
    ASSERT_TRUE(RunUntil({&kHost, &kAnna, &kCarl}, kFrame, [&] { return kCarl.State() == CMultiSession::STATE_LOADED; }));

    // Carl leaves while the host is still loading: everybody hears of it.
    kCarl.Session().Leave();
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return kAnna.m_kLink.Count("race end 5 1") == 1; }));
    RunFrames({&kHost, &kAnna}, kFrame, 10);
    EXPECT_EQ(kHost.State(), CMultiSession::STATE_SETUP);

    // The host's race loads with his kart in it: the kart leaves at once and the countdown
    // does not wait for it.
    kHost.m_kLink.m_bLoadPending = true;
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return kHost.State() == CMultiSession::STATE_COUNTDOWN; }));
    EXPECT_TRUE(kHost.Race()->HasKartLeft(5));
    EXPECT_TRUE(kHost.Session().IsSlotLoaded(5));
    EXPECT_EQ(kHost.m_kLink.Count("race end 5 1"), 1u);
}

TEST(MultiSessionTest, APlayerSilentWhileTheOthersLoadIsDroppedAsALeaverAfterTheLimit)
{
    DebugLines kLog;
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    Machine kCarl("Carl");
    ASSERT_TRUE(JoinInTurn(usPort, kHost, {&kAnna, &kCarl}));
    EXPECT_EQ(kHost.m_kDriver.GetLoadingSilenceLimit(), 30.0f);

    // Carl's ready flag reaches the host; from then on his machine sends nothing at all,
    // while his connection stays open.
    ASSERT_TRUE(AllReady(kHost, {&kAnna, &kCarl}));
    const auto Others = {&kHost, &kAnna};
    ASSERT_TRUE(RunUntil(Others, kFrame, [&] {
        return kHost.State() == CMultiSession::STATE_LOADED && kHost.Session().IsSlotLoaded(6) &&
               kHost.Session().IsSlotLoaded(7);
    }));

    // Just short of the limit the host still waits for him.
    const float fStep = 0.25f;
    ASSERT_TRUE(RunUntil(Others, fStep, [&] { return SilenceOfPlayer(kHost, 5) >= 29.5f; }));
    EXPECT_EQ(kHost.State(), CMultiSession::STATE_LOADED);
    EXPECT_EQ(kHost.m_kLink.Count("race end"), 0u);

    // At the limit he is dropped as a player that left while loading: counted loaded, his
    // race ended out of the race everywhere, the countdown started and the race run.
    ASSERT_TRUE(RunUntil(Others, fStep, [&] { return AllIn(Others, CMultiSession::STATE_RACING); }));
    EXPECT_EQ(kHost.Server()->GetPlayer(5), nullptr);
    EXPECT_TRUE(kHost.Race()->HasKartLeft(5));
    // His kart never raced: taking it away does not end the race.
    EXPECT_TRUE(kHost.Session().LeftWhileLoading(5));
    EXPECT_FALSE(kHost.Session().LeftWhileLoading(6));
    for (Machine* pk : Others)
        EXPECT_EQ(pk->m_kLink.Count("race end 5 1"), 1u) << pk->m_kLink.m_kProfile.UserName;
    EXPECT_EQ(kLog.Count({"kart 5 (Carl) sent nothing for 30."}), 1);
}

TEST(MultiSessionTest, APlayerSilentWhileItsKartRacesIsDroppedAsALeaverAfterTheLimit)
{
    DebugLines kLog;
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    Machine kCarl("Carl");
    ASSERT_TRUE(JoinInTurn(usPort, kHost, {&kAnna, &kCarl}));
    EXPECT_EQ(kHost.m_kDriver.GetRaceSilenceLimit(), 30.0f);
    ASSERT_TRUE(Loaded(kHost, {&kAnna, &kCarl}));
    ASSERT_TRUE(RunUntil({&kHost, &kAnna, &kCarl}, kFrame,
                         [&] { return AllIn({&kHost, &kAnna, &kCarl}, CMultiSession::STATE_RACING); }));

    // From here Carl's machine sends nothing at all, its connection open.
    const auto Others = {&kHost, &kAnna};
    const float fStep = 0.25f;
    KartRecord* pkCarlsKart = kHost.Race()->GetContestantByKart(5)->GetKartRecord();
    ASSERT_EQ(pkCarlsKart->Activity, ACTIVITY_RACING);
    ASSERT_TRUE(RunUntil(Others, fStep, [&] { return SilenceOfPlayer(kHost, 5) >= 29.5f; }));
    // Once the host counts his kart finished, he has nothing more to send: he stays.
    pkCarlsKart->Activity = ACTIVITY_FINISHED;
    ASSERT_TRUE(RunUntil(Others, fStep, [&] { return SilenceOfPlayer(kHost, 5) >= 40.0f; }));
    EXPECT_EQ(kHost.m_kLink.Count("race end"), 0u);

    // A kart still racing whose player is silent past the limit: dropped as a player that
    // left the race, on every machine.
    pkCarlsKart->Activity = ACTIVITY_RACING;
    ASSERT_TRUE(RunUntil(Others, fStep, [&] {
        return kHost.m_kLink.Count("race end 5 1") == 1 && kAnna.m_kLink.Count("race end 5 1") == 1;
    }));
    EXPECT_EQ(kHost.Server()->GetPlayer(5), nullptr);
    EXPECT_TRUE(kHost.Race()->HasKartLeft(5));
    EXPECT_FALSE(kHost.Session().LeftWhileLoading(5));
    EXPECT_EQ(kLog.Count({"kart 5 (Carl) sent nothing for 40.", "while its kart raced"}), 1);
}

TEST(MultiSessionTest, AHostAloneStartsAtItsClickAndTheClockOnlyMovesForward)
{
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    kHost.Session().SetLocalReady(true);
    EXPECT_EQ(kHost.State(), CMultiSession::STATE_SETUP);
    EXPECT_FALSE(kHost.Session().IsLocalPlayerReady());
    EXPECT_EQ(kHost.m_kView.m_kUpdatedRows, (std::vector<int>{7, 7}));
    (void)usPort;

    // A client's clock: the first clock message starts its countdown and leaves the clock
    // alone; later ones raise it, never lower it.
    Machine kAnna("Anna");
    Machine kSolo("Host2", 1);
    const std::uint16_t usSolo = HostLobby(kSolo);
    ASSERT_TRUE(Join(kAnna, usSolo, {&kSolo}));
    ASSERT_TRUE(Loaded(kSolo, {&kAnna}));
    kAnna.m_kLink.m_bStartRace = false;
    CMultiSession& kSession = kAnna.Session();
    kAnna.Race()->m_fRaceClock = -50.0f;
    kSession.OnRaceClock(-3.0f);
    EXPECT_EQ(kAnna.State(), CMultiSession::STATE_COUNTDOWN);
    EXPECT_EQ(kAnna.m_kLink.Count("start signal"), 1u);
    kAnna.Race()->m_fRaceClock = -3.2f;
    kSession.OnRaceClock(-3.0f);
    EXPECT_FLOAT_EQ(kAnna.Race()->m_fRaceClock, -3.0f);
    kAnna.Race()->m_fRaceClock = -3.2f;
    kSession.OnRaceClock(-3.4f);
    EXPECT_FLOAT_EQ(kAnna.Race()->m_fRaceClock, -3.2f);
}

TEST(MultiSessionTest, ChatLinesOfPlayersWhoLeftBecomeNotices)
{
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    ASSERT_TRUE(Join(kAnna, usPort, {&kHost}));
    kHost.Menu()->GetEntry(0).TypeSkin = 2;
    kHost.Session().OnChatMessage(6, "hi");
    const ILobbyView::ChatRow kRow = kHost.m_kView.m_kChatRows.back();
    EXPECT_EQ(kRow.kText, "Anna: hi");
    RgbaColour kAnnaColour;
    kHost.Menu()->FindEntry(6)->GetColourRgb(kAnnaColour, 0);
    EXPECT_EQ(kRow.kColour.r, kAnnaColour.r);
    EXPECT_EQ(kRow.kColour.b, kAnnaColour.b);
    EXPECT_EQ(kHost.m_kView.m_kChatRows.front().kText, " "); // an empty line
    ASSERT_EQ(kHost.m_kView.m_kChatRows.size(), 7u);

    kHost.Menu()->RemoveEntry(6);
    kHost.Session().RefreshChatBox();
    EXPECT_EQ(kHost.m_kView.m_kChatRows.back().kColour.g, 1.0f); // white now
    EXPECT_EQ(kHost.Session().GetChatLines().back().iSender, -1);
}

} // namespace
