#include "game/scene/RaceEffects.h"

#include <memory>

#include "game/scene/CRaceScene.h"
#include "game/scene/CRainEffect.h"
#include "game/scene/CTextureCache.h"
#include "game/scene/CWheelEffects.h"
#include "game/shell/CRenderSettings.h"

namespace {

// Particle textures come from the race's texture cache.
class CachedParticleTextures : public IParticleTextureSource {
public:
    NiImage* GetTexture(const char* pcName) override { return CTextureCache::Get().GetTexture(pcName); }
};

// The wheel effects' view of the race scene.
class SceneWheelHost : public IWheelEffectsHost {
public:
    explicit SceneWheelHost(CRaceScene& kScene) : m_kScene(kScene) {}
    NiNode* GetSceneRoot() const override { return m_kScene.GetRenderDevice()->GetSceneRoot(); }
    IKartSet* GetKartSet() const override { return m_kScene.GetKartSet(); }
    std::string GetTireTrackFile() const override { return m_kScene.GetEnvironment().m_kTireTrackSystem; }
    std::string GetSmokeFile() const override { return m_kScene.GetEnvironment().m_kSmokeSystem; }
    std::string GetEnvironmentFile() const override { return m_kScene.GetEnvironment().m_kEnvParticleSystem; }
    int GetWeather() const override
    {
        return m_kScene.GetContext() ? m_kScene.GetContext()->GetWeather() : 0;
    }
    int GetKartResolution() const override
    {
        return m_kScene.GetContext() ? m_kScene.GetContext()->GetRenderSettings().m_iKartResolution : 0;
    }
    IParticleTextureSource* GetTextureSource() const override
    {
        static CachedParticleTextures s_kTextures;
        return &s_kTextures;
    }

private:
    CRaceScene& m_kScene;
};

// The host is a base so that it is built before the wheel effects that keep it.
struct SceneWheelHostHolder {
    explicit SceneWheelHostHolder(CRaceScene& kScene) : m_kSceneHost(kScene) {}
    SceneWheelHost m_kSceneHost;
};

class SceneWheelEffects : private SceneWheelHostHolder, public CWheelEffects {
public:
    explicit SceneWheelEffects(CRaceScene& kScene)
        : SceneWheelHostHolder(kScene), CWheelEffects(m_kSceneHost, ParticleSystemManager::Get())
    {
    }
};

}  // namespace

void InstallRaceEffects(CRaceScene& kScene)
{
    CRaceScene* pkScene = &kScene;
    kScene.SetRainFactory([pkScene]() -> std::unique_ptr<IRainEffect> {
        return std::make_unique<CRainEffect>(pkScene->GetRenderDevice()->GetRenderer());
    });
    kScene.SetWheelEffectsFactory([pkScene]() -> std::unique_ptr<IWheelEffects> {
        return std::make_unique<SceneWheelEffects>(*pkScene);
    });
}
