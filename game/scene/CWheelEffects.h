// CWheelEffects: every kart's particle effects for one race: a tire track under each of
// its four wheels, an optional surface effect at each wheel (spray, dust, rain splash, as
// the track names it) and its exhaust smoke. It runs the particle-system manager for the
// race, loads the particle files once per kart and wheel with script variables that place
// each system on its kart, and switches the systems on and off as the race scene asks.
#pragma once

#include <set>
#include <string>

#include "engine/core/NiVec3.h"
#include "game/scene/CRaceScene.h"
#include "game/scene/ParticleSystemManager.h"

class BaseParticleSystem;
class IKartSet;
class NiNode;
class ParticleSystem;
class TraceParticleSystem;

// What the wheel effects take from the race around them.
class IWheelEffectsHost {
public:
    virtual ~IWheelEffectsHost() = default;
    // The scene root: the systems' shapes hang below it and name lookups start there.
    virtual NiNode* GetSceneRoot() const = 0;
    virtual IKartSet* GetKartSet() const = 0;
    // The particle files of the race (the track environment's texts, rain's replacements).
    virtual std::string GetTireTrackFile() const = 0;
    virtual std::string GetSmokeFile() const = 0;
    // Empty: no surface effect at the wheels.
    virtual std::string GetEnvironmentFile() const = 0;
    // Weather of the current circuit (2: rain).
    virtual int GetWeather() const = 0;
    // The "Render.KartResolution" setting.
    virtual int GetKartResolution() const = 0;
    // The particles' texture source (null: shapes without images).
    virtual IParticleTextureSource* GetTextureSource() const { return nullptr; }
};

class CWheelEffects : public IWheelEffects {
public:
    static constexpr int KART_COUNT = 8;
    static constexpr int WHEEL_COUNT = 4;
    // Per kart: traces of wheels 1-4, surface systems of wheels 1-4, smoke.
    static constexpr int SYSTEMS_PER_KART = 9;
    static constexpr int SMOKE_SLOT = 8;

    // The emission offset of the smoke by kart class (0-2) and kart resolution (0-2).
    static NiVec3 GetSmokeOffset(int iKartClass, int iResolution);

    CWheelEffects(const IWheelEffectsHost& kHost, ParticleSystemManager& kManager);
    ~CWheelEffects() override;
    CWheelEffects(const CWheelEffects&) = delete;
    CWheelEffects& operator=(const CWheelEffects&) = delete;

    // --- Scene component.
    // Starts the manager on the scene root with its named constants.
    void Load() override;
    // Loads every kart's systems, all stopped.
    void Start() override;
    // Advances every system on the race clock.
    void Update(float fRaceClock) override;
    // Deletes every system and removes the named constants.
    void Unload() override;

    // --- Control (kart from 0, wheel 0-3). Outside these ranges, and for a system that
    // did not load, nothing happens.
    void StartTireTrack(int iKart, int iWheel, float fIntensity) override;
    void StopTireTrack(int iKart, int iWheel) override;
    void StartKartSmoke(int iKart, float fFactor) override;
    void StopKartSmoke(int iKart) override;
    void StartWheelSpray(int iKart, int iWheel, float fFactor) override;
    void StopWheelSpray(int iKart, int iWheel) override;
    // Stops every effect of the kart; live particles fade out.
    void StopKart(int iKart) override;
    // Every live particle of the kart vanishes at once.
    void ResetKart(int iKart) override;
    // The kart's motion, given to new smoke and surface particles.
    void SetKartVelocity(int iKart, const NiVec3& kVelocity) override;

    // --- State, for the race viewer and tests.
    TraceParticleSystem* GetTireTrack(int iKart, int iWheel) const;
    BaseParticleSystem* GetWheelSystem(int iKart, int iWheel) const;
    BaseParticleSystem* GetSmoke(int iKart) const;
    int GetEnvironmentBaseRate() const { return m_iEnvironmentBaseRate; }
    int GetSmokeBaseRate() const { return m_iSmokeBaseRate; }
    ParticleSystemManager& GetManager() const { return m_kManager; }

private:
    BaseParticleSystem* Slot(int iKart, int iSlot) const;
    void LoadKart(int k, IKartSet& kKarts, int iKartClass);
    BaseParticleSystem* LoadFirst(const std::string& kFile, bool bReport);
    // The box of a file that yields no usable system, once per file until Unload.
    void ReportFile(const std::string& kFile);

    const IWheelEffectsHost& m_kHost;
    ParticleSystemManager& m_kManager;
    BaseParticleSystem* m_apkSystems[KART_COUNT][SYSTEMS_PER_KART] = {};
    int m_iEnvironmentBaseRate = 0;
    int m_iSmokeBaseRate = 0;

    // The placement variables, bound while the files are read.
    int m_iCurrentKart = 0;
    int m_iCurrentWheel = 0;
    float m_fAdjustX = 0.0f;
    float m_fAdjustY = 0.0f;
    float m_fAdjustZ = 0.0f;
    float m_fWheelWidth = 0.0f;
    int m_iLeftWheels = 0;
    std::set<std::string> m_kReportedFiles;
};
