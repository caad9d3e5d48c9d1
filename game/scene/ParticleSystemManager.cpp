// The particle-system list, the shared clock, the ".psys" file reader and the named
// constants of particle files.
#include "game/scene/ParticleSystemManager.h"

#include "game/scene/ParticleSystemFactory.h"
#include "game/shell/GlobalScriptManager.h"
#include "platform/win32/Crt.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const ParticleConstant s_akConstants[] = {
    {"YES", 1}, {"NO", 0}, {"DEFAULT", -1},
    {"ALPHA_ONE", 0}, {"ALPHA_ZERO", 1}, {"ALPHA_SRCCOLOR", 2}, {"ALPHA_INVSRCCOLOR", 3},
    {"ALPHA_DESTCOLOR", 4}, {"ALPHA_INVDESTCOLOR", 5}, {"ALPHA_SRCALPHA", 6},
    {"ALPHA_INVSRCALPHA", 7}, {"ALPHA_DESTALPHA", 8}, {"ALPHA_INVDESTALPHA", 9},
    {"ALPHA_SRCALPHASAT", 10},
    {"TEST_ALWAYS", 0}, {"TEST_LESS", 1}, {"TEST_EQUAL", 2}, {"TEST_LESSEQUAL", 3},
    {"TEST_GREATER", 4}, {"TEST_NOTEQUAL", 5}, {"TEST_GREATEREQUAL", 6}, {"TEST_NEVER", 7},
    {"APPLY_REPLACE", 0}, {"APPLY_DECAL", 1}, {"APPLY_MODULATE", 2},
    {"FILTER_NEAREST", 0}, {"FILTER_BILERP", 1}, {"FILTER_TRILERP", 2},
    {"FILTER_NEAREST_MIPNEAREST", 3}, {"FILTER_NEAREST_MIPLERP", 4},
    {"FILTER_BILERP_MIPNEAREST", 5},
    {"SOURCE_IGNORE", 0}, {"SOURCE_EMISSIVE", 1}, {"SOURCE_AMB_DIFF", 2},
    {"LIGHTING_E", 0}, {"LIGHTING_E_A_D", 1},
    {"POINT", 0}, {"LINE", 1}, {"CONNECTED_LINE", 2}, {"QUAD", 3}, {"QUAD_2SIDED", 4},
    {"BILLBOARD", 5}, {"EMITTER", 7},
};
constexpr int CONSTANT_COUNT = static_cast<int>(sizeof(s_akConstants) / sizeof(s_akConstants[0]));

// The script variables bind to these (the manager's constants stay read-only).
int s_aiConstantValues[CONSTANT_COUNT];

} // namespace

const ParticleConstant* GetParticleConstants(int& riCount)
{
    riCount = CONSTANT_COUNT;
    return s_akConstants;
}

ParticleSystemManager::~ParticleSystemManager()
{
    Clear();
    RemoveConstants();
}

ParticleSystemManager& ParticleSystemManager::Get()
{
    // The script manager that holds the constants is built first, so it outlives this
    // manager, whose destruction at program exit removes them from it.
    GetGlobalScriptManager();
    static ParticleSystemManager s_kManager;
    return s_kManager;
}

void ParticleSystemManager::Init(NiNode* pkRoot)
{
    m_kClock.m_fStep = -m_kClock.m_fTime;
    m_kClock.m_fTime = 0.0f;
    m_spRoot = pkRoot;
    if (m_bConstants)
        return;
    GlobalScriptManager* pkScript = GetGlobalScriptManager();
    for (int i = 0; i < CONSTANT_COUNT; ++i) {
        s_aiConstantValues[i] = s_akConstants[i].m_iValue;
        pkScript->AddProperty(s_akConstants[i].m_pcName,
                              ScriptBinding::BindInt(&s_aiConstantValues[i]));
    }
    m_bConstants = true;
}

void ParticleSystemManager::RemoveConstants()
{
    if (!m_bConstants)
        return;
    GlobalScriptManager* pkScript = GetGlobalScriptManager();
    for (int i = 0; i < CONSTANT_COUNT; ++i)
        pkScript->RemoveProperty(s_akConstants[i].m_pcName);
    m_bConstants = false;
}

BaseParticleSystem* ParticleSystemManager::LoadFile(const char* pcPath, int& riCount)
{
    riCount = 0;
    if (!CanOpenFile(pcPath))
        return nullptr;
    m_pFirstLoaded = nullptr;
    m_iLoadedCount = 0;
    Anything::LoadFile(pcPath, false);
    riCount = m_iLoadedCount;
    return m_pFirstLoaded;
}

bool ParticleSystemManager::LoadBlock(TextFileReader& kReader)
{
    return ReadBlocks(kReader);
}

bool ParticleSystemManager::ReadBlocks(TextFileReader& kReader)
{
    bool bResult = true;
    std::string kLine;
    while (!kReader.AtEnd()) {
        kReader.ReadLine(kLine);
        size_t uiStart = kLine.find_first_not_of(" \t");
        if (uiStart == std::string::npos || kLine.size() - uiStart < 4 ||
            _strnicmp(kLine.c_str() + uiStart, "NEW ", 4) != 0)
            continue;
        // The class name is the rest of the line as written, blanks included.
        const std::string kClassName = kLine.substr(uiStart + 4);
        ParticleSystemCreator pfnCreate = ParticleSystemFactory::Get().Find(kClassName);
        if (!pfnCreate)
            continue;
        std::unique_ptr<BaseParticleSystem> pkSystem(pfnCreate(*this));
        if (!pkSystem)
            continue;
        if (!pkSystem->Anything::LoadBlock(kReader)) {
            bResult = false;
            continue;
        }
        BaseParticleSystem* pkLoaded = pkSystem.release();
        Add(pkLoaded);
        if (!pkLoaded->FinishLoad()) {
            Remove(pkLoaded);
            continue;
        }
        if (!m_pFirstLoaded)
            m_pFirstLoaded = pkLoaded;
        ++m_iLoadedCount;
    }
    return bResult;
}

void ParticleSystemManager::UpdateAll(float fTime)
{
    m_kClock.m_fStep = fTime - m_kClock.m_fTime;
    m_kClock.m_fTime = fTime;
    BaseParticleSystem* pkSystem = m_pHead;
    while (pkSystem) {
        pkSystem->Update(fTime);
        BaseParticleSystem* pkNext = pkSystem->m_pNextSystem;
        if (pkSystem->m_iAutoDestroy && pkSystem->GetLiveCount() == 0)
            Remove(pkSystem);
        pkSystem = pkNext;
    }
}

void ParticleSystemManager::Add(BaseParticleSystem* pkSystem)
{
    if (!pkSystem || pkSystem->m_bInList)
        return;
    pkSystem->m_pPreviousSystem = nullptr;
    pkSystem->m_pNextSystem = m_pHead;
    if (m_pHead)
        m_pHead->m_pPreviousSystem = pkSystem;
    m_pHead = pkSystem;
    pkSystem->m_bInList = true;
    ++m_uiCount;
}

void ParticleSystemManager::Unlink(BaseParticleSystem* pkSystem)
{
    if (!pkSystem || !pkSystem->m_bInList)
        return;
    if (pkSystem->m_pPreviousSystem)
        pkSystem->m_pPreviousSystem->m_pNextSystem = pkSystem->m_pNextSystem;
    else
        m_pHead = pkSystem->m_pNextSystem;
    if (pkSystem->m_pNextSystem)
        pkSystem->m_pNextSystem->m_pPreviousSystem = pkSystem->m_pPreviousSystem;
    pkSystem->m_pPreviousSystem = pkSystem->m_pNextSystem = nullptr;
    pkSystem->m_bInList = false;
    --m_uiCount;
}

void ParticleSystemManager::Remove(BaseParticleSystem* pkSystem)
{
    if (!pkSystem || !pkSystem->m_bInList)
        return;
    pkSystem->Detach();
    Unlink(pkSystem);
    // An emitter deletes its template, which may be the first system of the file being
    // read: the next system loaded is then the first.
    if (pkSystem == m_pFirstLoaded)
        m_pFirstLoaded = nullptr;
    if (pkSystem->m_iClone != 1)
        delete pkSystem;
}

void ParticleSystemManager::Clear()
{
    // The list is emptied first: deleting an emitter deletes its clones, which may be in it.
    std::vector<BaseParticleSystem*> kOwned;
    BaseParticleSystem* p = m_pHead;
    while (p) {
        BaseParticleSystem* pkNext = p->m_pNextSystem;
        p->m_pPreviousSystem = p->m_pNextSystem = nullptr;
        p->m_bInList = false;
        if (p->m_iClone != 1)
            kOwned.push_back(p);
        p = pkNext;
    }
    m_pHead = nullptr;
    m_uiCount = 0;
    for (BaseParticleSystem* pkSystem : kOwned) {
        pkSystem->Detach();
        delete pkSystem;
    }
}

BaseParticleSystem* ParticleSystemManager::FindByName(std::string_view kName)
{
    for (BaseParticleSystem* p = m_pHead; p; p = p->m_pNextSystem)
        if (p->m_kName == kName)
            return p;
    return nullptr;
}
