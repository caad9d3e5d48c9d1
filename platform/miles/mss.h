// The sound system's calls (AIL_*) as the engine's sound library and the game make them,
// written from those callers. Implemented on OpenAL Soft (platform/miles/Miles.cpp).
//
// Conventions the callers rely on:
// - Positions, velocities and orientations are in the sound system's left-handed frame
//   (z negated from the engine's), velocities in units per millisecond.
// - Volumes are 0..127; rates are samples per second; a null handle means failure.
// - Status numbers: SMP_FREE 1, SMP_DONE 2 (never started or ran to its end),
//   SMP_PLAYING 4, SMP_STOPPED 8 (stopped by the caller; resume continues).
// - Images given to AIL_set_3D_sample_file must stay allocated while the sample uses them.
//   An image this layer allocated is read within its allocation; any other image is read as
//   far as its RIFF header says, so it must be whole.
#pragma once

#include <cstdint>

using S32 = int32_t;
using U32 = uint32_t;
using F32 = float;

struct MilesDriver;
struct MilesObject3D;
struct MilesSample3D;
struct MilesQuickSample;
struct MilesStream;

using HDIGDRIVER = MilesDriver*;
using HMDIDRIVER = void*;
using HDLSDEVICE = void*;
using H3DPOBJECT = MilesObject3D*;
using H3DSAMPLE = MilesSample3D*;
using HAUDIO = MilesQuickSample*;
using HSTREAM = MilesStream*;
using HPROVIDER = uintptr_t;
using HPROENUM = uintptr_t;

constexpr HPROENUM HPROENUM_FIRST = 0;

constexpr U32 SMP_FREE = 1;
constexpr U32 SMP_DONE = 2;
constexpr U32 SMP_PLAYING = 4;
constexpr U32 SMP_STOPPED = 8;

// AIL_file_type answers.
constexpr S32 AILFILETYPE_UNKNOWN = 0;
constexpr S32 AILFILETYPE_PCM_WAV = 1;
constexpr S32 AILFILETYPE_ADPCM_WAV = 2;
constexpr S32 AILFILETYPE_MPEG_L3_AUDIO = 13;

// What AIL_WAV_info tells of a WAV image.
struct AILSOUNDINFO {
    S32 format = 0;               // WAVE format tag: 1 PCM, 0x11 IMA ADPCM
    const void* data_ptr = nullptr;  // first byte of the sample data
    U32 data_len = 0;
    U32 rate = 0;
    S32 bits = 0;
    S32 channels = 0;
    U32 samples = 0;
    U32 block_size = 0;
    const void* initial_ptr = nullptr;  // the image itself
};

// ---------------------------------------------------------------- start and stop
void AIL_set_redist_directory(const char* dir);
S32 AIL_startup();
void AIL_shutdown();
// Non-zero when digital output started (an audio device opened).
S32 AIL_quick_startup(S32 use_digital, S32 use_MIDI, U32 output_rate, S32 output_bits,
                      S32 output_channels);
void AIL_quick_handles(HDIGDRIVER* pdig, HMDIDRIVER* pmdi, HDLSDEVICE* pdls);
void AIL_quick_shutdown();
S32 AIL_set_preference(U32 number, S32 value);

// ---------------------------------------------------------------- 3D providers
// Non-zero while a provider was returned; *next starts at HPROENUM_FIRST.
S32 AIL_enumerate_3D_providers(HPROENUM* next, HPROVIDER* dest, char** name);
// 0 when opened.
S32 AIL_open_3D_provider(HPROVIDER lib);
void AIL_close_3D_provider(HPROVIDER lib);
void AIL_set_3D_speaker_type(HPROVIDER lib, S32 speaker_type);
void AIL_set_3D_room_type(HPROVIDER lib, S32 room_type);
// −1 when no room type is in effect (the device offers no effects).
S32 AIL_3D_room_type(HPROVIDER lib);

// ---------------------------------------------------------------- listener and 3D samples
H3DPOBJECT AIL_open_3D_listener(HPROVIDER lib);
void AIL_close_3D_listener(H3DPOBJECT listener);
// These three take a listener or a 3D sample (both are 3D objects).
void AIL_set_3D_position(H3DPOBJECT obj, F32 x, F32 y, F32 z);
void AIL_set_3D_velocity_vector(H3DPOBJECT obj, F32 dx_per_ms, F32 dy_per_ms, F32 dz_per_ms);
void AIL_set_3D_orientation(H3DPOBJECT obj, F32 x_face, F32 y_face, F32 z_face, F32 x_up,
                            F32 y_up, F32 z_up);
inline H3DPOBJECT AIL_3D_object(H3DSAMPLE sample) {
    return reinterpret_cast<H3DPOBJECT>(sample);
}

H3DSAMPLE AIL_allocate_3D_sample_handle(HPROVIDER lib);
void AIL_release_3D_sample_handle(H3DSAMPLE S);
void AIL_end_3D_sample(H3DSAMPLE S);
// Non-zero on success: the image is a WAV file image (PCM, or IMA ADPCM).
S32 AIL_set_3D_sample_file(H3DSAMPLE S, const void* file_image);
void AIL_start_3D_sample(H3DSAMPLE S);
void AIL_stop_3D_sample(H3DSAMPLE S);
void AIL_resume_3D_sample(H3DSAMPLE S);
void AIL_set_3D_sample_offset(H3DSAMPLE S, U32 offset);
void AIL_set_3D_sample_loop_count(H3DSAMPLE S, U32 loops);
void AIL_set_3D_sample_playback_rate(H3DSAMPLE S, S32 playback_rate);
void AIL_set_3D_sample_volume(H3DSAMPLE S, S32 volume);
S32 AIL_3D_sample_volume(H3DSAMPLE S);
void AIL_set_3D_sample_distances(H3DSAMPLE S, F32 max_dist, F32 min_dist);
void AIL_3D_sample_distances(H3DSAMPLE S, F32* max_dist, F32* min_dist);
void AIL_set_3D_sample_cone(H3DSAMPLE S, F32 inner_angle, F32 outer_angle, S32 outer_volume);
void AIL_3D_sample_cone(H3DSAMPLE S, F32* inner_angle, F32* outer_angle, S32* outer_volume);
void AIL_set_3D_sample_effects_level(H3DSAMPLE S, F32 effects_level);
U32 AIL_3D_sample_status(H3DSAMPLE S);

// ---------------------------------------------------------------- streams
HSTREAM AIL_open_stream(HDIGDRIVER dig, const char* filename, S32 stream_mem);
void AIL_close_stream(HSTREAM stream);
void AIL_start_stream(HSTREAM stream);
void AIL_pause_stream(HSTREAM stream, S32 onoff);
void AIL_set_stream_loop_count(HSTREAM stream, S32 count);
void AIL_set_stream_playback_rate(HSTREAM stream, S32 rate);
void AIL_set_stream_volume(HSTREAM stream, S32 volume);
S32 AIL_stream_volume(HSTREAM stream);
void AIL_set_stream_ms_position(HSTREAM stream, S32 milliseconds);
S32 AIL_stream_status(HSTREAM stream);

// ---------------------------------------------------------------- quick (2D) samples
HAUDIO AIL_quick_load(const char* filename);
HAUDIO AIL_quick_load_mem(const void* mem, U32 size);
void AIL_quick_unload(HAUDIO audio);
S32 AIL_quick_play(HAUDIO audio, U32 loop_count);
void AIL_quick_halt(HAUDIO audio);
void AIL_quick_set_volume(HAUDIO audio, S32 volume, S32 extravol);
void AIL_quick_set_speed(HAUDIO audio, S32 speed);
void AIL_quick_set_ms_position(HAUDIO audio, S32 milliseconds);
S32 AIL_quick_status(HAUDIO audio);

// ---------------------------------------------------------------- files and decoding
// −1 when the file cannot be read.
S32 AIL_file_size(const char* filename);
// The whole file in memory allocated here (dest null) or into dest; null on failure.
void* AIL_file_read(const char* filename, void* dest);
S32 AIL_file_type(const void* data, U32 size);
// Frees an image this layer allocated (AIL_file_read, the decoders); others are ignored.
void AIL_mem_free_lock(void* ptr);
// Non-zero when the image is a readable WAV image.
S32 AIL_WAV_info(const void* data, AILSOUNDINFO* info);
// Decode to a PCM WAV image allocated here; non-zero on success.
S32 AIL_decompress_ADPCM(const AILSOUNDINFO* info, void** outdata, U32* outsize);
S32 AIL_decompress_ASI(const void* indata, U32 insize, const char* filename, void** outdata,
                       U32* outsize, void* callback);
