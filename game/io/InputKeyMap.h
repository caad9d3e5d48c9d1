// Moved to game/shell: the driver base below the input library carries these.
#pragma once
#include "game/shell/InputKeyMap.h"
