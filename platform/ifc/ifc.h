// Force-feedback effect classes as the game calls them: a device bound to a DirectInput
// joystick, an effect project read from a text file of ours (README.md documents it), and
// the effect kinds the game plays. Backed by SDL2 haptics (ImmHapticBackend.h); a joystick
// without a haptic device gets a silent backend: effects are accepted and do nothing.
#pragma once

#include "platform/dinput/dinput.h"
#include "platform/ifc/ImmHapticBackend.h"

#include <memory>
#include <string>
#include <vector>

struct ImmEffectDefinition;
class CImmEffect;

// Start flags: bit 0 stops every other effect of the device first.
#define IMM_START_SOLO 0x00000001u
// Iterations: all bits set plays until stopped.
#define IMM_INFINITE 0xFFFFFFFFu

class CImmDevice {
public:
    virtual ~CImmDevice();
    // The backend effects play on; null before a successful Initialize.
    ImmHapticBackend* GetBackend() const { return m_pkBackend.get(); }

    // Effects register themselves while they have a backend slot (solo starts stop them).
    void AddEffect(CImmEffect* pkEffect);
    void RemoveEffect(CImmEffect* pkEffect);
    void StopAllExcept(CImmEffect* pkEffect);

protected:
    std::unique_ptr<ImmHapticBackend> m_pkBackend;
    std::vector<CImmEffect*> m_kEffects;
};

class CImmDXDevice : public CImmDevice {
public:
    // Binds to the joystick's device: its SDL haptic device when it has one, else a
    // silent backend (or the backend of the test factory when one is set). FALSE without
    // a device of the DirectInput layer.
    BOOL Initialize(HINSTANCE hInstance, HWND hWindow, IDirectInput7A* pkDirectInput,
                    IDirectInputDevice7A* pkDevice, DWORD dwFlags);
};

// Tests replace the backend every following Initialize creates (null: SDL again).
using ImmBackendFactory = std::unique_ptr<ImmHapticBackend> (*)();
void ImmSetBackendFactory(ImmBackendFactory pfnFactory);

class CImmCompoundEffect;

class CImmProject {
public:
    CImmProject();
    ~CImmProject();
    CImmProject(const CImmProject&) = delete;
    CImmProject& operator=(const CImmProject&) = delete;

    // Reads the project file (through the path resolver). On failure the project stays
    // closed and GetErrorText says why (file, line and reason); a debug line says it too.
    BOOL OpenFile(const char* pcPath, CImmDevice* pkDevice);
    // The same from text in memory (pcSource names it in messages).
    BOOL OpenText(const std::string& kText, const char* pcSource, CImmDevice* pkDevice);
    void Close();
    bool IsOpen() const { return m_bOpen; }
    const std::string& GetErrorText() const { return m_kError; }

    // A new compound effect (the caller owns it) for a compound definition of the project;
    // null when there is none of that name or its effects cannot be created.
    CImmCompoundEffect* CreateEffect(const char* pcName, CImmDevice* pkDevice, DWORD dwFlags);

    const ImmEffectDefinition* Find(const char* pcName) const;
    const std::vector<ImmEffectDefinition>& GetDefinitions() const;

private:
    std::unique_ptr<std::vector<ImmEffectDefinition>> m_pkDefinitions;
    bool m_bOpen = false;
    std::string m_kError;
};

class CImmEffect {
public:
    virtual ~CImmEffect();
    CImmEffect(const CImmEffect&) = delete;
    CImmEffect& operator=(const CImmEffect&) = delete;

    // Takes the named definition of an open project; FALSE when the name is missing, is
    // of another kind than this class plays, or the device cannot hold the effect.
    virtual BOOL InitializeFromProject(CImmProject& kProject, const char* pcName, CImmDevice* pkDevice, DWORD dwFlags);

    // Plays the effect dwIterations times (IMM_INFINITE: until stopped).
    virtual BOOL Start(DWORD dwIterations = 1, DWORD dwFlags = 0, BOOL bAllowStartDelayEmulation = TRUE);
    virtual BOOL Stop();
    // Direction in hundredths of a degree (0 north, 9000 east), reduced modulo 36000.
    BOOL ChangeDirection(LONG lAngle);

    const ImmEffectParams& GetParams() const { return m_kParams; }
    const std::string& GetName() const { return m_kName; }
    bool IsPlaying() const { return m_bPlaying; }
    // The backend slot (-1 for none; a compound effect plays through its members' slots).
    int GetSlot() const { return m_iSlot; }
    // The device is being destroyed: the effect gives its slot back and plays no more.
    void OnDeviceGone() { Release(); }

protected:
    CImmEffect() = default;
    virtual bool Accepts(ImmEffectParams::Type eType) const = 0;
    BOOL Setup(const ImmEffectParams& kParams, const std::string& kName, CImmDevice* pkDevice);
    // Sends the changed parameters to a backend slot that exists.
    BOOL Apply();
    void Release();

    ImmEffectParams m_kParams;
    std::string m_kName;
    CImmDevice* m_pkDevice = nullptr;
    int m_iSlot = -1;
    bool m_bPlaying = false;
};

// Spring and damper: coefficients in -10000..10000.
class CImmCondition : public CImmEffect {
public:
    BOOL ChangePositiveCoefficient(LONG lValue);
    BOOL ChangeNegativeCoefficient(LONG lValue);
};

class CImmSpring : public CImmCondition {
protected:
    bool Accepts(ImmEffectParams::Type eType) const override { return eType == ImmEffectParams::Spring; }
};

class CImmDamper : public CImmCondition {
protected:
    bool Accepts(ImmEffectParams::Type eType) const override { return eType == ImmEffectParams::Damper; }
};

class CImmConstant : public CImmEffect {
public:
    // -10000..10000 (clamped).
    BOOL ChangeMagnitude(LONG lMagnitude);

protected:
    bool Accepts(ImmEffectParams::Type eType) const override { return eType == ImmEffectParams::Constant; }
};

class CImmPeriodic : public CImmEffect {
public:
    // 0..10000 (clamped).
    BOOL ChangeMagnitude(DWORD dwMagnitude);

protected:
    bool Accepts(ImmEffectParams::Type eType) const override;
};

// Several periodic effects played together.
class CImmCompoundEffect : public CImmEffect {
public:
    int GetNumberOfContainedEffects() const { return static_cast<int>(m_kContained.size()); }
    CImmPeriodic* GetContainedEffect(int iIndex) const;

    BOOL InitializeFromProject(CImmProject& kProject, const char* pcName, CImmDevice* pkDevice, DWORD dwFlags) override;
    BOOL Start(DWORD dwIterations = 1, DWORD dwFlags = 0, BOOL bAllowStartDelayEmulation = TRUE) override;
    BOOL Stop() override;

protected:
    bool Accepts(ImmEffectParams::Type eType) const override { return eType == ImmEffectParams::Compound; }

private:
    std::vector<std::unique_ptr<CImmPeriodic>> m_kContained;
};
