// ISessionLink: the network session controller as the shell, the career and the menus
// see it. The network library implements it and the program installs it; without one
// there is no network session. CRecordingSessionLink records the calls for tests and tools.
#pragma once

#include <string>
#include <vector>

class ISessionLink {
public:
    virtual ~ISessionLink() = default;
    // Leaves the network game (the race mode's pause and waiting dialogs).
    virtual void Leave() = 0;
};

// The installed session controller (null when none).
ISessionLink* GetSessionLink();
void SetSessionLink(ISessionLink* pkSession);

class CRecordingSessionLink : public ISessionLink {
public:
    void Leave() override { m_kCalls.push_back("Leave"); }
    const std::vector<std::string>& GetCalls() const { return m_kCalls; }
    void ClearCalls() { m_kCalls.clear(); }

private:
    std::vector<std::string> m_kCalls;
};
