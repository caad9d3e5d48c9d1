#include "game/scene/CTrackEnvironment.h"

#include "platform/win32/Crt.h"

#include <algorithm>

CTrackEnvironment::CTrackEnvironment()
{
    AddProperty("FogDepth", ScriptBinding::BindFloat(&m_fFogDepth));
    AddProperty("FogColor", ScriptBinding::BindVec3(&m_kFogColour));
    AddProperty("FogFunc", ScriptBinding::BindInt(&m_iFogFunc));
    AddProperty("FogFactor", ScriptBinding::BindFloat(&m_fFogFactor));
    AddProperty("EnvParticleSystem", ScriptBinding::BindString(&m_kEnvParticleSystem));
    AddProperty("SoundPosition", ScriptBinding::BindVec3List(&m_kSoundPositions));
    AddProperty("SoundScale", ScriptBinding::BindFloatList(&m_kSoundScales));
    AddProperty("SoundGain", ScriptBinding::BindFloatList(&m_kSoundGains));
    AddProperty("SoundIndex", ScriptBinding::BindIntList(&m_kSoundIndices));
    AddProperty("SoundStyle", ScriptBinding::BindIntList(&m_kSoundStyles));
}

bool CTrackEnvironment::Load()
{
    m_kSoundPositions.Clear();
    m_kSoundScales.Clear();
    m_kSoundGains.Clear();
    m_kSoundIndices.Clear();
    m_kSoundStyles.Clear();
    const std::string kFile = m_kTrackPath + ".CFG";
    if (_access(kFile.c_str(), 0) != 0)
        SaveFile(kFile.c_str());
    return LoadFile(kFile.c_str(), false) == SCRIPT_FILE_OK;
}

int CTrackEnvironment::GetSoundPointCount() const
{
    return std::min({m_kSoundPositions.GetCount(), m_kSoundScales.GetCount(), m_kSoundIndices.GetCount(),
                     m_kSoundStyles.GetCount()});
}

bool CTrackEnvironment::GetSoundPoint(int iIndex, NiVec3& rkPosition, float& rfScale, int& riSampleId,
                                      int& riStyle) const
{
    if (iIndex < 0 || iIndex >= GetSoundPointCount())
        return false;
    const ScriptVec3& kAt = m_kSoundPositions[iIndex];
    rkPosition = NiVec3(kAt[0], kAt[1], kAt[2]);
    rfScale = m_kSoundScales[iIndex];
    riSampleId = m_kSoundIndices[iIndex];
    riStyle = m_kSoundStyles[iIndex];
    return true;
}
