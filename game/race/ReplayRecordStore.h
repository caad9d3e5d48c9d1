// ReplayRecord, one kart's state at one recorded frame, and ReplayRecordStore, the records
// of a race in recording order, kept in large chunks up to a cap in bytes.
#pragma once

#include "engine/core/NiVec3.h"
#include "game/career/CReplayFrame.h"
#include "game/shell/IKartContactListener.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct ReplayRecord {
    static constexpr int WHEEL_COUNT = 4;
    // What happened to the kart since the previous frame.
    enum EventKind : std::uint8_t {
        EVENT_NONE = 0,
        EVENT_COLLISION = 1,
        EVENT_BUMPER = 2,
        EVENT_KART_ACTIVE = 3,
        EVENT_KART_STOPPED = 4,
    };
    // The pilot animation id stored for "no animation" (-1 does not fit the byte).
    static constexpr std::uint8_t NO_ANIMATION = 0xFF;

    std::uint8_t m_ucKart = 0;
    std::uint8_t m_ucAnimation = NO_ANIMATION;
    std::uint8_t m_ucEvent = EVENT_NONE;
    std::uint8_t m_ucShown = 1;
    float m_fTime = 0.0f;
    float m_fWheelEffect = 0.0f;
    float m_fAnimationTime = 0.0f;
    NiVec3 m_akShadow[WHEEL_COUNT];
    CReplayFrame m_kFrame;
    KartWheelContactRecord m_akWheel[WHEEL_COUNT];
    // Meaningful only with EVENT_BUMPER (the wheels whose active byte is set)...
    KartWheelContactRecord m_akBumper[WHEEL_COUNT];
    std::uint8_t m_aucBumperActive[WHEEL_COUNT] = {};
    // ... and with EVENT_COLLISION.
    KartCollisionRecord m_kCollision;
};

class ReplayRecordStore {
public:
    // Records per chunk: one allocation holds about 140 frames of eight karts.
    static constexpr int CHUNK_RECORDS = 1024;
    // The default cap: about 21 minutes of eight karts at 60 frames per second.
    static constexpr std::size_t DEFAULT_CAP_BYTES = std::size_t{256} << 20;

    explicit ReplayRecordStore(std::size_t uiCapBytes = DEFAULT_CAP_BYTES);

    int GetCount() const { return m_iCount; }
    // The most records the cap lets the store hold.
    int GetCapacity() const { return m_iCapacity; }
    // Makes sure iCount more records fit, taking a new chunk when needed; false at the cap
    // or when no memory is left for a chunk (nothing changes then).
    bool MakeRoom(int iCount);
    // Appends a copy; the caller made room first.
    void Append(const ReplayRecord& kRecord);
    const ReplayRecord& Get(int i) const
    {
        return m_kChunks[static_cast<std::size_t>(i / CHUNK_RECORDS)][static_cast<std::size_t>(i % CHUNK_RECORDS)];
    }
    // Drops every record and frees the chunks.
    void Clear();
    // Bytes of the chunks held (what the records cost in memory).
    std::size_t GetBytesInUse() const;

private:
    std::vector<std::unique_ptr<ReplayRecord[]>> m_kChunks;
    int m_iCount = 0;
    int m_iCapacity = 0;
};
