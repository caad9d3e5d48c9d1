// The debug log.
#include "game/shell/DebugLog.h"

void DebugLog::Print(const char*, ...) const {}

DebugLog& GetDebugLog()
{
    static DebugLog s_kLog;
    return s_kLog;
}
