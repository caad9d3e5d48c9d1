// NiSource: naming, loading (files, memory, sharing), playback controls, status, motion
// update, copy and record.
#include "engine/sound/NiSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"
#include "engine/sound/NiListener.h"
#include "engine/sound/NiProvider_Info.h"
#include "engine/sound/NiSoundSystem.h"

NI_IMPLEMENT_CLASS(NiSource, NiAVObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiSource)

namespace {

// Load errors are reported as a debug line with the error's text; a modal box would stop
// a full-screen game loop.
void ReportError(const char* pcText) {
    std::string kLine = "Error: ";
    kLine += pcText;
    kLine += '\n';
    NiOutputDebugString(kLine.c_str());
}

std::string BareName(const std::string& kPath) {
    const size_t uiSlash = kPath.find_last_of("/\\:");
    return uiSlash == std::string::npos ? kPath : kPath.substr(uiSlash + 1);
}

// An image of the layer, freed when its last holder lets go.
std::shared_ptr<void> HoldImage(void* pvImage) {
    return std::shared_ptr<void>(pvImage, [](void* p) { AIL_mem_free_lock(p); });
}

int ToLayerVolume(float fVolume) {
    return static_cast<int>(std::clamp(std::isnan(fVolume) ? 0.0f : fVolume, 0.0f, 1.0f) * 127.0f);
}

}  // namespace

NiSource::NiSource(uint32_t uiKind) : m_uiKind(uiKind) {
    SetFlag(STREAMED_MASK, uiKind == STREAM);
    SetFlag(LOOP_MASK | DIRECTIONAL_MASK | LOADED_MASK, false);
    NiSoundSystem::GetSoundSystem()->AddSource(this);
}

NiSource::~NiSource() { Unload(); }

void NiSource::SetFile(const char* pcFileName, NiProvider_Info* pkEntry, bool bShare) {
    const std::string kName = pcFileName ? pcFileName : "";
    if (m_bHasFileName) {
        if (kName != m_kFileName) {
            if (IsLoaded() && HasHandle()) {
                Unload();
                // The data this source read goes; sources sharing it keep their hold.
                if (m_uiKind == SAMPLE_3D) m_spSampleData.reset();
            }
        } else if (HasHandle()) {
            return;
        }
    }
    SetFlag(LOADED_MASK, false);
    m_kFileName = kName;
    m_kBareName = BareName(kName);
    m_bHasFileName = true;
    m_spProvider = pkEntry;
    if (!HasHandle() && m_uiKind == SAMPLE_3D && pkEntry &&
        (pkEntry->IsOpened() || pkEntry->Open()))
        m_bShare = bShare;
}

bool NiSource::AllocateSampleHandle() {
    if (m_h3D) return true;
    if (!m_spProvider) return false;
    m_h3D = AIL_allocate_3D_sample_handle(m_spProvider->GetProvider());
    return m_h3D != nullptr;
}

bool NiSource::Load() {
    if (!m_bHasFileName || m_kFileName.empty() || IsLoaded()) {
        ReportError("Invalid filename or data alreasy loaded");
        return false;
    }
    if (m_uiKind == SAMPLE_3D && !AllocateSampleHandle()) return false;
    if (m_bShare) {
        NiSoundSystem* pkSystem = NiSoundSystem::GetSoundSystem();
        std::size_t uiIterator = 0;
        for (NiSource* p = pkSystem->GetFirstSource(uiIterator); p;
             p = pkSystem->GetNextSource(uiIterator)) {
            if (p == this || p->m_kBareName.empty() || p->m_kBareName != m_kBareName) continue;
            if (p->m_uiKind == STREAM) break;  // a stream never shares: load normally
            const void* pvData = p->m_h3D ? p->m_spSampleData.get() : nullptr;
            if (!AIL_set_3D_sample_file(m_h3D, pvData)) return false;
            m_spSampleData = p->m_spSampleData;
            SetFlag(LOADED_MASK, true);
            return true;
        }
    }
    if (m_uiKind == STREAM || m_uiKind == QUICK_2D) {
        if (m_uiKind == STREAM)
            m_hStream = AIL_open_stream(NiSoundSystem::GetSoundSystem()->GetDigitalDriver(),
                                        m_kFileName.c_str(), 0);
        else
            m_hQuick = AIL_quick_load(m_kFileName.c_str());
        if (!HasHandle()) {
            ReportError(m_uiKind == STREAM ? "Failed to create stream"
                                           : "Failed to create native source");
            return false;
        }
        SetFlag(LOADED_MASK, true);
        return true;
    }
    const S32 iSize = AIL_file_size(m_kFileName.c_str());
    void* pvImage = iSize > 0 ? AIL_file_read(m_kFileName.c_str(), nullptr) : nullptr;
    if (!pvImage) return false;
    std::shared_ptr<void> spImage = HoldImage(pvImage);
    switch (AIL_file_type(pvImage, U32(iSize))) {
    case AILFILETYPE_PCM_WAV:
        break;
    case AILFILETYPE_ADPCM_WAV: {
        AILSOUNDINFO kInfo;
        void* pvDecoded = nullptr;
        U32 uiDecoded = 0;
        if (!AIL_WAV_info(pvImage, &kInfo) || !AIL_decompress_ADPCM(&kInfo, &pvDecoded, &uiDecoded))
            return false;
        spImage = HoldImage(pvDecoded);
        break;
    }
    case AILFILETYPE_MPEG_L3_AUDIO: {
        void* pvDecoded = nullptr;
        U32 uiDecoded = 0;
        if (!AIL_decompress_ASI(pvImage, U32(iSize), m_kFileName.c_str(), &pvDecoded, &uiDecoded,
                                nullptr))
            return false;
        spImage = HoldImage(pvDecoded);
        break;
    }
    default:
        return false;
    }
    if (!AIL_set_3D_sample_file(m_h3D, spImage.get())) return false;
    m_spSampleData = std::move(spImage);
    SetFlag(LOADED_MASK, true);
    return true;
}

bool NiSource::LoadFromMemory(const void* pvImage, uint32_t uiSize) {
    if (!m_bHasFileName || IsLoaded()) {
        ReportError("Invalid filename or data alreasy loaded");
        return false;
    }
    if (m_uiKind == SAMPLE_3D) {
        if (!AllocateSampleHandle()) return false;
        if (!AIL_set_3D_sample_file(m_h3D, pvImage)) return false;
        SetFlag(LOADED_MASK, true);
        return true;
    }
    m_hQuick = AIL_quick_load_mem(pvImage, uiSize);
    if (!m_hQuick) {
        ReportError("Failed to create native source");
        return false;
    }
    SetFlag(LOADED_MASK, true);
    return true;
}

void NiSource::Unload() {
    if (m_hStream) AIL_close_stream(m_hStream);
    if (m_hQuick) {
        AIL_quick_halt(m_hQuick);
        AIL_quick_unload(m_hQuick);
    }
    if (m_h3D) {
        AIL_end_3D_sample(m_h3D);
        AIL_release_3D_sample_handle(m_h3D);
    }
    m_hStream = nullptr;
    m_hQuick = nullptr;
    m_h3D = nullptr;
}

bool NiSource::Play() {
    if (!IsLoaded() || !HasHandle()) return false;
    const bool bLoop = GetLoop();
    if (m_h3D) {
        AIL_set_3D_sample_loop_count(m_h3D, bLoop ? 0 : 1);
        AIL_start_3D_sample(m_h3D);
    } else if (m_hStream) {
        AIL_set_stream_loop_count(m_hStream, bLoop ? 0 : 1);
        AIL_start_stream(m_hStream);
    } else {
        AIL_quick_play(m_hQuick, bLoop ? 0 : 1);
    }
    return true;
}

bool NiSource::Stop() {
    if (!IsLoaded() || !HasHandle()) return false;
    if (m_h3D) AIL_stop_3D_sample(m_h3D);
    else if (m_hStream) AIL_pause_stream(m_hStream, 1);
    else AIL_quick_halt(m_hQuick);
    return true;
}

bool NiSource::Resume() {
    if (!IsLoaded() || !HasHandle()) return false;
    if (m_h3D) AIL_resume_3D_sample(m_h3D);
    else if (m_hStream) AIL_pause_stream(m_hStream, 0);
    else return Play();  // a quick sample restarts
    return true;
}

bool NiSource::Rewind() {
    if (!IsLoaded() || !HasHandle()) return false;
    if (m_h3D) AIL_set_3D_sample_offset(m_h3D, 0);
    else if (m_hStream) AIL_set_stream_ms_position(m_hStream, 0);
    else AIL_quick_set_ms_position(m_hQuick, 0);
    return true;
}

bool NiSource::SetRate(int iSamplesPerSecond) {
    if (!IsLoaded() || !HasHandle()) return false;
    if (m_h3D) AIL_set_3D_sample_playback_rate(m_h3D, iSamplesPerSecond);
    else if (m_hStream) AIL_set_stream_playback_rate(m_hStream, iSamplesPerSecond);
    else AIL_quick_set_speed(m_hQuick, iSamplesPerSecond);
    return true;
}

bool NiSource::SetVolume(float fVolume) {
    if (!HasHandle()) return false;
    const int iVolume = ToLayerVolume(fVolume);
    if (m_h3D) AIL_set_3D_sample_volume(m_h3D, iVolume);
    else if (m_hStream) AIL_set_stream_volume(m_hStream, iVolume);
    else AIL_quick_set_volume(m_hQuick, iVolume, 64);
    return true;
}

bool NiSource::SetDistances(float fMin, float fMax) {
    if (!m_h3D || m_uiKind != SAMPLE_3D) return false;
    AIL_set_3D_sample_distances(m_h3D, fMax, fMin);
    return true;
}

bool NiSource::SetEffectsLevel(float fLevel) {
    if (!m_h3D || m_uiKind != SAMPLE_3D) return false;
    AIL_set_3D_sample_effects_level(m_h3D, fLevel);
    return true;
}

int NiSource::GetStatus() const {
    if (!IsLoaded() || !HasHandle()) return NOT_PLAYABLE;
    const U32 s = m_h3D ? AIL_3D_sample_status(m_h3D)
                  : m_hStream ? U32(AIL_stream_status(m_hStream))
                              : U32(AIL_quick_status(m_hQuick));
    if (s == 1 || s == 8) return STOPPED;
    if (s == 3 || s == 4) return GetLoop() ? PLAYING_LOOPED : PLAYING_ONCE;
    return NOT_PLAYABLE;
}

void NiSource::Update() {
    if (!m_h3D || m_uiKind != SAMPLE_3D) return;
    const bool bFacing = IsDirectional();
    NiSendMotionToLayer(AIL_3D_object(m_h3D), *this, bFacing ? &m_kFace : nullptr,
                        bFacing ? &m_kUp : nullptr);
}

void NiSource::ApplyCone(float fInner, float fOuter, float fOuterVolume) {
    if (!m_h3D) return;
    AIL_set_3D_sample_cone(m_h3D, fInner, fOuter, ToLayerVolume(fOuterVolume));
    SetFlag(DIRECTIONAL_MASK, true);
}

void NiSource::ReadBackSettings(float& rfInner, float& rfOuter, float& rfOuterVolume, float& rfMin,
                                float& rfMax, float& rfVolume) const {
    rfInner = rfOuter = rfOuterVolume = rfMin = rfMax = rfVolume = 0.0f;
    if (m_h3D && m_uiKind == SAMPLE_3D) {
        S32 iOuterVolume = 0;
        AIL_3D_sample_cone(m_h3D, &rfInner, &rfOuter, &iOuterVolume);
        rfOuterVolume = float(iOuterVolume) / 127.0f;
        AIL_3D_sample_distances(m_h3D, &rfMax, &rfMin);
        rfVolume = float(AIL_3D_sample_volume(m_h3D)) / 127.0f;
    } else if (m_hStream) {
        rfVolume = float(AIL_stream_volume(m_hStream)) / 127.0f;
    }
}

NiObject* NiSource::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiSource* pkCopy = new NiSource(SAMPLE_3D);
    NiAVObject::CopyMembers(pkCopy);
    pkCopy->m_uiKind = m_uiKind;
    pkCopy->SetFile(m_kFileName.c_str(), m_spProvider, true);
    pkCopy->m_kFace = m_kFace;
    pkCopy->m_kUp = m_kUp;
    // A fresh copy has no layer handle, so the cone, distances and volume read back from
    // this source have nowhere to go.
    return pkCopy;
}

void NiSource::ReadFromStream(NiStream& kStream) {
    NiAVObject::ReadFromStream(kStream);
    uint32_t uiKind = 0;
    kStream.ReadUInt32(uiKind);
    if (!kStream.HasFailed() && uiKind > STREAM) {
        kStream.Fail(NI_STREAM_BAD_VALUE, "NiSource: kind above 2");
        return;
    }
    m_uiKind = uiKind;
    SetFlag(STREAMED_MASK, uiKind == STREAM);
    char* pcFile = nullptr;
    char* pcProvider = nullptr;
    kStream.ReadString(pcFile);
    if (uiKind == SAMPLE_3D) kStream.ReadString(pcProvider);
    m_kFace.ReadFromStream(kStream);
    m_kUp.ReadFromStream(kStream);
    float fInner = 0, fOuter = 0, fOuterVolume = 0, fMin = 0, fMax = 0, fVolume = 0;
    uint8_t ucReserved = 0;
    uint32_t uiReserved = 0;
    kStream.ReadFloat(fInner);
    kStream.ReadFloat(fOuter);
    kStream.ReadFloat(fOuterVolume);
    kStream.ReadFloat(fMin);
    kStream.ReadFloat(fMax);
    kStream.ReadUInt8(ucReserved);
    kStream.ReadFloat(fVolume);
    kStream.ReadUInt32(uiReserved);
    if (!kStream.HasFailed()) {
        NiProvider_Info* pkEntry = nullptr;
        if (uiKind == SAMPLE_3D) {
            NiSoundSystem* pkSystem = NiSoundSystem::GetSoundSystem();
            std::size_t uiIterator = 0;
            NiProvider_Info* pkFirst = pkSystem->GetFirstProvider(uiIterator);
            for (NiProvider_Info* p = pkFirst; p && !pkEntry; p = pkSystem->GetNextProvider(uiIterator))
                if (pcProvider && std::string(p->GetName()).find(pcProvider) != std::string::npos)
                    pkEntry = p;
            if (!pkEntry) pkEntry = pkFirst;
        }
        SetFile(pcFile ? pcFile : "", pkEntry, true);
        // Only a source that already has a layer handle takes the cone, distances and volume.
        if (m_h3D) {
            ApplyCone(fInner, fOuter, fOuterVolume);
            SetDistances(fMin, fMax);
            SetVolume(fVolume);
        }
    }
    delete[] pcFile;
    delete[] pcProvider;
}

void NiSource::WriteToStream(NiStream& kStream) const {
    NiAVObject::WriteToStream(kStream);
    kStream.WriteUInt32(m_uiKind);
    kStream.WriteString(m_kFileName.c_str());
    if (m_uiKind == SAMPLE_3D) kStream.WriteString(m_spProvider ? m_spProvider->GetName() : "");
    m_kFace.WriteToStream(kStream);
    m_kUp.WriteToStream(kStream);
    float fInner, fOuter, fOuterVolume, fMin, fMax, fVolume;
    ReadBackSettings(fInner, fOuter, fOuterVolume, fMin, fMax, fVolume);
    kStream.WriteFloat(fInner);
    kStream.WriteFloat(fOuter);
    kStream.WriteFloat(fOuterVolume);
    kStream.WriteFloat(fMin);
    kStream.WriteFloat(fMax);
    kStream.WriteUInt8(0);
    kStream.WriteFloat(fVolume);
    // The reserved word the reader consumes.
    kStream.WriteUInt32(0);
}

bool NiSource::IsEqualTo(const NiObject* pkOther) const {
    if (!NiAVObject::IsEqualTo(pkOther)) return false;
    const NiSource* pkSource = NiCastTo<NiSource>(pkOther);
    if (!pkSource || pkSource->m_uiKind != m_uiKind || pkSource->m_spProvider != m_spProvider ||
        pkSource->m_kFileName != m_kFileName || !(pkSource->m_kFace == m_kFace) ||
        !(pkSource->m_kUp == m_kUp) || pkSource->GetLoop() != GetLoop())
        return false;
    float a[6], b[6];
    ReadBackSettings(a[0], a[1], a[2], a[3], a[4], a[5]);
    pkSource->ReadBackSettings(b[0], b[1], b[2], b[3], b[4], b[5]);
    return std::equal(a, a + 6, b);
}

void NiSource::AppendDebugStrings(NiDebugLines& kLines) const {
    NiAVObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiSource"));
    NiAppendDebugLine(kLines, NiDebugLineInt("m_uiKind", int32_t(m_uiKind)));
    NiAppendDebugLine(kLines, NiDebugLineString("m_kFileName", m_kFileName.c_str()));
}
