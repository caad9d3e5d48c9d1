// DebugLog: the program's debug log; enabled, and it writes nothing.
#pragma once

// The debug log: enabled, and it writes nothing.
class DebugLog {
public:
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    void Print(const char* pcFormat, ...) const;

private:
    bool m_bEnabled = true;
};

DebugLog& GetDebugLog();
