// Effects on an SDL haptic device.
#include "platform/ifc/ImmSdl.h"

#include "platform/win32/Win32Debug.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace {

Sint16 Level(std::int32_t iLevel) {
    return static_cast<Sint16>(std::clamp(iLevel, -10000, 10000) * 32767 / 10000);
}

Uint16 Unsigned(std::uint32_t uiLevel) {
    return static_cast<Uint16>(std::min<std::uint32_t>(uiLevel, 10000) * 65535u / 10000u);
}

Uint32 Length(std::uint32_t uiMs) {
    return uiMs == ImmEffectParams::kInfinite ? SDL_HAPTIC_INFINITY : uiMs;
}

Uint16 Short(std::uint32_t uiMs) {
    return static_cast<Uint16>(std::min<std::uint32_t>(uiMs, 65535));
}

void Polar(SDL_HapticDirection& kDirection, std::int32_t iAngle) {
    kDirection.type = SDL_HAPTIC_POLAR;
    kDirection.dir[0] = ((iAngle % 36000) + 36000) % 36000;
}

class SdlBackend : public ImmHapticBackend {
public:
    explicit SdlBackend(SDL_Haptic* pkHaptic) : m_pkHaptic(pkHaptic), m_uiSupported(SDL_HapticQuery(pkHaptic)) {}

    int Upload(const ImmEffectParams& kParams) override {
        SDL_HapticEffect kEffect;
        if (!(m_uiSupported & ImmSdlSupportBit(kParams.eType)) || !ImmToSdlEffect(kParams, kEffect))
            return -1;
        int iSlot = SDL_HapticNewEffect(m_pkHaptic, &kEffect);
        if (iSlot < 0)
            OutputDebugStringA(("force feedback: effect refused by the device: " + std::string(SDL_GetError()) + "\n").c_str());
        return iSlot;
    }
    bool Update(int iSlot, const ImmEffectParams& kParams) override {
        SDL_HapticEffect kEffect;
        return ImmToSdlEffect(kParams, kEffect) && SDL_HapticUpdateEffect(m_pkHaptic, iSlot, &kEffect) == 0;
    }
    bool Run(int iSlot, std::uint32_t uiIterations) override {
        return SDL_HapticRunEffect(m_pkHaptic, iSlot, uiIterations) == 0;
    }
    bool Stop(int iSlot) override { return SDL_HapticStopEffect(m_pkHaptic, iSlot) == 0; }
    void Destroy(int iSlot) override { SDL_HapticDestroyEffect(m_pkHaptic, iSlot); }

private:
    SDL_Haptic* m_pkHaptic;  // owned by the joystick's device in the DirectInput layer
    unsigned int m_uiSupported;
};

}  // namespace

unsigned int ImmSdlSupportBit(ImmEffectParams::Type eType) {
    switch (eType) {
    case ImmEffectParams::Spring: return SDL_HAPTIC_SPRING;
    case ImmEffectParams::Damper: return SDL_HAPTIC_DAMPER;
    case ImmEffectParams::Constant: return SDL_HAPTIC_CONSTANT;
    case ImmEffectParams::Sine: return SDL_HAPTIC_SINE;
    case ImmEffectParams::Square: return SDL_HAPTIC_SINE;  // SDL has no square wave; a sine stands in
    case ImmEffectParams::Triangle: return SDL_HAPTIC_TRIANGLE;
    case ImmEffectParams::SawtoothUp: return SDL_HAPTIC_SAWTOOTHUP;
    case ImmEffectParams::SawtoothDown: return SDL_HAPTIC_SAWTOOTHDOWN;
    case ImmEffectParams::Compound: return 0;
    }
    return 0;
}

bool ImmToSdlEffect(const ImmEffectParams& kParams, SDL_HapticEffect& kOut) {
    SDL_memset(&kOut, 0, sizeof(kOut));
    if (kParams.IsCondition()) {
        SDL_HapticCondition& kCondition = kOut.condition;
        kCondition.type = static_cast<Uint16>(kParams.eType == ImmEffectParams::Spring ? SDL_HAPTIC_SPRING : SDL_HAPTIC_DAMPER);
        Polar(kCondition.direction, kParams.iDirection);
        kCondition.length = Length(kParams.uiDurationMs);
        kCondition.delay = Short(kParams.uiDelayMs);
        for (int i = 0; i < 3; ++i) {
            kCondition.right_sat[i] = Unsigned(kParams.uiPositiveSaturation);
            kCondition.left_sat[i] = Unsigned(kParams.uiNegativeSaturation);
            kCondition.right_coeff[i] = Level(kParams.iPositiveCoefficient);
            kCondition.left_coeff[i] = Level(kParams.iNegativeCoefficient);
            kCondition.deadband[i] = Unsigned(kParams.uiDeadBand);
            kCondition.center[i] = Level(kParams.iCenter);
        }
        return true;
    }
    if (kParams.eType == ImmEffectParams::Constant) {
        SDL_HapticConstant& kConstant = kOut.constant;
        kConstant.type = SDL_HAPTIC_CONSTANT;
        Polar(kConstant.direction, kParams.iDirection);
        kConstant.length = Length(kParams.uiDurationMs);
        kConstant.delay = Short(kParams.uiDelayMs);
        kConstant.level = Level(kParams.iMagnitude);
        kConstant.attack_length = Short(kParams.uiAttackMs);
        kConstant.attack_level = static_cast<Uint16>(Level(static_cast<std::int32_t>(kParams.uiAttackLevel)));
        kConstant.fade_length = Short(kParams.uiFadeMs);
        kConstant.fade_level = static_cast<Uint16>(Level(static_cast<std::int32_t>(kParams.uiFadeLevel)));
        return true;
    }
    if (kParams.IsPeriodic()) {
        SDL_HapticPeriodic& kPeriodic = kOut.periodic;
        kPeriodic.type = static_cast<Uint16>(ImmSdlSupportBit(kParams.eType));
        Polar(kPeriodic.direction, kParams.iDirection);
        kPeriodic.length = Length(kParams.uiDurationMs);
        kPeriodic.delay = Short(kParams.uiDelayMs);
        kPeriodic.period = Short(kParams.uiPeriodMs);
        kPeriodic.magnitude = Level(kParams.iMagnitude);
        kPeriodic.offset = Level(kParams.iOffset);
        kPeriodic.phase = static_cast<Uint16>(kParams.uiPhase % 36000);
        kPeriodic.attack_length = Short(kParams.uiAttackMs);
        kPeriodic.attack_level = static_cast<Uint16>(Level(static_cast<std::int32_t>(kParams.uiAttackLevel)));
        kPeriodic.fade_length = Short(kParams.uiFadeMs);
        kPeriodic.fade_level = static_cast<Uint16>(Level(static_cast<std::int32_t>(kParams.uiFadeLevel)));
        return true;
    }
    return false;
}

std::unique_ptr<ImmHapticBackend> ImmCreateSdlBackend(void* pkSdlHaptic) {
    if (!pkSdlHaptic)
        return std::make_unique<ImmSilentBackend>();
    return std::make_unique<SdlBackend>(static_cast<SDL_Haptic*>(pkSdlHaptic));
}
