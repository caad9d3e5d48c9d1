// CCameraManager: the race cameras. For every kart it keeps four groups of rigs: 0 free
// look, 1 the kart's own cameras from the camera script, 2 the trackside cameras at the
// track's "follow cam%02d" markers, 3 the start and end fly-bys. It selects the rig that
// drives the main camera and moves the camera through the track's sectors.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"
#include "game/scene/CCameraRig.h"
#include "game/scene/CSceneComponent.h"
#include "game/shell/Anything.h"

class CCameraManager;
class CTrackEnvironment;
class CTrackScene;
class IKartSet;
class NiCamera;

// What the cameras ask of the race scene.
class ICameraHost {
public:
    virtual ~ICameraHost() = default;
    virtual float GetTotalTime() const = 0;
    virtual void OnCameraChanged() = 0;
    virtual int FindSector(const NiVec3& kPoint, bool bMakeCurrent) = 0;
};

class CCameraEntry {
public:
    enum Kind { FREE_LOOK = 0, KART = 1, TRACKSIDE = 2, FLY_BY = 3 };

    bool SelectCamera(int iCamera);
    void Next();
    void Add(CCameraRig* pkRig) { m_kRigs.push_back(pkRig); m_kReverse.push_back(0); }
    int GetRigCount() const { return static_cast<int>(m_kRigs.size()); }
    CCameraRig* GetRig(int i) const
    {
        return (i >= 0 && i < GetRigCount()) ? m_kRigs[i] : nullptr;
    }
    CCameraRig* GetCurrentRig() const { return GetRig(m_iCurrent); }
    void DeleteRigs();

    bool m_bOwns = true;
    CCameraManager* m_pkManager = nullptr;
    int m_iKind = FREE_LOOK;
    int m_iCurrent = 0;

private:
    std::vector<CCameraRig*> m_kRigs;
    std::vector<int> m_kReverse;
};

class CCameraManager : public CSceneComponent {
public:
    static constexpr int KART_SLOTS = 8;
    static constexpr int SCRIPT_CAMERAS = 10;

    // The values of one script camera. A script that leaves out Attenuation, Pos or LookAt
    // keeps what the field held: these values before the first script was read.
    struct ScriptCamera {
        int m_iType = -1;
        float m_fAttenuation = 0.5f;
        NiVec3 m_kPos{0.0f, 1.2f, -3.0f};
        NiVec3 m_kLookAt{0.0f, 0.4f, 2.0f};
        bool m_bFollowUp = false;
        bool m_bPhysic = false;
        bool m_bReplayOnly = false;
    };

    CCameraManager();
    ~CCameraManager() override;

    // What the scene hands the cameras.
    void SetHost(ICameraHost* pkHost) { m_pkHost = pkHost; }
    void SetCameras(NiCamera* pkMain, NiCamera* pkSky) { m_pkCamera = pkMain; m_pkSkyCamera = pkSky; }
    void SetSceneRoot(NiNode* pkRoot) { m_pkRoot = pkRoot; }
    void SetKartSet(IKartSet* pkKarts) { m_pkKarts = pkKarts; }
    void SetTrack(CTrackScene* pkTrack) { m_pkTrack = pkTrack; }
    void SetEnvironment(const CTrackEnvironment* pkEnvironment) { m_pkEnvironment = pkEnvironment; }
    void SetCameraQuery(ICameraQuery* pkQuery) { m_pkQuery = pkQuery; }
    void SetScriptFile(const std::string& kFile) { m_kScriptFile = kFile; }
    void SetFlyByFiles(const std::string& kStart, const std::string& kExit)
    {
        m_kStartPath = kStart;
        m_kExitPath = kExit;
    }

    void Load() override;
    void Start() override;
    void Unload() override;
    void Update(float fRaceClock) override;

    bool SelectGroup(int iGroup, int iCamera);
    void SetTargetKart(int iKart);
    bool NextTarget();
    void SetLookBack(bool bOn);
    bool IsReplayOnlyCamera(int iGroup, int iCamera) const;

    CCameraEntry* GetEntry(int iKart, int iGroup);
    CCameraEntry* GetCurrentEntry() { return GetEntry(m_iTargetKart, m_iCurrentGroup); }
    CCameraRig* GetCurrentRig();
    int GetCurrentGroup() const { return m_iCurrentGroup; }
    int GetTargetKart() const { return m_iTargetKart; }
    NiCamera* GetCamera() const { return m_pkCamera; }
    NiNode* GetCameraNode() const { return m_spCameraNode; }
    CFreeLookController* GetFreeLook() const { return m_pkFreeLook.get(); }
    int GetReverseView() const { return m_iReverseView; }
    void SetReverseView(int iOn) { m_iReverseView = iOn; }
    const ScriptCamera& GetScriptCamera(int n) const { return m_akScript[n]; }
    // Why the camera script could not be read (empty when it was): Start then built nothing
    // but kart 0's free look.
    const std::string& GetScriptError() const { return m_kScriptError; }
    ICameraHost* GetHost() const { return m_pkHost; }

private:
    NiNode* KartNode(int k) const;
    void BindScript();
    void AddFlyBy(const std::string& kFile, bool bExit);

    ICameraHost* m_pkHost = nullptr;
    NiCamera* m_pkCamera = nullptr;
    NiCamera* m_pkSkyCamera = nullptr;
    NiNode* m_pkRoot = nullptr;
    IKartSet* m_pkKarts = nullptr;
    CTrackScene* m_pkTrack = nullptr;
    const CTrackEnvironment* m_pkEnvironment = nullptr;
    ICameraQuery* m_pkQuery = nullptr;
    std::string m_kScriptFile = "data/scripts/camera.txt";
    std::string m_kStartPath = "./Data/TravellingPaths/StartTravellingPath01.nif";
    std::string m_kExitPath = "./Data/TravellingPaths/ExitTravellingPath01.nif";
    std::string m_kScriptError;

    int m_iTargetKart = -1;
    std::vector<CCameraEntry> m_akGroups[KART_SLOTS];
    int m_iCurrentGroup = 1;
    NiRef<NiNode> m_spCameraNode;
    std::vector<NiRef<NiNode>> m_kExitNodes;
    std::unique_ptr<CFreeLookController> m_pkFreeLook;
    int m_iReverseView = 0;
    Anything m_kScript;
    ScriptCamera m_akScript[SCRIPT_CAMERAS];
};
