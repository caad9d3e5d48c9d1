// Fixture of the saved-game tests: the career fixture with a fixed save date, and a text
// dump of every value a saved game holds, so that a round trip compares all of them at once.
#pragma once

#include "game/career/CArcadeGameType.h"
#include "game/career/SaveArchive.h"
#include "game/career/SavedGames.h"
#include "game/career/tests/CareerGameTestSupport.h"
#include "game/shell/MenuServices.h"
#include "platform/win32/Win32Debug.h"

#include <sstream>

namespace career_test {

constexpr const char* SAVE_DATE = "12/15/26 07:30:05";

inline void DumpPart(std::ostringstream& o, const CKartPart& k)
{
    o << " id" << k.KartPartId << " rc" << k.RepairCost << " p" << k.Price << " d" << k.Damage;
    if (auto* t = dynamic_cast<const CTirePart*>(&k))
        o << " pr" << t->Pressure;
    if (auto* b = dynamic_cast<const CBrakePart*>(&k))
        o << " pc" << b->Percent;
    if (auto* f = dynamic_cast<const CFramePart*>(&k))
        o << " f" << f->WheelSpacingFront << "/" << f->WheelSpacingBack << "/" << f->Percent << "/" << f->Rigidity
          << "/" << f->DefaultWheelSpaceFront << "/" << f->DefaultWheelSpaceRear;
    if (auto* c = dynamic_cast<const CCrownPart*>(&k))
        o << " t" << c->NbTeeths;
}

template <class Part>
void DumpParts(std::ostringstream& o, const char* pcName, const Part& kFitted, const std::vector<Part>& kStock)
{
    o << "  " << pcName << ":";
    DumpPart(o, kFitted);
    for (const Part& k : kStock) {
        o << " |";
        DumpPart(o, k);
    }
    o << "\n";
}

inline std::string DumpRecord(const KartRecord& k)
{
    std::ostringstream o;
    o << "  pts" << k.Points << " q" << k.QualifPos << " mv" << k.MarketValue << " " << k.NbPole << k.NbFirstPos
      << k.NbSecondPos << k.NbThirdPos << " pl" << k.IsPlayer << " ai" << k.m_iIndexAIPlayer << " ag" << k.Agressivity
      << " xp" << k.Experience << " sp";
    for (bool b : k.Sponsor)
        o << b;
    o << " cash" << k.Cash << " act" << k.Activity << " pipes" << k.FrontTorsionPipe << k.BackTorsionPipe << " "
      << k.BackFrontTorsionPipeCount << "/" << k.BackBackTorsionPipeCount << "\n  earn";
    for (const std::string& kText : k.EarningTexts)
        o << " [" << kText << "]";
    for (int i : k.EarningAmounts)
        o << " " << i;
    o << "\n";
    DumpParts(o, "ft", k.FrontTires, k.SpareFrontTires);
    DumpParts(o, "rt", k.RearTires, k.SpareRearTires);
    DumpParts(o, "fb", k.FrontBrake, k.SpareFrontBrakes);
    DumpParts(o, "rb", k.RearBrake, k.SpareRearBrakes);
    DumpParts(o, "en", k.Engine, k.SpareEngines);
    DumpParts(o, "fr", k.Frame, k.SpareFrames);
    DumpParts(o, "cr", k.Crown, k.SpareCrowns);
    return o.str();
}

// Every value of the current game that a saved game holds.
inline std::string DumpGame()
{
    std::ostringstream o;
    CGameType& t = *GetCurrentGameType();
    CMenuGame& m = *GetCurrentMenuGame();
    CGameDescription& d = *m.GetDescription();
    o << "stage" << t.GetRaceStage() << " end" << t.EndRaceNormaly << " order";
    for (int i : t.Order)
        o << " " << i;
    o << " chosen";
    for (int i : t.ChosenAmateur)
        o << " " << i;
    o << "\nranking";
    for (int i : d.Ranking)
        o << " " << i;
    o << " tol" << int(d.RefTolerence) << " rewards " << d.Reward1st << " " << d.Reward2nd << " " << d.Reward3rd
      << " current" << d.CurrentCircuit << "\n";
    for (const CircuitInstance& c : d.Circuits) {
        o << "circuit c" << c.KartCategory << " t" << c.TrackIndex << " l" << c.Laps << " long" << c.LongTrack << " w"
          << c.Weather << " q" << c.Qualified << " tmp" << c.Temperature << " am" << c.Amateur << " times";
        for (float f : c.TimeQualif)
            o << " " << f;
        o << "\n";
    }
    for (int i = 0; i < m.GetRosterSize(); ++i) {
        const CPilotProfile& e = m.GetEntry(i);
        o << "entry " << i << " " << e.Name << " kart" << int(e.PlayerId) << " ai" << e.ReadyLoadGame << " n"
          << int(e.KartNumber) << " c" << e.TypeSkin << "\n";
        if (e.m_pkKartRecord)
            o << DumpRecord(*e.m_pkKartRecord);
    }
    if (auto* a = dynamic_cast<CArcadeGameType*>(&t)) {
        o << "arcade over" << a->GameOver << " single" << a->Single << " n" << a->NbPlayer << " sel" << a->SelRace
          << " hl" << a->LastHighlighted << " chosen";
        for (int c = 0; c < KART_CATEGORY_COUNT; ++c)
            for (int r = 0; r < ARCADE_LIST_ROWS; ++r)
                o << a->CircuitsChosen[c][r];
        o << "\n";
    }
    if (auto* c = dynamic_cast<CCareerGameType*>(&t)) {
        o << "career drawn" << c->m_bOfferDrawn << " sel" << c->m_iSelectedAmateur << " kind" << c->m_iWorkshopKind
          << " offer" << c->m_kAmateurOffer.Count;
        for (int e = 0; e < MAX_AMATEUR_EVENTS; ++e) {
            const CAmateurEvent& v = c->m_kAmateurOffer.Events[e];
            const CAmateurTrack& k = c->m_kAmateurOffer.Tracks[e];
            o << " (" << v.Difficulty << " " << v.Prize[0] << "/" << v.Prize[1] << "/" << v.Prize[2] << " " << v.Cost
              << " " << v.Weather << " " << k.Weight << " " << k.Track << " " << int(k.ShortLayout) << " " << k.Laps
              << ")";
        }
        o << "\n";
    }
    if (CAIContestantPool* p = t.m_pkAIPool.get()) {
        o << "pool map " << p->m_aiClassToGroup[0] << p->m_aiClassToGroup[1] << p->m_aiClassToGroup[2] << " lists";
        for (auto& kList : p->m_aaiGroupLists)
            for (int i : kList)
                o << " " << i;
        o << "\n";
        for (const CAIPoolEntry& e : p->m_kEntries)
            o << " " << int(e.m_ucGroup) << ":" << e.m_fExperience;
        o << "\n";
    }
    return o.str();
}

class SavedGameTest : public CareerGameTest {
protected:
    void SetUp() override
    {
        CareerGameTest::SetUp();
        SetSavedGameDateSource([] { return std::string(SAVE_DATE); });
        m_kOldSink = KartSetDebugOutputSink([this](const char* pc) { m_kLog += pc; });
    }
    void TearDown() override
    {
        KartSetDebugOutputSink(m_kOldSink);
        SetSavedGameDateSource(nullptr);
        CareerGameTest::TearDown();
    }

    // An arcade championship of the circuits (track, long, class), eight karts.
    void NewChampionship(const std::vector<std::vector<int>>& kCircuits)
    {
        NewGame(GAME_ARCADE_CHAMPIONSHIP);
        AddCircuits(kCircuits, false);
        FillRoster(MAX_KARTS);
    }
    static CArcadeGameType& Arcade() { return *dynamic_cast<CArcadeGameType*>(GetCurrentGameType()); }

    // A new game of the kind, as the load screens make one before they load.
    void FreshGameFor(bool bArcade)
    {
        if (bArcade) {
            NewGame(GAME_ARCADE_SINGLE);
            Arcade().StartChampionship(true);
        } else {
            NewCareer();
        }
    }

    std::string m_kLog;
    KartDebugSink m_kOldSink;
};

} // namespace career_test
