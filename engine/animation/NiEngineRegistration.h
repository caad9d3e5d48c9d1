// The one call that registers every engine class lives with the highest engine library;
// this header forwards to it (programs calling it link engine_surface).
#pragma once

#include "engine/surface/NiEngineRegistration.h"
