// CPhysicsDriver: the physics of one race: the world, a CKartPhysics per kart, the track's
// collision objects and the filter; steps them once per race frame, reports each kart's
// frame and contacts, and keeps race cameras out of the track.
#pragma once

#include "game/race/CCameraProbe.h"
#include "game/race/CKartCollisionFilter.h"
#include "game/race/CKartPhysics.h"
#include "game/race/CKartRecordParts.h"
#include "game/race/CTrackCollision.h"
#include "game/race/IKartForceFeedback.h"
#include "game/io/InputListener.h"
#include "game/shell/Anything.h"
#include "game/scene/KartSceneLinks.h"
#include "game/shell/CDriver.h"

#include "engine/core/NiRef.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKartInputDriver;
class InputDriver;
class KartRecord;
class NiAVObject;
class NiNode;

// Receives every kart's frame (the race game).
class KartStateListener {
public:
    virtual ~KartStateListener() = default;
    virtual void OnKartState(int iSlot, const CReplayFrame& kFrame) = 0;
};

// The settings of "data/scripts/physettings.cfg" (block "CPhysicsDriver::SimControl").
class CPhysicsSettings : public Anything {
public:
    static constexpr int KEY_COUNT = 22;
    CPhysicsSettings();
    const char* GetClassName() const override { return "CPhysicsDriver::SimControl"; }
    // Reads the file strictly. A missing file, a line that cannot be read, or a key the
    // file does not give leaves that key at its default, with a "LOAD ERROR" line each;
    // the answer says whether the file gave every key.
    bool Load(const std::string& kPath);
    void SetDefaults();

    float gravity_x, gravity_y, gravity_z, collision_tolerance;
    float ground_friction, ground_elasticity, borders_friction, borders_elasticity;
    float bumpers_friction, bumpers_elasticity, grass_friction, grass_elasticity;
    float sand_friction, sand_elasticity, snow_friction, snow_elasticity;
    float soil_friction, soil_elasticity, bad_weather_factor, rainy_weather_factor;
    float wheel_size_front, wheel_size_rear;
};

// What the race gives the physics at Start: the race scene, the race game and the circuit.
struct CPhysicsRaceSetup {
    NiNode* m_pkSceneRoot = nullptr;
    int m_iKartCount = 0;
    int m_iWeather = 0;            // resolved: 0 sunny, 1 moderate, 2 rainy
    int m_iTrackIndex = 0;
    bool m_bLongLayout = false;
    int m_iGroundKind = GROUND_KIND_NONE;  // 6-11
    int m_iCategory = 0;
    int m_iGameType = 0;           // 2 career, 7 main-menu demo race
    int m_iNetworkRole = 0;
    std::string m_kTrackPath;      // tracks folder and the layout's file stem
    NiVec3 m_kShadowLight{100.0f, 550.0f, 100.0f};
    // By slot (shorter vectors: null, false, the default wheel positions). A slot's kart
    // record is its parts interface, or else its career KartRecord, which the driver reads
    // and wears through a CKartRecordParts for the race.
    std::vector<IKartRecordParts*> m_kRecords;
    std::vector<KartRecord*> m_kKartRecords;
    std::vector<bool> m_kAI;
    std::vector<std::array<NiVec3, 4>> m_kWheelPositions;
    std::vector<NiVec3*> m_kShadowQuads;
    int m_iPreferredPrebuilt = 0;
    int m_iJoystickType = 1;
    std::string m_kSettingsPath = "data/scripts/physettings.cfg";
    std::string m_kPropertiesFolder = "data/scripts/kartphysics/";
};

// Driver 6 of the driver set. The race mode gives it the race's setup (SetRaceSetup)
// before the set's Start; the setup-taking Start and Load serve tests and tools alike.
class CPhysicsDriver : public CDriver, public IKartPhysicsQuery {
public:
    static constexpr float STEP = 1.0f / 85.0f;
    static constexpr float ROTATION_LIMIT = 2.3561945f;
    // Used for a kart whose "Kart #%d" node or "kartboundbox" is missing.
    static constexpr float DEFAULT_BOX[3] = {1.0f, 0.4f, 1.6f};

    CPhysicsDriver();
    ~CPhysicsDriver() override;

    // Driver operations: Start and Load on the setup given last; false with the message
    // in GetLastError. Start without a setup fails.
    void SetRaceSetup(const CPhysicsRaceSetup& kSetup);
    bool Start() override;
    bool Load() override;
    const std::string& GetLastError() const { return m_kLastError; }
    using CDriver::SetLinker;

    void SetLinker(IPhysicsEventSink* pkSink) { m_pkSink = pkSink; }
    // The physics takes no race events of the other drivers.
    void OnKartStatus(int, int) override {}
    void OnKartLap(int, int, float, bool) override {}
    void OnNotice(bool) override {}
    // The input driver (driver 2) Start registers the driver's own listener with, and the
    // local kart's force feedback; either may be null (no input, no force feedback). Both
    // must outlive the race: Stop (and the destructor, which stops) still calls them.
    void SetInput(InputDriver* pkInput, IKartForceFeedback* pkForceFeedback);
    // Both from the kart input driver.
    void SetInput(CKartInputDriver* pkDriver);
    // Kept by Start (the race mode sets it on entering the race, before the drivers start);
    // cleared by Stop.
    void SetKartStateListener(KartStateListener* pk) { m_pkStateListener = pk; }
    // Called for a kart whose frame fails the check while the race runs: puts it back on
    // the racing line (through CKartPhysics::Reset with hold); false when it cannot.
    void SetResetOntoLine(std::function<bool(int iSlot)> kReset) { m_kResetOntoLine = std::move(kReset); }
    void SetRaceRunning(bool bRunning) { m_bRaceRunning = bRunning; }

    // Builds the world, the ground and bumper objects and the karts. False, with the
    // message, when a kart cannot be built (its properties refuse): the race load stops.
    bool Start(const CPhysicsRaceSetup& kSetup, std::string& kError);
    // Builds the border walls and strips. False, with the message, for a damaged border file.
    bool Load(std::string& kError);
    void Stop() override;
    void Update(float t) override;

    CKartPhysics* GetKart(int iSlot) const;
    // The kart's controller side (its input listener, with the control interface behind
    // it) for the driver linker's kart handle; null for an index outside the karts.
    CKartPhysics* GetKartControl(int iSlot) const { return GetKart(iSlot); }
    void EnableKarts(bool bEnable);
    void ApplyAspiration(int iSlot, float fDistance, bool bActive);
    void SetPaused(bool bPaused) { m_bPaused = bPaused; }
    // False for an index outside the karts or an empty slot. The kart shadows ask it.
    bool IsKartFrozen(int iSlot) const override;
    int GetGearCount() const { return m_iGearCount; }
    float GetRpmScale() const { return m_fRpmScale; }
    int GetKartCount() const { return static_cast<int>(m_kKarts.size()); }

    // Camera-obstacle service.
    void AdjustCamera(double adCamera[3], const double adTarget[3]) const;
    void SetCameraRadius(const CCameraProbe::Frustum& kFrustum);

    // The frame check: position and orientation are numbers, height strictly within
    // (−10, 20).
    static bool IsFrameSane(const CReplayFrame& kFrame);

    const CPhysicsSettings& GetSettings() const { return m_kSettings; }
    KitWorld* GetWorld() const { return m_pkWorld.get(); }
    CKartCollisionFilter* GetFilter() const { return m_pkFilter; }
    const CTrackCollision& GetTrack() const { return m_kTrack; }
    const std::vector<KitObject*>& GetGroundObjects() const { return m_kGround; }
    KitObject* GetBumpers() const { return m_pkBumpers; }
    float GetTime() const { return m_fTime; }
    static bool IsBadWeather() { return s_bBadWeather; }

private:
    float WeatherFactor() const;
    void ReportFrame(int iSlot);
    // Ends the ghost of every kart let go after a reset that no longer meets another kart.
    void EndGhostsApart();

    // Registered with the input driver for the menu keyboard while a race is loaded; it
    // ignores every event.
    class IgnoringListener : public InputListener {
    public:
        void OnInputEvent(const InputEvent*) override {}
    };

    void StopForceFeedback();
    // Everything Stop frees except the kart-state listener.
    void EndRace();

    static bool s_bBadWeather;
    std::unique_ptr<CPhysicsRaceSetup> m_pkPendingSetup;
    std::string m_kLastError;
    InputDriver* m_pkInput = nullptr;
    IKartForceFeedback* m_pkForceFeedback = nullptr;
    std::unique_ptr<KartInputForceFeedback> m_pkOwnForceFeedback;
    IgnoringListener m_kIgnoringListener;
    bool m_bListening = false;
    CPhysicsSettings m_kSettings;
    CPhysicsRaceSetup m_kSetup;
    IPhysicsEventSink* m_pkSink = nullptr;
    KartStateListener* m_pkStateListener = nullptr;
    std::function<bool(int)> m_kResetOntoLine;
    bool m_bRaceRunning = false;
    float m_fTime = 0.0f;
    bool m_bPaused = false;
    std::unique_ptr<CKitObjectStore> m_pkStore;
    std::unique_ptr<KitWorld> m_pkWorld;
    CKartCollisionFilter* m_pkFilter = nullptr;
    std::vector<std::unique_ptr<CKartPhysics>> m_kKarts;
    std::vector<std::unique_ptr<CKartRecordParts>> m_kRecordParts;
    std::vector<CReplayFrame> m_kLastGoodFrame;
    std::vector<bool> m_kHasGoodFrame;
    std::vector<KitObject*> m_kGround;
    std::vector<NiRef<NiAVObject>> m_kDetached;
    KitObject* m_pkBumpers = nullptr;
    CTrackCollision m_kTrack;
    int m_iGearCount = 0;
    float m_fRpmScale = 0.0f;
    std::unique_ptr<CCameraProbe> m_pkProbe;
    float m_fCameraRadius = -1.0f;
};
