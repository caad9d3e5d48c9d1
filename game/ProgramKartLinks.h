// What the karts of the race scene and the menu models reach of the program, each over
// the program's own part: the texture cache, the physics' frozen-kart query, the sound
// driver's kart sounds and the game flow's race events.
#pragma once

#include "game/scene/KartSceneLinks.h"

class CPhysicsDriver;
class CSoundDriver;

class CTextureCacheLink : public IKartTextureCache {
public:
    NiImage* GetTexture(const char* pcFileName) override;
};

class CPhysicsKartQuery : public IKartPhysicsQuery {
public:
    void SetPhysics(const CPhysicsDriver* pkPhysics) { m_pkPhysics = pkPhysics; }
    bool IsKartFrozen(int iSlot) const override;

private:
    const CPhysicsDriver* m_pkPhysics = nullptr;
};

class CSoundKartLink : public IKartSounds {
public:
    void SetSound(CSoundDriver* pkSound) { m_pkSound = pkSound; }
    void AttachKartSounds(int iSlot, NiNode* pkKartRoot) override;
    void ReleaseKartSounds(int iSlot) override;

private:
    CSoundDriver* m_pkSound = nullptr;
};

// A withdrawn kart that faded out has left the race (the game flow's event).
class CFlowKartEvents : public IKartRaceEvents {
public:
    void OnKartLeft(int iSlot) override;
};
