// NiDynamicEffect: base of lights and texture effects: the two-sided attachment to the
// nodes whose subtrees the effect reaches, its identity, switch and change counter.
#pragma once

#include <cstdint>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiPtrListNode.h"

class NiNode;

class NiDynamicEffect : public NiAVObject {
    NI_DECLARE_CLASS(NiDynamicEffect)
public:
    // What GetDynamicEffectKind answers.
    enum EffectKind : int {
        AMBIENT_LIGHT = 0,
        DIRECTIONAL_LIGHT = 1,
        POINT_LIGHT = 2,
        SPOT_LIGHT = 3,
        TEXTURE_EFFECT = 4
    };
    // Texture modes by which effect states file a texture effect.
    enum TextureMode : int {
        PROJECTED_LIGHT = 0,
        PROJECTED_SHADOW = 1,
        ENVIRONMENT_MAP = 2,
        FOG_MAP = 3
    };

    // Switched on, a new index from NextIndex, revision 1, no affected nodes.
    NiDynamicEffect();
    // Detaches the effect from every affected node and removes it from every effect state
    // still in existence, so that nothing is left pointing at it. Concrete classes first
    // tell the renderers to forget the effect (NiRender::ForgetEffectEverywhere).
    ~NiDynamicEffect() override;

    virtual int GetDynamicEffectKind() const = 0;

    // NiRender::ForgetEffectEverywhere(pkEffect), callable from this library, which does
    // not link the renderer's: every concrete effect's destructor calls it first.
    static void ForgetInRenderers(NiDynamicEffect* pkEffect);
    // The texture mode of a texture effect; -1 for effects that are not texture effects.
    virtual int GetEffectTextureMode() const { return -1; }

    // --- Attachment. Both sides are kept consistent: attaching from either side fills
    // both lists once. Null nodes are ignored. None of these refreshes effect states.
    void AttachAffectedNode(NiNode* pkNode);
    void DetachAffectedNode(NiNode* pkNode);
    void DetachAllAffectedNodes();
    const NiPtrListNode<NiNode>& GetAffectedNodeList() const { return m_kAffectedNodes; }

    // An effect never enlarges its parent's bound.
    bool ContributesToBound() const override;

    NiObject* CreateCopy() override;
    void ReleaseCopyMap() override;
    // Record after the AV object's: u32 affected-node count and that many node ids, read
    // and ignored (the nodes attach the effect when they resolve their own links).
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The AV object's equality, then the same affected nodes position by position.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // Counter of effect indices: the next effect constructed gets this value (from 1 on;
    // it never goes back).
    static int32_t NextIndex;

    // Copied by the renderer into the texture stage of a texture effect. Not streamed.
    bool textureStageFlag = false;
    // The renderer ignores an effect that is switched off. Not streamed.
    bool switchedOn = true;
    // Unique per effect ever constructed; orders effects within effect states.
    int32_t effectIndex;
    // Raised by every change the renderer must see (world data, colours).
    uint32_t revision = 1;

protected:
    // The AV object's members and the revision (a copy keeps its own new index).
    void CopyMembers(NiDynamicEffect* pkCopy);

private:
    NiPtrListNode<NiNode> m_kAffectedNodes;
};
