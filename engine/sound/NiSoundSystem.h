// NiSoundSystem: the one object that starts and stops the sound layer, lists its 3D
// providers and holds the listener and every sound source.
//
// The single instance is made on first use and ended explicitly by the program's shut-down
// path (DestroySoundSystem); nothing touches the sound layer from a static destructor.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/NiObject.h"
#include "engine/core/NiRef.h"
#include "platform/miles/mss.h"

class NiListener;
class NiProvider_Info;
class NiSource;

class NiSoundSystem : public NiObject {
    NI_DECLARE_CLASS(NiSoundSystem)
public:
    // The single sound system, made (with its listener) on the first call.
    static NiSoundSystem* GetSoundSystem();
    // Shuts the sound system down and releases the single instance (the next
    // GetSoundSystem makes a new one). Programs call it on their way out.
    static void DestroySoundSystem();

    ~NiSoundSystem() override;

    // Starts the layer, enumerates the providers (each that opens is listed, closed
    // again). False when digital output does not start or no provider opened.
    bool Startup(const char* pcRedistFolder);
    // Unloads every source, empties the provider and source lists, closes the listener and
    // stops the layer.
    void Shutdown();
    // With enable: the listener's and every 3D source's position, velocity and facing go to
    // the layer.
    void Update(bool bEnable);

    void AddSource(NiSource* pkSource);
    // Releases the list's reference (which may destroy the source).
    void RemoveSource(NiSource* pkSource);
    void StopAll();

    // Walks in list order: the First call sets the iterator, each Next call advances it.
    NiSource* GetFirstSource(std::size_t& ruiIterator) const;
    NiSource* GetNextSource(std::size_t& ruiIterator) const;
    NiProvider_Info* GetFirstProvider(std::size_t& ruiIterator) const;
    NiProvider_Info* GetNextProvider(std::size_t& ruiIterator) const;

    // False (the value kept) unless the value is above 0.
    bool SetVelocityScale(float fScale);
    float GetVelocityScale() const { return m_fVelocityScale; }
    // False without an entry or when the provider does not take the room type.
    bool SetRoomType(NiProvider_Info* pkEntry, int iRoomType);

    NiListener* GetListener() const { return m_spListener; }
    HDIGDRIVER GetDigitalDriver() const { return m_hDigitalDriver; }
    bool IsStarted() const { return m_bStarted; }

    // Never copied: the copy is the sound system itself.
    NiObject* CreateCopy() override { return this; }
    // Record after NiObject's: velocity scale (f32, taken only when above 0), flag (u8).
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    // Reads the record into the existing sound system.
    static void CreateFromStream(NiStream& kStream, NiObject*& rpkObject);

    uint8_t m_ucFlag = 0;

private:
    NiSoundSystem();
    void UnloadAll();

    float m_fVelocityScale = 1.0f;
    HDIGDRIVER m_hDigitalDriver = nullptr;
    bool m_bStarted = false;
    NiRef<NiListener> m_spListener;
    std::vector<NiRef<NiSource>> m_kSources;
    std::vector<NiRef<NiProvider_Info>> m_kProviders;
};
