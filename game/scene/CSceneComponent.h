// CSceneComponent: a part of the race scene (track, karts, sky, cameras, wheel effects)
// that the scene loads, starts, updates once per frame and unloads.
#pragma once

class CSceneComponent {
public:
    virtual void Load() {}
    virtual void Start() {}
    virtual void Unload() {}
    virtual void Spare() {}
    virtual ~CSceneComponent() = default;
    virtual void Update(float fTime) = 0;
};
