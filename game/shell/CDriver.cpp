// CDriver: the driver base.
#include "game/shell/CDriver.h"

CDriver::~CDriver() = default;
