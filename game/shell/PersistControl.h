// PersistControl: a script object with a "name".
#pragma once

#include "game/shell/Anything.h"

class PersistControl : public Anything {
public:
    PersistControl();
    ~PersistControl() override = default;

    const char* GetName() const override;
    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;

    void SetName(std::string_view kName) { m_kName = kName; }

protected:
    std::string m_kName;
};
