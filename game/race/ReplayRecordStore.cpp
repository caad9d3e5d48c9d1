// The replay's records in chunks.
#include "game/race/ReplayRecordStore.h"

#include <climits>
#include <new>

ReplayRecordStore::ReplayRecordStore(std::size_t uiCapBytes)
{
    std::size_t uiRecords = uiCapBytes / sizeof(ReplayRecord);
    if (uiRecords > static_cast<std::size_t>(INT_MAX))
        uiRecords = static_cast<std::size_t>(INT_MAX);
    m_iCapacity = static_cast<int>(uiRecords);
}

bool ReplayRecordStore::MakeRoom(int iCount)
{
    if (iCount < 0 || iCount > m_iCapacity - m_iCount)
        return false;
    const std::size_t uiNeeded = static_cast<std::size_t>(m_iCount + iCount);
    while (m_kChunks.size() * CHUNK_RECORDS < uiNeeded) {
        std::unique_ptr<ReplayRecord[]> pkChunk(new (std::nothrow) ReplayRecord[CHUNK_RECORDS]);
        if (!pkChunk)
            return false;
        m_kChunks.push_back(std::move(pkChunk));
    }
    return true;
}

void ReplayRecordStore::Append(const ReplayRecord& kRecord)
{
    const std::size_t uiChunk = static_cast<std::size_t>(m_iCount / CHUNK_RECORDS);
    if (uiChunk >= m_kChunks.size())
        return;
    m_kChunks[uiChunk][static_cast<std::size_t>(m_iCount % CHUNK_RECORDS)] = kRecord;
    ++m_iCount;
}

void ReplayRecordStore::Clear()
{
    m_kChunks.clear();
    m_kChunks.shrink_to_fit();
    m_iCount = 0;
}

std::size_t ReplayRecordStore::GetBytesInUse() const
{
    return m_kChunks.size() * CHUNK_RECORDS * sizeof(ReplayRecord) +
           m_kChunks.capacity() * sizeof(m_kChunks[0]);
}
