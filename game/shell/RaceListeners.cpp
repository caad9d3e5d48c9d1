// The race-wide services of the linker.
#include "game/shell/RaceListeners.h"

namespace {
ILapTable* g_pkLapTable = nullptr;
IRaceRoster* g_pkRoster = nullptr;
IReplayLink* g_pkReplay = nullptr;
}  // namespace

ILapTable* GetLapTable() { return g_pkLapTable; }
void SetLapTable(ILapTable* pkTable) { g_pkLapTable = pkTable; }
IRaceRoster* GetRaceRoster() { return g_pkRoster; }
void SetRaceRoster(IRaceRoster* pkRoster) { g_pkRoster = pkRoster; }
IReplayLink* GetReplayLink() { return g_pkReplay; }
void SetReplayLink(IReplayLink* pkReplay) { g_pkReplay = pkReplay; }
