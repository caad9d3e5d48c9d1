// The race-wide services of the linker.
#include "game/shell/RaceListeners.h"

namespace {
ILapTable* g_pkLapTable = nullptr;
IRaceRoster* g_pkRoster = nullptr;
IReplayLink* g_pkReplay = nullptr;
int g_iRacingKarts = 0;
}  // namespace

ILapTable* GetLapTable() { return g_pkLapTable; }
void SetLapTable(ILapTable* pkTable) { g_pkLapTable = pkTable; }
IRaceRoster* GetRaceRoster() { return g_pkRoster; }
void SetRaceRoster(IRaceRoster* pkRoster) { g_pkRoster = pkRoster; }
IReplayLink* GetReplayLink() { return g_pkReplay; }
void SetReplayLink(IReplayLink* pkReplay) { g_pkReplay = pkReplay; }
int GetRacingKartCount() { return g_iRacingKarts; }
void SetRacingKartCount(int iCount) { g_iRacingKarts = iCount; }
