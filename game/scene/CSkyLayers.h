// CSkyLayers: the sky component. Takes the track's two sky layers ("sky" or "sky01", and
// "sky02") out of the track into the scene's "SkyScene" node, where they are drawn
// without depth test or depth write, and swaps in the fog sky on demand.
#pragma once

#include <string>

#include "engine/core/NiNode.h"
#include "game/scene/CSceneComponent.h"

class CSkyLayers : public CSceneComponent {
public:
    // The node the layers are found in and the sky scene they move to.
    void SetNodes(NiNode* pkTrackRoot, NiNode* pkSkyScene)
    {
        m_pkTrackRoot = pkTrackRoot;
        m_pkSkyScene = pkSkyScene;
    }
    // "<tracks folder>m_skybrumeux_v01.nif" is the fog sky.
    void SetTracksFolder(const std::string& kFolder) { m_kTracksFolder = kFolder; }

    void Load() override;
    void Start() override;
    void Update(float fFrameTime) override;
    void Pause() { m_bPaused = true; }
    void Resume() { m_bPaused = false; }
    // Moves an object into the sky scene keeping its place in the world.
    void MoveToSkyScene(NiAVObject* pkObject);
    void UseFogSky();

    NiNode* GetLayer1() const { return m_pkLayer1; }
    NiNode* GetLayer2() const { return m_pkLayer2; }
    float GetSkyTime() const { return m_fSkyTime; }

private:
    NiNode* m_pkTrackRoot = nullptr;
    NiNode* m_pkSkyScene = nullptr;
    std::string m_kTracksFolder;
    NiNode* m_pkLayer1 = nullptr;
    NiNode* m_pkLayer2 = nullptr;
    bool m_bPaused = false;
    float m_fSkyTime = 0.0f;
};
