// What the karts of the race scene use of the game around them, each through a small
// interface: the texture cache, the physics' frozen-kart query, the sound driver's kart
// sounds and the race events. Any link may be absent (tests, menus, a race without sound).
#pragma once

class CRenderSettings;
class NiImage;
class NiNode;
class PilotAnimator;

// The texture cache: the image of a texture file (names compared without regard to case),
// loaded and kept on first use; null when it cannot be loaded.
class IKartTextureCache {
public:
    virtual ~IKartTextureCache() = default;
    virtual NiImage* GetTexture(const char* pcFileName) = 0;
};

// The physics: whether a kart's physics object is frozen and no longer reports its state.
class IKartPhysicsQuery {
public:
    virtual ~IKartPhysicsQuery() = default;
    virtual bool IsKartFrozen(int iSlot) const = 0;
};

// The sound driver's 3D sounds of a kart, hung on its root node.
class IKartSounds {
public:
    virtual ~IKartSounds() = default;
    virtual void AttachKartSounds(int iSlot, NiNode* pkKartRoot) = 0;
    virtual void ReleaseKartSounds(int iSlot) = 0;
};

// The race events the kart visuals raise.
class IKartRaceEvents {
public:
    virtual ~IKartRaceEvents() = default;
    // A withdrawn kart has faded out.
    virtual void OnKartLeft(int iSlot) = 0;
};

struct KartSceneLinks {
    IKartTextureCache* pkTextures = nullptr;
    IKartPhysicsQuery* pkPhysics = nullptr;
    IKartSounds* pkSounds = nullptr;
    IKartRaceEvents* pkEvents = nullptr;
    PilotAnimator* pkPilotAnimator = nullptr;  // pilot clocks; none: pilots sampled at 0
    const CRenderSettings* pkSettings = nullptr;  // none: the settings' defaults
    // The current circuit's kart class (0 100cc, 1 125cc, 2 250cc); the kart set takes it
    // from each kart's entry.
    int iKartClass = 0;
};
