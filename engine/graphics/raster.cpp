#include "engine/graphics/raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/graphics/texture2d.h"

namespace Engine {

static_assert(std::endian::native == std::endian::little,
              "Packed pixels assume bytes R, G, B, A in memory on a little-endian machine.");

namespace {

// Positions are fixed point with 8 fractional bits; coordinates beyond this many pixels from
// the origin are refused so that edge products stay inside 64 bits.
constexpr int kSubBits = 8;
constexpr int64_t kSub = 1 << kSubBits;
constexpr float kMaxCoordinate = 1 << 21;
// Colour multipliers are 8.8 fixed (256 = 1.0), up to 4.0 so a bright light can lift a colour.
constexpr float kMaxMultiplier = 4.0f;

constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

#define LIFTER_HOT [[gnu::always_inline]] inline

// The span loops come in two builds on x86-64, picked once at start-up: one for the baseline
// instruction set and one for machines with AVX2, which run the same vector code in fewer,
// wider instructions. GCC only: clang cannot clone function templates.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LIFTER_SPAN_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define LIFTER_SPAN_LOOP
#endif

// Inner loops work on two channels at once: red and blue (or green and alpha) sit in the two
// 16-bit halves of a word, so one multiply weighs both.
constexpr uint32_t kLanes = 0x00FF00FFu;

/// x / 255 rounded, exact for 0..65535.
constexpr uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

/// Div255 in both 16-bit lanes.
LIFTER_HOT uint32_t Div255Lanes(uint32_t x) {
  x += 0x00800080u;
  return ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
}

/// The general "over" for a destination that is not opaque: the result's alpha and colour
/// both come from the two shares.
[[gnu::noinline]] uint32_t BlendOntoTranslucent(uint32_t dst, uint32_t src) {
  const uint32_t sa = src >> 24, da = dst >> 24;
  const uint32_t dw = Div255(da * (255 - sa));  // the destination's share of the result
  const uint32_t oa = sa + dw;
  if (oa == 0) return 0;
  const uint32_t half = oa / 2;
  auto mix = [&](int shift) {
    return (((src >> shift) & 255) * sa + ((dst >> shift) & 255) * dw + half) / oa;
  };
  return Pack(mix(0), mix(8), mix(16), oa);
}

/// Straight-alpha "over" of a packed source pixel onto a packed destination pixel.
LIFTER_HOT uint32_t BlendPixel(uint32_t dst, uint32_t src) {
  const uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  if ((dst >> 24) != 255) return BlendOntoTranslucent(dst, src);
  const uint32_t inv = 255 - sa;
  const uint32_t rb = Div255Lanes((src & kLanes) * sa + (dst & kLanes) * inv);
  const uint32_t g = Div255Lanes(((src >> 8) & 0xFFu) * sa + ((dst >> 8) & 0xFFu) * inv);
  return rb | (g << 8) | 0xFF000000u;
}

inline uint32_t ToByte(float v) {
  if (!(v > 0)) return 0;  // NaN too
  if (v >= 1) return 255;
  return static_cast<uint32_t>(v * 255.0f + 0.5f);  // rounded, halves up
}

inline int32_t ToMultiplier(float v) {
  if (!(v > 0)) return 0;
  return static_cast<int32_t>(std::min(v, kMaxMultiplier) * 256.0f + 0.5f);
}

/// A fixed-point value from a double, held far beyond any texture and far inside 64 bits.
inline int64_t ToFixed(double d) {
  constexpr double kLimit = 1e15;
  return static_cast<int64_t>(std::clamp(d, -kLimit, kLimit));
}

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
int64_t CeilDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

/// A texture as the inner loops read it.
struct Sampler {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  bool bilinear = false;
};

LIFTER_HOT uint32_t SamplePoint(const Sampler& s, int64_t u, int64_t v) {  // 16.16 texels
  const int64_t x = std::clamp<int64_t>(u >> 16, 0, s.width - 1);
  const int64_t y = std::clamp<int64_t>(v >> 16, 0, s.height - 1);
  return s.pixels[y * s.width + x];
}

/// Blends two texels by `w1` (0..256) of the second, in both lane pairs, rounded.
LIFTER_HOT uint32_t LerpTexel(uint32_t a, uint32_t b, uint32_t w1) {
  const uint32_t w0 = 256 - w1;
  const uint32_t rb = (((a & kLanes) * w0 + (b & kLanes) * w1 + 0x00800080u) >> 8) & kLanes;
  const uint32_t ga =
      ((((a >> 8) & kLanes) * w0 + ((b >> 8) & kLanes) * w1 + 0x00800080u) >> 8) & kLanes;
  return rb | (ga << 8);
}

/// The four texels around (u, v) blended; the texture's edge repeats outwards.
LIFTER_HOT uint32_t SampleBilinearRows(const uint32_t* row0, const uint32_t* row1, uint32_t wy1,
                                       int width, int64_t u) {
  u -= 1 << 15;  // texel centres sit at half coordinates
  const uint32_t wx1 = static_cast<uint32_t>((u >> 8) & 255);
  const int64_t left = u >> 16;
  const int64_t x0 = std::clamp<int64_t>(left, 0, width - 1);
  const int64_t x1 = std::clamp<int64_t>(left + 1, 0, width - 1);
  return LerpTexel(LerpTexel(row0[x0], row0[x1], wx1), LerpTexel(row1[x0], row1[x1], wx1), wy1);
}

/// The two texture rows around `v` and the second one's weight.
struct BilinearRows {
  const uint32_t* row0;
  const uint32_t* row1;
  uint32_t weight;
};

LIFTER_HOT BilinearRows RowsAt(const Sampler& s, int64_t v) {
  v -= 1 << 15;
  const int64_t top = v >> 16;
  const int64_t y0 = std::clamp<int64_t>(top, 0, s.height - 1);
  const int64_t y1 = std::clamp<int64_t>(top + 1, 0, s.height - 1);
  return {s.pixels + y0 * s.width, s.pixels + y1 * s.width, static_cast<uint32_t>((v >> 8) & 255)};
}

LIFTER_HOT uint32_t SampleBilinear(const Sampler& s, int64_t u, int64_t v) {
  const BilinearRows rows = RowsAt(s, v);
  return SampleBilinearRows(rows.row0, rows.row1, rows.weight, s.width, u);
}

/// A colour multiplier, 8.8 fixed per channel (256 = 1.0, up to 4.0).
struct Multiplier {
  int32_t r, g, b, a;
  [[nodiscard]] bool IsWhite() const { return r == 256 && g == 256 && b == 256 && a == 256; }
};

/// A texel times the multiplier, each channel held at 255.
LIFTER_HOT uint32_t Modulate(uint32_t texel, Multiplier m) {
  auto channel = [](uint32_t t, int32_t k) {
    return std::min<uint32_t>(255, (t * static_cast<uint32_t>(k) + 128) >> 8);
  };
  return Pack(channel(texel & 255, m.r), channel((texel >> 8) & 255, m.g),
              channel((texel >> 16) & 255, m.b), channel(texel >> 24, m.a));
}

// Four pixels at a time: 16 channels in 16-bit lanes, two pixels to a 16-byte vector. The
// compiler lowers these portable vector types to the machine's SIMD instructions (SSE2 on
// desktops, NEON on phones); 16-byte vectors map onto both directly.
using U8x16 = uint8_t __attribute__((vector_size(16)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using U32x4 = uint32_t __attribute__((vector_size(16)));
using U64x2 = uint64_t __attribute__((vector_size(16)));
using I64x2 = int64_t __attribute__((vector_size(16)));

/// Four pixels, one 16-bit lane per channel.
struct U16x16 {
  U16x8 lo, hi;  // pixels 0 and 1, pixels 2 and 3
};
LIFTER_HOT U16x16 Splat(uint16_t v) { return {U16x8{} + v, U16x8{} + v}; }
LIFTER_HOT U16x16 operator+(U16x16 a, U16x16 b) { return {a.lo + b.lo, a.hi + b.hi}; }
LIFTER_HOT U16x16 operator*(U16x16 a, U16x16 b) { return {a.lo * b.lo, a.hi * b.hi}; }
LIFTER_HOT U16x16 operator+(U16x16 a, uint16_t b) { return {a.lo + b, a.hi + b}; }
LIFTER_HOT U16x16 operator-(uint16_t a, U16x16 b) { return {a - b.lo, a - b.hi}; }
LIFTER_HOT U16x16 operator*(U16x16 a, uint16_t b) { return {a.lo * b, a.hi * b}; }
LIFTER_HOT U16x16 operator>>(U16x16 a, int n) { return {a.lo >> n, a.hi >> n}; }

/// Four 64-bit values, one per pixel: texel positions and weights.
struct I64x4 {
  I64x2 lo, hi;
  I64x4& operator+=(int64_t d) {
    lo += d;
    hi += d;
    return *this;
  }
};
/// start, start + step, start + 2 step, start + 3 step.
LIFTER_HOT I64x4 Steps(int64_t start, int64_t step) {
  return {I64x2{start, start + step}, I64x2{start + 2 * step, start + 3 * step}};
}
/// Bits 8..15 of each value (the 16.16 fraction's top byte), in all four lanes of its pixel.
LIFTER_HOT U16x16 FractionWeights(I64x4 positions) {
  auto spread = [](I64x2 p) {
    U64x2 w = (std::bit_cast<U64x2>(p) >> 8) & 255;
    w |= w << 16;
    w |= w << 32;
    return std::bit_cast<U16x8>(w);
  };
  return {spread(positions.lo), spread(positions.hi)};
}

LIFTER_HOT U16x16 Widen(U32x4 pixels) {
  const U8x16 bytes = std::bit_cast<U8x16>(pixels), zero{};
  return {std::bit_cast<U16x8>(__builtin_shufflevector(bytes, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4,
                                                       20, 5, 21, 6, 22, 7, 23)),
          std::bit_cast<U16x8>(__builtin_shufflevector(bytes, zero, 8, 24, 9, 25, 10, 26, 11, 27,
                                                       12, 28, 13, 29, 14, 30, 15, 31))};
}
/// Back to bytes; every lane must hold 0..255.
LIFTER_HOT U32x4 Narrow(U16x16 lanes) {
  const U8x16 lo = std::bit_cast<U8x16>(lanes.lo), hi = std::bit_cast<U8x16>(lanes.hi);
  return std::bit_cast<U32x4>(
      __builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30));
}
/// Each pixel's alpha in all four of its lanes.
LIFTER_HOT U16x16 SpreadAlpha(U16x16 c) {
  return {__builtin_shufflevector(c.lo, c.lo, 3, 3, 3, 3, 7, 7, 7, 7),
          __builtin_shufflevector(c.hi, c.hi, 3, 3, 3, 3, 7, 7, 7, 7)};
}
LIFTER_HOT U32x4 Load4(const uint32_t* p) {
  U32x4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
LIFTER_HOT void Store4(uint32_t* p, U32x4 v) { std::memcpy(p, &v, sizeof v); }

/// Whether all four pixels are opaque: the vector paths assume an opaque destination.
LIFTER_HOT bool AllOpaque(U32x4 d) { return ((d[0] & d[1] & d[2] & d[3]) >> 24) == 255; }
/// Whether all four pixels are fully clear. Tested in two 64-bit halves: pulling out the four
/// lanes one by one goes through memory and stalls the loop.
LIFTER_HOT bool AllClear(U32x4 c) {
  const U64x2 alpha = std::bit_cast<U64x2>(c) & 0xFF000000FF000000ull;
  return (alpha[0] | alpha[1]) == 0;
}

/// Source pixels (16-bit lanes) times a multiplier of at most 1.0, blended over four opaque
/// destination pixels.
LIFTER_HOT U32x4 BlendOver4(U32x4 dst, U16x16 src, const U16x16* multiplier) {
  if (multiplier != nullptr) src = (src * *multiplier + 128) >> 8;
  const U16x16 a = SpreadAlpha(src);
  U16x16 x = src * a + Widen(dst) * (255 - a) + 128;  // at most 65153: no lane overflows
  x = x + (x >> 8);
  return Narrow(x >> 8) | 0xFF000000u;
}

/// The multiplier in vector lanes, or nullptr when it is white (nothing to multiply) or
/// brighter than 1.0 (the scalar path saturates it).
struct VectorMultiplier {
  U16x16 lanes;
  bool white;
  bool fits;
  explicit VectorMultiplier(Multiplier m)
      : white(m.IsWhite()), fits(m.r <= 256 && m.g <= 256 && m.b <= 256 && m.a <= 256) {
    const auto r = static_cast<uint16_t>(m.r), g = static_cast<uint16_t>(m.g);
    const auto b = static_cast<uint16_t>(m.b), a = static_cast<uint16_t>(m.a);
    lanes.lo = U16x8{r, g, b, a, r, g, b, a};
    lanes.hi = lanes.lo;
  }
  [[nodiscard]] const U16x16* Get() const { return white ? nullptr : &lanes; }
};

/// Per-pixel attribute steps along a span: colour multipliers (8.8 in 16.16) and texel
/// coordinates (16.16).
struct SpanState {
  int64_t r, g, b, a, u, v;
  int64_t dr, dg, db, da, du, dv;
};

template <bool kTextured, bool kBilinear, bool kVaryingColor>
LIFTER_SPAN_LOOP void ShadeSpan(uint32_t* row, int x0, int x1, const SpanState& state,
                                const Sampler& sampler) {
  SpanState s = state;
  Multiplier m{static_cast<int32_t>(s.r >> 16), static_cast<int32_t>(s.g >> 16),
               static_cast<int32_t>(s.b >> 16), static_cast<int32_t>(s.a >> 16)};
  const bool white = m.IsWhite();
  int x = x0;
  if constexpr (kTextured && !kVaryingColor) {
    // Four pixels at a time over opaque pixels; the rest, and the edges, one by one.
    const VectorMultiplier vm(m);
    if (vm.fits && x + 4 <= x1) {
      const int64_t half = kBilinear ? 1 << 15 : 0;  // bilinear weights count from centres
      I64x4 us = Steps(s.u - half, s.du), vs = Steps(s.v - half, s.dv);
      for (; x + 4 <= x1; x += 4) {
        const U32x4 d = Load4(row + x);
        if (!AllOpaque(d)) break;
        U16x16 texel;
        if constexpr (kBilinear) {
          const uint32_t* r0[4];
          const uint32_t* r1[4];
          int64_t left[4], right[4];
          // Four pixels well inside the texture (the usual case) need no edge clamps: the
          // positions are linear, so the first and last bound them all.
          const int64_t u0 = s.u - half, u3 = u0 + 3 * s.du, v0 = s.v - half, v3 = v0 + 3 * s.dv;
          const bool inside = std::min(u0, u3) >= 0 && std::min(v0, v3) >= 0 &&
                              std::max(u0, u3) < int64_t{sampler.width - 1} << 16 &&
                              std::max(v0, v3) < int64_t{sampler.height - 1} << 16;
          if (inside) {
            for (int i = 0; i < 4; ++i) {
              left[i] = (u0 + s.du * i) >> 16;
              right[i] = left[i] + 1;
              r0[i] = sampler.pixels + ((v0 + s.dv * i) >> 16) * sampler.width;
              r1[i] = r0[i] + sampler.width;
            }
          } else {
            for (int i = 0; i < 4; ++i) {
              const int64_t u = u0 + s.du * i, v = v0 + s.dv * i;
              left[i] = std::clamp<int64_t>(u >> 16, 0, sampler.width - 1);
              right[i] = std::clamp<int64_t>((u >> 16) + 1, 0, sampler.width - 1);
              r0[i] = sampler.pixels +
                      std::clamp<int64_t>(v >> 16, 0, sampler.height - 1) * sampler.width;
              r1[i] = sampler.pixels +
                      std::clamp<int64_t>((v >> 16) + 1, 0, sampler.height - 1) * sampler.width;
            }
          }
          const U16x16 x1w = FractionWeights(us), y1w = FractionWeights(vs);
          const U32x4 c00{r0[0][left[0]], r0[1][left[1]], r0[2][left[2]], r0[3][left[3]]};
          const U32x4 c10{r0[0][right[0]], r0[1][right[1]], r0[2][right[2]], r0[3][right[3]]};
          const U32x4 c01{r1[0][left[0]], r1[1][left[1]], r1[2][left[2]], r1[3][left[3]]};
          const U32x4 c11{r1[0][right[0]], r1[1][right[1]], r1[2][right[2]], r1[3][right[3]]};
          const U16x16 top = (Widen(c00) * (256 - x1w) + Widen(c10) * x1w + 128) >> 8;
          const U16x16 bottom = (Widen(c01) * (256 - x1w) + Widen(c11) * x1w + 128) >> 8;
          texel = (top * (256 - y1w) + bottom * y1w + 128) >> 8;
        } else {
          texel = Widen(U32x4{SamplePoint(sampler, s.u, s.v),
                              SamplePoint(sampler, s.u + s.du, s.v + s.dv),
                              SamplePoint(sampler, s.u + 2 * s.du, s.v + 2 * s.dv),
                              SamplePoint(sampler, s.u + 3 * s.du, s.v + 3 * s.dv)});
        }
        Store4(row + x, BlendOver4(d, texel, vm.Get()));
        s.u += 4 * s.du;
        s.v += 4 * s.dv;
        us += 4 * s.du;
        vs += 4 * s.dv;
      }
    }
  }
  for (; x < x1; ++x) {
    if constexpr (kVaryingColor) {
      m.r = static_cast<int32_t>(std::clamp<int64_t>(s.r >> 16, 0, 1024));
      m.g = static_cast<int32_t>(std::clamp<int64_t>(s.g >> 16, 0, 1024));
      m.b = static_cast<int32_t>(std::clamp<int64_t>(s.b >> 16, 0, 1024));
      m.a = static_cast<int32_t>(std::clamp<int64_t>(s.a >> 16, 0, 1024));
      s.r += s.dr;
      s.g += s.dg;
      s.b += s.db;
      s.a += s.da;
    }
    uint32_t texel = 0xFFFFFFFFu;
    if constexpr (kTextured) {
      texel = kBilinear ? SampleBilinear(sampler, s.u, s.v) : SamplePoint(sampler, s.u, s.v);
      s.u += s.du;
      s.v += s.dv;
    }
    if (kVaryingColor || !white) texel = Modulate(texel, m);
    row[x] = BlendPixel(row[x], texel);
  }
}

using SpanFunction = void (*)(uint32_t*, int, int, const SpanState&, const Sampler&);

SpanFunction PickSpan(bool textured, bool bilinear, bool varying) {
  if (!textured) return varying ? ShadeSpan<false, false, true> : ShadeSpan<false, false, false>;
  if (bilinear) return varying ? ShadeSpan<true, true, true> : ShadeSpan<true, true, false>;
  return varying ? ShadeSpan<true, false, true> : ShadeSpan<true, false, false>;
}

/// One row of an upright textured rectangle: the texture rows are fixed, only u steps.
template <bool kBilinear>
LIFTER_SPAN_LOOP void TextureRow(uint32_t* out, int x0, int x1, const Sampler& s, int64_t u,
                                 int64_t du, int64_t v, Multiplier m) {
  const VectorMultiplier vm(m);
  const int64_t last = s.width - 1;
  auto column = [last](int64_t at) { return std::clamp<int64_t>(at, 0, last); };
  int x = x0;
  if constexpr (kBilinear) {
    const BilinearRows rows = RowsAt(s, v);
    // Stretched pictures (at least as many pixels as texels across) blend the two texture
    // rows once per texel, leaving one blend across per pixel.
    if (vm.fits && x1 - x0 >= s.width) {
      thread_local std::vector<uint32_t> blended;
      if (blended.size() < static_cast<std::size_t>(s.width))
        blended.resize(static_cast<std::size_t>(s.width));
      for (int i = 0; i < s.width; ++i)
        blended[i] = LerpTexel(rows.row0[i], rows.row1[i], rows.weight);
      const uint32_t* b = blended.data();
      const int64_t start = u - (1 << 15);
      I64x4 positions = Steps(start, du);
      auto one = [&](int at, int64_t position) {
        const int64_t from = position - (1 << 15);
        uint32_t texel = LerpTexel(b[column(from >> 16)], b[column((from >> 16) + 1)],
                                   static_cast<uint32_t>((from >> 8) & 255));
        if (!vm.white) texel = Modulate(texel, m);
        out[at] = BlendPixel(out[at], texel);
      };
      for (; x + 4 <= x1; x += 4) {
        int64_t left[4], right[4];
        for (int i = 0; i < 4; ++i) {
          const int64_t at = u + du * i - (1 << 15);
          left[i] = column(at >> 16);
          right[i] = column((at >> 16) + 1);
        }
        const U16x16 w1 = FractionWeights(positions);
        positions += 4 * du;
        const U32x4 c0{b[left[0]], b[left[1]], b[left[2]], b[left[3]]};
        const U32x4 c1{b[right[0]], b[right[1]], b[right[2]], b[right[3]]};
        // Clear texels all round blend to nothing: the pixels stay as they are.
        if (AllClear(c0 | c1)) {
          u += du * 4;
          continue;
        }
        const U32x4 d = Load4(out + x);
        if (!AllOpaque(d)) {
          // Over a translucent pixel (a layer drawn for masking) one by one, then on.
          for (int i = 0; i < 4; ++i) one(x + i, u + du * i);
          u += du * 4;
          continue;
        }
        const U16x16 texel = (Widen(c0) * (256 - w1) + Widen(c1) * w1 + 128) >> 8;
        Store4(out + x, BlendOver4(d, texel, vm.Get()));
        u += du * 4;
      }
      for (; x < x1; ++x, u += du) one(x, u);
      return;
    }
    if (vm.fits) {
      const U16x16 wy = Splat(static_cast<uint16_t>(rows.weight));
      const int64_t start = u - (1 << 15);
      I64x4 positions = Steps(start, du);
      const int64_t step4 = 4 * du;
      for (; x + 4 <= x1; x += 4) {
        int64_t left[4], right[4];
        for (int i = 0; i < 4; ++i) {
          const int64_t at = u + du * i - (1 << 15);
          left[i] = column(at >> 16);
          right[i] = column((at >> 16) + 1);
        }
        // The weights stay in vector registers: built from scalars they would go through memory.
        const U16x16 w1 = FractionWeights(positions);
        positions += step4;
        // Built whole, not lane by lane: lane stores would stall the loads that follow.
        const uint32_t* r0 = rows.row0;
        const uint32_t* r1 = rows.row1;
        const U32x4 c00{r0[left[0]], r0[left[1]], r0[left[2]], r0[left[3]]};
        const U32x4 c10{r0[right[0]], r0[right[1]], r0[right[2]], r0[right[3]]};
        const U32x4 c01{r1[left[0]], r1[left[1]], r1[left[2]], r1[left[3]]};
        const U32x4 c11{r1[right[0]], r1[right[1]], r1[right[2]], r1[right[3]]};
        // Clear texels all round blend to nothing: the pixels stay as they are.
        if (AllClear(c00 | c10 | c01 | c11)) {
          u += du * 4;
          continue;
        }
        const U32x4 d = Load4(out + x);
        if (!AllOpaque(d)) {
          // Over a translucent pixel (a layer drawn for masking) one by one, then on.
          for (int i = 0; i < 4; ++i) {
            uint32_t texel = SampleBilinearRows(r0, r1, rows.weight, s.width, u + du * i);
            if (!vm.white) texel = Modulate(texel, m);
            out[x + i] = BlendPixel(out[x + i], texel);
          }
          u += du * 4;
          continue;
        }
        const U16x16 w0 = 256 - w1;
        const U16x16 top = (Widen(c00) * w0 + Widen(c10) * w1 + 128) >> 8;
        const U16x16 bottom = (Widen(c01) * w0 + Widen(c11) * w1 + 128) >> 8;
        const U16x16 texel = (top * (256 - wy) + bottom * wy + 128) >> 8;
        Store4(out + x, BlendOver4(d, texel, vm.Get()));
        u += du * 4;
      }
    }
    for (; x < x1; ++x, u += du) {
      uint32_t texel = SampleBilinearRows(rows.row0, rows.row1, rows.weight, s.width, u);
      if (!vm.white) texel = Modulate(texel, m);
      out[x] = BlendPixel(out[x], texel);
    }
  } else {
    const uint32_t* row = s.pixels + std::clamp<int64_t>(v >> 16, 0, s.height - 1) * s.width;
    if (vm.fits) {
      for (; x + 4 <= x1; x += 4) {
        const U32x4 texel{row[column(u >> 16)], row[column((u + du) >> 16)],
                          row[column((u + 2 * du) >> 16)], row[column((u + 3 * du) >> 16)]};
        // Runs of clear texels (the space around glyphs) leave the picture as it is.
        if (AllClear(texel)) {
          u += du * 4;
          continue;
        }
        const U32x4 d = Load4(out + x);
        if (!AllOpaque(d)) break;
        Store4(out + x, BlendOver4(d, Widen(texel), vm.Get()));
        u += du * 4;
      }
    }
    for (; x < x1; ++x, u += du) {
      uint32_t texel = row[column(u >> 16)];
      if ((texel >> 24) == 0) continue;
      if (!vm.white) texel = Modulate(texel, m);
      out[x] = BlendPixel(out[x], texel);
    }
  }
}

/// Fills a span with one straight-alpha colour.
LIFTER_SPAN_LOOP void FillSpan(uint32_t* row, int x0, int x1, uint32_t r, uint32_t g, uint32_t b,
                               uint32_t a) {
  if (a == 0 || x0 >= x1) return;
  if (a >= 255) {
    std::fill(row + x0, row + x1, Pack(r, g, b, 255));
    return;
  }
  const uint32_t src = Pack(r, g, b, a);
  // Opaque destinations, the usual case, blend four at a time with the source's share
  // worked out once.
  const U16x16 share = Widen(U32x4{} + src) * static_cast<uint16_t>(a) + 128;
  const uint16_t inv = static_cast<uint16_t>(255 - a);
  int x = x0;
  for (; x + 4 <= x1; x += 4) {
    const U32x4 d = Load4(row + x);
    if (!AllOpaque(d)) break;
    U16x16 mix = share + Widen(d) * inv;
    mix = (mix + (mix >> 8)) >> 8;
    Store4(row + x, Narrow(mix) | 0xFF000000u);
  }
  for (; x < x1; ++x) row[x] = BlendPixel(row[x], src);
}

Sampler SamplerOf(const Texture2D* texture) {
  Sampler s;
  if (texture == nullptr || texture->Width() <= 0 || texture->Height() <= 0) return s;
  s.pixels = texture->Pixels().data();
  s.width = texture->Width();
  s.height = texture->Height();
  s.bilinear = texture->Filter() == FilterMode::Bilinear;
  return s;
}

/// A value that changes linearly over the pixel grid, at pixel centres.
struct Plane {
  double base, dx, dy;
  [[nodiscard]] double At(int64_t column, int64_t row) const {
    return base + dx * static_cast<double>(column) + dy * static_cast<double>(row);
  }
};

struct Edge {
  int64_t a, b, c;  // E(x, y) = a*x + b*y + c over fixed-point positions
  int64_t bias;     // 0 on top and left edges, which own the pixel centres on them
  [[nodiscard]] int64_t At(int64_t x, int64_t y) const { return a * x + b * y + c; }
};

Edge MakeEdge(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  Edge e;
  e.a = ay - by;
  e.b = bx - ax;
  e.c = -(e.a * ax + e.b * ay);
  const bool topLeft = e.a > 0 || (e.a == 0 && e.b > 0);
  e.bias = topLeft ? 0 : -1;
  return e;
}

}  // namespace

uint32_t PackColor(Color color) {
  return Pack(ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
}

Color UnpackColor(uint32_t pixel) {
  constexpr float k = 1.0f / 255.0f;
  return {static_cast<float>(pixel & 255) * k, static_cast<float>((pixel >> 8) & 255) * k,
          static_cast<float>((pixel >> 16) & 255) * k, static_cast<float>(pixel >> 24) * k};
}

// The fill rule of rectangles, the same as the triangles' top-left rule.
int PixelEdge(float edge) {
  const float clamped = std::clamp(edge, -kMaxCoordinate, kMaxCoordinate);
  return static_cast<int>(std::ceil(clamped - 0.5f));
}

// ---------------------------------------------------------------- PixelTarget

PixelTarget::PixelTarget(int width, int height) { Resize(width, height); }

void PixelTarget::Resize(int width, int height) {
  if (width > kMaxPictureSide || height > kMaxPictureSide)
    Log::Error("A picture of " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels is too large; each side is held to " + std::to_string(kMaxPictureSide) +
               ".");
  width_ = std::clamp(width, 0, kMaxPictureSide);
  height_ = std::clamp(height, 0, kMaxPictureSide);
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u);
  ResetClip();
}

Color PixelTarget::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  return UnpackColor(pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                             static_cast<std::size_t>(x)]);
}

void PixelTarget::Clear(Color color) {
  const uint32_t packed = PackColor(color);
  for (int y = clipY0_; y < clipY1_; ++y) {
    uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    std::fill(row + clipX0_, row + clipX1_, packed);
  }
}

void PixelTarget::SetClip(int x, int y, int width, int height) {
  // Worked out in 64 bits: a huge rectangle must not wrap around.
  clipX0_ = static_cast<int>(std::clamp<int64_t>(x, 0, width_));
  clipY0_ = static_cast<int>(std::clamp<int64_t>(y, 0, height_));
  clipX1_ = static_cast<int>(std::clamp<int64_t>(int64_t{x} + std::max(width, 0), clipX0_, width_));
  clipY1_ =
      static_cast<int>(std::clamp<int64_t>(int64_t{y} + std::max(height, 0), clipY0_, height_));
}

void PixelTarget::ResetClip() {
  clipX0_ = 0;
  clipY0_ = 0;
  clipX1_ = width_;
  clipY1_ = height_;
}

void PixelTarget::FillRect(float x, float y, float width, float height, Color color) {
  if (!(width > 0) || !(height > 0)) return;
  const int x0 = std::max(PixelEdge(x), clipX0_), x1 = std::min(PixelEdge(x + width), clipX1_);
  const int y0 = std::max(PixelEdge(y), clipY0_), y1 = std::min(PixelEdge(y + height), clipY1_);
  const uint32_t packed = PackColor(color);
  const uint32_t a = packed >> 24;
  if (x0 >= x1 || y0 >= y1 || a == 0) return;
  for (int row = y0; row < y1; ++row)
    FillSpan(pixels_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_), x0,
             x1, packed & 255, (packed >> 8) & 255, (packed >> 16) & 255, a);
}

void PixelTarget::DrawTexture(float x, float y, float width, float height, const Texture2D& texture,
                              Color tint, Vector2 uvMin, Vector2 uvMax) {
  if (!(width > 0) || !(height > 0)) return;
  const Sampler sampler = SamplerOf(&texture);
  if (sampler.pixels == nullptr) return;
  const int x0 = std::max(PixelEdge(x), clipX0_), x1 = std::min(PixelEdge(x + width), clipX1_);
  const int y0 = std::max(PixelEdge(y), clipY0_), y1 = std::min(PixelEdge(y + height), clipY1_);
  if (x0 >= x1 || y0 >= y1) return;

  // Texel coordinates (16.16) at the first pixel centre and their step per pixel.
  const double texelsX = static_cast<double>(sampler.width) * 65536.0;
  const double texelsY = static_cast<double>(sampler.height) * 65536.0;
  const double duPerPixel = (static_cast<double>(uvMax.x) - uvMin.x) / width * texelsX;
  const double dvPerPixel = (static_cast<double>(uvMax.y) - uvMin.y) / height * texelsY;
  const double u0 = uvMin.x * texelsX + (x0 + 0.5 - x) * duPerPixel;
  const double v0 = uvMin.y * texelsY + (y0 + 0.5 - y) * dvPerPixel;

  const Multiplier m{ToMultiplier(tint.r), ToMultiplier(tint.g), ToMultiplier(tint.b),
                     ToMultiplier(tint.a)};
  if (m.a == 0) return;
  const int64_t du = ToFixed(duPerPixel);
  const int64_t u = ToFixed(u0);
  for (int row = y0; row < y1; ++row) {
    uint32_t* out =
        pixels_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
    const int64_t v = ToFixed(v0 + (row - y0) * dvPerPixel);
    if (sampler.bilinear)
      TextureRow<true>(out, x0, x1, sampler, u, du, v, m);
    else
      TextureRow<false>(out, x0, x1, sampler, u, du, v, m);
  }
}

namespace {

/// Fixed-point corner positions, or false when a corner lies beyond the usable range.
bool ToFixedCorners(const RasterVertex* const* v, int count, int64_t* px, int64_t* py) {
  for (int i = 0; i < count; ++i) {
    const Vector2 p = v[i]->position;
    if (!(std::fabs(p.x) < kMaxCoordinate) || !(std::fabs(p.y) < kMaxCoordinate)) return false;
    px[i] = std::llround(static_cast<double>(p.x) * kSub);
    py[i] = std::llround(static_cast<double>(p.y) * kSub);
  }
  return true;
}

int64_t Cross(const int64_t* px, const int64_t* py, int a, int b, int c) {
  return (px[b] - px[a]) * (py[c] - py[a]) - (py[b] - py[a]) * (px[c] - px[a]);
}

/// One end of a polygon's spans along an edge, stepped from row to row without a division:
/// the bound is q + (r > 0 ? 1 : 0) for the near (left) end, q for the far (right) end.
struct EdgeStepper {
  int64_t q = 0, r = 0;    // the bound's numerator as q * divisor + r, 0 <= r < divisor
  int64_t dq = 0, dr = 0;  // the same split of the numerator's change per row
  int64_t divisor = 1;

  void Start(int64_t numerator, int64_t perRow, int64_t by) {
    divisor = by;
    q = FloorDiv(numerator, by);
    r = numerator - q * by;
    dq = FloorDiv(perRow, by);
    dr = perRow - dq * by;
  }
  void NextRow() {
    q += dq;
    r += dr;
    if (r >= divisor) {
      r -= divisor;
      ++q;
    }
  }
  [[nodiscard]] int64_t Ceil() const { return q + (r > 0 ? 1 : 0); }
  [[nodiscard]] int64_t Floor() const { return q; }
};

}  // namespace

void PixelTarget::DrawTriangles(std::span<const RasterVertex> vertices,
                                std::span<const uint32_t> indices, const Texture2D* texture) {
  if (clipX0_ >= clipX1_ || clipY0_ >= clipY1_) return;
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() ||
        indices[t + 2] >= vertices.size())
      continue;
    const RasterVertex* v[3] = {&vertices[indices[t]], &vertices[indices[t + 1]],
                                &vertices[indices[t + 2]]};
    int64_t px[3], py[3];
    if (!ToFixedCorners(v, 3, px, py)) continue;
    const int64_t area = Cross(px, py, 0, 1, 2);
    if (area == 0) continue;
    if (area < 0) {  // either winding draws: turn it round
      std::swap(v[1], v[2]);
      std::swap(px[1], px[2]);
      std::swap(py[1], py[2]);
    }
    FillConvex(v, px, py, 3, texture);
  }
}

void PixelTarget::DrawQuad(std::span<const RasterVertex, 4> corners, const Texture2D* texture) {
  if (clipX0_ >= clipX1_ || clipY0_ >= clipY1_) return;
  const RasterVertex* v[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
  int64_t px[4], py[4];
  if (!ToFixedCorners(v, 4, px, py)) return;
  int64_t turns[4];
  for (int i = 0; i < 4; ++i) turns[i] = Cross(px, py, i, (i + 1) % 4, (i + 2) % 4);
  const bool clockwise = turns[0] < 0 || turns[1] < 0 || turns[2] < 0 || turns[3] < 0;
  const bool counter = turns[0] > 0 || turns[1] > 0 || turns[2] > 0 || turns[3] > 0;
  // A parallelogram's attributes are the same plane from either of its triangles; any other
  // quad, or a bent or degenerate one, is drawn as its two triangles.
  const bool parallelogram =
      px[0] + px[2] == px[1] + px[3] && py[0] + py[2] == py[1] + py[3] && turns[0] != 0;
  // Point sampling picks whole texels: a texel coordinate that lands on a texel's edge may
  // round the other way in the other triangle's plane, so those quads stay two triangles.
  const bool pointSampled =
      texture != nullptr && texture->Filter() == FilterMode::Point && texture->Width() > 0;
  if (!(clockwise && counter) && parallelogram && !pointSampled) {
    if (turns[0] < 0) {  // either winding draws: turn it round
      std::swap(v[1], v[3]);
      std::swap(px[1], px[3]);
      std::swap(py[1], py[3]);
    }
    FillConvex(v, px, py, 4, texture);
    return;
  }
  static constexpr uint32_t kTwoTriangles[6] = {0, 1, 2, 0, 2, 3};
  DrawTriangles(corners, kTwoTriangles, texture);
}

void PixelTarget::FillConvex(const RasterVertex* const* v, const int64_t* px, const int64_t* py,
                             int count, const Texture2D* texture) {
  const Sampler sampler = SamplerOf(texture);
  const bool textured = sampler.pixels != nullptr;
  // Edge i runs from corner i to the next; inside is where every edge value is >= 0.
  Edge e[4];
  for (int i = 0; i < count; ++i) {
    const int j = (i + 1) % count;
    e[i] = MakeEdge(px[i], py[i], px[j], py[j]);
  }
  const int64_t minY = *std::min_element(py, py + count), maxY = *std::max_element(py, py + count);
  const int64_t minX = *std::min_element(px, px + count), maxX = *std::max_element(px, px + count);
  const int rowBegin = static_cast<int>(std::max<int64_t>(clipY0_, FloorDiv(minY, kSub)));
  const int rowEnd = static_cast<int>(std::min<int64_t>(clipY1_, CeilDiv(maxY, kSub) + 1));
  const int colBegin = static_cast<int>(std::max<int64_t>(clipX0_, FloorDiv(minX, kSub)));
  const int colEnd = static_cast<int>(std::min<int64_t>(clipX1_, CeilDiv(maxX, kSub) + 1));
  if (rowBegin >= rowEnd || colBegin >= colEnd) return;
  if (!(v[0]->color.a > 0) && !(v[1]->color.a > 0) && !(v[2]->color.a > 0) &&
      (count < 4 || !(v[3]->color.a > 0)))
    return;

  // Attributes are planes over the pixel grid through corners 0, 1 and 2: value =
  // sum(W_i * attribute_i) / area, W_i the edge function opposite corner i.
  const Edge w[3] = {MakeEdge(px[1], py[1], px[2], py[2]), MakeEdge(px[2], py[2], px[0], py[0]),
                     MakeEdge(px[0], py[0], px[1], py[1])};
  const double inverseArea = 1.0 / static_cast<double>(Cross(px, py, 0, 1, 2));
  auto plane = [&](auto get, double scale) {
    Plane p{0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      const double value = get(*v[i]) * scale * inverseArea;
      p.dx += static_cast<double>(w[i].a * kSub) * value;
      p.dy += static_cast<double>(w[i].b * kSub) * value;
      p.base += static_cast<double>(w[i].a * (kSub / 2) + w[i].b * (kSub / 2) + w[i].c) * value;
    }
    return p;
  };
  auto clampedColor = [](float c) {
    return static_cast<double>(std::clamp(c, 0.0f, kMaxMultiplier));
  };
  constexpr double kColorScale = 256.0 * 65536.0;  // 8.8 multipliers in 16.16
  const bool sameColor = v[0]->color == v[1]->color && v[1]->color == v[2]->color;
  Plane r3{0, 0, 0}, g3{0, 0, 0}, b3{0, 0, 0}, a3{0, 0, 0};
  if (!sameColor) {
    r3 = plane([&](const RasterVertex& x) { return clampedColor(x.color.r); }, kColorScale);
    g3 = plane([&](const RasterVertex& x) { return clampedColor(x.color.g); }, kColorScale);
    b3 = plane([&](const RasterVertex& x) { return clampedColor(x.color.b); }, kColorScale);
    a3 = plane([&](const RasterVertex& x) { return clampedColor(x.color.a); }, kColorScale);
  }
  Plane u3{0, 0, 0}, v3{0, 0, 0};
  if (textured) {
    u3 = plane([](const RasterVertex& x) { return static_cast<double>(x.uv.x); },
               sampler.width * 65536.0);
    v3 = plane([](const RasterVertex& x) { return static_cast<double>(x.uv.y); },
               sampler.height * 65536.0);
  }
  // A colour that changes only from row to row (a vertical gradient) fills its spans flat.
  constexpr double kFlat = 1e-3;  // well under one step of the 8-bit result across a frame
  const bool flatAcross = sameColor || (std::fabs(r3.dx) < kFlat && std::fabs(g3.dx) < kFlat &&
                                        std::fabs(b3.dx) < kFlat && std::fabs(a3.dx) < kFlat);
  const SpanFunction span = PickSpan(textured, sampler.bilinear, !flatAcross);
  const Color flat = v[0]->color;

  // What stays the same on every row of the shape.
  SpanState perShape{};
  if (sameColor) {
    perShape.r = int64_t{ToMultiplier(flat.r)} << 16;
    perShape.g = int64_t{ToMultiplier(flat.g)} << 16;
    perShape.b = int64_t{ToMultiplier(flat.b)} << 16;
    perShape.a = int64_t{ToMultiplier(flat.a)} << 16;
  } else {
    perShape.dr = ToFixed(r3.dx);
    perShape.dg = ToFixed(g3.dx);
    perShape.db = ToFixed(b3.dx);
    perShape.da = ToFixed(a3.dx);
  }
  if (textured) {
    perShape.du = ToFixed(u3.dx);
    perShape.dv = ToFixed(v3.dx);
  }
  // Flat rows round to whole multiplier steps; stepped ones keep the fraction.
  const double roundFlat = flatAcross ? 32768.0 : 0.0;
  const uint32_t flatPacked = PackColor(flat);

  // Each edge bounds the span on one side: an edge value that grows with the column (step > 0)
  // gives the first column inside, one that shrinks the last. With E = step * column + first,
  // first + bias >= 0 at the pixel centres: column >= -(first + bias) / step, or
  // column <= (first + bias) / -step. The bounds step from row to row exactly.
  EdgeStepper lefts[4], rights[4];
  int leftCount = 0, rightCount = 0;
  int64_t level[4], levelStep[4];  // edges along rows: inside or not, for the whole row
  int levelCount = 0;
  const int64_t centreY = int64_t{rowBegin} * kSub + kSub / 2;
  for (int i = 0; i < count; ++i) {
    const int64_t step = e[i].a * kSub;
    const int64_t first = e[i].a * (kSub / 2) + e[i].b * centreY + e[i].c + e[i].bias;
    const int64_t perRow = e[i].b * kSub;
    if (step > 0)
      lefts[leftCount++].Start(-first, -perRow, step);
    else if (step < 0)
      rights[rightCount++].Start(first, perRow, -step);
    else {
      level[levelCount] = first;
      levelStep[levelCount++] = perRow;
    }
  }

  for (int row = rowBegin; row < rowEnd; ++row) {
    int64_t lo = colBegin, hi = colEnd - 1;
    for (int i = 0; i < leftCount; ++i) {
      lo = std::max(lo, lefts[i].Ceil());
      lefts[i].NextRow();
    }
    for (int i = 0; i < rightCount; ++i) {
      hi = std::min(hi, rights[i].Floor());
      rights[i].NextRow();
    }
    for (int i = 0; i < levelCount; ++i) {
      if (level[i] < 0) hi = lo - 1;
      level[i] += levelStep[i];
    }
    if (lo > hi) continue;
    uint32_t* pixels =
        pixels_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
    const int x0 = static_cast<int>(lo), x1 = static_cast<int>(hi) + 1;
    auto at = [&](const Plane& p) { return p.At(lo, row); };
    SpanState s = perShape;
    if (!sameColor) {
      s.r = ToFixed(at(r3) + roundFlat);
      s.g = ToFixed(at(g3) + roundFlat);
      s.b = ToFixed(at(b3) + roundFlat);
      s.a = ToFixed(at(a3) + roundFlat);
    }
    if (!textured && flatAcross) {
      // Untextured flat spans: the byte colour straight away.
      if (sameColor) {
        FillSpan(pixels, x0, x1, flatPacked & 255, (flatPacked >> 8) & 255,
                 (flatPacked >> 16) & 255, flatPacked >> 24);
      } else {
        auto byteOf = [](int64_t m) {
          const int64_t q = std::clamp<int64_t>(m >> 16, 0, 1024);
          return std::min<uint32_t>(255, (255u * static_cast<uint32_t>(q) + 128) >> 8);
        };
        FillSpan(pixels, x0, x1, byteOf(s.r), byteOf(s.g), byteOf(s.b), byteOf(s.a));
      }
      continue;
    }
    if (textured) {
      s.u = ToFixed(at(u3));
      s.v = ToFixed(at(v3));
    }
    span(pixels, x0, x1, s, sampler);
  }
}

}  // namespace Engine
