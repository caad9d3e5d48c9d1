// PersistControl: a script object with a "name".
#include "game/shell/PersistControl.h"

PersistControl::PersistControl()
{
    AddProperty("name", ScriptBinding::BindString(&m_kName));
}

const char* PersistControl::GetName() const
{
    return m_kName.c_str();
}

const char* PersistControl::GetClassName() const
{
    return "PersistControl";
}

bool PersistControl::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "PersistControl" || Anything::IsKindOf(kClassName);
}
