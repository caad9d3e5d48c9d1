#include "platform/d3d7/Magnification.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace d3d7 {
namespace {

// Triangles looked at per draw at most; larger draws keep their mipmaps.
constexpr DWORD kMaxTriangles = 4096;
// Pixels beyond a triangle's covered box where the rasteriser may take its differences
// (its helper pixels, the half-pixel shift of our pixel centres), and the margin in
// levels for its approximate logarithm.
constexpr double kBorderPixels = 3.0;
constexpr double kLevelMargin = 0.5;

struct ClipVertex {
    double x, y, z, w, u, v;
};

// The polygon left of a triangle in front of the near plane (clip z >= 0): 0, 3 or 4 points.
int ClipNear(const ClipVertex (&tri)[3], ClipVertex (&out)[4]) {
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const ClipVertex& p = tri[i];
        const ClipVertex& q = tri[(i + 1) % 3];
        if (p.z >= 0.0) out[n++] = p;
        if ((p.z >= 0.0) != (q.z >= 0.0)) {
            const double t = p.z / (p.z - q.z);
            out[n++] = ClipVertex{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t,
                                  p.w + (q.w - p.w) * t, p.u + (q.u - p.u) * t, p.v + (q.v - p.v) * t};
        }
    }
    return n;
}

// Whether the texels per pixel over what the viewport shows of a triangle (and a border
// round it) stay at most `limit`, or the triangle covers nothing. False when it cannot
// tell.
bool TriangleWithin(const ClipVertex (&tri)[3], double width, double height, double limit) {
    ClipVertex poly[4];
    const int n = ClipNear(tri, poly);
    if (n < 3) return true;
    // Screen position, and the three quantities affine over the screen: 1/w, u/w, v/w.
    double X[4], Y[4], Q[4], U[4], V[4];
    for (int i = 0; i < n; ++i) {
        if (!(poly[i].w > 1e-9)) return false;
        Q[i] = 1.0 / poly[i].w;
        X[i] = (poly[i].x * Q[i] * 0.5 + 0.5) * width;
        Y[i] = (0.5 - poly[i].y * Q[i] * 0.5) * height;
        U[i] = poly[i].u * Q[i];
        V[i] = poly[i].v * Q[i];
    }
    // Fit the planes on the widest corner of the polygon.
    int a = 0, b = 1, c = 2;
    double det = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (n == 4) {
        const double det2 = (X[2] - X[0]) * (Y[3] - Y[0]) - (Y[2] - Y[0]) * (X[3] - X[0]);
        if (std::fabs(det2) > std::fabs(det)) {
            b = 2;
            c = 3;
            det = det2;
        }
    }
    // A triangle seen edge on covers no pixel.
    if (std::fabs(det) < 1e-9) return true;
    const double e1x = X[b] - X[a], e1y = Y[b] - Y[a], e2x = X[c] - X[a], e2y = Y[c] - Y[a];
    auto gradient = [&](const double (&f)[4], double& gx, double& gy) {
        const double d1 = f[b] - f[a], d2 = f[c] - f[a];
        gx = (d1 * e2y - d2 * e1y) / det;
        gy = (d2 * e1x - d1 * e2x) / det;
    };
    double qx, qy, ux, uy, vx, vy;
    gradient(Q, qx, qy);
    gradient(U, ux, uy);
    gradient(V, vx, vy);
    // The box of the polygon with its border, inside the viewport with its border.
    double x0 = X[0], x1 = X[0], y0 = Y[0], y1 = Y[0];
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, X[i]);
        x1 = std::max(x1, X[i]);
        y0 = std::min(y0, Y[i]);
        y1 = std::max(y1, Y[i]);
    }
    x0 = std::max(x0 - kBorderPixels, -kBorderPixels);
    y0 = std::max(y0 - kBorderPixels, -kBorderPixels);
    x1 = std::min(x1 + kBorderPixels, width + kBorderPixels);
    y1 = std::min(y1 + kBorderPixels, height + kBorderPixels);
    if (x0 > x1 || y0 > y1) return true;
    // Over the box 1/w is least, and u and v (ratios of affine functions) are extreme, at
    // its corners.
    double qMin = 1e300, uMin = 1e300, uMax = -1e300, vMin = 1e300, vMax = -1e300;
    for (double x : {x0, x1}) {
        for (double y : {y0, y1}) {
            const double q = Q[a] + qx * (x - X[a]) + qy * (y - Y[a]);
            if (!(q > 0.0)) return false;
            const double u = (U[a] + ux * (x - X[a]) + uy * (y - Y[a])) / q;
            const double v = (V[a] + vx * (x - X[a]) + vy * (y - Y[a])) / q;
            qMin = std::min(qMin, q);
            uMin = std::min(uMin, u);
            uMax = std::max(uMax, u);
            vMin = std::min(vMin, v);
            vMax = std::max(vMax, v);
        }
    }
    // d(U/Q)/dx = (Ux - u Qx) / Q: largest where Q is least and u at an end of its range.
    const double wMax = 1.0 / qMin;
    auto most = [](double g, double qg, double lo, double hi) {
        return std::max(std::fabs(g - lo * qg), std::fabs(g - hi * qg));
    };
    const double dudx = wMax * most(ux, qx, uMin, uMax), dudy = wMax * most(uy, qy, uMin, uMax);
    const double dvdx = wMax * most(vx, qx, vMin, vMax), dvdy = wMax * most(vy, qy, vMin, vMax);
    const double rho2 = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
    return std::isfinite(rho2) && rho2 <= limit * limit;
}

}  // namespace

bool DrawIsMagnified(const DrawCall& call, const MagnificationQuery& query) {
    if (call.type != D3DPT_TRIANGLELIST && call.type != D3DPT_TRIANGLESTRIP && call.type != D3DPT_TRIANGLEFAN)
        return false;
    // Positions still to be transformed, and a set of at least two coordinates.
    const DWORD pos = call.fvf & D3DFVF_POSITION_MASK;
    if (pos == D3DFVF_XYZRHW || pos == 0) return false;
    std::size_t tcOffset = 0;
    if (!FvfTexCoordOffset(call.fvf, query.texCoordSet, tcOffset) ||
        FvfTexCoordComponents(call.fvf, query.texCoordSet) < 2 || tcOffset + 8 > call.stride)
        return false;
    const DWORD points = call.indices ? call.indexCount : call.vertexCount;
    const DWORD triangles = call.type == D3DPT_TRIANGLELIST ? points / 3 : (points >= 3 ? points - 2 : 0);
    if (triangles > kMaxTriangles || query.width <= 0.0f || query.height <= 0.0f) return false;

    // World, view and projection in one (row vectors: v * world * view * proj).
    double m[4][4];
    {
        double wv[4][4];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = 0.0;
                for (int k = 0; k < 4; ++k) s += double(query.world.m[i][k]) * double(query.view.m[k][j]);
                wv[i][j] = s;
            }
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = 0.0;
                for (int k = 0; k < 4; ++k) s += wv[i][k] * double(query.proj.m[k][j]);
                m[i][j] = s;
            }
    }
    thread_local std::vector<ClipVertex> clip;
    clip.resize(call.vertexCount);
    for (DWORD i = 0; i < call.vertexCount; ++i) {
        const std::uint8_t* vertex = call.vertices + std::size_t(i) * call.stride;
        float p[3], t[2];
        std::memcpy(p, vertex, sizeof p);
        std::memcpy(t, vertex + tcOffset, sizeof t);
        double c[4];
        for (int j = 0; j < 4; ++j) c[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
        clip[i] = ClipVertex{c[0], c[1], c[2], c[3], double(t[0]) * query.texWidth, double(t[1]) * query.texHeight};
    }
    // The level of detail is log2 of the texels per pixel plus the bias: the first level
    // alone is read while it is at most 0.
    const double limit = std::exp2(-double(query.lodBias) - kLevelMargin);
    auto index = [&](DWORD i) -> DWORD { return call.indices ? call.indices[i] : i; };
    for (DWORD t = 0; t < triangles; ++t) {
        DWORD i0, i1, i2;
        if (call.type == D3DPT_TRIANGLELIST) {
            i0 = index(3 * t);
            i1 = index(3 * t + 1);
            i2 = index(3 * t + 2);
        } else if (call.type == D3DPT_TRIANGLESTRIP) {
            i0 = index(t);
            i1 = index(t + 1);
            i2 = index(t + 2);
        } else {
            i0 = index(0);
            i1 = index(t + 1);
            i2 = index(t + 2);
        }
        // An index beyond the vertices handed over: nothing can be told of the draw.
        if (i0 >= call.vertexCount || i1 >= call.vertexCount || i2 >= call.vertexCount) return false;
        const ClipVertex tri[3] = {clip[i0], clip[i1], clip[i2]};
        if (!TriangleWithin(tri, query.width, query.height, limit)) return false;
    }
    return true;
}

}  // namespace d3d7
