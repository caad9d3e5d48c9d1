// Registry of particle-system classes by case-insensitive name.
#include "game/scene/ParticleSystemFactory.h"

#include "platform/win32/Crt.h"

#include <string>

const char* const PARTICLE_CLASS_BASE = "-NotAParticleSystem-";
const char* const PARTICLE_CLASS_DRAWN = "ParticleSystem";
const char* const PARTICLE_CLASS_TRACE = "TraceParticleSystem";

// Registers the three built-in classes (in the file of the drawing classes).
void RegisterParticleSystemClasses(ParticleSystemFactory& kFactory);

namespace {

bool SameName(std::string_view kA, std::string_view kB)
{
    if (kA.size() != kB.size())
        return false;
    return _strnicmp(std::string(kA).c_str(), std::string(kB).c_str(), kA.size()) == 0;
}

} // namespace

ParticleSystemFactory& ParticleSystemFactory::Get()
{
    static ParticleSystemFactory* s_pkFactory = [] {
        static ParticleSystemFactory s_kFactory;
        s_kFactory.m_kEntries.reserve(25);
        RegisterParticleSystemClasses(s_kFactory);
        return &s_kFactory;
    }();
    return *s_pkFactory;
}

void ParticleSystemFactory::Register(std::string_view kClassName, ParticleSystemCreator pfnCreate)
{
    if (Find(kClassName))
        return;
    m_kEntries.push_back({std::string(kClassName), pfnCreate});
}

ParticleSystemCreator ParticleSystemFactory::Find(std::string_view kClassName) const
{
    for (const Entry& kEntry : m_kEntries)
        if (SameName(kEntry.m_kName, kClassName))
            return kEntry.m_pfnCreate;
    return nullptr;
}
