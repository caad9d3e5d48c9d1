// A driver for program slots whose subsystem has nothing to do with race status, laps or
// notices.
#pragma once

#include "game/shell/CDriver.h"
#include "game/shell/CGameFlow.h"
#include "game/shell/GameLinks.h"
#include "game/shell/RaceModeLinks.h"
#include "game/shell/RenderLinks.h"

// A driver that ignores race status, laps and notices.
class CIdleDriver : public CDriver {
public:
    using CDriver::CDriver;
    void OnKartStatus(int, int) override {}
    void OnKartLap(int, int, float, bool) override {}
    void OnNotice(bool) override {}
};

