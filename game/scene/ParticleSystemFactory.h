// ParticleSystemFactory: the registry of particle-system classes by name (compared without
// regard to letter case), filled with the three built-in classes on first use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class BaseParticleSystem;
class ParticleSystemManager;

using ParticleSystemCreator = BaseParticleSystem* (*)(ParticleSystemManager& kManager);

class ParticleSystemFactory {
public:
    static ParticleSystemFactory& Get();

    // Appends the class unless a class of the same name (any case) is registered.
    void Register(std::string_view kClassName, ParticleSystemCreator pfnCreate);
    // The create function of that class name (any case), or null.
    ParticleSystemCreator Find(std::string_view kClassName) const;

private:
    struct Entry {
        std::string m_kName;
        ParticleSystemCreator m_pfnCreate;
    };
    std::vector<Entry> m_kEntries;
};

// Class names and ids of the three built-in classes.
extern const char* const PARTICLE_CLASS_BASE;   // "-NotAParticleSystem-"
extern const char* const PARTICLE_CLASS_DRAWN;  // "ParticleSystem"
extern const char* const PARTICLE_CLASS_TRACE;  // "TraceParticleSystem"
enum ParticleClassId : int { PARTICLE_ID_BASE = 1, PARTICLE_ID_DRAWN = 2, PARTICLE_ID_TRACE = 3 };
