// ForceFeedbackEffects: the effects a race plays on a force-feedback joystick or wheel: a
// centring spring while the tyres grip, a damper while the kart skids, a jolt on
// collisions, a rumble on kerbs and the engine's vibration. The effects come from the
// effect project; only directions, magnitudes and coefficients change at run time.
#pragma once

#include "platform/ifc/ifc.h"

#include <cstdint>
#include <memory>

class ForceFeedbackEffects {
public:
    static constexpr const char* PROJECT_FILE = "data/kart/karteffects.ifr";
    // Level types of SetLevel
    static constexpr int LEVEL_SPRING = 0;
    static constexpr int LEVEL_COLLISION = 1;
    static constexpr int LEVEL_KERBS = 2;
    static constexpr int LEVEL_DAMPER = 3;
    static constexpr int LEVEL_ENGINE = 4;
    // Collisions play until stopped by the device's own end (only bit 31 set).
    static constexpr std::uint32_t COLLISION_ITERATIONS = 2147483648u;

    ForceFeedbackEffects();
    ~ForceFeedbackEffects();
    ForceFeedbackEffects(const ForceFeedbackEffects&) = delete;
    ForceFeedbackEffects& operator=(const ForceFeedbackEffects&) = delete;

    // Opens the project for the device; the set is loaded when all five effects exist.
    void Load(CImmDXDevice* pkDevice, bool bWheel, const char* pcProject = PROJECT_FILE);
    void StartSprings();
    void StopAll();
    void SetLevel(int iType, std::uint32_t uiValue);
    void PlayCollision(std::int32_t iSide, float fSpeed);
    void OnBumper(std::int32_t iWheel, std::int32_t iContact, float fIntensity);
    void SetSkidding(bool bSkidding);
    void SetEngine(bool bOn, float fValue);

    bool IsLoaded() const { return m_bLoaded; }
    bool IsWheel() const { return m_bWheel; }
    bool IsSkidding() const { return m_bSkidding; }
    bool IsEngineOn() const { return m_bEngineOn; }
    std::uint32_t GetKerbLevel() const { return m_uiKerbLevel; }
    std::uint32_t GetCollisionLevel() const { return m_uiCollisionLevel; }
    std::uint32_t GetEngineLevel() const { return m_uiEngineLevel; }
    const CImmProject& GetProject() const { return m_kProject; }
    CImmCompoundEffect* GetCollisionWheels() const { return m_pkCollisionWheels.get(); }
    CImmSpring* GetSprings() const { return m_pkSprings.get(); }
    CImmPeriodic* GetBumpers() const { return m_pkBumpers.get(); }
    CImmConstant* GetCollision() const { return m_pkCollision.get(); }
    CImmDamper* GetSkidding() const { return m_pkSkidding.get(); }
    CImmPeriodic* GetEngine() const { return m_pkEngine.get(); }

    // The pure arithmetic, shared with the tests' tables.
    static std::int32_t CollisionDirection(std::int32_t iSide);
    static std::uint32_t CollisionFactor(float fSpeed);
    static std::uint32_t CollisionMagnitude(std::uint32_t uiLevel, float fSpeed);
    static std::uint32_t BumperMagnitude(std::uint32_t uiLevel, float fIntensity);
    static std::uint32_t EngineMagnitude(std::uint32_t uiLevel, float fValue);

private:
    void DeleteEffects();

    CImmDXDevice* m_pkDevice = nullptr;
    CImmProject m_kProject;
    std::unique_ptr<CImmCompoundEffect> m_pkCollisionWheels;
    std::unique_ptr<CImmSpring> m_pkSprings;
    std::unique_ptr<CImmPeriodic> m_pkBumpers;
    std::unique_ptr<CImmConstant> m_pkCollision;
    std::unique_ptr<CImmDamper> m_pkSkidding;
    std::unique_ptr<CImmPeriodic> m_pkEngine;
    bool m_bWheel = false;
    bool m_bSkidding = false;
    bool m_bEngineOn = false;
    std::uint32_t m_uiKerbLevel = 0;
    std::uint32_t m_uiCollisionLevel = 0;
    std::uint32_t m_uiEngineLevel = 0;
    bool m_bLoaded = false;
};
