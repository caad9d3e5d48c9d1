// NiSource: one sound of the engine: a positioned 3D sample on a provider (kind 0), a plain
// 2D sample (kind 1) or a stream read while it plays (kind 2). A scene object: its world
// transform places it.
//
// The sample data a 3D source plays is counted by its holders: a source that shares
// another's data keeps it alive after the owner lets go of it.
#pragma once

#include <memory>
#include <string>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiRef.h"
#include "platform/miles/mss.h"

class NiProvider_Info;

class NiSource : public NiAVObject {
    NI_DECLARE_CLASS(NiSource)
    NI_DECLARE_CREATE_FUNCTION
public:
    enum Kind : uint32_t { SAMPLE_3D = 0, QUICK_2D = 1, STREAM = 2 };
    // Flag bits in the scene object's flags word.
    static constexpr uint16_t DIRECTIONAL_MASK = 0x08;
    static constexpr uint16_t LOADED_MASK = 0x10;
    static constexpr uint16_t LOOP_MASK = 0x20;
    static constexpr uint16_t STREAMED_MASK = 0x40;
    // GetStatus answers.
    enum Status { PLAYING_ONCE = 0, PLAYING_LOOPED = 1, STOPPED = 3, NOT_PLAYABLE = 4 };

    // Adds itself to the sound system's source list.
    explicit NiSource(uint32_t uiKind = SAMPLE_3D);
    // Releases the layer handle.
    ~NiSource() override;

    // Names the file (and for 3D sources the provider and whether the data may be shared).
    void SetFile(const char* pcFileName, NiProvider_Info* pkEntry, bool bShare);
    bool Load();
    // Loads from an image the caller keeps (SetFile with an empty name counts as named).
    bool LoadFromMemory(const void* pvImage, uint32_t uiSize);
    // Releases the layer handle; the loaded flag and the sample data stay.
    void Unload();

    bool Play();
    bool Stop();
    bool Resume();
    bool Rewind();
    bool SetRate(int iSamplesPerSecond);
    bool SetVolume(float fVolume);
    bool SetDistances(float fMin, float fMax);
    bool SetEffectsLevel(float fLevel);
    int GetStatus() const;
    // Kind 0 with a handle: position, velocity and (directional) facing to the layer.
    void Update();

    void SetLoop(bool bLoop) { SetFlag(LOOP_MASK, bLoop); }
    bool GetLoop() const { return (m_usFlags & LOOP_MASK) != 0; }
    bool IsLoaded() const { return (m_usFlags & LOADED_MASK) != 0; }
    bool IsDirectional() const { return (m_usFlags & DIRECTIONAL_MASK) != 0; }
    uint32_t GetKind() const { return m_uiKind; }
    const std::string& GetFileName() const { return m_kFileName; }
    const std::string& GetBareName() const { return m_kBareName; }
    NiProvider_Info* GetProviderEntry() const { return m_spProvider; }
    bool HasHandle() const { return m_h3D || m_hQuick || m_hStream; }
    // The image a 3D sample plays (null when none).
    const void* GetSampleData() const { return m_spSampleData.get(); }
    // Holders of the sample data (the owner and every source sharing it).
    long GetSampleDataHolders() const { return m_spSampleData.use_count(); }
    // Cone, distances and volume as the layer holds them (0 without a handle).
    void ReadBackSettings(float& rfInner, float& rfOuter, float& rfOuterVolume, float& rfMin,
                          float& rfMax, float& rfVolume) const;

    NiObject* CreateCopy() override;
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    NiVec3 m_kFace{-1.0f, 0.0f, 0.0f};
    NiVec3 m_kUp{0.0f, 1.0f, 0.0f};

private:
    void SetFlag(uint16_t usMask, bool bOn) {
        m_usFlags = static_cast<uint16_t>(bOn ? (m_usFlags | usMask) : (m_usFlags & ~usMask));
    }
    // A cone from a record or a copy; sets the directional flag.
    void ApplyCone(float fInner, float fOuter, float fOuterVolume);
    bool AllocateSampleHandle();

    std::string m_kFileName;
    std::string m_kBareName;
    bool m_bHasFileName = false;
    bool m_bShare = false;
    uint32_t m_uiKind = SAMPLE_3D;
    NiRef<NiProvider_Info> m_spProvider;
    H3DSAMPLE m_h3D = nullptr;
    HAUDIO m_hQuick = nullptr;
    HSTREAM m_hStream = nullptr;
    std::shared_ptr<void> m_spSampleData;
};
