// The OpenGL device: the fixed-function pipeline of the device's states emulated with
// GLSL programs generated per state combination (and cached), plus the raster states.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/d3d7/Device.h"
#include "platform/d3d7/GlBackend.h"
#include "platform/d3d7/Magnification.h"

namespace d3d7 {
namespace {

float AsFloat(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void ColorOf(D3DCOLOR c, float out[4]) {
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

// What a generated program depends on.
// Only DWORD fields, so the bytes of a key (compared whole) hold no padding.
struct ProgramKey {
    DWORD fvf = 0;
    DWORD lighting = 0, specularEnable = 0, normalize = 0, localViewer = 0;
    DWORD flat = 0;
    DWORD diffuseSrc = 0, ambientSrc = 0, specularSrc = 0, emissiveSrc = 0;
    DWORD lightTypes[kMaxLights]{};  // 0: off
    DWORD fogTable = 0, fogVertex = 0;
    DWORD fog = 0, rangeFog = 0;
    DWORD alphaFunc = D3DCMP_ALWAYS;
    DWORD eightBitShading = 0;
    // Linear table fog whose factor is computed per vertex (see SpeedOptions::vertexFog).
    DWORD vertexFog = 0;
    struct Stage {
        DWORD cop, carg1, carg2, aop, aarg1, aarg2, tci, ttff;
        DWORD texture, key;
    } stages[kStages]{};
    DWORD stageCount = 0;

    std::string Bytes() const {
        std::string s(reinterpret_cast<const char*>(this), sizeof *this);
        return s;
    }
};

struct Program {
    GLuint id = 0;
    GLint world, view, proj, normalMat, viewport, halfPixel;
    GLint matDiffuse, matAmbient, matSpecular, matEmissive, matPower, ambient;
    GLint lightDiffuse, lightSpecular, lightAmbient, lightPos, lightDir, lightAtt, lightSpot;
    GLint fogColor, fogParams, tfactor, alphaRef;
    GLint tex[kStages], texMat[kStages], keyMask[kStages];

    // Uniform values last sent to the program (a program's uniforms are its own state, the
    // same in every context): Changed answers whether the value differs and keeps it.
    enum Slot {
        WORLD, VIEW, PROJ, NORMAL, VIEWPORT, HALF_PIXEL, MATERIAL, AMBIENT, LIGHTS, FOG_COLOR,
        FOG_PARAMS, TFACTOR, ALPHA_REF, TEX0, KEY_MASK0 = TEX0 + kStages, TEX_MAT0 = KEY_MASK0 + kStages,
        SLOT_COUNT = TEX_MAT0 + kStages
    };
    std::vector<std::uint8_t> sent[SLOT_COUNT];
    template <class T>
    bool Changed(int slot, const T& value) {
        std::vector<std::uint8_t>& last = sent[slot];
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
        if (last.size() == sizeof value && std::memcmp(last.data(), bytes, sizeof value) == 0) return false;
        last.assign(bytes, bytes + sizeof value);
        return true;
    }
};

std::unordered_map<std::string, Program>& Programs() {
    static std::unordered_map<std::string, Program> programs;
    return programs;
}

std::unordered_map<std::string, GLuint>& Samplers() {
    static std::unordered_map<std::string, GLuint> samplers;
    return samplers;
}

// Joins fragments of generated source.
std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

const char* ArgExpr(DWORD arg, bool alpha, DWORD stage, std::string& storage) {
    std::string base;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: base = "vDiffuse"; break;
    case D3DTA_CURRENT: base = stage == 0 ? "vDiffuse" : "cur"; break;
    case D3DTA_TEXTURE: base = Cat({"t", std::to_string(stage)}); break;
    case D3DTA_TFACTOR: base = "uTFactor"; break;
    case D3DTA_SPECULAR: base = "vSpecular"; break;
    default: base = "vec4(1.0)"; break;
    }
    if ((arg & D3DTA_ALPHAREPLICATE) || alpha) base = Cat({"vec4(", base, ".a)"});
    if (arg & D3DTA_COMPLEMENT) base = Cat({"(vec4(1.0) - ", base, ")"});
    storage = base;
    return storage.c_str();
}

// One combiner operation on vec4 arguments a and b.
std::string OpExpr(DWORD op, const std::string& a, const std::string& b, DWORD stage) {
    const std::string t = Cat({"t", std::to_string(stage)});
    const std::string current = stage == 0 ? "vDiffuse" : "cur";
    switch (op) {
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_SELECTARG2: return b;
    case D3DTOP_MODULATE: return Cat({a, " * ", b});
    case D3DTOP_MODULATE2X: return Cat({"2.0 * ", a, " * ", b});
    case D3DTOP_MODULATE4X: return Cat({"4.0 * ", a, " * ", b});
    case D3DTOP_ADD: return Cat({a, " + ", b});
    case D3DTOP_ADDSIGNED: return Cat({a, " + ", b, " - vec4(0.5)"});
    case D3DTOP_ADDSIGNED2X: return Cat({"2.0 * (", a, " + ", b, " - vec4(0.5))"});
    case D3DTOP_SUBTRACT: return Cat({a, " - ", b});
    case D3DTOP_ADDSMOOTH: return Cat({a, " + ", b, " - ", a, " * ", b});
    case D3DTOP_BLENDDIFFUSEALPHA: return Cat({"mix(", b, ", ", a, ", vDiffuse.a)"});
    case D3DTOP_BLENDTEXTUREALPHA: return Cat({"mix(", b, ", ", a, ", ", t, ".a)"});
    case D3DTOP_BLENDFACTORALPHA: return Cat({"mix(", b, ", ", a, ", uTFactor.a)"});
    case D3DTOP_BLENDTEXTUREALPHAPM: return Cat({a, " + ", b, " * (1.0 - ", t, ".a)"});
    case D3DTOP_BLENDCURRENTALPHA: return Cat({"mix(", b, ", ", a, ", ", current, ".a)"});
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return Cat({a, " + vec4(", a, ".a) * ", b});
    case D3DTOP_MODULATECOLOR_ADDALPHA: return Cat({a, " * ", b, " + vec4(", a, ".a)"});
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return Cat({"vec4(1.0 - ", a, ".a) * ", b, " + ", a});
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return Cat({"(vec4(1.0) - ", a, ") * ", b, " + vec4(", a, ".a)"});
    case D3DTOP_DOTPRODUCT3: return Cat({"vec4(4.0 * dot((", a, ").rgb - 0.5, (", b, ").rgb - 0.5))"});
    default: return a;  // pre-modulation and bump mapping are not offered (nor advertised)
    }
}

const char* CompareExpr(DWORD func) {
    switch (func) {
    case D3DCMP_NEVER: return "false";
    case D3DCMP_LESS: return "a < r";
    case D3DCMP_EQUAL: return "a == r";
    case D3DCMP_LESSEQUAL: return "a <= r";
    case D3DCMP_GREATER: return "a > r";
    case D3DCMP_NOTEQUAL: return "a != r";
    case D3DCMP_GREATEREQUAL: return "a >= r";
    default: return "true";
    }
}

std::string MaterialSource(DWORD src, DWORD fvf, const char* material) {
    if (src == D3DMCS_COLOR1 && (fvf & D3DFVF_DIFFUSE)) return "aDiffuse";
    if (src == D3DMCS_COLOR2 && (fvf & D3DFVF_SPECULAR)) return "aSpecular";
    return material;
}

// Whether a stage reads the texture factor (a uniform). The software rasteriser's 8-bit
// shading gets uniforms wrong (measured: a stage selecting the factor drew another colour),
// so such programs keep their clamp, which keeps them off it.
bool UsesTextureFactor(const ProgramKey& k) {
    for (DWORD i = 0; i < k.stageCount; ++i) {
        const ProgramKey::Stage& s = k.stages[i];
        if (s.cop == D3DTOP_BLENDFACTORALPHA || s.aop == D3DTOP_BLENDFACTORALPHA) return true;
        for (DWORD arg : {s.carg1, s.carg2, s.aarg1, s.aarg2})
            if ((arg & D3DTA_SELECTMASK) == D3DTA_TFACTOR) return true;
    }
    return false;
}

void GenerateSources(const ProgramKey& k, std::string& vsOut, std::string& fsOut) {
    const bool rhw = (k.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    const bool hasNormal = (k.fvf & D3DFVF_NORMAL) != 0;
    const bool hasDiffuse = (k.fvf & D3DFVF_DIFFUSE) != 0;
    const bool hasSpecular = (k.fvf & D3DFVF_SPECULAR) != 0;
    const DWORD texCount = (k.fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    const char* interp = k.flat ? "flat " : "";
    std::ostringstream vs, fs;
    vs << "#version 130\n"
          "in vec4 aPos;\nin vec3 aNormal;\nin vec4 aDiffuse;\nin vec4 aSpecular;\n";
    for (DWORD i = 0; i < 8; ++i) vs << "in vec4 aTex" << i << ";\n";
    vs << "uniform mat4 uWorld, uView, uProj;\nuniform mat3 uNormalMat;\n"
          "uniform vec4 uViewport;\nuniform vec2 uHalfPixel;\n"
          "uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive, uAmbient;\n"
          "uniform float uMatPower;\n"
          "uniform vec4 uLightDiffuse[8], uLightSpecular[8], uLightAmbient[8], uLightAtt[8];\n"
          "uniform vec3 uLightPos[8], uLightDir[8], uLightSpot[8];\n"
          "uniform vec4 uFogParams;\n"
          "uniform mat4 uTexMat[8];\n";
    vs << interp << "out vec4 vDiffuse;\n" << interp << "out vec4 vSpecular;\n"
       << "out float vFog;\nout float vEyeDepth;\n";
    for (DWORD i = 0; i < k.stageCount; ++i) vs << "out vec4 vTex" << i << ";\n";
    vs << "void main() {\n";
    const std::string diffuseIn = hasDiffuse ? "aDiffuse" : "vec4(1.0)";
    const std::string specularIn = hasSpecular ? "aSpecular" : "vec4(0.0)";
    if (rhw) {
        vs << "  float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;\n"
              "  vec2 ndc = (aPos.xy + 0.5 - uViewport.xy) / uViewport.zw * 2.0 - 1.0;\n"
              "  gl_Position = vec4(ndc * w, aPos.z * w, w);\n"
              "  vec3 P = vec3(aPos.xy, w);\n  vec3 N = vec3(0.0, 0.0, 0.0);\n"
              "  vEyeDepth = w;\n";
        vs << "  vDiffuse = " << diffuseIn << ";\n  vSpecular = " << specularIn << ";\n";
        vs << "  vFog = " << (hasSpecular ? "aSpecular.a" : "1.0") << ";\n";
    } else {
        vs << "  vec4 pe = uView * (uWorld * vec4(aPos.xyz, 1.0));\n"
              "  vec4 clip = uProj * pe;\n"
              // Rows run top-down in our targets and pixel centres sit on whole numbers.
              "  gl_Position = vec4(clip.x + clip.w * uHalfPixel.x, -clip.y + clip.w * uHalfPixel.y, clip.z, clip.w);\n"
              "  vec3 P = pe.xyz;\n";
        vs << "  vec3 N = " << (hasNormal ? "uNormalMat * aNormal" : "vec3(0.0)") << ";\n";
        if (k.normalize && hasNormal) vs << "  if (dot(N, N) > 0.0) N = normalize(N);\n";
        vs << "  vEyeDepth = pe.z;\n";
        if (k.lighting) {
            const std::string dS = MaterialSource(k.diffuseSrc, k.fvf, "uMatDiffuse");
            const std::string aS = MaterialSource(k.ambientSrc, k.fvf, "uMatAmbient");
            const std::string sS = MaterialSource(k.specularSrc, k.fvf, "uMatSpecular");
            const std::string eS = MaterialSource(k.emissiveSrc, k.fvf, "uMatEmissive");
            vs << "  vec3 amb = vec3(0.0), dif = vec3(0.0), spe = vec3(0.0);\n"
                  "  vec3 V = "
               << (k.localViewer ? "normalize(-P)" : "vec3(0.0, 0.0, -1.0)") << ";\n";
            for (DWORD i = 0; i < kMaxLights; ++i) {
                const DWORD type = k.lightTypes[i];
                if (!type) continue;
                vs << "  {\n    vec3 L; float att = 1.0; float spot = 1.0;\n";
                if (type == D3DLIGHT_DIRECTIONAL) {
                    vs << "    L = -uLightDir[" << i << "];\n";
                } else {
                    vs << "    vec3 d = uLightPos[" << i << "] - P; float dist = length(d);\n"
                       << "    L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);\n"
                       << "    vec4 A = uLightAtt[" << i << "];\n"
                       << "    float den = A.x + A.y * dist + A.z * dist * dist;\n"
                       << "    att = dist > A.w ? 0.0 : (den > 0.0 ? 1.0 / den : 1.0);\n";
                    if (type == D3DLIGHT_SPOT)
                        vs << "    vec3 S = uLightSpot[" << i << "];\n"
                           << "    float rho = dot(-L, uLightDir[" << i << "]);\n"
                           << "    spot = rho > S.x ? 1.0 : (rho <= S.y ? 0.0 : pow(max((rho - S.y) / max(S.x - S.y, 1e-6), 0.0), S.z));\n";
                }
                vs << "    float f = att * spot;\n"
                   << "    amb += uLightAmbient[" << i << "].rgb * f;\n"
                   << "    float nl = max(dot(N, L), 0.0);\n"
                   << "    dif += uLightDiffuse[" << i << "].rgb * nl * f;\n";
                if (k.specularEnable)
                    vs << "    if (nl > 0.0) { vec3 H = normalize(L + V);\n"
                       << "      spe += uLightSpecular[" << i << "].rgb * pow(max(dot(N, H), 0.0), uMatPower) * f; }\n";
                vs << "  }\n";
            }
            vs << "  vDiffuse = vec4(clamp(uAmbient.rgb * " << aS << ".rgb + amb * " << aS << ".rgb + dif * "
               << dS << ".rgb + " << eS << ".rgb, 0.0, 1.0), " << dS << ".a);\n";
            vs << "  vSpecular = vec4(clamp(spe * " << sS << ".rgb, 0.0, 1.0), "
               << (hasSpecular ? "aSpecular.a" : "1.0") << ");\n";
        } else {
            vs << "  vDiffuse = " << diffuseIn << ";\n  vSpecular = " << specularIn << ";\n";
        }
        // Vertex fog (used only when the table mode is off).
        if (k.fog && k.fogTable == D3DFOG_NONE && k.fogVertex != D3DFOG_NONE) {
            vs << "  float fd = " << (k.rangeFog ? "length(pe.xyz)" : "abs(pe.z)") << ";\n";
            if (k.fogVertex == D3DFOG_LINEAR)
                vs << "  vFog = clamp((uFogParams.y - fd) / max(uFogParams.y - uFogParams.x, 1e-6), 0.0, 1.0);\n";
            else if (k.fogVertex == D3DFOG_EXP)
                vs << "  vFog = clamp(exp(-uFogParams.z * fd), 0.0, 1.0);\n";
            else
                vs << "  vFog = clamp(exp(-(uFogParams.z * fd) * (uFogParams.z * fd)), 0.0, 1.0);\n";
        } else if (k.vertexFog) {
            // Affine in the eye depth, so interpolated across the triangle it is the factor
            // of each pixel's own depth; clamped per pixel.
            vs << "  vFog = (uFogParams.y - pe.z) / max(uFogParams.y - uFogParams.x, 1e-6);\n";
        } else {
            vs << "  vFog = " << (hasSpecular ? "aSpecular.a" : "1.0") << ";\n";
        }
    }
    // Texture coordinates of each stage.
    for (DWORD i = 0; i < k.stageCount; ++i) {
        const ProgramKey::Stage& s = k.stages[i];
        const DWORD set = s.tci & 0xFFFF, gen = s.tci & 0xFFFF0000u;
        vs << "  {\n    vec4 tc;\n";
        if (gen == D3DTSS_TCI_CAMERASPACENORMAL) {
            vs << "    tc = vec4(N, 1.0);\n";
        } else if (gen == D3DTSS_TCI_CAMERASPACEPOSITION) {
            vs << "    tc = vec4(P, 1.0);\n";
        } else if (gen == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR) {
            vs << "    vec3 E = " << (k.localViewer ? "normalize(-P)" : "vec3(0.0, 0.0, -1.0)") << ";\n"
               << "    tc = vec4(2.0 * dot(E, N) * N - E, 1.0);\n";
        } else if (set < texCount) {
            const DWORD n = FvfTexCoordComponents(k.fvf, set);
            // Missing components: 1 right after the given ones, 0 beyond.
            if (n == 1) vs << "    tc = vec4(aTex" << set << ".x, 1.0, 0.0, 0.0);\n";
            if (n == 2) vs << "    tc = vec4(aTex" << set << ".xy, 1.0, 0.0);\n";
            if (n == 3) vs << "    tc = vec4(aTex" << set << ".xyz, 1.0);\n";
            if (n == 4) vs << "    tc = aTex" << set << ";\n";
        } else {
            vs << "    tc = vec4(0.0);\n";
        }
        if ((s.ttff & 0xFF) != D3DTTFF_DISABLE) vs << "    tc = uTexMat[" << i << "] * tc;\n";
        vs << "    vTex" << i << " = tc;\n  }\n";
    }
    vs << "}\n";

    fs << "#version 130\n"
       << interp << "in vec4 vDiffuse;\n" << interp << "in vec4 vSpecular;\n"
       << "in float vFog;\nin float vEyeDepth;\nout vec4 oColor;\n"
          "uniform vec4 uTFactor;\nuniform vec3 uFogColor;\nuniform vec4 uFogParams;\n"
          "uniform float uAlphaRef;\n";
    for (DWORD i = 0; i < k.stageCount; ++i)
        fs << "in vec4 vTex" << i << ";\nuniform sampler2D uTex" << i << ";\nuniform sampler2D uKeyMask" << i << ";\n";
    fs << "void main() {\n  vec4 cur = vDiffuse;\n";
    for (DWORD i = 0; i < k.stageCount; ++i) {
        const ProgramKey::Stage& s = k.stages[i];
        const DWORD count = s.ttff & 0xFF;
        std::string uv = "vTex" + std::to_string(i) + ".xy";
        if ((s.ttff & D3DTTFF_PROJECTED) && count >= 2) {
            const char comp = "xyzw"[count - 1];
            uv = "(vTex" + std::to_string(i) + ".xy / vTex" + std::to_string(i) + "." + comp + ")";
        }
        if (s.texture)
            fs << "  vec4 t" << i << " = texture(uTex" << i << ", " << uv << ");\n";
        else
            fs << "  vec4 t" << i << " = vec4(1.0);\n";
        // The key is tested per texel before filtering: the mask, filtered like the
        // texture, is above 0 wherever a keyed texel takes part in the sample.
        if (s.key)
            fs << "  if (texture(uKeyMask" << i << ", " << uv << ").r > 0.0) discard;\n";
        std::string a1, a2, b1, b2;
        const std::string c = OpExpr(s.cop, ArgExpr(s.carg1, false, i, a1), ArgExpr(s.carg2, false, i, a2), i);
        std::string alpha;
        if (s.aop == D3DTOP_DISABLE)
            alpha = i == 0 ? "vDiffuse.a" : "cur.a";
        else
            alpha = "(" + OpExpr(s.aop, ArgExpr(s.aarg1, true, i, b1), ArgExpr(s.aarg2, true, i, b2), i) + ").a";
        // Products and selections of values in 0..1 stay there; the last stage's result then
        // needs no clamp (the colour's write clamps it), which keeps simple shaders simple.
        auto bounded = [](DWORD op) {
            return op == D3DTOP_MODULATE || op == D3DTOP_SELECTARG1 || op == D3DTOP_SELECTARG2 || op == D3DTOP_DISABLE;
        };
        // A fogged stage mixes its result with the fog colour by a clamped factor, which
        // stays in 0..1 as well (the program keeps a clamp, that of the factor).
        const bool unclamped =
            i + 1 == k.stageCount && !k.specularEnable && k.alphaFunc == D3DCMP_ALWAYS && bounded(s.cop) &&
            bounded(s.aop) &&
            (k.vertexFog || (k.eightBitShading && !k.fog && !UsesTextureFactor(k)));
        if (unclamped)
            fs << "  cur = vec4((" << c << ").rgb, " << alpha << ");\n";
        else
            fs << "  cur = clamp(vec4((" << c << ").rgb, " << alpha << "), 0.0, 1.0);\n";
    }
    if (k.specularEnable) fs << "  cur.rgb = clamp(cur.rgb + vSpecular.rgb, 0.0, 1.0);\n";
    if (k.fog) {
        if (k.vertexFog) {
            fs << "  cur.rgb = mix(uFogColor, cur.rgb, clamp(vFog, 0.0, 1.0));\n";
        } else if (k.fogTable != D3DFOG_NONE) {
            fs << "  float fd = abs(vEyeDepth);\n  float f;\n";
            if (k.fogTable == D3DFOG_LINEAR)
                fs << "  f = (uFogParams.y - fd) / max(uFogParams.y - uFogParams.x, 1e-6);\n";
            else if (k.fogTable == D3DFOG_EXP)
                fs << "  f = exp(-uFogParams.z * fd);\n";
            else
                fs << "  f = exp(-(uFogParams.z * fd) * (uFogParams.z * fd));\n";
            fs << "  cur.rgb = mix(uFogColor, cur.rgb, clamp(f, 0.0, 1.0));\n";
        } else {
            fs << "  cur.rgb = mix(uFogColor, cur.rgb, clamp(vFog, 0.0, 1.0));\n";
        }
    }
    if (k.alphaFunc != D3DCMP_ALWAYS)
        fs << "  { float a = floor(cur.a * 255.0 + 0.5); float r = uAlphaRef; if (!(" << CompareExpr(k.alphaFunc)
           << ")) discard; }\n";
    fs << "  oColor = cur;\n}\n";
    vsOut = vs.str();
    fsOut = fs.str();
}

Program* GetProgram(const ProgramKey& key) {
    auto& programs = Programs();
    const std::string bytes = key.Bytes();
    auto it = programs.find(bytes);
    if (it != programs.end()) return it->second.id ? &it->second : nullptr;
    std::string vs, fs;
    GenerateSources(key, vs, fs);
    Program p;
    GLuint id = glCreateProgram();
    auto compile = [](GLenum type, const std::string& src) {
        GLuint sh = glCreateShader(type);
        const char* text = src.c_str();
        glShaderSource(sh, 1, &text, nullptr);
        glCompileShader(sh);
        GLint ok = 0;
        glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[4096];
            glGetShaderInfoLog(sh, sizeof log, nullptr, log);
            std::fprintf(stderr, "d3d7: generated shader failed:\n%s\n%s\n", log, src.c_str());
        }
        return sh;
    };
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(id, v);
    glAttachShader(id, f);
    const char* attribs[] = {"aPos", "aNormal", "aDiffuse", "aSpecular", "aTex0", "aTex1",
                             "aTex2", "aTex3", "aTex4", "aTex5", "aTex6", "aTex7"};
    for (GLuint i = 0; i < 12; ++i) glBindAttribLocation(id, i, attribs[i]);
    glBindFragDataLocation(id, 0, "oColor");
    glLinkProgram(id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        std::fprintf(stderr, "d3d7: generated program failed to link:\n%s\n", log);
        glDeleteProgram(id);
        programs[bytes] = Program{};
        return nullptr;
    }
    p.id = id;
    auto loc = [id](const char* n) { return glGetUniformLocation(id, n); };
    p.world = loc("uWorld");
    p.view = loc("uView");
    p.proj = loc("uProj");
    p.normalMat = loc("uNormalMat");
    p.viewport = loc("uViewport");
    p.halfPixel = loc("uHalfPixel");
    p.matDiffuse = loc("uMatDiffuse");
    p.matAmbient = loc("uMatAmbient");
    p.matSpecular = loc("uMatSpecular");
    p.matEmissive = loc("uMatEmissive");
    p.matPower = loc("uMatPower");
    p.ambient = loc("uAmbient");
    p.lightDiffuse = loc("uLightDiffuse");
    p.lightSpecular = loc("uLightSpecular");
    p.lightAmbient = loc("uLightAmbient");
    p.lightPos = loc("uLightPos");
    p.lightDir = loc("uLightDir");
    p.lightAtt = loc("uLightAtt");
    p.lightSpot = loc("uLightSpot");
    p.fogColor = loc("uFogColor");
    p.fogParams = loc("uFogParams");
    p.tfactor = loc("uTFactor");
    p.alphaRef = loc("uAlphaRef");
    for (DWORD i = 0; i < kStages; ++i) {
        p.tex[i] = loc(("uTex" + std::to_string(i)).c_str());
        p.texMat[i] = loc(("uTexMat[" + std::to_string(i) + "]").c_str());
        p.keyMask[i] = loc(("uKeyMask" + std::to_string(i)).c_str());
    }
    return &(programs[bytes] = p);
}

GLenum CompareGl(DWORD f) {
    switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLenum BlendGl(DWORD b, bool& bothSrc, bool& bothInv) {
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BOTHSRCALPHA: bothSrc = true; return GL_SRC_ALPHA;
    case D3DBLEND_BOTHINVSRCALPHA: bothInv = true; return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ONE;
    }
}

GLenum StencilOpGl(DWORD op) {
    switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLenum AddressGl(DWORD a) {
    switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

GLuint SamplerFor(const DWORD* t, int levels) {
    const DWORD mip = levels > 1 ? t[D3DTSS_MIPFILTER] : DWORD(D3DTFP_NONE);
    const DWORD parts[] = {t[D3DTSS_MINFILTER],   t[D3DTSS_MAGFILTER],     mip,
                           t[D3DTSS_ADDRESSU],    t[D3DTSS_ADDRESSV],      t[D3DTSS_MIPMAPLODBIAS],
                           t[D3DTSS_MAXMIPLEVEL], t[D3DTSS_BORDERCOLOR]};
    const std::string key(reinterpret_cast<const char*>(parts), sizeof parts);
    auto& samplers = Samplers();
    auto it = samplers.find(key);
    if (it != samplers.end()) return it->second;
    GLuint s;
    glGenSamplers(1, &s);
    const bool linMin = t[D3DTSS_MINFILTER] == D3DTFN_LINEAR || t[D3DTSS_MINFILTER] == D3DTFN_ANISOTROPIC;
    GLenum minf = linMin ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTFP_POINT) minf = linMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == D3DTFP_LINEAR) minf = linMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GLint(minf));
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, t[D3DTSS_MAGFILTER] == D3DTFG_POINT ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GLint(AddressGl(t[D3DTSS_ADDRESSU])));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GLint(AddressGl(t[D3DTSS_ADDRESSV])));
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, AsFloat(t[D3DTSS_MIPMAPLODBIAS]));
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, float(t[D3DTSS_MAXMIPLEVEL]));
    float border[4];
    ColorOf(t[D3DTSS_BORDERCOLOR], border);
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
    samplers[key] = s;
    return s;
}

// Inverse transpose of the upper 3 x 3 of a row-vector matrix, in GL layout.
void NormalMatrix(const D3DMATRIX& m, float out[9]) {
    const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, i = m._33;
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    const float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    float det = a * A + b * B + c * C;
    if (std::fabs(det) < 1e-20f) det = 1.0f;
    // The inverse is the adjugate over det; its transpose is the cofactor matrix.
    // For row vectors n' = n * (M^-1)^T, laid out so that GLSL's mat * v computes it.
    const float cof[9] = {A, B, C, D, E, F, G, H, I};
    for (int k = 0; k < 9; ++k) out[k] = cof[k] / det;
}

class GlDevice final : public Device {
public:
    GlDevice(Direct3D* d3d, REFIID guid, Surface* target) : Device(d3d, guid, target, false) {}

    HRESULT EndScene() override {
        D3D7_LOCK;
        const HRESULT hr = Device::EndScene();
        if (gl::EnsureContext()) gl::EndWork(!GetSpeedOptions().sceneEndWithoutFlush);
        return hr;
    }

protected:
    HRESULT DoClear(const std::vector<RECT>& rects, DWORD flags, D3DCOLOR color, float z,
                    DWORD stencil) override {
        if (!gl::EnsureContext()) return DDERR_GENERIC;
        bool whole = false;
        for (const RECT& r : rects) whole = whole || m_target->Covers(r);
        if (flags & D3DCLEAR_TARGET) m_target->BeforeGlWrite(whole);
        Surface* zs = m_target->AttachedZ();
        if (zs && GetSpeedOptions().attachDepthOnUse) {
            const DWORD zFlags = flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
            if (zFlags && whole && zs->Width() == m_target->Width() && zs->Height() == m_target->Height()) {
                // Held until the buffer is used; the colour keeps the framebuffer as it is.
                gl::HoldDepthClear(*zs, (zFlags & D3DCLEAR_ZBUFFER ? GL_DEPTH_BUFFER_BIT : 0) |
                                           (zFlags & D3DCLEAR_STENCIL ? GL_STENCIL_BUFFER_BIT : 0),
                                   double(z), GLint(stencil & 0xFF));
                flags &= ~zFlags;
                if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;
            } else if (zFlags) {
                gl::SendHeldClear(*m_target, *zs);
            }
            if (!(flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !gl::DepthAttached(*zs)) zs = nullptr;
        }
        gl::BindTarget(*m_target, zs);
        if (flags & D3DCLEAR_TARGET) m_target->MarkDrawn();
        GLbitfield mask = 0;
        if (flags & D3DCLEAR_TARGET) {
            float c[4];
            ColorOf(color, c);
            glClearColor(c[0], c[1], c[2], c[3]);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & D3DCLEAR_ZBUFFER) {
            glClearDepth(z);
            glDepthMask(GL_TRUE);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (flags & D3DCLEAR_STENCIL) {
            glClearStencil(GLint(stencil & 0xFF));
            glStencilMask(0xFF);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        glEnable(GL_SCISSOR_TEST);
        for (const RECT& r : rects) {
            glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
            glClear(mask);
        }
        glDisable(GL_SCISSOR_TEST);
        gl::EndWork();
        return D3D_OK;
    }

    HRESULT DoDraw(const DrawCall& call) override {
        if (!gl::EnsureContext()) return DDERR_GENERIC;
        const bool rhw = (call.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        // Program key.
        ProgramKey k;
        k.fvf = call.fvf;
        k.lighting = m_rs[D3DRENDERSTATE_LIGHTING] && !rhw;
        k.specularEnable = m_rs[D3DRENDERSTATE_SPECULARENABLE] != 0;
        k.normalize = m_rs[D3DRENDERSTATE_NORMALIZENORMALS] != 0;
        k.localViewer = m_rs[D3DRENDERSTATE_LOCALVIEWER] != 0;
        k.flat = m_rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT;
        const bool colorVertex = m_rs[D3DRENDERSTATE_COLORVERTEX] != 0;
        k.diffuseSrc = colorVertex ? m_rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE] : D3DMCS_MATERIAL;
        k.ambientSrc = colorVertex ? m_rs[D3DRENDERSTATE_AMBIENTMATERIALSOURCE] : D3DMCS_MATERIAL;
        k.specularSrc = colorVertex ? m_rs[D3DRENDERSTATE_SPECULARMATERIALSOURCE] : D3DMCS_MATERIAL;
        k.emissiveSrc = colorVertex ? m_rs[D3DRENDERSTATE_EMISSIVEMATERIALSOURCE] : D3DMCS_MATERIAL;
        std::vector<const LightSlot*> active;
        if (k.lighting)
            for (auto& [index, slot] : m_lights)
                if (slot.enabled && active.size() < kMaxLights) {
                    k.lightTypes[active.size()] = slot.light.dltType;
                    active.push_back(&slot);
                }
        k.fog = m_rs[D3DRENDERSTATE_FOGENABLE] != 0;
        k.fogTable = k.fog ? m_rs[D3DRENDERSTATE_FOGTABLEMODE] : 0;
        k.fogVertex = k.fog ? m_rs[D3DRENDERSTATE_FOGVERTEXMODE] : 0;
        k.rangeFog = k.fog && m_rs[D3DRENDERSTATE_RANGEFOGENABLE];
        // Per vertex only where every drawn point lies in front of the eye (a perspective
        // projection: clip w is the eye depth times a positive factor), so that the eye
        // depth the pixel fog takes the absolute value of is the signed one.
        k.vertexFog = k.fog && k.fogTable == D3DFOG_LINEAR && !rhw && GetSpeedOptions().vertexFog &&
                      m_proj._14 == 0.0f && m_proj._24 == 0.0f && m_proj._44 == 0.0f && m_proj._34 > 0.0f;
        k.alphaFunc = m_rs[D3DRENDERSTATE_ALPHATESTENABLE] ? m_rs[D3DRENDERSTATE_ALPHAFUNC] : D3DCMP_ALWAYS;
        k.eightBitShading = GetSpeedOptions().eightBitShading;
        if (k.alphaFunc == D3DCMP_GREATER && GetSpeedOptions().skipIdleAlphaTest && BlendKeepsZeroAlphaAway())
            k.alphaFunc = D3DCMP_ALWAYS;
        const bool keyEnable = m_rs[D3DRENDERSTATE_COLORKEYENABLE] != 0;
        for (DWORD s = 0; s < kStages; ++s) {
            const DWORD* t = m_tss[s];
            if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE || t[D3DTSS_COLOROP] > D3DTOP_DOTPRODUCT3) break;
            ProgramKey::Stage& st = k.stages[s];
            st = ProgramKey::Stage{t[D3DTSS_COLOROP], t[D3DTSS_COLORARG1], t[D3DTSS_COLORARG2],
                                   t[D3DTSS_ALPHAOP], t[D3DTSS_ALPHAARG1], t[D3DTSS_ALPHAARG2],
                                   t[D3DTSS_TEXCOORDINDEX], t[D3DTSS_TEXTURETRANSFORMFLAGS],
                                   DWORD(m_textures[s] != nullptr),
                                   DWORD(keyEnable && m_textures[s] && m_textures[s]->HasSrcColorKey())};
            k.stageCount = s + 1;
        }
        // Consecutive draws mostly share their program: the last one is checked first.
        Program* p = m_lastProgram && std::memcmp(&m_lastKey, &k, sizeof k) == 0 ? m_lastProgram : GetProgram(k);
        if (!p) return DDERR_GENERIC;
        m_lastProgram = p;
        m_lastKey = k;

        // Uploads come first: they bind textures and end GL work of their own, which
        // forgets the draw shadow. So does bringing back a picture the target lent.
        m_target->BeforeGlWrite(false);
        for (DWORD s = 0; s < k.stageCount; ++s) {
            Surface* tex = m_textures[s];
            if (!tex) continue;
            gl::UploadTexture(*tex);
            if (k.stages[s].key) {
                const DWORD key = tex->SrcColorKey();
                const std::uint32_t rgb = ReadPixel(tex->Layout(), reinterpret_cast<const std::uint8_t*>(&key),
                                                    tex->GetPaletteObject() ? tex->GetPaletteObject()->Entries() : nullptr);
                gl::UploadKeyMask(*tex, rgb);
            }
        }

        // The z-buffer is attached for draws that test depth or stencil (its held clear
        // sent first), or always when that way of saving work is off.
        Surface* z = m_target->AttachedZ();
        if (z && GetSpeedOptions().attachDepthOnUse) {
            bool depth = false, stencil = false;
            DepthUse(depth, stencil);
            if (depth || stencil) gl::SendHeldClear(*m_target, *z);
            else z = nullptr;
        }

        // A small texture may be sampled from its cell of the atlas, with the vertices'
        // coordinates mapped there.
        gl::AtlasPlace atlas;
        DrawCall atlasCall = call;
        const bool inAtlas = AtlasDraw(call, k, atlas, atlasCall);

        // Every GL call below is skipped when the context already holds its value.
        gl::DrawShadow& sh = gl::Shadow();
        const bool known = sh.valid;
        if (!known) {
            const std::uint64_t generation = sh.generation;
            sh = gl::DrawShadow{};
            sh.generation = generation;
            sh.activeTexture = 0;
        }
        gl::BindTarget(*m_target, z);
        m_target->MarkDrawn();
        if (!known || sh.program != p->id) {
            glUseProgram(p->id);
            sh.program = p->id;
        }
        // Transforms and viewport.
        if (p->Changed(Program::WORLD, m_world))
            glUniformMatrix4fv(p->world, 1, GL_FALSE, &m_world.m[0][0]);
        if (p->Changed(Program::VIEW, m_view))
            glUniformMatrix4fv(p->view, 1, GL_FALSE, &m_view.m[0][0]);
        if (p->Changed(Program::PROJ, m_proj))
            glUniformMatrix4fv(p->proj, 1, GL_FALSE, &m_proj.m[0][0]);
        if (p->normalMat >= 0) {
            const D3DMATRIX wv = Multiply(m_world, m_view);
            float nm[9];
            NormalMatrix(wv, nm);
            if (p->Changed(Program::NORMAL, nm)) glUniformMatrix3fv(p->normalMat, 1, GL_FALSE, nm);
        }
        const D3DVIEWPORT7& vp = m_viewport;
        const GLint view[4] = {GLint(vp.dwX), GLint(vp.dwY), GLint(vp.dwWidth), GLint(vp.dwHeight)};
        if (!known || std::memcmp(sh.viewport, view, sizeof view) != 0) {
            glViewport(view[0], view[1], view[2], view[3]);
            std::memcpy(sh.viewport, view, sizeof view);
        }
        const double range[2] = {rhw ? 0.0 : double(vp.dvMinZ), rhw ? 1.0 : double(vp.dvMaxZ)};
        if (!known || sh.depthRange[0] != range[0] || sh.depthRange[1] != range[1]) {
            glDepthRange(range[0], range[1]);
            sh.depthRange[0] = range[0];
            sh.depthRange[1] = range[1];
        }
        const float viewportUniform[4] = {float(vp.dwX), float(vp.dwY), float(vp.dwWidth), float(vp.dwHeight)};
        if (p->Changed(Program::VIEWPORT, viewportUniform)) glUniform4fv(p->viewport, 1, viewportUniform);
        const float halfPixel[2] = {1.0f / float(vp.dwWidth), 1.0f / float(vp.dwHeight)};
        if (p->Changed(Program::HALF_PIXEL, halfPixel)) glUniform2fv(p->halfPixel, 1, halfPixel);
        // Material and lights.
        if (p->Changed(Program::MATERIAL, m_material)) {
            glUniform4fv(p->matDiffuse, 1, &m_material.diffuse.r);
            glUniform4fv(p->matAmbient, 1, &m_material.ambient.r);
            glUniform4fv(p->matSpecular, 1, &m_material.specular.r);
            glUniform4fv(p->matEmissive, 1, &m_material.emissive.r);
            glUniform1f(p->matPower, m_material.power);
        }
        float amb[4];
        ColorOf(m_rs[D3DRENDERSTATE_AMBIENT], amb);
        if (p->Changed(Program::AMBIENT, amb)) glUniform4fv(p->ambient, 1, amb);
        if (!active.empty()) {
            // dif, spe, am, att (4 each), pos, dir, spot (3 each) per light.
            float lights[kMaxLights * 25]{};
            float* dif = lights;
            float* spe = dif + 4 * kMaxLights;
            float* am = spe + 4 * kMaxLights;
            float* att = am + 4 * kMaxLights;
            float* pos = att + 4 * kMaxLights;
            float* dir = pos + 3 * kMaxLights;
            float* spot = dir + 3 * kMaxLights;
            for (size_t i = 0; i < active.size(); ++i) {
                const D3DLIGHT7& l = active[i]->light;
                std::memcpy(&dif[i * 4], &l.dcvDiffuse.r, 16);
                std::memcpy(&spe[i * 4], &l.dcvSpecular.r, 16);
                std::memcpy(&am[i * 4], &l.dcvAmbient.r, 16);
                att[i * 4 + 0] = l.dvAttenuation0;
                att[i * 4 + 1] = l.dvAttenuation1;
                att[i * 4 + 2] = l.dvAttenuation2;
                att[i * 4 + 3] = l.dvRange;
                // Light positions and directions are in world space; lighting runs in
                // camera space.
                const D3DVECTOR& P = l.dvPosition;
                const D3DVECTOR& D = l.dvDirection;
                for (int c = 0; c < 3; ++c) {
                    pos[i * 3 + c] = P.x * m_view.m[0][c] + P.y * m_view.m[1][c] + P.z * m_view.m[2][c] + m_view.m[3][c];
                    dir[i * 3 + c] = D.x * m_view.m[0][c] + D.y * m_view.m[1][c] + D.z * m_view.m[2][c];
                }
                const float len = std::sqrt(dir[i * 3] * dir[i * 3] + dir[i * 3 + 1] * dir[i * 3 + 1] +
                                            dir[i * 3 + 2] * dir[i * 3 + 2]);
                if (len > 0)
                    for (int c = 0; c < 3; ++c) dir[i * 3 + c] /= len;
                spot[i * 3 + 0] = std::cos(l.dvTheta * 0.5f);
                spot[i * 3 + 1] = std::cos(l.dvPhi * 0.5f);
                spot[i * 3 + 2] = l.dvFalloff;
            }
            if (p->Changed(Program::LIGHTS, lights)) {
                const GLsizei n = GLsizei(active.size());
                glUniform4fv(p->lightDiffuse, n, dif);
                glUniform4fv(p->lightSpecular, n, spe);
                glUniform4fv(p->lightAmbient, n, am);
                glUniform4fv(p->lightAtt, n, att);
                glUniform3fv(p->lightPos, n, pos);
                glUniform3fv(p->lightDir, n, dir);
                glUniform3fv(p->lightSpot, n, spot);
            }
        }
        // Fog, texture factor, alpha reference.
        float fc[4];
        ColorOf(m_rs[D3DRENDERSTATE_FOGCOLOR], fc);
        if (p->Changed(Program::FOG_COLOR, fc)) glUniform3fv(p->fogColor, 1, fc);
        const float fogParams[4] = {AsFloat(m_rs[D3DRENDERSTATE_FOGSTART]), AsFloat(m_rs[D3DRENDERSTATE_FOGEND]),
                                    AsFloat(m_rs[D3DRENDERSTATE_FOGDENSITY]), 0.0f};
        if (p->Changed(Program::FOG_PARAMS, fogParams)) glUniform4fv(p->fogParams, 1, fogParams);
        float tf[4];
        ColorOf(m_rs[D3DRENDERSTATE_TEXTUREFACTOR], tf);
        if (p->Changed(Program::TFACTOR, tf)) glUniform4fv(p->tfactor, 1, tf);
        const float alphaRef = float(m_rs[D3DRENDERSTATE_ALPHAREF] & 0xFF);
        if (p->Changed(Program::ALPHA_REF, alphaRef)) glUniform1f(p->alphaRef, alphaRef);
        // Textures: this stage's on unit s, its key mask on unit kStages + s.
        auto bindUnit = [&](GLuint unit, GLuint texture, GLuint sampler) {
            if (sh.textures[unit] != texture) {
                if (sh.activeTexture != GL_TEXTURE0 + unit) {
                    glActiveTexture(GL_TEXTURE0 + unit);
                    sh.activeTexture = GL_TEXTURE0 + unit;
                }
                glBindTexture(GL_TEXTURE_2D, texture);
                sh.textures[unit] = texture;
            }
            if (sh.samplers[unit] != sampler) {
                glBindSampler(unit, sampler);
                sh.samplers[unit] = sampler;
            }
        };
        for (DWORD s = 0; s < k.stageCount; ++s) {
            if ((k.stages[s].ttff & 0xFF) != D3DTTFF_DISABLE && p->Changed(Program::TEX_MAT0 + s, m_texMat[s]))
                glUniformMatrix4fv(p->texMat[s], 1, GL_FALSE, &m_texMat[s].m[0][0]);
            Surface* tex = m_textures[s];
            if (!tex) continue;
            int levels = tex->Gl()->levels;
            if (levels > 1 && GetSpeedOptions().magnifiedOneLevel && StageMagnified(s, call, *tex)) levels = 1;
            const GLuint sampler = m_samplers.For(s, m_tss[s], levels);
            bindUnit(s, inAtlas && s == 0 ? atlas.texture : tex->Gl()->colorTex, sampler);
            const GLint unitIndex = GLint(s);
            if (p->Changed(Program::TEX0 + s, unitIndex)) glUniform1i(p->tex[s], unitIndex);
            if (k.stages[s].key) {
                const GLint maskUnit = GLint(kStages + s);
                bindUnit(GLuint(maskUnit), tex->Gl()->keyMaskTex, sampler);
                if (p->Changed(Program::KEY_MASK0 + s, maskUnit)) glUniform1i(p->keyMask[s], maskUnit);
            }
        }
        ApplyRasterStates(sh, known);
        GLint scissor[4];
        if (TransparentBorderScissor(call, k, scissor)) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
            sh.scissorOff = false;
        }
        // The scissor above read the draw's own coordinates; GL gets the mapped ones.
        const DrawCall& source = inAtlas ? atlasCall : call;
        // Vertices: a vertex buffer's own GL copy, refilled only when its vertices changed
        // since it was made (the vertices from the first to the last this draw uses);
        // the caller's memory goes through the stream buffer. A draw without indices puts
        // its vertices there at a whole number of vertices from the start and names its
        // first vertex, so that the pointers stay as they are from one draw to the next.
        const bool steady = GetSpeedOptions().steadyVertexPointers && !source.indices;
        GLuint arrayBuffer = 0;
        size_t base = 0;
        auto stream = [&](const void* data, size_t bytes) {
            const gl::StreamSpan span = gl::StreamVertices(data, bytes, steady ? source.stride : 16);
            sh.arrayBuffer = span.buffer;
            return span;
        };
        const bool streaming = GetSpeedOptions().streamVertices;
        if (!streaming) {
            // Every change replaces the contents of a buffer of its own.
            if (source.buffer) {
                VertexBuffer::GlCopy& copy = source.buffer->Gl();
                const DWORD end = source.start + source.vertexCount;
                if (!copy.buffer) glGenBuffers(1, &copy.buffer);
                arrayBuffer = copy.buffer;
                if (copy.streamed || copy.revision != source.buffer->Revision() || copy.vertices < end) {
                    glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer);
                    sh.arrayBuffer = arrayBuffer;
                    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(source.stride) * end, source.buffer->Data(), GL_STATIC_DRAW);
                    gl::CountBufferBytes(size_t(source.stride) * end);
                    copy.revision = source.buffer->Revision();
                    copy.vertices = end;
                    copy.streamed = false;
                }
                base = size_t(source.start) * source.stride;
            } else {
                arrayBuffer = gl::Current().replaceVbo;
                glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer);
                sh.arrayBuffer = arrayBuffer;
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(source.stride) * source.vertexCount, source.vertices, GL_STREAM_DRAW);
                gl::CountBufferBytes(size_t(source.stride) * source.vertexCount);
            }
        } else if (source.buffer) {
            VertexBuffer::GlCopy& copy = source.buffer->Gl();
            const DWORD end = source.start + source.vertexCount;
            const bool current = copy.revision == source.buffer->Revision() && copy.vertices >= end;
            if (copy.streamed) {
                // A buffer whose vertices change goes through the stream ring; its span
                // there serves until it changes again or the ring moves on.
                if (!current || copy.ringGeneration != gl::Current().ringGeneration) {
                    const gl::StreamSpan span = stream(source.buffer->Data(), size_t(source.stride) * end);
                    copy.ringOffset = span.offset;
                    copy.ringGeneration = span.generation;
                    copy.revision = source.buffer->Revision();
                    copy.vertices = end;
                }
                arrayBuffer = gl::Current().ringVbo;
                base = copy.ringOffset;
            } else if (!copy.buffer) {
                // The first fill: a buffer of its own, which no queued draw reads yet.
                glGenBuffers(1, &copy.buffer);
                glBindBuffer(GL_ARRAY_BUFFER, copy.buffer);
                sh.arrayBuffer = copy.buffer;
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(source.stride) * end, source.buffer->Data(), GL_STATIC_DRAW);
                gl::CountBufferBytes(size_t(source.stride) * end);
                copy.revision = source.buffer->Revision();
                copy.vertices = end;
                arrayBuffer = copy.buffer;
            } else if (!current) {
                // Changed after its first fill: from now on it streams.
                copy.streamed = true;
                const gl::StreamSpan span = stream(source.buffer->Data(), size_t(source.stride) * end);
                copy.ringOffset = span.offset;
                copy.ringGeneration = span.generation;
                copy.revision = source.buffer->Revision();
                copy.vertices = end;
                arrayBuffer = span.buffer;
                base = copy.ringOffset;
            } else {
                arrayBuffer = copy.buffer;
            }
            base += size_t(source.start) * source.stride;
        } else {
            const gl::StreamSpan span = stream(source.vertices, size_t(source.stride) * source.vertexCount);
            arrayBuffer = span.buffer;
            base = span.offset;
        }
        GLint first = 0;
        if (steady && arrayBuffer == gl::Current().ringVbo && base % source.stride == 0) {
            first = GLint(base / source.stride);
            base = 0;
        }
        if (!known || sh.arrayBuffer != arrayBuffer) {
            glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer);
            sh.arrayBuffer = arrayBuffer;
        }
        // The pointers name offsets into the bound buffer. The stream buffer keeps its name
        // when its storage is replaced, so they stay right while the buffer, the first
        // vertex and the layout do.
        if (!sh.attribsSet || sh.attribFvf != source.fvf || sh.attribStride != source.stride ||
            sh.attribBuffer != arrayBuffer || sh.attribBase != base) {
            std::uint32_t wanted = 0;
            size_t offset = base;
            struct Pointer {
                GLuint index;
                GLint size;
                GLenum type;
                GLboolean norm;
                size_t offset;
            };
            Pointer pointers[12];
            int count = 0;
            auto attrib = [&](GLuint index, GLint size, GLenum type, GLboolean norm, size_t bytes) {
                wanted |= 1u << index;
                pointers[count++] = Pointer{index, size, type, norm, offset};
                offset += bytes;
            };
            const DWORD pos = source.fvf & D3DFVF_POSITION_MASK;
            if (pos == D3DFVF_XYZRHW) attrib(0, 4, GL_FLOAT, GL_FALSE, 16);
            else attrib(0, 3, GL_FLOAT, GL_FALSE, 12);
            if (pos >= D3DFVF_XYZB1) offset += size_t((pos - D3DFVF_XYZB1) / 2 + 1) * 4;  // blend weights unused
            if (source.fvf & D3DFVF_NORMAL) attrib(1, 3, GL_FLOAT, GL_FALSE, 12);
            if (source.fvf & D3DFVF_RESERVED1) offset += 4;
            if (source.fvf & D3DFVF_DIFFUSE) attrib(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
            if (source.fvf & D3DFVF_SPECULAR) attrib(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
            const DWORD texCount = (source.fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
            for (DWORD i = 0; i < texCount; ++i) {
                const GLint n = GLint(FvfTexCoordComponents(source.fvf, i));
                attrib(4 + i, n, GL_FLOAT, GL_FALSE, size_t(n) * 4);
            }
            // Only the arrays whose switch differs from the context's are switched. The
            // differing switches are one xor of the two sets: GCC 12.2 at -O1 and above
            // compiled the per-index test `bool(shadow bit) == on` followed by a branch on
            // `on` as a test of the shadow bit alone, which left arrays off (black quads).
            const std::uint32_t flip = sh.attribsSet ? sh.enabledAttribs ^ wanted : 0xFFFu;
            for (GLuint i = 0; i < 12; ++i) {
                if (!((flip >> i) & 1u)) continue;
                if ((wanted >> i) & 1u) glEnableVertexAttribArray(i);
                else glDisableVertexAttribArray(i);
            }
            for (int i = 0; i < count; ++i) {
                const Pointer& a = pointers[i];
                glVertexAttribPointer(a.index, a.size, a.type, a.norm, GLsizei(source.stride),
                                      reinterpret_cast<const void*>(a.offset));
            }
            sh.enabledAttribs = wanted;
            sh.attribFvf = source.fvf;
            sh.attribStride = source.stride;
            sh.attribBuffer = arrayBuffer;
            sh.attribBase = base;
            sh.attribsSet = true;
        }
        const GLenum mode = source.type == D3DPT_POINTLIST      ? GL_POINTS
                            : source.type == D3DPT_LINELIST     ? GL_LINES
                            : source.type == D3DPT_LINESTRIP    ? GL_LINE_STRIP
                            : source.type == D3DPT_TRIANGLELIST ? GL_TRIANGLES
                            : source.type == D3DPT_TRIANGLESTRIP ? GL_TRIANGLE_STRIP
                                                               : GL_TRIANGLE_FAN;
        if (source.indices) {
            const GLuint elementBuffer = gl::IndexBufferFor(source.indices, source.indexCount);
            if (!known || sh.elementBuffer != elementBuffer) {
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer);
                sh.elementBuffer = elementBuffer;
            }
            glDrawElements(mode, GLsizei(source.indexCount), GL_UNSIGNED_SHORT, nullptr);
        } else {
            glDrawArrays(mode, first, GLsizei(source.vertexCount));
        }
        sh.valid = true;
        gl::EndDrawWork();
        return D3D_OK;
    }

private:
    // Whether a stage whose texture has mipmaps reads only its first level all over the
    // draw (see DrawIsMagnified): then a sampler without mipmaps gives the same texels.
    // Only for filters alike in both directions (GL then switches at a level of detail of
    // 0) and coordinates taken as they are from the vertices.
    bool StageMagnified(DWORD s, const DrawCall& call, const Surface& tex) const {
        const DWORD* t = m_tss[s];
        const bool linearMin = t[D3DTSS_MINFILTER] == D3DTFN_LINEAR || t[D3DTSS_MINFILTER] == D3DTFN_ANISOTROPIC;
        const bool linearMag = t[D3DTSS_MAGFILTER] != D3DTFG_POINT;
        if (t[D3DTSS_MIPFILTER] == D3DTFP_NONE || linearMin != linearMag || t[D3DTSS_MAXMIPLEVEL] != 0 ||
            (t[D3DTSS_TEXCOORDINDEX] & 0xFFFF0000u) != D3DTSS_TCI_PASSTHRU ||
            t[D3DTSS_TEXTURETRANSFORMFLAGS] != D3DTTFF_DISABLE)
            return false;
        MagnificationQuery q;
        q.world = m_world;
        q.view = m_view;
        q.proj = m_proj;
        q.width = float(m_viewport.dwWidth);
        q.height = float(m_viewport.dwHeight);
        q.texCoordSet = t[D3DTSS_TEXCOORDINDEX] & 0xFFFFu;
        q.texWidth = float(tex.Width());
        q.texHeight = float(tex.Height());
        q.lodBias = AsFloat(t[D3DTSS_MIPMAPLODBIAS]);
        return DrawIsMagnified(call, q);
    }

    // Whether a fragment of alpha 0 leaves the target as it was: a source-alpha blend (source
    // times 0 plus the target times 1), with no depth or stencil written.
    bool BlendLeavesZeroAlphaAsItWas() const {
        if (!m_rs[D3DRENDERSTATE_ALPHABLENDENABLE]) return false;
        bool bothSrc = false, bothInv = false;
        GLenum src = BlendGl(m_rs[D3DRENDERSTATE_SRCBLEND], bothSrc, bothInv);
        GLenum dst = BlendGl(m_rs[D3DRENDERSTATE_DESTBLEND], bothSrc, bothInv);
        if (bothSrc) { src = GL_SRC_ALPHA; dst = GL_ONE_MINUS_SRC_ALPHA; }
        if (bothInv) return false;
        if (src != GL_SRC_ALPHA || dst != GL_ONE_MINUS_SRC_ALPHA) return false;
        Surface* z = m_target->AttachedZ();
        const bool depthWrite = z && m_rs[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE && m_rs[D3DRENDERSTATE_ZWRITEENABLE];
        const bool stencil = z && (z->Desc().ddpfPixelFormat.dwFlags & DDPF_STENCILBUFFER) &&
                             m_rs[D3DRENDERSTATE_STENCILENABLE];
        return !depthWrite && !stencil;
    }

    // The alpha test "above 0" discards only fragments whose alpha rounds to 0, which such a
    // blend leaves as they were. The test then costs the shader a discard and saves nothing.
    bool BlendKeepsZeroAlphaAway() const {
        return (m_rs[D3DRENDERSTATE_ALPHAREF] & 0xFF) == 0 && BlendLeavesZeroAlphaAsItWas();
    }

    // The scissor rectangle (x, y, width, height) that leaves out only pixels on which the
    // draw changes nothing: a quad of one texture, upright on the screen, whose fully
    // transparent texels make fully transparent fragments that the alpha test discards or
    // the blend leaves as they were (with no depth or stencil written). The rectangle holds
    // every pixel whose samples may reach a texel of the texture's alpha box, with two
    // texels and two pixels to spare. False when a draw does not qualify or would lose
    // nothing.
    bool TransparentBorderScissor(const DrawCall& call, const ProgramKey& k, GLint out[4]) const {
        if (!GetSpeedOptions().scissorTransparentBorder) return false;
        if (call.indices || call.vertexCount != 4 ||
            (call.type != D3DPT_TRIANGLEFAN && call.type != D3DPT_TRIANGLESTRIP))
            return false;
        if (k.stageCount != 1 || !m_textures[0] || k.stages[0].key) return false;
        const DWORD pos = call.fvf & D3DFVF_POSITION_MASK;
        if (pos != D3DFVF_XYZ && pos != D3DFVF_XYZRHW) return false;
        const DWORD texCount = (call.fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
        if (texCount != 1 || ((call.fvf >> 16) & 3u) != D3DFVF_TEXTUREFORMAT2) return false;
        const DWORD* t = m_tss[0];
        if ((t[D3DTSS_TEXCOORDINDEX] & 0xFFFF) != 0 || (t[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF) != D3DTTFF_DISABLE)
            return false;
        // The fragment's alpha is 0 wherever the texture's is.
        const DWORD op = t[D3DTSS_ALPHAOP], a1 = t[D3DTSS_ALPHAARG1], a2 = t[D3DTSS_ALPHAARG2];
        const bool texAlpha = (op == D3DTOP_SELECTARG1 && a1 == D3DTA_TEXTURE) ||
                              (op == D3DTOP_SELECTARG2 && a2 == D3DTA_TEXTURE) ||
                              ((op == D3DTOP_MODULATE || op == D3DTOP_MODULATE2X || op == D3DTOP_MODULATE4X) &&
                               (a1 == D3DTA_TEXTURE || a2 == D3DTA_TEXTURE));
        if (!texAlpha) return false;
        // Such a fragment changes nothing.
        const DWORD ref = m_rs[D3DRENDERSTATE_ALPHAREF] & 0xFF;
        const DWORD func = m_rs[D3DRENDERSTATE_ALPHATESTENABLE] ? m_rs[D3DRENDERSTATE_ALPHAFUNC] : D3DCMP_ALWAYS;
        const bool discarded = func == D3DCMP_NEVER || func == D3DCMP_GREATER ||
                               ((func == D3DCMP_GREATEREQUAL || func == D3DCMP_EQUAL) && ref > 0);
        if (!discarded && !BlendLeavesZeroAlphaAsItWas()) return false;
        // One level sampled by point or bilinear filtering.
        Surface* tex = m_textures[0];
        const GlSurfaceObjects* o = tex->Gl();
        if (!o || !o->alphaBoxValid || o->alphaBoxGeneration != tex->GlGeneration() || tex->m_cpuDirty) return false;
        if (o->levels != 1 && t[D3DTSS_MIPFILTER] != D3DTFP_NONE) return false;
        if ((t[D3DTSS_MAGFILTER] != D3DTFG_POINT && t[D3DTSS_MAGFILTER] != D3DTFG_LINEAR) ||
            (t[D3DTSS_MINFILTER] != D3DTFN_POINT && t[D3DTSS_MINFILTER] != D3DTFN_LINEAR))
            return false;
        const int box[4] = {o->alphaBox[0], o->alphaBox[1], o->alphaBox[2], o->alphaBox[3]};
        if (box[0] >= box[2] || box[1] >= box[3]) return false;
        // Screen positions (pixels) and texture coordinates of the four corners.
        const D3DVIEWPORT7& vp = m_viewport;
        float sx[4], sy[4], u[4], v[4];
        const size_t texOffset = call.stride - 8;  // the one 2D set ends the vertex
        const D3DMATRIX m = Multiply(Multiply(m_world, m_view), m_proj);
        float w0 = 0.0f;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t* vertex = call.vertices + size_t(i) * call.stride;
            float p[4];
            std::memcpy(p, vertex, pos == D3DFVF_XYZRHW ? 16 : 12);
            float uv[2];
            std::memcpy(uv, vertex + texOffset, sizeof uv);
            u[i] = uv[0];
            v[i] = uv[1];
            if (pos == D3DFVF_XYZRHW) {
                sx[i] = p[0];
                sy[i] = p[1];
                if (i == 0) w0 = p[3];
                if (!(p[3] > 0.0f) || p[3] != w0) return false;
                continue;
            }
            float c[4];
            for (int j = 0; j < 4; ++j) c[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
            if (i == 0) w0 = c[3];
            // One w for all corners: the coordinates run linearly across the screen.
            if (!(c[3] > 0.0f) || std::fabs(c[3] - w0) > 1e-6f * w0) return false;
            sx[i] = float(vp.dwX) + (c[0] / c[3] + 1.0f) * 0.5f * float(vp.dwWidth);
            sy[i] = float(vp.dwY) + (1.0f - c[1] / c[3]) * 0.5f * float(vp.dwHeight);
        }
        // Upright: two columns and two rows, u constant down a column, v along a row.
        auto axis = [&](const float* s, const float* c, float size, int lo, int hi, float& from, float& to) {
            constexpr float eps = 1e-3f;
            int a = 0, b = -1;
            for (int i = 1; i < 4; ++i)
                if (std::fabs(s[i] - s[0]) > eps) b = i;
            if (b < 0) return false;
            for (int i = 1; i < 4; ++i) {
                const int same = std::fabs(s[i] - s[a]) <= eps ? a : std::fabs(s[i] - s[b]) <= eps ? b : -1;
                if (same < 0 || std::fabs(c[i] - c[same]) > 1e-6f) return false;
            }
            if (c[a] == c[b] || std::min(c[a], c[b]) < 0.0f || std::max(c[a], c[b]) > 1.0f) return false;
            // The texture range whose samples may reach the box. A box within reach of
            // either edge is not cut at all on this axis: wrapped addressing brings its
            // texels to the other side too.
            const float edgeLo = std::min(s[a], s[b]), edgeHi = std::max(s[a], s[b]);
            if (lo - 2 <= 0 || hi + 2 >= int(size)) {
                from = edgeLo;
                to = edgeHi;
                return true;
            }
            const float cl = float(lo - 2) / size;
            const float ch = float(hi + 2) / size;
            const float scale = (s[b] - s[a]) / (c[b] - c[a]);
            float p0 = s[a] + (std::max(cl, std::min(c[a], c[b])) - c[a]) * scale;
            float p1 = s[a] + (std::min(ch, std::max(c[a], c[b])) - c[a]) * scale;
            from = std::max(edgeLo, std::min(p0, p1));
            to = std::min(edgeHi, std::max(p0, p1));
            return true;
        };
        float x0, x1, y0, y1;
        if (!axis(sx, u, float(tex->Width()), box[0], box[2], x0, x1) ||
            !axis(sy, v, float(tex->Height()), box[1], box[3], y0, y1))
            return false;
        float qx0 = sx[0], qx1 = sx[0], qy0 = sy[0], qy1 = sy[0];
        for (int i = 1; i < 4; ++i) {
            qx0 = std::min(qx0, sx[i]);
            qx1 = std::max(qx1, sx[i]);
            qy0 = std::min(qy0, sy[i]);
            qy1 = std::max(qy1, sy[i]);
        }
        // Nothing to gain unless a side moves in by more than the spare pixels.
        if (x0 - qx0 < 4.0f && qx1 - x1 < 4.0f && y0 - qy0 < 4.0f && qy1 - y1 < 4.0f) return false;
        const int left = std::max(0, int(std::floor(x0)) - 2), top = std::max(0, int(std::floor(y0)) - 2);
        const int right = int(std::ceil(x1)) + 2, bottom = int(std::ceil(y1)) + 2;
        if (right <= left || bottom <= top) return false;
        out[0] = left;
        out[1] = top;
        out[2] = right - left;
        out[3] = bottom - top;
        return true;
    }

    // Whether the draw samples its one texture from the atlas (SpeedOptions::
    // smallTextureAtlas): the texture has a current copy there, stage 0 alone samples it,
    // with set 0 of 2D coordinates untransformed, clamped on both axes, within 0..1 at
    // every vertex (so everywhere between them), bilinear for magnification and
    // minification; no colour key. The copy's border then gives every sample the texels
    // the texture gives. The vertices go to `out` with their coordinates mapped.
    bool AtlasDraw(const DrawCall& call, const ProgramKey& k, gl::AtlasPlace& place, DrawCall& out) {
        if (!GetSpeedOptions().smallTextureAtlas || k.stageCount < 1 || !m_textures[0] || k.stages[0].key) return false;
        for (DWORD s = 1; s < k.stageCount; ++s)
            if (m_textures[s]) return false;
        const DWORD* t = m_tss[0];
        if ((t[D3DTSS_TEXCOORDINDEX] & 0xFFFF) != 0 || (t[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF) != D3DTTFF_DISABLE)
            return false;
        if (t[D3DTSS_ADDRESSU] != D3DTADDRESS_CLAMP || t[D3DTSS_ADDRESSV] != D3DTADDRESS_CLAMP) return false;
        // Bilinear only: the mapped coordinates round a little differently, which moves a
        // bilinear weight by a trace but a nearest texel by a whole texel where a pixel's
        // centre falls on a texel's edge (as it does for sprites drawn texel for pixel).
        if (t[D3DTSS_MAGFILTER] != D3DTFG_LINEAR || t[D3DTSS_MINFILTER] != D3DTFN_LINEAR) return false;
        size_t offset = 0;
        if (!FvfTexCoordOffset(call.fvf, 0, offset) || FvfTexCoordComponents(call.fvf, 0) != 2 ||
            offset + 8 > call.stride)
            return false;
        if (!gl::AtlasPlaceOf(*m_textures[0], place)) return false;
        const size_t bytes = size_t(call.stride) * call.vertexCount;
        for (DWORD i = 0; i < call.vertexCount; ++i) {
            float uv[2];
            std::memcpy(uv, call.vertices + size_t(i) * call.stride + offset, sizeof uv);
            if (!(uv[0] >= 0.0f && uv[0] <= 1.0f && uv[1] >= 0.0f && uv[1] <= 1.0f)) return false;
        }
        m_atlasVertices.assign(call.vertices, call.vertices + bytes);
        for (DWORD i = 0; i < call.vertexCount; ++i) {
            std::uint8_t* vertex = m_atlasVertices.data() + size_t(i) * call.stride + offset;
            float uv[2];
            std::memcpy(uv, vertex, sizeof uv);
            for (int c = 0; c < 2; ++c) uv[c] = float(double(uv[c]) * place.scale[c] + place.offset[c]);
            std::memcpy(vertex, uv, sizeof uv);
        }
        gl::CountAtlasDraw();
        out = call;
        out.vertices = m_atlasVertices.data();
        out.buffer = nullptr;
        out.start = 0;
        return true;
    }

    // Whether the draw's states test depth and stencil in GL.
    void DepthUse(bool& depth, bool& stencil) const {
        Surface* z = m_target->AttachedZ();
        depth = z && m_rs[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE;
        // A test that passes everything and writes nothing is no test (GL's stencil sees a
        // passed depth test either way).
        if (depth && GetSpeedOptions().skipIdleDepthTest && m_rs[D3DRENDERSTATE_ZFUNC] == D3DCMP_ALWAYS &&
            !m_rs[D3DRENDERSTATE_ZWRITEENABLE])
            depth = false;
        stencil = z && (z->Desc().ddpfPixelFormat.dwFlags & DDPF_STENCILBUFFER) && m_rs[D3DRENDERSTATE_STENCILENABLE];
    }

    // Depth, stencil, blending, culling, bias and fill, each set only when it changed.
    void ApplyRasterStates(gl::DrawShadow& sh, bool known) {
        auto enable = [known](GLenum cap, bool on, bool& cached) {
            if (known && cached == on) return;
            if (on) glEnable(cap);
            else glDisable(cap);
            cached = on;
        };
        bool depth = false, stencil = false;
        DepthUse(depth, stencil);
        enable(GL_DEPTH_TEST, depth, sh.depthTest);
        if (depth) {
            const GLenum func = CompareGl(m_rs[D3DRENDERSTATE_ZFUNC]);
            if (!known || sh.depthFunc != func) {
                glDepthFunc(func);
                sh.depthFunc = func;
            }
            const bool mask = m_rs[D3DRENDERSTATE_ZWRITEENABLE] != 0;
            if (!known || sh.depthMask != mask) {
                glDepthMask(mask ? GL_TRUE : GL_FALSE);
                sh.depthMask = mask;
            }
        }
        enable(GL_STENCIL_TEST, stencil, sh.stencilTest);
        if (stencil) {
            const GLint func[3] = {GLint(CompareGl(m_rs[D3DRENDERSTATE_STENCILFUNC])),
                                   GLint(m_rs[D3DRENDERSTATE_STENCILREF] & 0xFF),
                                   GLint(m_rs[D3DRENDERSTATE_STENCILMASK])};
            if (!known || std::memcmp(sh.stencilFunc, func, sizeof func) != 0) {
                glStencilFunc(GLenum(func[0]), func[1], GLuint(func[2]));
                std::memcpy(sh.stencilFunc, func, sizeof func);
            }
            const GLuint writeMask = m_rs[D3DRENDERSTATE_STENCILWRITEMASK];
            if (!known || sh.stencilWriteMask != writeMask) {
                glStencilMask(writeMask);
                sh.stencilWriteMask = writeMask;
            }
            const GLenum ops[3] = {StencilOpGl(m_rs[D3DRENDERSTATE_STENCILFAIL]),
                                   StencilOpGl(m_rs[D3DRENDERSTATE_STENCILZFAIL]),
                                   StencilOpGl(m_rs[D3DRENDERSTATE_STENCILPASS])};
            if (!known || std::memcmp(sh.stencilOps, ops, sizeof ops) != 0) {
                glStencilOp(ops[0], ops[1], ops[2]);
                std::memcpy(sh.stencilOps, ops, sizeof ops);
            }
        }
        const bool blend = m_rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
        enable(GL_BLEND, blend, sh.blend);
        if (blend) {
            bool bothSrc = false, bothInv = false;
            GLenum src = BlendGl(m_rs[D3DRENDERSTATE_SRCBLEND], bothSrc, bothInv);
            GLenum dst = BlendGl(m_rs[D3DRENDERSTATE_DESTBLEND], bothSrc, bothInv);
            if (bothSrc) { src = GL_SRC_ALPHA; dst = GL_ONE_MINUS_SRC_ALPHA; }
            if (bothInv) { src = GL_ONE_MINUS_SRC_ALPHA; dst = GL_SRC_ALPHA; }
            if (!known || sh.blendSrc != src || sh.blendDst != dst) {
                glBlendFunc(src, dst);
                sh.blendSrc = src;
                sh.blendDst = dst;
            }
        }
        // Our rows run top-down, which turns the screen's clockwise into GL's
        // counter-clockwise.
        const DWORD cull = m_rs[D3DRENDERSTATE_CULLMODE];
        const bool culling = cull == D3DCULL_CW || cull == D3DCULL_CCW;
        enable(GL_CULL_FACE, culling, sh.cullFace);
        if (culling) {
            if (!known || sh.frontFace != GL_CCW) {
                glFrontFace(GL_CCW);
                sh.frontFace = GL_CCW;
            }
            const GLenum face = cull == D3DCULL_CW ? GL_FRONT : GL_BACK;
            if (!known || sh.cullMode != face) {
                glCullFace(face);
                sh.cullMode = face;
            }
        }
        // A z bias pulls coplanar polygons (decals, shadows) towards the viewer.
        const DWORD bias = m_rs[D3DRENDERSTATE_ZBIAS];
        enable(GL_POLYGON_OFFSET_FILL, bias != 0, sh.polygonOffset);
        if (bias) {
            const float units = -float(bias & 0xFF);
            if (!known || sh.polygonOffsetUnits != units) {
                glPolygonOffset(0.0f, units);
                sh.polygonOffsetUnits = units;
            }
        }
        const DWORD fill = m_rs[D3DRENDERSTATE_FILLMODE];
        const GLenum mode = fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
        if (!known || sh.polygonMode != mode) {
            glPolygonMode(GL_FRONT_AND_BACK, mode);
            sh.polygonMode = mode;
        }
        if (!known || !sh.colorMaskSet) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            sh.colorMaskSet = true;
        }
        if (!known || !sh.scissorOff) {
            glDisable(GL_SCISSOR_TEST);
            sh.scissorOff = true;
        }
    }

    // The sampler of each stage for its last states, found again only when they change.
    struct StageSamplers {
        DWORD parts[kStages][D3D_MAXTEXTURESTAGESTATES + 1]{};
        GLuint sampler[kStages]{};
        GLuint For(DWORD stage, const DWORD* tss, int levels) {
            DWORD* last = parts[stage];
            if (sampler[stage] && std::memcmp(last, tss, D3D_MAXTEXTURESTAGESTATES * sizeof(DWORD)) == 0 &&
                last[D3D_MAXTEXTURESTAGESTATES] == DWORD(levels))
                return sampler[stage];
            std::memcpy(last, tss, D3D_MAXTEXTURESTAGESTATES * sizeof(DWORD));
            last[D3D_MAXTEXTURESTAGESTATES] = DWORD(levels);
            return sampler[stage] = SamplerFor(tss, levels);
        }
    };

    Program* m_lastProgram = nullptr;
    ProgramKey m_lastKey;
    StageSamplers m_samplers;
    std::vector<std::uint8_t> m_atlasVertices;  // a draw's vertices mapped into the atlas
};

}  // namespace

HRESULT CreateGlDevice(Direct3D* d3d, REFIID guid, Surface* target, IDirect3DDevice7** out) {
    if (!gl::EnsureContext()) return D3DERR_INITFAILED;
    *out = new GlDevice(d3d, guid, target);
    return D3D_OK;
}

int GeneratedProgramCount() {
    D3D7_LOCK;
    int n = 0;
    for (auto& [key, program] : Programs()) n += program.id ? 1 : 0;
    return n;
}

}  // namespace d3d7
