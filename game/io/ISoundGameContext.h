// What the sound driver reads of the game: the window and music folder of the game context,
// the current circuit's weather and kart class, each race kart's engine speed and road
// speed from its current pose frame, and the track's sound points. The program implements
// it over the game context, the race game and the track environment; tests use doubles.
#pragma once

#include "engine/core/NiVec3.h"

// The two values of a kart's current pose frame that its sounds follow.
struct SoundKartFrame {
    float fRpm = 0.0f;
    float fSpeed = 0.0f;  // metres per second
};

// One sound point of the track's settings ("SoundPosition", "SoundScale", "SoundIndex",
// "SoundStyle").
struct SoundPoint {
    NiVec3 kPosition;
    float fScale = 0.0f;
    int iSampleId = 0;
    int iStyle = 0;
};

class ISoundGameContext {
public:
    virtual ~ISoundGameContext() = default;
    virtual void* GetWindowHandle() = 0;
    // The music folder with its trailing separator, or null when the game has none.
    virtual const char* GetMusicFolder() = 0;
    // The current circuit's resolved weather (0 sunny, 1 moderate, 2 rainy) and kart
    // category (0 100cc, 1 125cc, 2 250cc).
    virtual int GetWeather() = 0;
    virtual int GetKartCategory() = 0;
    // Karts of the race game, by slot; false for a slot without a kart.
    virtual int GetKartCount() = 0;
    virtual bool GetKartFrame(int iSlot, SoundKartFrame& rFrame) = 0;
    virtual int GetSoundPointCount() = 0;
    virtual bool GetSoundPoint(int iIndex, SoundPoint& rPoint) = 0;
};
