// The type record every engine class keeps: its class name and its base class's record.
#pragma once

// One static record per engine class. Records are constant-initialised (a name literal and
// the address of the base's record), so they exist before any registration or object.
class NiTypeRecord {
public:
    constexpr NiTypeRecord(const char* pcClassName, const NiTypeRecord* pkBase)
        : m_pcClassName(pcClassName), m_pkBase(pkBase) {}

    NiTypeRecord(const NiTypeRecord&) = delete;
    NiTypeRecord& operator=(const NiTypeRecord&) = delete;

    // The name under which the class is registered and written in scene files.
    const char* GetClassName() const { return m_pcClassName; }
    // The base class's record; null for NiObject.
    const NiTypeRecord* GetBase() const { return m_pkBase; }

    // True when this record is pkRecord or derives from it (pointer comparison up the chain).
    bool DerivesFrom(const NiTypeRecord* pkRecord) const {
        for (const NiTypeRecord* p = this; p; p = p->m_pkBase) {
            if (p == pkRecord) return true;
        }
        return false;
    }

private:
    const char* m_pcClassName;
    const NiTypeRecord* m_pkBase;
};
