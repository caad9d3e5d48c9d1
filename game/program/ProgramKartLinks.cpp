// The program's kart links.
#include "game/program/ProgramKartLinks.h"

#include "game/shell/IRaceEvents.h"

void CFlowKartEvents::OnKartLeft(int iSlot) {
    if (IRaceEvents* pkEvents = GetRaceEvents()) pkEvents->OnKartLeft(iSlot);
}
