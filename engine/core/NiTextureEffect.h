// NiTextureEffect: the dynamic effect that lays a texture over the subtrees it reaches
// (projected light or shadow, environment or fog map) with coordinates generated from a
// projection it carries into world space on every world update.
#pragma once

#include <cstdint>

#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiMat3.h"
#include "engine/core/NiPlaneEq.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiVec3.h"

class NiTextureEffect : public NiDynamicEffect {
    NI_DECLARE_CLASS(NiTextureEffect)
    NI_DECLARE_CREATE_FUNCTION
public:
    // How texture coordinates are generated.
    enum CoordGenType : uint32_t { WORLD_PARALLEL = 0, WORLD_PERSPECTIVE = 1, SPHERE_MAP = 2 };

    // Identity projections, no image, FILTER_NEAREST, WRAP_S_WRAP_T, PROJECTED_LIGHT,
    // WORLD_PARALLEL, plane off with normal (1, 0, 0) and constant 0, m_sK -75.
    NiTextureEffect();
    // Tells every renderer to forget the effect, then releases the image.
    ~NiTextureEffect() override;

    int GetDynamicEffectKind() const override { return TEXTURE_EFFECT; }
    int GetEffectTextureMode() const override { return static_cast<int>(m_eTextureMode); }

    NiImage* GetImage() const { return m_spImage; }
    void SetImage(NiImage* pkImage) { m_spImage = pkImage; }

    // The AV object's world transform, then ComputeWorldProjection.
    void UpdateWorldTransform() override;
    // worldProjMat, worldProjTrans and worldPlane from the model values and the world
    // transform; revision + 1. With a world scale of 0 (or not finite) the non-sphere
    // projection has no inverse and would fill the matrix with inf and NaN: it keeps its
    // previous world values instead.
    void ComputeWorldProjection();

    NiObject* CreateCopy() override;
    // Record after the effect's: projection matrix (9 f32), translation (3 f32), filter,
    // clamp, texture mode, coordinate mode (u32 each); from "3.03" the image id, the
    // plane switch (u8) and the plane (4 f32); from "3.04" m_sL, m_sK (i16), flagA,
    // flagB (u8). Writing always emits every field.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The effect's equality and every model field; the image and world values are not
    // compared.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    void CopyMembers(NiTextureEffect* pkCopy);

    // Model values (plain data; they reach the world values at the next world update).
    NiMat3 m_modelProjMat = NiMat3::Identity;
    NiVec3 m_modelProjTrans;
    uint32_t m_eFilter = NiTextureModeProperty::FILTER_NEAREST;
    uint32_t m_eClamp = NiTextureModeProperty::WRAP_S_WRAP_T;
    uint32_t m_eTextureMode = PROJECTED_LIGHT;
    uint32_t m_eCoordMode = WORLD_PARALLEL;
    // The stored byte: any non-zero value switches the plane on, and it is copied,
    // compared and written back as read.
    uint8_t m_bPlaneEnable = 0;
    NiPlaneEq m_modelPlane{NiVec3(1.0f, 0.0f, 0.0f), 0.0f};
    int16_t m_sL = NiTextureModeProperty::DEFAULT_L;
    int16_t m_sK = NiTextureModeProperty::DEFAULT_K;
    uint8_t flagA = 0;
    uint8_t flagB = 0;

    // World values (derived).
    NiMat3 worldProjMat = NiMat3::Identity;
    NiVec3 worldProjTrans;
    NiPlaneEq worldPlane{NiVec3(1.0f, 0.0f, 0.0f), 0.0f};

private:
    NiRef<NiImage> m_spImage;
};
