// ParticleSystemManager: keeps every live particle system in one list, advances them all
// on one shared clock, reads ".psys" files into the list and provides the named constants
// that those files may use as int values.
#pragma once

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"
#include "game/scene/BaseParticleSystem.h"
#include "game/scene/Particle.h"
#include "game/shell/Anything.h"

#include <string_view>

class NiImage;

// Where particle geometry takes its textures from (the race scene's texture cache).
class IParticleTextureSource {
public:
    // The image of a texture file name, or null when it cannot be loaded.
    virtual NiImage* GetTexture(const char* pcName) = 0;

protected:
    ~IParticleTextureSource() = default;
};

class ParticleSystemManager : public Anything {
public:
    ParticleSystemManager() = default;
    // Deletes every system as Clear does.
    ~ParticleSystemManager() override;

    // The process's manager.
    static ParticleSystemManager& Get();

    // Clock back to 0 (the step becomes minus the old time), the root node under which the
    // systems hang, and the named constants registered as int script variables.
    void Init(NiNode* pkRoot);
    void RemoveConstants();

    // Reads one file: the first system it created (in file order) and how many it
    // created; null and 0 when the file cannot be opened.
    BaseParticleSystem* LoadFile(const char* pcPath, int& riCount);
    // The file reader: "NEW <class>" lines followed by the class's block.
    bool LoadBlock(TextFileReader& kReader) override;
    bool ReadBlocks(TextFileReader& kReader);

    void UpdateAll(float fTime);
    // At the front of the list (nothing when already in it).
    void Add(BaseParticleSystem* pkSystem);
    // Out of the list (nothing when not in it); detached and deleted unless a clone.
    void Remove(BaseParticleSystem* pkSystem);
    // Out of the list without being detached or deleted.
    void Unlink(BaseParticleSystem* pkSystem);
    void Clear();
    // The first system of the list with exactly that name.
    BaseParticleSystem* FindByName(std::string_view kName) override;

    const ParticleClock& GetClock() const { return m_kClock; }
    NiNode* GetRoot() const { return m_spRoot; }
    BaseParticleSystem* GetHead() const { return m_pHead; }
    unsigned GetSystemCount() const { return m_uiCount; }
    void SetTextureSource(IParticleTextureSource* pkSource) { m_pkTextures = pkSource; }
    IParticleTextureSource* GetTextureSource() const { return m_pkTextures; }

private:
    ParticleClock m_kClock;
    BaseParticleSystem* m_pHead = nullptr;
    BaseParticleSystem* m_pFirstLoaded = nullptr;
    int m_iLoadedCount = 0;
    unsigned m_uiCount = 0;
    NiRef<NiNode> m_spRoot;
    IParticleTextureSource* m_pkTextures = nullptr;
    bool m_bConstants = false;
};

// The named constants of particle files: name and int value.
struct ParticleConstant {
    const char* m_pcName;
    int m_iValue;
};
const ParticleConstant* GetParticleConstants(int& riCount);
