// CTrackEnvironment: the track's environment settings ("<track path>.CFG"): fog, the
// wheel effects' particle-system files, the race cameras' view frustum and the ambient
// sound points. It also holds the track path (without extension) of the race scene.
#pragma once

#include <string>

#include "engine/core/NiRgb.h"
#include "engine/core/NiVec3.h"
#include "game/shell/Anything.h"

class CTrackEnvironment : public Anything {
public:
    CTrackEnvironment();

    // Loads "<track path>.CFG", writing the current values there first when the file is
    // missing. True when the file was read without error.
    bool Load();

    // The ambient sound points: the file gives four lists, and a point needs an entry in
    // each, so there are as many points as the shortest list holds.
    int GetSoundPointCount() const;
    // Point i's place, scale, sample id and style; false outside the points.
    bool GetSoundPoint(int iIndex, NiVec3& rkPosition, float& rfScale, int& riSampleId, int& riStyle) const;

    NiRgb m_kClearColour{0.5f, 0.5f, 0.5f};
    float m_fAlphaReference = 128.0f;
    float m_fFogDepth = 1.0f;
    NiRgb m_kFogColour{0.0f, 0.0f, 0.0f};
    int m_iFogFunc = 0;
    float m_fFogFactor = 1.0f;
    float m_fViewWidth = 1.1f;
    float m_fViewHeight = 0.86f;
    float m_fNear = 0.2f;
    float m_fFar = 127.5f;
    std::string m_kTireTrackSystem = "data\\ParticleSystems\\tiretracks.psys";
    std::string m_kSmokeSystem = "data\\ParticleSystems\\smoke.psys";
    std::string m_kEnvParticleSystem;
    ScriptArray<ScriptVec3> m_kSoundPositions{25};
    ScriptArray<float> m_kSoundScales{25};
    ScriptArray<float> m_kSoundGains{25};
    ScriptArray<int> m_kSoundIndices{25};
    ScriptArray<int> m_kSoundStyles{25};
    // Any length: a long tracks folder must not cut the path.
    std::string m_kTrackPath;
};
