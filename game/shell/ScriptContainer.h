// ScriptContainer: a script object that owns the objects its "new" lines create.
#pragma once

#include "game/shell/Anything.h"

class ScriptContainer : public Anything {
public:
    ScriptContainer();
    ~ScriptContainer() override;

    // Itself first, then each child in order; the first hit wins.
    Anything* FindByName(std::string_view kName) override;
    void OnLoaded() override;
    void OnSceneLoaded() override;

    // Deletes each child and empties the child list.
    virtual void DeleteChildren();

    const ScriptObjectList& GetChildren() const { return m_kChildren; }
    // Appends an object made in code; the container owns it from now on.
    void AddChild(Anything* pkChild);
    // Takes the first occurrence out of the list without deleting it (the caller owns it
    // again); the others keep their order.
    void RemoveChild(Anything* pkChild);

private:
    ScriptObjectList m_kChildren;
};
