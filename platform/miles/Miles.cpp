// The AIL calls on OpenAL Soft: one output device and context, providers that are views of
// it, 3D samples as AL sources with mono buffers, quick samples as head-relative sources,
// streams as buffer queues refilled by a streaming thread, room types as EFX reverbs.
//
// Coordinates arrive in the caller's left-handed frame in units per millisecond; OpenAL is
// right-handed in units per second, so z is negated back and velocities scaled by 1000.
#include "platform/miles/mss.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/miles/AudioDecoder.h"
#include "platform/miles/MilesLayer.h"
#include "platform/miles/WavImage.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32File.h"

// The 3D object kinds behind H3DPOBJECT.
struct MilesObject3D {
    int iKind = 0;  // 1 listener
    HPROVIDER provider = 0;
};
struct MilesDriver {
    int iUnused = 0;
};

namespace {

constexpr uint32_t kOutputRate = 44100;
constexpr int kStreamBuffers = 4;
constexpr size_t kStreamChunkFrames = 4096;
constexpr size_t kMaxFileBytes = size_t(256) << 20;

// ---------------------------------------------------------------- images we allocated
// Kept apart from the layer state so that images outlive AIL_shutdown and can still be
// freed by their owners. Reachable from a global: never reported as leaked.
std::mutex g_kAllocMutex;
std::unordered_map<const void*, size_t>* g_pkAllocations = new std::unordered_map<const void*, size_t>;

void* AllocateImage(size_t uiSize) {
    void* p = std::malloc(uiSize ? uiSize : 1);
    if (!p) return nullptr;
    std::lock_guard<std::mutex> kLock(g_kAllocMutex);
    (*g_pkAllocations)[p] = uiSize;
    return p;
}
void* CopyToImage(const std::vector<uint8_t>& kBytes) {
    void* p = AllocateImage(kBytes.size());
    if (p) std::memcpy(p, kBytes.data(), kBytes.size());
    return p;
}
// The size of an image we allocated, 0 for another.
size_t KnownImageSize(const void* p) {
    std::lock_guard<std::mutex> kLock(g_kAllocMutex);
    auto it = g_pkAllocations->find(p);
    return it == g_pkAllocations->end() ? 0 : it->second;
}
// Images handed over without a size: ours by the allocation, others by their RIFF header.
size_t ImageSize(const void* p) {
    size_t uiSize = KnownImageSize(p);
    return uiSize ? uiSize : miles::RiffImageSize(static_cast<const uint8_t*>(p));
}

// ---------------------------------------------------------------- decoded sound
struct PcmBuffer {
    ALuint uiId = 0;
    uint32_t uiRate = 0;
    ~PcmBuffer() {
        if (uiId && alcGetCurrentContext()) alDeleteBuffers(1, &uiId);
    }
};
using PcmBufferRef = std::shared_ptr<PcmBuffer>;

bool DecodeImage(const uint8_t* pImage, size_t uiSize, std::vector<int16_t>& rSamples,
                 uint32_t& ruiRate, int& riChannels) {
    miles::WavInfo kInfo;
    if (miles::ParseWav(pImage, uiSize, kInfo)) {
        if (!miles::DecodeWav(pImage, kInfo, rSamples) || rSamples.empty()) return false;
        ruiRate = kInfo.uiRate;
        riChannels = kInfo.usChannels;
        return true;
    }
    if (AIL_file_type(pImage, U32(uiSize)) != AILFILETYPE_MPEG_L3_AUDIO) return false;
    auto spDecoder = miles::AudioDecoder::OpenMemory(pImage, uiSize);
    if (!spDecoder || !spDecoder->ReadAll(rSamples)) return false;
    ruiRate = spDecoder->GetRate();
    riChannels = spDecoder->GetChannels();
    return true;
}

PcmBufferRef MakeBuffer(const std::vector<int16_t>& kSamples, uint32_t uiRate, int iChannels,
                        bool bMono) {
    std::vector<int16_t> kMono;
    const std::vector<int16_t>* pData = &kSamples;
    if (bMono && iChannels == 2) {
        kMono.resize(kSamples.size() / 2);
        for (size_t i = 0; i < kMono.size(); ++i)
            kMono[i] = int16_t((int(kSamples[2 * i]) + kSamples[2 * i + 1]) / 2);
        pData = &kMono;
        iChannels = 1;
    }
    auto sp = std::make_shared<PcmBuffer>();
    alGetError();
    alGenBuffers(1, &sp->uiId);
    if (alGetError() != AL_NO_ERROR) {
        sp->uiId = 0;
        return nullptr;
    }
    alBufferData(sp->uiId, iChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pData->data(),
                 ALsizei(pData->size() * sizeof(int16_t)), ALsizei(uiRate));
    if (alGetError() != AL_NO_ERROR) return nullptr;
    sp->uiRate = uiRate;
    return sp;
}

// ---------------------------------------------------------------- EFX entry points
struct Efx {
    bool bAvailable = false;
    LPALGENEFFECTS GenEffects = nullptr;
    LPALDELETEEFFECTS DeleteEffects = nullptr;
    LPALEFFECTI Effecti = nullptr;
    LPALEFFECTF Effectf = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS GenSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS DeleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI Sloti = nullptr;
    LPALGENFILTERS GenFilters = nullptr;
    LPALDELETEFILTERS DeleteFilters = nullptr;
    LPALFILTERI Filteri = nullptr;
    LPALFILTERF Filterf = nullptr;
};

// The room types in the order of the standard environment list.
const EFXEAXREVERBPROPERTIES kRoomPresets[] = {
    EFX_REVERB_PRESET_GENERIC,        EFX_REVERB_PRESET_PADDEDCELL,  EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,       EFX_REVERB_PRESET_LIVINGROOM,  EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM,     EFX_REVERB_PRESET_CONCERTHALL, EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,          EFX_REVERB_PRESET_HANGAR,      EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,        EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,         EFX_REVERB_PRESET_CITY,        EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,         EFX_REVERB_PRESET_PLAIN,       EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,      EFX_REVERB_PRESET_UNDERWATER,  EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,          EFX_REVERB_PRESET_PSYCHOTIC};
constexpr int kRoomTypeCount = int(sizeof(kRoomPresets) / sizeof(kRoomPresets[0]));

// ---------------------------------------------------------------- providers
struct ProviderInfo {
    const char* pcName;
    bool bHrtf;
};
// The first name is the one the game's default choice looks for ("Miles Fast 2D").
const ProviderInfo kProviders[] = {
    {"Miles Fast 2D Positional Audio", false},
    {"OpenAL Soft 3D Positional Audio (HRTF)", true},
};
constexpr int kProviderCount = 2;

struct ProviderState {
    bool bOpen = false;
    int iRoomType = -1;
    ALuint uiEffect = 0;
    ALuint uiSlot = 0;
};

}  // namespace

struct MilesSample3D {
    MilesObject3D kObject;
    ALuint uiSource = 0;
    ALuint uiFilter = 0;
    PcmBufferRef spBuffer;
    const void* pvImage = nullptr;  // the image the sample was set from (it must stay)
    bool bStoppedByCaller = false;
    S32 iVolume = 127;
    F32 fMin = 1.0f, fMax = 1000.0f;
    F32 fInner = 360.0f, fOuter = 360.0f;
    S32 iOuterVolume = 127;
    F32 fEffects = 0.0f;
    S32 iRate = 0;
};

struct MilesQuickSample {
    ALuint uiSource = 0;
    PcmBufferRef spBuffer;
    bool bHalted = false;
};

struct MilesStream {
    ALuint uiSource = 0;
    ALuint auiBuffers[kStreamBuffers] = {};
    std::vector<ALuint> kFree;
    std::unique_ptr<miles::AudioDecoder> spDecoder;
    S32 iLoopCount = 1;
    S32 iLoopsLeft = 1;
    S32 iVolume = 127;
    bool bStarted = false;
    bool bPaused = false;
    bool bEnded = false;     // the decoder has no more data
    bool bFinished = false;  // everything queued has played
};

namespace {

struct LayerState {
    std::recursive_mutex kMutex;
    miles::Output eOutput = miles::Output::Device;
    ALCdevice* pDevice = nullptr;
    ALCcontext* pContext = nullptr;
    std::vector<ALCint> kDeviceAttributes;
    bool bDigital = false;
    MilesDriver kDriver;
    ProviderState akProviders[kProviderCount];
    std::set<MilesSample3D*> kSamples;
    std::set<MilesQuickSample*> kQuick;
    std::set<MilesStream*> kStreams;
    std::set<MilesObject3D*> kListeners;
    MilesObject3D* pActiveListener = nullptr;
    std::unordered_map<const void*, PcmBufferRef> kBufferCache;  // mono buffers of our images
    Efx kEfx;
    int iVoiceLimit = 64;
    int iImagesFreedInUse = 0;
    std::map<U32, S32> kPreferences;
    std::string kRedistDirectory;
    std::thread kStreamThread;
    std::condition_variable_any kWake;
    bool bStopThread = false;
};

// Never freed at exit: no audio work happens in static destructors.
LayerState* g_pkState = new LayerState;

LayerState& State() { return *g_pkState; }

ProviderState* Provider(HPROVIDER p) {
    if (p < 1 || p > HPROVIDER(kProviderCount)) return nullptr;
    return &State().akProviders[p - 1];
}

MilesSample3D* Sample(H3DSAMPLE S) { return State().kSamples.count(S) ? S : nullptr; }
MilesQuickSample* Quick(HAUDIO h) { return State().kQuick.count(h) ? h : nullptr; }
MilesStream* Stream(HSTREAM h) { return State().kStreams.count(h) ? h : nullptr; }

void LoadEfx(Efx& k, ALCdevice* pDevice) {
    k = Efx{};
    if (!alcIsExtensionPresent(pDevice, "ALC_EXT_EFX")) return;
    k.GenEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
    k.DeleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
    k.Effecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
    k.Effectf = reinterpret_cast<LPALEFFECTF>(alGetProcAddress("alEffectf"));
    k.GenSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(alGetProcAddress("alGenAuxiliaryEffectSlots"));
    k.DeleteSlots = reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
    k.Sloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
    k.GenFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
    k.DeleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
    k.Filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
    k.Filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
    k.bAvailable = k.GenEffects && k.DeleteEffects && k.Effecti && k.Effectf && k.GenSlots &&
                   k.DeleteSlots && k.Sloti && k.GenFilters && k.DeleteFilters && k.Filteri &&
                   k.Filterf;
}

// The send of a 3D sample to its provider's reverb at its effects level.
void ApplyEffectsSend(MilesSample3D* pS) {
    LayerState& k = State();
    ProviderState* pP = Provider(pS->kObject.provider);
    if (!k.kEfx.bAvailable || !pP) return;
    if (!pP->uiSlot || pS->fEffects <= 0.0f) {
        alSource3i(pS->uiSource, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
        return;
    }
    if (!pS->uiFilter) {
        k.kEfx.GenFilters(1, &pS->uiFilter);
        k.kEfx.Filteri(pS->uiFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    }
    k.kEfx.Filterf(pS->uiFilter, AL_LOWPASS_GAIN, std::clamp(pS->fEffects, 0.0f, 1.0f));
    k.kEfx.Filterf(pS->uiFilter, AL_LOWPASS_GAINHF, 1.0f);
    alSource3i(pS->uiSource, AL_AUXILIARY_SEND_FILTER, ALint(pP->uiSlot), 0, ALint(pS->uiFilter));
}

void ReleaseSample(MilesSample3D* pS) {
    alSourceStop(pS->uiSource);
    alSourcei(pS->uiSource, AL_BUFFER, 0);
    alDeleteSources(1, &pS->uiSource);
    if (pS->uiFilter && State().kEfx.bAvailable) State().kEfx.DeleteFilters(1, &pS->uiFilter);
    delete pS;
}
void ReleaseQuick(MilesQuickSample* pQ) {
    alSourceStop(pQ->uiSource);
    alSourcei(pQ->uiSource, AL_BUFFER, 0);
    alDeleteSources(1, &pQ->uiSource);
    delete pQ;
}
void ClearQueue(MilesStream* pS) {
    alSourceStop(pS->uiSource);
    alSourcei(pS->uiSource, AL_BUFFER, 0);
    pS->kFree.assign(pS->auiBuffers, pS->auiBuffers + kStreamBuffers);
}
void ReleaseStream(MilesStream* pS) {
    ClearQueue(pS);
    alDeleteSources(1, &pS->uiSource);
    alDeleteBuffers(kStreamBuffers, pS->auiBuffers);
    delete pS;
}

// Fills free buffers from the decoder, counts loops, and keeps the source playing.
void PumpStream(MilesStream* pS) {
    if (!pS->bStarted || pS->bPaused || pS->bFinished) return;
    ALint iProcessed = 0;
    alGetSourcei(pS->uiSource, AL_BUFFERS_PROCESSED, &iProcessed);
    while (iProcessed-- > 0) {
        ALuint uiBuffer = 0;
        alSourceUnqueueBuffers(pS->uiSource, 1, &uiBuffer);
        pS->kFree.push_back(uiBuffer);
    }
    const int iChannels = pS->spDecoder->GetChannels();
    std::vector<int16_t> kChunk(kStreamChunkFrames * iChannels);
    while (!pS->kFree.empty() && !pS->bEnded) {
        size_t n = pS->spDecoder->Read(kChunk.data(), kStreamChunkFrames);
        if (n == 0) {
            // End of the file: another pass while loops remain (0 is endless).
            bool bAgain = pS->iLoopCount == 0 || --pS->iLoopsLeft > 0;
            if (bAgain && pS->spDecoder->Rewind())
                n = pS->spDecoder->Read(kChunk.data(), kStreamChunkFrames);
            if (n == 0) {
                pS->bEnded = true;
                break;
            }
        }
        ALuint uiBuffer = pS->kFree.back();
        pS->kFree.pop_back();
        alBufferData(uiBuffer, iChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     kChunk.data(), ALsizei(n * iChannels * sizeof(int16_t)),
                     ALsizei(pS->spDecoder->GetRate()));
        alSourceQueueBuffers(pS->uiSource, 1, &uiBuffer);
    }
    ALint iQueued = 0, iState = 0;
    alGetSourcei(pS->uiSource, AL_BUFFERS_QUEUED, &iQueued);
    alGetSourcei(pS->uiSource, AL_SOURCE_STATE, &iState);
    if (iQueued == 0) {
        if (pS->bEnded) pS->bFinished = true;
        return;
    }
    // A source that ran dry before the refill (an underrun) starts again.
    if (iState != AL_PLAYING) {
        if (pS->bEnded && iState == AL_STOPPED) {
            ALint iLeft = 0;
            alGetSourcei(pS->uiSource, AL_BUFFERS_PROCESSED, &iLeft);
            if (iLeft == iQueued) {
                pS->bFinished = true;
                return;
            }
        }
        alSourcePlay(pS->uiSource);
    }
}

void StreamThreadMain() {
    LayerState& k = State();
    std::unique_lock<std::recursive_mutex> kLock(k.kMutex);
    while (!k.bStopThread) {
        for (MilesStream* pS : k.kStreams) PumpStream(pS);
        k.kWake.wait_for(kLock, std::chrono::milliseconds(10));
    }
}

void ReportImageFreedInUse() {
    OutputDebugStringA("Sound: a sample image was freed while a sample plays it\n");
}

void ApplyPosition(ALuint uiSource, F32 x, F32 y, F32 z) { alSource3f(uiSource, AL_POSITION, x, y, -z); }

bool OpenOutput(LayerState& k, bool bHrtf) {
    if (k.eOutput == miles::Output::Loopback) {
        auto pOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        if (!pOpen) return false;
        k.pDevice = pOpen(nullptr);
        k.kDeviceAttributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                               ALC_SHORT_SOFT,           ALC_FREQUENCY,   ALCint(kOutputRate)};
    } else {
        k.pDevice = alcOpenDevice(nullptr);
        k.kDeviceAttributes = {ALC_FREQUENCY, ALCint(kOutputRate)};
    }
    if (!k.pDevice) return false;
    if (alcIsExtensionPresent(k.pDevice, "ALC_SOFT_HRTF")) {
        k.kDeviceAttributes.push_back(ALC_HRTF_SOFT);
        k.kDeviceAttributes.push_back(bHrtf ? ALC_TRUE : ALC_FALSE);
    }
    std::vector<ALCint> kAttributes = k.kDeviceAttributes;
    kAttributes.push_back(0);
    k.pContext = alcCreateContext(k.pDevice, kAttributes.data());
    if (!k.pContext || !alcMakeContextCurrent(k.pContext)) {
        if (k.pContext) alcDestroyContext(k.pContext);
        alcCloseDevice(k.pDevice);
        k.pContext = nullptr;
        k.pDevice = nullptr;
        return false;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    LoadEfx(k.kEfx, k.pDevice);
    return true;
}

// Opening a provider selects its rendering: plain panning or HRTF, where the device can.
void SelectRendering(LayerState& k, bool bHrtf) {
    auto pReset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(k.pDevice, "alcResetDeviceSOFT"));
    if (!pReset || !alcIsExtensionPresent(k.pDevice, "ALC_SOFT_HRTF")) return;
    std::vector<ALCint> kAttributes = k.kDeviceAttributes;
    kAttributes[kAttributes.size() - 1] = bHrtf ? ALC_TRUE : ALC_FALSE;
    if (kAttributes == k.kDeviceAttributes) return;
    k.kDeviceAttributes = kAttributes;
    kAttributes.push_back(0);
    pReset(k.pDevice, kAttributes.data());
}

}  // namespace

// ================================================================ layer controls
namespace miles {

void SetOutput(Output eOutput) {
    std::lock_guard<std::recursive_mutex> kLock(State().kMutex);
    State().eOutput = eOutput;
}

bool RenderLoopback(int16_t* pOut, int iFrames) {
    LayerState& k = State();
    std::lock_guard<std::recursive_mutex> kLock(k.kMutex);
    if (!k.bDigital || k.eOutput != Output::Loopback || iFrames <= 0) return false;
    auto pRender = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(k.pDevice, "alcRenderSamplesSOFT"));
    if (!pRender) return false;
    pRender(k.pDevice, pOut, iFrames);
    return true;
}

void SetVoiceLimit(int iVoices) {
    std::lock_guard<std::recursive_mutex> kLock(State().kMutex);
    State().iVoiceLimit = std::max(iVoices, 0);
}

void PumpStreams() {
    std::lock_guard<std::recursive_mutex> kLock(State().kMutex);
    for (MilesStream* pS : State().kStreams) PumpStream(pS);
}

int GetImagesFreedInUse() {
    std::lock_guard<std::recursive_mutex> kLock(State().kMutex);
    return State().iImagesFreedInUse;
}

int GetLiveSampleCount() {
    std::lock_guard<std::recursive_mutex> kLock(State().kMutex);
    return int(State().kSamples.size());
}

}  // namespace miles

// ================================================================ start and stop
#define LOCK_LAYER std::lock_guard<std::recursive_mutex> kLock(State().kMutex)

void AIL_set_redist_directory(const char* dir) {
    LOCK_LAYER;
    State().kRedistDirectory = dir ? dir : "";
}

S32 AIL_startup() { return 1; }

void AIL_shutdown() { AIL_quick_shutdown(); }

S32 AIL_quick_startup(S32 use_digital, S32, U32, S32, S32) {
    LayerState& k = State();
    LOCK_LAYER;
    if (k.bDigital) return 1;
    if (!use_digital || !OpenOutput(k, false)) return 0;
    k.bDigital = true;
    k.bStopThread = false;
    k.kStreamThread = std::thread(StreamThreadMain);
    return 1;
}

void AIL_quick_handles(HDIGDRIVER* pdig, HMDIDRIVER* pmdi, HDLSDEVICE* pdls) {
    LOCK_LAYER;
    if (pdig) *pdig = State().bDigital ? &State().kDriver : nullptr;
    if (pmdi) *pmdi = nullptr;
    if (pdls) *pdls = nullptr;
}

void AIL_quick_shutdown() {
    LayerState& k = State();
    std::thread kThread;
    {
        LOCK_LAYER;
        if (!k.bDigital) return;
        k.bStopThread = true;
        k.kWake.notify_all();
        kThread = std::move(k.kStreamThread);
    }
    if (kThread.joinable()) kThread.join();
    LOCK_LAYER;
    for (MilesStream* p : k.kStreams) ReleaseStream(p);
    for (MilesQuickSample* p : k.kQuick) ReleaseQuick(p);
    for (MilesSample3D* p : k.kSamples) ReleaseSample(p);
    for (MilesObject3D* p : k.kListeners) delete p;
    k.kStreams.clear();
    k.kQuick.clear();
    k.kSamples.clear();
    k.kListeners.clear();
    k.pActiveListener = nullptr;
    k.kBufferCache.clear();
    for (ProviderState& p : k.akProviders) {
        if (k.kEfx.bAvailable) {
            if (p.uiSlot) k.kEfx.DeleteSlots(1, &p.uiSlot);
            if (p.uiEffect) k.kEfx.DeleteEffects(1, &p.uiEffect);
        }
        p = ProviderState{};
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(k.pContext);
    alcCloseDevice(k.pDevice);
    k.pContext = nullptr;
    k.pDevice = nullptr;
    k.bDigital = false;
}

S32 AIL_set_preference(U32 number, S32 value) {
    LOCK_LAYER;
    S32 iOld = State().kPreferences.count(number) ? State().kPreferences[number] : 0;
    State().kPreferences[number] = value;
    return iOld;
}

// ================================================================ providers
S32 AIL_enumerate_3D_providers(HPROENUM* next, HPROVIDER* dest, char** name) {
    LOCK_LAYER;
    if (!next || !State().bDigital || *next >= HPROENUM(kProviderCount)) return 0;
    if (dest) *dest = HPROVIDER(*next + 1);
    if (name) *name = const_cast<char*>(kProviders[*next].pcName);
    ++*next;
    return 1;
}

S32 AIL_open_3D_provider(HPROVIDER lib) {
    LOCK_LAYER;
    ProviderState* p = Provider(lib);
    if (!p || !State().bDigital) return 1;
    p->bOpen = true;
    SelectRendering(State(), kProviders[lib - 1].bHrtf);
    return 0;
}

void AIL_close_3D_provider(HPROVIDER lib) {
    LOCK_LAYER;
    if (ProviderState* p = Provider(lib)) p->bOpen = false;
}

void AIL_set_3D_speaker_type(HPROVIDER, S32) {}  // the device decides its speakers

void AIL_set_3D_room_type(HPROVIDER lib, S32 room_type) {
    LOCK_LAYER;
    LayerState& k = State();
    ProviderState* p = Provider(lib);
    if (!p || !k.bDigital || !k.kEfx.bAvailable || room_type < 0 || room_type >= kRoomTypeCount)
        return;
    const Efx& e = k.kEfx;
    alGetError();
    if (!p->uiEffect) e.GenEffects(1, &p->uiEffect);
    if (!p->uiSlot) e.GenSlots(1, &p->uiSlot);
    if (alGetError() != AL_NO_ERROR) return;
    const EFXEAXREVERBPROPERTIES& r = kRoomPresets[room_type];
    e.Effecti(p->uiEffect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    e.Effectf(p->uiEffect, AL_REVERB_DENSITY, r.flDensity);
    e.Effectf(p->uiEffect, AL_REVERB_DIFFUSION, r.flDiffusion);
    e.Effectf(p->uiEffect, AL_REVERB_GAIN, r.flGain);
    e.Effectf(p->uiEffect, AL_REVERB_GAINHF, r.flGainHF);
    e.Effectf(p->uiEffect, AL_REVERB_DECAY_TIME, r.flDecayTime);
    e.Effectf(p->uiEffect, AL_REVERB_DECAY_HFRATIO, r.flDecayHFRatio);
    e.Effectf(p->uiEffect, AL_REVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
    e.Effectf(p->uiEffect, AL_REVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
    e.Effectf(p->uiEffect, AL_REVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
    e.Effectf(p->uiEffect, AL_REVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
    e.Effectf(p->uiEffect, AL_REVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
    e.Effectf(p->uiEffect, AL_REVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
    e.Effecti(p->uiEffect, AL_REVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
    e.Sloti(p->uiSlot, AL_EFFECTSLOT_EFFECT, ALint(p->uiEffect));
    if (alGetError() != AL_NO_ERROR) return;
    p->iRoomType = room_type;
    for (MilesSample3D* s : k.kSamples)
        if (s->kObject.provider == lib) ApplyEffectsSend(s);
}

S32 AIL_3D_room_type(HPROVIDER lib) {
    LOCK_LAYER;
    ProviderState* p = Provider(lib);
    return p ? p->iRoomType : -1;
}

// ================================================================ listener
H3DPOBJECT AIL_open_3D_listener(HPROVIDER lib) {
    LOCK_LAYER;
    ProviderState* p = Provider(lib);
    if (!p || !p->bOpen || !State().bDigital) return nullptr;
    auto* pL = new MilesObject3D{1, lib};
    State().kListeners.insert(pL);
    State().pActiveListener = pL;
    alListener3f(AL_POSITION, 0, 0, 0);
    alListener3f(AL_VELOCITY, 0, 0, 0);
    return pL;
}

void AIL_close_3D_listener(H3DPOBJECT listener) {
    LOCK_LAYER;
    if (!State().kListeners.erase(listener)) return;
    if (State().pActiveListener == listener) State().pActiveListener = nullptr;
    delete listener;
}

void AIL_set_3D_position(H3DPOBJECT obj, F32 x, F32 y, F32 z) {
    LOCK_LAYER;
    if (obj && obj == State().pActiveListener) {
        alListener3f(AL_POSITION, x, y, -z);
    } else if (MilesSample3D* s = Sample(reinterpret_cast<H3DSAMPLE>(obj))) {
        ApplyPosition(s->uiSource, x, y, z);
    }
}

void AIL_set_3D_velocity_vector(H3DPOBJECT obj, F32 dx, F32 dy, F32 dz) {
    LOCK_LAYER;
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(dz)) return;
    const F32 kPerSecond = 1000.0f;
    if (obj && obj == State().pActiveListener) {
        alListener3f(AL_VELOCITY, dx * kPerSecond, dy * kPerSecond, -dz * kPerSecond);
    } else if (MilesSample3D* s = Sample(reinterpret_cast<H3DSAMPLE>(obj))) {
        alSource3f(s->uiSource, AL_VELOCITY, dx * kPerSecond, dy * kPerSecond, -dz * kPerSecond);
    }
}

void AIL_set_3D_orientation(H3DPOBJECT obj, F32 xf, F32 yf, F32 zf, F32 xu, F32 yu, F32 zu) {
    LOCK_LAYER;
    if (obj && obj == State().pActiveListener) {
        const ALfloat afOrientation[6] = {xf, yf, -zf, xu, yu, -zu};
        alListenerfv(AL_ORIENTATION, afOrientation);
    } else if (MilesSample3D* s = Sample(reinterpret_cast<H3DSAMPLE>(obj))) {
        alSource3f(s->uiSource, AL_DIRECTION, xf, yf, -zf);
    }
}

// ================================================================ 3D samples
H3DSAMPLE AIL_allocate_3D_sample_handle(HPROVIDER lib) {
    LOCK_LAYER;
    LayerState& k = State();
    ProviderState* p = Provider(lib);
    if (!p || !p->bOpen || !k.bDigital) return nullptr;
    int iOnProvider = 0;
    for (MilesSample3D* s : k.kSamples) iOnProvider += s->kObject.provider == lib;
    if (iOnProvider >= k.iVoiceLimit) return nullptr;
    ALuint uiSource = 0;
    alGetError();
    alGenSources(1, &uiSource);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    auto* s = new MilesSample3D;
    s->kObject.provider = lib;
    s->uiSource = uiSource;
    alSourcef(uiSource, AL_REFERENCE_DISTANCE, s->fMin);
    alSourcef(uiSource, AL_MAX_DISTANCE, s->fMax);
    k.kSamples.insert(s);
    return s;
}

void AIL_release_3D_sample_handle(H3DSAMPLE S) {
    LOCK_LAYER;
    if (!Sample(S)) return;
    State().kSamples.erase(S);
    ReleaseSample(S);
}

void AIL_end_3D_sample(H3DSAMPLE S) {
    LOCK_LAYER;
    if (MilesSample3D* s = Sample(S)) {
        alSourceStop(s->uiSource);
        s->bStoppedByCaller = false;
    }
}

S32 AIL_set_3D_sample_file(H3DSAMPLE S, const void* file_image) {
    LOCK_LAYER;
    MilesSample3D* s = Sample(S);
    if (!s || !file_image) return 0;
    LayerState& k = State();
    const size_t uiKnown = KnownImageSize(file_image);
    PcmBufferRef spBuffer;
    if (uiKnown) {
        auto it = k.kBufferCache.find(file_image);
        if (it != k.kBufferCache.end()) spBuffer = it->second;
    }
    if (!spBuffer) {
        const size_t uiSize = uiKnown ? uiKnown : ImageSize(file_image);
        std::vector<int16_t> kSamples;
        uint32_t uiRate = 0;
        int iChannels = 0;
        if (!uiSize || !DecodeImage(static_cast<const uint8_t*>(file_image), uiSize, kSamples,
                                    uiRate, iChannels))
            return 0;
        spBuffer = MakeBuffer(kSamples, uiRate, iChannels, true);
        if (!spBuffer) return 0;
        if (uiKnown) k.kBufferCache[file_image] = spBuffer;
    }
    alSourceStop(s->uiSource);
    alSourcei(s->uiSource, AL_BUFFER, ALint(spBuffer->uiId));
    s->spBuffer = spBuffer;
    s->pvImage = file_image;
    s->iRate = S32(spBuffer->uiRate);
    alSourcef(s->uiSource, AL_PITCH, 1.0f);
    s->bStoppedByCaller = false;
    return 1;
}

void AIL_start_3D_sample(H3DSAMPLE S) {
    LOCK_LAYER;
    MilesSample3D* s = Sample(S);
    if (!s || !s->spBuffer) return;
    alSourceRewind(s->uiSource);
    alSourcePlay(s->uiSource);
    s->bStoppedByCaller = false;
}

void AIL_stop_3D_sample(H3DSAMPLE S) {
    LOCK_LAYER;
    MilesSample3D* s = Sample(S);
    if (!s || !s->spBuffer) return;
    ALint iState = 0;
    alGetSourcei(s->uiSource, AL_SOURCE_STATE, &iState);
    if (iState == AL_PLAYING) alSourcePause(s->uiSource);
    s->bStoppedByCaller = true;
}

void AIL_resume_3D_sample(H3DSAMPLE S) {
    LOCK_LAYER;
    MilesSample3D* s = Sample(S);
    if (!s || !s->spBuffer || !s->bStoppedByCaller) return;
    alSourcePlay(s->uiSource);
    s->bStoppedByCaller = false;
}

void AIL_set_3D_sample_offset(H3DSAMPLE S, U32 offset) {
    LOCK_LAYER;
    MilesSample3D* s = Sample(S);
    if (!s || !s->spBuffer) return;
    ALint iState = 0;
    alGetSourcei(s->uiSource, AL_SOURCE_STATE, &iState);
    if (offset == 0 && iState != AL_PLAYING && iState != AL_PAUSED) {
        alSourceRewind(s->uiSource);
        return;
    }
    alSourcei(s->uiSource, AL_BYTE_OFFSET, ALint(offset));
}

void AIL_set_3D_sample_loop_count(H3DSAMPLE S, U32 loops) {
    LOCK_LAYER;
    // 0 loops forever; any other count plays once (the callers use 0 and 1).
    if (MilesSample3D* s = Sample(S)) alSourcei(s->uiSource, AL_LOOPING, loops == 0 ? AL_TRUE : AL_FALSE);
}

namespace {
void ApplyRate(ALuint uiSource, S32 iRate, uint32_t uiNative) {
    if (iRate <= 0 || uiNative == 0) return;
    alSourcef(uiSource, AL_PITCH, std::clamp(float(iRate) / float(uiNative), 0.05f, 8.0f));
}
ALfloat Gain(S32 iVolume) { return ALfloat(std::clamp(iVolume, 0, 127)) / 127.0f; }
}  // namespace

void AIL_set_3D_sample_playback_rate(H3DSAMPLE S, S32 playback_rate) {
    LOCK_LAYER;
    MilesSample3D* s = Sample(S);
    if (!s || !s->spBuffer || playback_rate <= 0) return;
    s->iRate = playback_rate;
    ApplyRate(s->uiSource, playback_rate, s->spBuffer->uiRate);
}

void AIL_set_3D_sample_volume(H3DSAMPLE S, S32 volume) {
    LOCK_LAYER;
    if (MilesSample3D* s = Sample(S)) {
        s->iVolume = std::clamp(volume, 0, 127);
        alSourcef(s->uiSource, AL_GAIN, Gain(s->iVolume));
    }
}

S32 AIL_3D_sample_volume(H3DSAMPLE S) {
    LOCK_LAYER;
    MilesSample3D* s = Sample(S);
    return s ? s->iVolume : 0;
}

void AIL_set_3D_sample_distances(H3DSAMPLE S, F32 max_dist, F32 min_dist) {
    LOCK_LAYER;
    MilesSample3D* s = Sample(S);
    if (!s || !(min_dist >= 0.0f) || !(max_dist >= 0.0f)) return;
    s->fMin = min_dist;
    s->fMax = max_dist;
    // OpenAL wants a positive reference distance and a maximum not below it.
    const F32 fReference = std::max(min_dist, 1e-4f);
    alSourcef(s->uiSource, AL_REFERENCE_DISTANCE, fReference);
    alSourcef(s->uiSource, AL_MAX_DISTANCE, std::max(max_dist, fReference));
}

void AIL_3D_sample_distances(H3DSAMPLE S, F32* max_dist, F32* min_dist) {
    LOCK_LAYER;
    MilesSample3D* s = Sample(S);
    if (max_dist) *max_dist = s ? s->fMax : 0.0f;
    if (min_dist) *min_dist = s ? s->fMin : 0.0f;
}

void AIL_set_3D_sample_cone(H3DSAMPLE S, F32 inner_angle, F32 outer_angle, S32 outer_volume) {
    LOCK_LAYER;
    MilesSample3D* s = Sample(S);
    if (!s || !std::isfinite(inner_angle) || !std::isfinite(outer_angle)) return;
    s->fInner = std::clamp(inner_angle, 0.0f, 360.0f);
    s->fOuter = std::clamp(outer_angle, s->fInner, 360.0f);
    s->iOuterVolume = std::clamp(outer_volume, 0, 127);
    alSourcef(s->uiSource, AL_CONE_INNER_ANGLE, s->fInner);
    alSourcef(s->uiSource, AL_CONE_OUTER_ANGLE, s->fOuter);
    alSourcef(s->uiSource, AL_CONE_OUTER_GAIN, Gain(s->iOuterVolume));
}

void AIL_3D_sample_cone(H3DSAMPLE S, F32* inner_angle, F32* outer_angle, S32* outer_volume) {
    LOCK_LAYER;
    MilesSample3D* s = Sample(S);
    if (inner_angle) *inner_angle = s ? s->fInner : 0.0f;
    if (outer_angle) *outer_angle = s ? s->fOuter : 0.0f;
    if (outer_volume) *outer_volume = s ? s->iOuterVolume : 0;
}

void AIL_set_3D_sample_effects_level(H3DSAMPLE S, F32 effects_level) {
    LOCK_LAYER;
    MilesSample3D* s = Sample(S);
    if (!s || !std::isfinite(effects_level)) return;
    s->fEffects = effects_level;
    ApplyEffectsSend(s);
}

U32 AIL_3D_sample_status(H3DSAMPLE S) {
    LOCK_LAYER;
    MilesSample3D* s = Sample(S);
    if (!s) return 0;
    if (!s->spBuffer) return SMP_FREE;
    ALint iState = 0;
    alGetSourcei(s->uiSource, AL_SOURCE_STATE, &iState);
    if (iState == AL_PLAYING) return SMP_PLAYING;
    if (iState == AL_PAUSED || s->bStoppedByCaller) return SMP_STOPPED;
    return SMP_DONE;
}

// ================================================================ streams
HSTREAM AIL_open_stream(HDIGDRIVER dig, const char* filename, S32) {
    LOCK_LAYER;
    LayerState& k = State();
    if (!k.bDigital || dig != &k.kDriver || !filename) return nullptr;
    const std::string kPath = KartResolvePath(filename);
    auto spDecoder = miles::AudioDecoder::OpenFile(kPath);
    if (!spDecoder) return nullptr;
    auto* s = new MilesStream;
    alGetError();
    alGenSources(1, &s->uiSource);
    alGenBuffers(kStreamBuffers, s->auiBuffers);
    if (alGetError() != AL_NO_ERROR) {
        delete s;
        return nullptr;
    }
    alSourcei(s->uiSource, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s->uiSource, AL_POSITION, 0, 0, 0);
    s->kFree.assign(s->auiBuffers, s->auiBuffers + kStreamBuffers);
    s->spDecoder = std::move(spDecoder);
    k.kStreams.insert(s);
    return s;
}

void AIL_close_stream(HSTREAM stream) {
    LOCK_LAYER;
    if (!Stream(stream)) return;
    State().kStreams.erase(stream);
    ReleaseStream(stream);
}

namespace {
// Back to the start of the file with an empty queue, refilled and playing when it plays.
void RestartStream(MilesStream* s) {
    ClearQueue(s);
    s->spDecoder->Rewind();
    s->iLoopsLeft = s->iLoopCount;
    s->bEnded = false;
    s->bFinished = false;
    PumpStream(s);
}
}  // namespace

void AIL_start_stream(HSTREAM stream) {
    LOCK_LAYER;
    MilesStream* s = Stream(stream);
    if (!s) return;
    s->bStarted = true;
    s->bPaused = false;
    RestartStream(s);
}

void AIL_pause_stream(HSTREAM stream, S32 onoff) {
    LOCK_LAYER;
    MilesStream* s = Stream(stream);
    if (!s || !s->bStarted) return;
    s->bPaused = onoff != 0;
    if (s->bPaused) {
        alSourcePause(s->uiSource);
    } else if (!s->bFinished) {
        alSourcePlay(s->uiSource);
        PumpStream(s);
    }
}

void AIL_set_stream_loop_count(HSTREAM stream, S32 count) {
    LOCK_LAYER;
    if (MilesStream* s = Stream(stream)) {
        s->iLoopCount = std::max(count, 0);
        s->iLoopsLeft = s->iLoopCount;
    }
}

void AIL_set_stream_playback_rate(HSTREAM stream, S32 rate) {
    LOCK_LAYER;
    if (MilesStream* s = Stream(stream)) ApplyRate(s->uiSource, rate, s->spDecoder->GetRate());
}

void AIL_set_stream_volume(HSTREAM stream, S32 volume) {
    LOCK_LAYER;
    if (MilesStream* s = Stream(stream)) {
        s->iVolume = std::clamp(volume, 0, 127);
        alSourcef(s->uiSource, AL_GAIN, Gain(s->iVolume));
    }
}

S32 AIL_stream_volume(HSTREAM stream) {
    LOCK_LAYER;
    MilesStream* s = Stream(stream);
    return s ? s->iVolume : 0;
}

void AIL_set_stream_ms_position(HSTREAM stream, S32 milliseconds) {
    LOCK_LAYER;
    MilesStream* s = Stream(stream);
    if (!s) return;
    const bool bRunning = s->bStarted && !s->bPaused;
    const bool bWasStarted = s->bStarted;
    s->bStarted = false;  // no refill while the position moves
    ClearQueue(s);
    s->spDecoder->Rewind();
    s->bEnded = false;
    s->bFinished = false;
    s->iLoopsLeft = s->iLoopCount;
    // Later positions are reached by decoding up to them.
    size_t uiSkip = size_t(std::max(milliseconds, 0)) * s->spDecoder->GetRate() / 1000;
    std::vector<int16_t> kScratch(kStreamChunkFrames * s->spDecoder->GetChannels());
    while (uiSkip > 0) {
        size_t n = s->spDecoder->Read(kScratch.data(), std::min(uiSkip, kStreamChunkFrames));
        if (n == 0) break;
        uiSkip -= n;
    }
    s->bStarted = bWasStarted;
    if (bRunning) PumpStream(s);
}

S32 AIL_stream_status(HSTREAM stream) {
    LOCK_LAYER;
    MilesStream* s = Stream(stream);
    if (!s) return 0;
    if (!s->bStarted || s->bFinished) return S32(SMP_DONE);
    return S32(s->bPaused ? SMP_STOPPED : SMP_PLAYING);
}

// ================================================================ quick samples
namespace {
HAUDIO MakeQuick(const uint8_t* pImage, size_t uiSize) {
    LayerState& k = State();
    if (!k.bDigital || !pImage) return nullptr;
    std::vector<int16_t> kSamples;
    uint32_t uiRate = 0;
    int iChannels = 0;
    if (!DecodeImage(pImage, uiSize, kSamples, uiRate, iChannels)) return nullptr;
    PcmBufferRef spBuffer = MakeBuffer(kSamples, uiRate, iChannels, false);
    if (!spBuffer) return nullptr;
    auto* q = new MilesQuickSample;
    alGetError();
    alGenSources(1, &q->uiSource);
    if (alGetError() != AL_NO_ERROR) {
        delete q;
        return nullptr;
    }
    q->spBuffer = spBuffer;
    alSourcei(q->uiSource, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(q->uiSource, AL_POSITION, 0, 0, 0);
    alSourcei(q->uiSource, AL_BUFFER, ALint(spBuffer->uiId));
    k.kQuick.insert(q);
    return q;
}
}  // namespace

HAUDIO AIL_quick_load(const char* filename) {
    LOCK_LAYER;
    S32 iSize = AIL_file_size(filename);
    if (iSize <= 0) return nullptr;
    void* pImage = AIL_file_read(filename, nullptr);
    if (!pImage) return nullptr;
    HAUDIO h = MakeQuick(static_cast<const uint8_t*>(pImage), size_t(iSize));
    AIL_mem_free_lock(pImage);
    return h;
}

HAUDIO AIL_quick_load_mem(const void* mem, U32 size) {
    LOCK_LAYER;
    return MakeQuick(static_cast<const uint8_t*>(mem), size);
}

void AIL_quick_unload(HAUDIO audio) {
    LOCK_LAYER;
    if (!Quick(audio)) return;
    State().kQuick.erase(audio);
    ReleaseQuick(audio);
}

S32 AIL_quick_play(HAUDIO audio, U32 loop_count) {
    LOCK_LAYER;
    MilesQuickSample* q = Quick(audio);
    if (!q) return 0;
    alSourcei(q->uiSource, AL_LOOPING, loop_count == 0 ? AL_TRUE : AL_FALSE);
    alSourceRewind(q->uiSource);
    alSourcePlay(q->uiSource);
    q->bHalted = false;
    return 1;
}

void AIL_quick_halt(HAUDIO audio) {
    LOCK_LAYER;
    if (MilesQuickSample* q = Quick(audio)) {
        alSourceStop(q->uiSource);
        q->bHalted = true;
    }
}

void AIL_quick_set_volume(HAUDIO audio, S32 volume, S32 extravol) {
    LOCK_LAYER;
    MilesQuickSample* q = Quick(audio);
    if (!q) return;
    alSourcef(q->uiSource, AL_GAIN, Gain(volume));
    // Pan 0 (left) .. 64 (centre) .. 127 (right): a point on the unit circle in front.
    const float fAngle = (float(std::clamp(extravol, 0, 127)) - 64.0f) / 64.0f * 1.5707964f;
    alSource3f(q->uiSource, AL_POSITION, std::sin(fAngle), 0.0f, -std::cos(fAngle));
}

void AIL_quick_set_speed(HAUDIO audio, S32 speed) {
    LOCK_LAYER;
    if (MilesQuickSample* q = Quick(audio)) ApplyRate(q->uiSource, speed, q->spBuffer->uiRate);
}

void AIL_quick_set_ms_position(HAUDIO audio, S32 milliseconds) {
    LOCK_LAYER;
    MilesQuickSample* q = Quick(audio);
    if (!q) return;
    ALint iState = 0;
    alGetSourcei(q->uiSource, AL_SOURCE_STATE, &iState);
    if (milliseconds <= 0 && iState != AL_PLAYING && iState != AL_PAUSED) {
        alSourceRewind(q->uiSource);
        return;
    }
    alSourcef(q->uiSource, AL_SEC_OFFSET, float(std::max(milliseconds, 0)) / 1000.0f);
}

S32 AIL_quick_status(HAUDIO audio) {
    LOCK_LAYER;
    MilesQuickSample* q = Quick(audio);
    if (!q) return 0;
    ALint iState = 0;
    alGetSourcei(q->uiSource, AL_SOURCE_STATE, &iState);
    if (iState == AL_PLAYING) return S32(SMP_PLAYING);
    return S32(q->bHalted ? SMP_STOPPED : SMP_DONE);
}

// ================================================================ files and decoding
S32 AIL_file_size(const char* filename) {
    if (!filename) return -1;
    std::FILE* f = KartFopen(filename, "rb");
    if (!f) return -1;
    long lSize = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) lSize = std::ftell(f);
    std::fclose(f);
    if (lSize < 0 || size_t(lSize) > kMaxFileBytes) return -1;
    return S32(lSize);
}

void* AIL_file_read(const char* filename, void* dest) {
    S32 iSize = AIL_file_size(filename);
    if (iSize < 0) return nullptr;
    std::FILE* f = KartFopen(filename, "rb");
    if (!f) return nullptr;
    void* p = dest ? dest : AllocateImage(size_t(iSize));
    const bool bOk = p && std::fread(p, 1, size_t(iSize), f) == size_t(iSize);
    std::fclose(f);
    if (!bOk) {
        if (!dest) AIL_mem_free_lock(p);
        return nullptr;
    }
    return p;
}

S32 AIL_file_type(const void* data, U32 size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p) return AILFILETYPE_UNKNOWN;
    miles::WavInfo kInfo;
    if (miles::ParseWav(p, size, kInfo))
        return kInfo.usFormat == miles::WAVE_FORMAT_PCM ? AILFILETYPE_PCM_WAV : AILFILETYPE_ADPCM_WAV;
    if (size >= 3 && std::memcmp(p, "ID3", 3) == 0) return AILFILETYPE_MPEG_L3_AUDIO;
    // An MPEG audio frame header of layer III.
    if (size >= 4 && p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && ((p[1] >> 1) & 3) == 1)
        return AILFILETYPE_MPEG_L3_AUDIO;
    return AILFILETYPE_UNKNOWN;
}

void AIL_mem_free_lock(void* ptr) {
    if (!ptr) return;
    {
        std::lock_guard<std::mutex> kLock(g_kAllocMutex);
        if (!g_pkAllocations->erase(ptr)) return;
    }
    {
        // A decoded buffer of the image stays with the samples that play it. The sound
        // system's rule is that an image stays allocated while a sample plays from it; a
        // breach is counted (the samples here play a copy, so nothing is read).
        LOCK_LAYER;
        State().kBufferCache.erase(ptr);
        for (MilesSample3D* s : State().kSamples) {
            if (s->pvImage != ptr) continue;
            ALint iState = 0;
            alGetSourcei(s->uiSource, AL_SOURCE_STATE, &iState);
            if (iState == AL_PLAYING || iState == AL_PAUSED || s->bStoppedByCaller) {
                ++State().iImagesFreedInUse;
                ReportImageFreedInUse();
            }
        }
    }
    std::free(ptr);
}

S32 AIL_WAV_info(const void* data, AILSOUNDINFO* info) {
    if (!data || !info) return 0;
    const size_t uiSize = ImageSize(data);
    miles::WavInfo k;
    if (!miles::ParseWav(static_cast<const uint8_t*>(data), uiSize, k)) return 0;
    info->format = k.usFormat;
    info->data_ptr = static_cast<const uint8_t*>(data) + k.uiDataOffset;
    info->data_len = U32(k.uiDataLength);
    info->rate = k.uiRate;
    info->bits = k.usBits;
    info->channels = k.usChannels;
    info->block_size = k.usBlockAlign;
    info->samples = k.usFormat == miles::WAVE_FORMAT_PCM
                        ? U32(k.uiDataLength / k.usBlockAlign)
                        : U32(k.uiDataLength / k.usBlockAlign * k.usSamplesPerBlock);
    info->initial_ptr = data;
    return 1;
}

S32 AIL_decompress_ADPCM(const AILSOUNDINFO* info, void** outdata, U32* outsize) {
    if (!info || !outdata || !info->initial_ptr) return 0;
    const uint8_t* pImage = static_cast<const uint8_t*>(info->initial_ptr);
    miles::WavInfo k;
    std::vector<int16_t> kSamples;
    if (!miles::ParseWav(pImage, ImageSize(pImage), k) || !miles::DecodeWav(pImage, k, kSamples) ||
        kSamples.empty())
        return 0;
    std::vector<uint8_t> kWav =
        miles::MakePcmWavImage(kSamples.data(), kSamples.size() / k.usChannels, k.usChannels, k.uiRate);
    *outdata = CopyToImage(kWav);
    if (outsize) *outsize = U32(kWav.size());
    return *outdata ? 1 : 0;
}

S32 AIL_decompress_ASI(const void* indata, U32 insize, const char*, void** outdata, U32* outsize,
                       void*) {
    if (!indata || !outdata) return 0;
    auto spDecoder = miles::AudioDecoder::OpenMemory(static_cast<const uint8_t*>(indata), insize);
    std::vector<int16_t> kSamples;
    if (!spDecoder || !spDecoder->ReadAll(kSamples)) return 0;
    std::vector<uint8_t> kWav = miles::MakePcmWavImage(
        kSamples.data(), kSamples.size() / spDecoder->GetChannels(),
        uint16_t(spDecoder->GetChannels()), spDecoder->GetRate());
    *outdata = CopyToImage(kWav);
    if (outsize) *outsize = U32(kWav.size());
    return *outdata ? 1 : 0;
}
