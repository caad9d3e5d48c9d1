// A kart on generated ground for the drive tests and the benchmark.
#pragma once

#include "game/race/CKartCollisionFilter.h"
#include "game/race/CKartPhysics.h"
#include "game/race/tests/RaceTestSupport.h"

#include <memory>

// The sample properties with lines added to the common file (wear that shows within
// seconds, for instance).
struct WearProperties {
    TempFolder kFolder;
    explicit WearProperties(const char* pcExtra)
    {
        for (auto& e : std::filesystem::directory_iterator(KART_SOURCE_DIR "/data/scripts/kartphysics/"))
            std::filesystem::copy_file(e.path(), kFolder.Path() + e.path().filename().string());
        std::ofstream(kFolder.Path() + "CommonKartProperties.txt", std::ios::app) << pcExtra;
    }
};

inline CKartBuildSpec MakeKartSpec(int iIndex, int iCategory, const NiVec3& kAt)
{
    CKartBuildSpec k;
    k.m_iIndex = iIndex;
    k.m_iCategory = iCategory;
    k.m_bCareer = true; // no prebuilt kart: the class file decides
    k.m_kPropertiesFolder = KART_SOURCE_DIR "/data/scripts/kartphysics/";
    k.m_kBoxSize = {1.0f, 0.4f, 1.6f};
    k.m_akWheelPosition[0] = {-0.55f, -0.12f, 0.5f};
    k.m_akWheelPosition[2] = {-0.6f, -0.12f, -0.55f};
    k.m_afWheelSize[0] = k.m_afWheelSize[1] = 0.13f;
    k.m_afWheelSize[2] = k.m_afWheelSize[3] = 0.14f;
    k.m_kPosition = kAt;
    return k;
}

// The kart's own frame moved to a spot, level and at rest: a pose to reset it to.
inline CReplayFrame RestingAt(const CKartPhysics& kKart, const NiVec3& kAt)
{
    CReplayFrame k = kKart.GetFrame();
    k.m_kPosition = kAt;
    k.m_kRotation = NiQuat::Identity;
    k.m_fSpeed = 0.0f;
    return k;
}

// A world with flat ground (kind ground) and the race's collision filter.
struct DriveWorld {
    KitWorld kWorld;
    CKitObjectStore kStore;
    CKartCollisionFilter* pkFilter = nullptr;
    KitObject* pkGround = nullptr;
    std::vector<std::unique_ptr<CKartPhysics>> kKarts;

    explicit DriveWorld(float fGroundFriction = 1.0f, float fHalf = 600.0f)
    {
        auto pkOwned = std::make_unique<CKartCollisionFilter>();
        pkFilter = pkOwned.get();
        for (int s : {0, 2, 5, 6})
            pkFilter->SetSwitch(s, true);
        kWorld.SetCollisionFilter(std::move(pkOwned));
        pkGround = kWorld.CreateFixedObject("sol", MakeFlatGround(0.0f, fHalf, 24), {},
                                            kStore.NewMaterial("sol", fGroundFriction, 0.1f));
        pkGround->SetClientData(kStore.NewSurfaceInfo(SURFACE_OWNER_TRACK, SURFACE_GROUND));
    }
    CKartPhysics* AddKart(const CKartBuildSpec& kSpec)
    {
        auto pk = std::make_unique<CKartPhysics>(kWorld);
        std::string kError;
        if (!pk->Build(kStore, kSpec, kError))
            return nullptr;
        pk->SetGhostSwitch(pkFilter);
        kKarts.push_back(std::move(pk));
        return kKarts.back().get();
    }
    void Frame(float t = 1.0f / 85.0f)
    {
        for (auto& pk : kKarts)
            pk->PreStep(t);
        kWorld.Step(t);
        for (auto& pk : kKarts) {
            pk->PostStep(t);
            pk->GetContacts().ClearRecords();
        }
    }
};

// A race key of the first keyboard, as the input driver delivers it.
inline InputEvent KartKey(uint8_t ucAction, bool bPressed)
{
    InputEvent e;
    e.action = ucAction;
    e.state = bPressed ? InputEvent::PRESSED : InputEvent::RELEASED;
    e.deviceKind = InputEvent::KIND_KEYBOARD_1;
    return e;
}

inline void Key(CKartPhysics& kKart, uint8_t ucAction, bool bPressed)
{
    const InputEvent e = KartKey(ucAction, bPressed);
    kKart.OnInputEvent(&e);
}
