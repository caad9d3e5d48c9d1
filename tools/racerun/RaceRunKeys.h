// RaceRunKeys: the keys a run presses for the player's kart, read from the command line: a
// list of presses such as "up@0-30,left@2.5-3.5,space@12": a race key, then the seconds from
// the green light at which it is pressed and released ("key@T" alone is released 0.1 s
// after T), or "key@60kmh+0.4": pressed when the kart first goes 60 km/h (its body's forward
// speed) after the green light, released 0.4 s later. "pilot" lets the keyboard pilot decide each frame (a
// list after "pilot," presses its keys over the pilot's); "none" presses nothing. The keys
// are the player's race actions, pressed as the keys the profile binds to them.
#pragma once

#include <string>
#include <vector>

class RaceRunKeys {
public:
    // How long "key@T" holds the key.
    static constexpr float TAP_SECONDS = 0.1f;
    // The latest time a list may name (s), the highest speed and the longest hold.
    static constexpr float LAST_SECOND = 3600.0f;
    static constexpr float FASTEST_KMH = 999.0f;

    struct Press {
        int iAction = 0;
        float fDown = 0.0f;
        float fUp = 0.0f;
        // Pressed once the kart goes this fast (km/h; 0: at fDown), then held fHold s.
        float fKmh = 0.0f;
        float fHold = 0.0f;
    };
    // The key names and the race actions they stand for.
    struct Name {
        const char* pcName;
        int iAction;
    };
    static const Name NAMES[5];

    // False, with the reason, for an unknown key, a time that is not a number from 0 to
    // LAST_SECOND, a speed that is not one from 1 to FASTEST_KMH, a release not after its
    // press, or an empty entry.
    bool Parse(const std::string& kText, std::string& kError);

    bool IsPilot() const { return m_bPilot; }
    const std::vector<Press>& GetPresses() const { return m_kPresses; }
    // After each frame of the race: the speed-triggered presses whose speed the kart (its
    // body's forward speed, fKmh) reached at this clock after the green light start now.
    void Trigger(float fClock, float fKmh);
    // Whether a press of the action covers that race clock.
    bool IsHeld(int iAction, float fClock) const;
    // The first press of the action (a speed-triggered one once triggered), or a negative
    // time when there is none.
    float FirstPress(int iAction) const;
    // Whether the list presses the action at all.
    bool Presses(int iAction) const;
    // The speed of the first speed-triggered press the kart never reached (0: none).
    float GetSpeedNeverReached() const;

private:
    bool m_bPilot = false;
    std::vector<Press> m_kPresses;
};
