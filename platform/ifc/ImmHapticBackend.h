// Where force-feedback effects play: SDL haptics on a real device, nothing on a joystick
// without one, or a recording for tests. Parameters are in the effect classes' own units
// (levels 0..10000, directions in hundredths of a degree, times in milliseconds); each
// backend converts them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ImmEffectParams {
    enum Type { Spring, Damper, Constant, Sine, Square, Triangle, SawtoothUp, SawtoothDown, Compound };
    static constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

    Type eType = Constant;
    std::uint32_t uiDurationMs = kInfinite;
    std::uint32_t uiDelayMs = 0;
    std::int32_t iDirection = 0;         // hundredths of a degree, 0..35999
    std::uint32_t uiGain = 10000;
    // Spring and damper
    std::int32_t iPositiveCoefficient = 0;  // -10000..10000
    std::int32_t iNegativeCoefficient = 0;
    std::uint32_t uiPositiveSaturation = 10000;
    std::uint32_t uiNegativeSaturation = 10000;
    std::uint32_t uiDeadBand = 0;           // 0..10000
    std::int32_t iCenter = 0;               // -10000..10000
    // Constant and periodic
    std::int32_t iMagnitude = 0;            // constant -10000..10000, periodic 0..10000
    std::uint32_t uiPeriodMs = 100;
    std::int32_t iOffset = 0;
    std::uint32_t uiPhase = 0;              // hundredths of a degree
    // Envelope (constant and periodic)
    std::uint32_t uiAttackLevel = 0;
    std::uint32_t uiAttackMs = 0;
    std::uint32_t uiFadeLevel = 0;
    std::uint32_t uiFadeMs = 0;

    bool IsPeriodic() const { return eType >= Sine && eType <= SawtoothDown; }
    bool IsCondition() const { return eType == Spring || eType == Damper; }
};

class ImmHapticBackend {
public:
    virtual ~ImmHapticBackend() = default;
    // A slot for the effect, or -1 when the device cannot play it.
    virtual int Upload(const ImmEffectParams& kParams) = 0;
    virtual bool Update(int iSlot, const ImmEffectParams& kParams) = 0;
    virtual bool Run(int iSlot, std::uint32_t uiIterations) = 0;
    virtual bool Stop(int iSlot) = 0;
    virtual void Destroy(int iSlot) = 0;
};

// Accepts everything and plays nothing: a joystick with no haptic device.
class ImmSilentBackend : public ImmHapticBackend {
public:
    int Upload(const ImmEffectParams&) override { return m_iNext++; }
    bool Update(int, const ImmEffectParams&) override { return true; }
    bool Run(int, std::uint32_t) override { return true; }
    bool Stop(int) override { return true; }
    void Destroy(int) override {}

private:
    int m_iNext = 0;
};

// Keeps every call and the current parameters of every slot (for tests).
class ImmRecordingBackend : public ImmHapticBackend {
public:
    enum Op { OpUpload, OpUpdate, OpRun, OpStop, OpDestroy };
    struct Call {
        Op eOp;
        int iSlot;
        ImmEffectParams kParams;   // upload and update
        std::uint32_t uiIterations;  // run
    };
    // Types the device refuses to hold (uploads of them fail).
    std::vector<ImmEffectParams::Type> kRefused;

    int Upload(const ImmEffectParams& kParams) override;
    bool Update(int iSlot, const ImmEffectParams& kParams) override;
    bool Run(int iSlot, std::uint32_t uiIterations) override;
    bool Stop(int iSlot) override;
    void Destroy(int iSlot) override;

    const std::vector<Call>& Calls() const { return m_kCalls; }
    void ClearCalls() { m_kCalls.clear(); }
    // The current parameters of a slot (null for an unknown or destroyed slot).
    const ImmEffectParams* Current(int iSlot) const;
    bool IsRunning(int iSlot) const;
    int LiveSlots() const;

private:
    struct Slot {
        ImmEffectParams kParams;
        bool bLive = true;
        bool bRunning = false;
    };
    std::vector<Call> m_kCalls;
    std::vector<Slot> m_kSlots;
};

// The backend of an SDL haptic device (platform/ifc only passes an SDL_Haptic*).
std::unique_ptr<ImmHapticBackend> ImmCreateSdlBackend(void* pkSdlHaptic);
