#include "game/scene/CTrackEnvironment.h"

#include "platform/win32/Crt.h"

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
