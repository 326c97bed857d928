#include "engine/graphics/graphics_device.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace Engine {
namespace {

// The per-texel loops come in two builds on x86-64, one of them for AVX2 machines, as the
// rasterizer's do.
#if defined(__x86_64__) && defined(__GNUC__)
#define LIFTER_TEXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define LIFTER_TEXEL_LOOP
#endif

constexpr uint32_t kLanes = 0x00FF00FFu;

constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

/// x / 255 rounded, exact for 0..65535.
constexpr uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

/// ceil(2^32 / d) for d = 1..255: n / d is then (n * k) >> 32, exact for the n of a blend.
constexpr auto kReciprocals = [] {
  std::array<uint64_t, 256> table{};
  for (uint64_t d = 1; d < 256; ++d) table[d] = ((uint64_t{1} << 32) + d - 1) / d;
  return table;
}();

/// n / d rounded down, for n below 2^17 and d in 1..255.
inline uint32_t DivideSmall(uint32_t n, uint32_t d) {
  return static_cast<uint32_t>((uint64_t{n} * kReciprocals[d]) >> 32);
}

/// Straight-alpha "over" of one texel onto another, exact to the rounding of 8 bits.
inline uint32_t Over(uint32_t dst, uint32_t src) {
  const uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  const uint32_t da = dst >> 24;
  if (da == 255) {
    const uint32_t inv = 255 - sa;
    auto mix = [&](int shift) {
      return Div255(((src >> shift) & 255) * sa + ((dst >> shift) & 255) * inv);
    };
    return Pack(mix(0), mix(8), mix(16), 255);
  }
  const uint32_t dw = Div255(da * (255 - sa));  // the destination's share of the result
  const uint32_t oa = sa + dw;
  if (oa == 0) return 0;
  auto mix = [&](int shift) {
    return DivideSmall(((src >> shift) & 255) * sa + ((dst >> shift) & 255) * dw + oa / 2, oa);
  };
  return Pack(mix(0), mix(8), mix(16), oa);
}

/// Colour times alpha, added in premultiplied form; sums held at 255.
inline uint32_t PremultipliedAdd(uint32_t dst, uint32_t src) {
  const uint32_t sa = src >> 24;
  if (sa == 0) return dst;
  const uint32_t da = dst >> 24;
  const uint32_t oa = std::min<uint32_t>(255, sa + da);
  auto channel = [&](int shift) {
    const uint32_t sum = std::min<uint32_t>(
        255, Div255(((src >> shift) & 255) * sa) + Div255(((dst >> shift) & 255) * da));
    return std::min<uint32_t>(255, (sum * 255 + oa / 2) / oa);
  };
  return Pack(channel(0), channel(8), channel(16), oa);
}

LIFTER_TEXEL_LOOP void OverTexels(uint32_t* dst, const uint32_t* src, int count) {
  int i = 0;
  // Decal layers are mostly empty and often solid: whole runs of eight skip or copy.
  for (; i + 8 <= count; i += 8) {
    uint32_t any = 0, all = 0xFFFFFFFFu;
    for (int k = 0; k < 8; ++k) {
      any |= src[i + k];
      all &= src[i + k];
    }
    if ((any >> 24) == 0) continue;
    if ((all >> 24) == 255) {
      std::memcpy(dst + i, src + i, 8 * sizeof(uint32_t));
      continue;
    }
    for (int k = 0; k < 8; ++k) dst[i + k] = Over(dst[i + k], src[i + k]);
  }
  for (; i < count; ++i) dst[i] = Over(dst[i], src[i]);
}

void PremultipliedAddRow(uint32_t* dst, const uint32_t* src, int count) {
  for (int i = 0; i < count; ++i) dst[i] = PremultipliedAdd(dst[i], src[i]);
}

/// Blends two texels by `w1` (0..256) of the second, in both lane pairs, rounded.
inline uint32_t LerpTexel(uint32_t a, uint32_t b, uint32_t w1) {
  const uint32_t w0 = 256 - w1;
  const uint32_t rb = (((a & kLanes) * w0 + (b & kLanes) * w1 + 0x00800080u) >> 8) & kLanes;
  const uint32_t ga =
      ((((a >> 8) & kLanes) * w0 + ((b >> 8) & kLanes) * w1 + 0x00800080u) >> 8) & kLanes;
  return rb | (ga << 8);
}

/// Where one target column or row reads the source: two texels and the second one's weight.
struct Tap {
  int first, second;
  uint32_t weight;  // 0..256
};

/// Target position i of `targetSize` reads the source at its centre (i + 0.5) scaled to
/// `sourceSize`, between texel centres; the edges repeat outwards.
void BilinearTaps(int sourceSize, int targetSize, std::vector<Tap>& taps) {
  taps.resize(static_cast<std::size_t>(targetSize));
  const double scale = static_cast<double>(sourceSize) / targetSize;
  for (int i = 0; i < targetSize; ++i) {
    const double at = (i + 0.5) * scale - 0.5;
    const double floor = std::floor(at);
    const int left = static_cast<int>(floor);
    const auto weight = static_cast<uint32_t>(std::lround((at - floor) * 256));
    taps[static_cast<std::size_t>(i)] = {std::clamp(left, 0, sourceSize - 1),
                                         std::clamp(left + 1, 0, sourceSize - 1),
                                         std::min<uint32_t>(weight, 256)};
  }
}

/// The nearest texel to each target position's centre.
void PointTaps(int sourceSize, int targetSize, std::vector<Tap>& taps) {
  taps.resize(static_cast<std::size_t>(targetSize));
  const double scale = static_cast<double>(sourceSize) / targetSize;
  for (int i = 0; i < targetSize; ++i) {
    const int texel = std::clamp(static_cast<int>((i + 0.5) * scale), 0, sourceSize - 1);
    taps[static_cast<std::size_t>(i)] = {texel, texel, 0};
  }
}

/// Scratch memory of the blits, kept for the run so that a blit each frame does not allocate.
struct BlitScratch final : Subsystem {
  std::vector<Tap> columns, rows;
  std::vector<uint32_t> row;      // one resampled source row
  std::vector<uint32_t> picture;  // a whole resampled or copied source
  std::vector<uint16_t> padded;   // one row of 16-bit channels with its edges repeated
  std::vector<uint16_t> across;   // the horizontal pass, 16-bit channels
  std::vector<uint32_t> sums;     // one row of the vertical pass
  std::vector<uint16_t> kernel;
  void Run(FramePhase /*phase*/) override {}
};

BlitScratch& Scratch() { return Runtime::Get<BlitScratch>(); }

/// A picture in memory, row 0 at the top.
struct Pixels {
  const uint32_t* data;
  int width, height;
  [[nodiscard]] const uint32_t* Row(int y) const {
    return data + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }
};

Pixels PixelsOf(const Texture2D& texture) {
  return {texture.Pixels().data(), texture.Width(), texture.Height()};
}

uint32_t* RowOf(std::span<uint32_t> pixels, int width, int y) {
  return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

/// Walks the target's rows with the source resampled to the target's size, one row at a time.
template <class RowFunction>
void ForEachResampledRow(const Pixels& source, int width, int height, bool bilinear,
                         RowFunction&& rowFunction) {
  BlitScratch& s = Scratch();
  if (source.width == width && source.height == height) {
    for (int y = 0; y < height; ++y) rowFunction(y, source.Row(y));
    return;
  }
  if (bilinear) {
    BilinearTaps(source.width, width, s.columns);
    BilinearTaps(source.height, height, s.rows);
  } else {
    PointTaps(source.width, width, s.columns);
    PointTaps(source.height, height, s.rows);
  }
  s.row.resize(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    const Tap& r = s.rows[static_cast<std::size_t>(y)];
    const uint32_t* top = source.Row(r.first);
    const uint32_t* bottom = source.Row(r.second);
    uint32_t* out = s.row.data();
    if (bilinear) {
      for (int x = 0; x < width; ++x) {
        const Tap& c = s.columns[static_cast<std::size_t>(x)];
        out[x] = LerpTexel(LerpTexel(top[c.first], top[c.second], c.weight),
                           LerpTexel(bottom[c.first], bottom[c.second], c.weight), r.weight);
      }
    } else {
      for (int x = 0; x < width; ++x) out[x] = top[s.columns[static_cast<std::size_t>(x)].first];
    }
    rowFunction(y, out);
  }
}

/// Integer kernel of a Gaussian reaching `reach` texels each way, in 256ths: symmetric, and
/// its weights sum to exactly 256.
void GaussianKernel(float radius, int reach, std::vector<uint16_t>& kernel) {
  const double sigma = std::max(0.5, static_cast<double>(radius) / 2);
  std::vector<double> weights(static_cast<std::size_t>(reach) + 1);
  double total = 0;
  for (int i = 0; i <= reach; ++i) {
    weights[static_cast<std::size_t>(i)] = std::exp(-(i * i) / (2 * sigma * sigma));
    total += (i == 0 ? 1 : 2) * weights[static_cast<std::size_t>(i)];
  }
  kernel.assign(static_cast<std::size_t>(2 * reach + 1), 0);
  int outer = 0;
  for (int i = 1; i <= reach; ++i) {
    const auto q =
        static_cast<uint16_t>(std::lround(weights[static_cast<std::size_t>(i)] / total * 256));
    kernel[static_cast<std::size_t>(reach + i)] = q;
    kernel[static_cast<std::size_t>(reach - i)] = q;
    outer += 2 * q;
  }
  kernel[static_cast<std::size_t>(reach)] = static_cast<uint16_t>(std::max(0, 256 - outer));
}

/// Horizontal pass over one row of 16-bit channels padded by `reach` texels each side:
/// out = sum of in * weight, exact (a sum of 8-bit values by 256ths stays below 65536).
LIFTER_TEXEL_LOOP void BlurAcross(uint16_t* out, const uint16_t* padded, int channels,
                                  const uint16_t* kernel, int taps) {
  for (int i = 0; i < channels; ++i) out[i] = 0;
  for (int k = 0; k < taps; ++k) {
    const uint16_t w = kernel[k];
    const uint16_t* in = padded + 4 * k;
    for (int i = 0; i < channels; ++i) out[i] = static_cast<uint16_t>(out[i] + in[i] * w);
  }
}

/// One tap of the vertical pass: sums += row * weight.
LIFTER_TEXEL_LOOP void BlurDownTap(uint32_t* sums, const uint16_t* row, int channels,
                                   uint32_t weight) {
  for (int i = 0; i < channels; ++i) sums[i] += row[i] * weight;
}

/// A separable Gaussian blur of `source` (already the target's size) into `target`, in
/// premultiplied alpha so that transparent texels do not darken their neighbours.
void GaussianBlur(const Pixels& source, std::span<uint32_t> target, float radius) {
  BlitScratch& s = Scratch();
  const int width = source.width, height = source.height;
  const int reach = std::clamp(static_cast<int>(std::ceil(radius)), 1, 64);
  GaussianKernel(radius, reach, s.kernel);
  const int taps = 2 * reach + 1;
  const int channels = 4 * width;
  s.padded.resize(static_cast<std::size_t>(4 * (width + 2 * reach)));
  s.across.resize(static_cast<std::size_t>(channels) * static_cast<std::size_t>(height));
  s.sums.resize(static_cast<std::size_t>(channels));

  for (int y = 0; y < height; ++y) {
    const uint32_t* in = source.Row(y);
    uint16_t* padded = s.padded.data();
    for (int x = -reach; x < width + reach; ++x) {
      const uint32_t texel = in[std::clamp(x, 0, width - 1)];
      const uint32_t a = texel >> 24;
      uint16_t* out = padded + 4 * (x + reach);
      if (a == 255) {
        out[0] = static_cast<uint16_t>(texel & 255);
        out[1] = static_cast<uint16_t>((texel >> 8) & 255);
        out[2] = static_cast<uint16_t>((texel >> 16) & 255);
      } else {
        out[0] = static_cast<uint16_t>(Div255((texel & 255) * a));
        out[1] = static_cast<uint16_t>(Div255(((texel >> 8) & 255) * a));
        out[2] = static_cast<uint16_t>(Div255(((texel >> 16) & 255) * a));
      }
      out[3] = static_cast<uint16_t>(a);
    }
    BlurAcross(s.across.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(channels),
               padded, channels, s.kernel.data(), taps);
  }

  for (int y = 0; y < height; ++y) {
    std::fill(s.sums.begin(), s.sums.end(), 0u);
    for (int k = 0; k < taps; ++k) {
      const int from = std::clamp(y + k - reach, 0, height - 1);
      BlurDownTap(
          s.sums.data(),
          s.across.data() + static_cast<std::size_t>(from) * static_cast<std::size_t>(channels),
          channels, s.kernel[static_cast<std::size_t>(k)]);
    }
    uint32_t* out = RowOf(target, width, y);
    const uint32_t* sum = s.sums.data();
    for (int x = 0; x < width; ++x, sum += 4) {
      // Both passes weigh by 256ths: one rounding at the end.
      const uint32_t a = (sum[3] + 32768) >> 16;
      const uint32_t r = (sum[0] + 32768) >> 16;
      const uint32_t g = (sum[1] + 32768) >> 16;
      const uint32_t b = (sum[2] + 32768) >> 16;
      if (a == 255) {
        out[x] = Pack(r, g, b, 255);
      } else if (a == 0) {
        out[x] = 0;
      } else {
        auto straight = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        out[x] = Pack(straight(r), straight(g), straight(b), a);
      }
    }
  }
}

std::span<uint32_t> TargetPixels(RenderTexture& destination) {
  PixelTarget& target = destination.Target();
  return {target.Pixels(),
          static_cast<std::size_t>(target.Width()) * static_cast<std::size_t>(target.Height())};
}

/// The source as a picture that stays valid while `destination` is written: a copy when both
/// are the same texture.
Pixels StableSource(const Texture2D& source, const RenderTexture& destination) {
  Pixels pixels = PixelsOf(source);
  if (&source != &destination) return pixels;
  std::vector<uint32_t>& copy = Scratch().picture;
  copy.assign(pixels.data, pixels.data + source.Pixels().size());
  pixels.data = copy.data();
  return pixels;
}

}  // namespace

namespace internal {
void OverRow(uint32_t* target, const uint32_t* source, int count) {
  OverTexels(target, source, count);
}
}  // namespace internal

void GraphicsDevice::CopyTexture(const Texture2D& source, int srcX, int srcY, int width, int height,
                                 Texture2D& destination, int dstX, int dstY) {
  if (auto* render = dynamic_cast<RenderTexture*>(&destination)) render->Create();
  // Cut the region to both textures, in 64 bits so that far positions cannot wrap.
  int64_t sx = srcX, sy = srcY, dx = dstX, dy = dstY, w = width, h = height;
  auto cut = [](int64_t& s, int64_t& d, int64_t& size, int64_t sourceSize, int64_t targetSize) {
    if (s < 0) {
      d -= s;
      size += s;
      s = 0;
    }
    if (d < 0) {
      s -= d;
      size += d;
      d = 0;
    }
    size = std::min({size, sourceSize - s, targetSize - d});
  };
  cut(sx, dx, w, source.Width(), destination.Width());
  cut(sy, dy, h, source.Height(), destination.Height());
  if (w <= 0 || h <= 0) return;

  const uint32_t* from = source.Pixels().data();
  uint32_t* to = destination.Pixels().data();
  const int64_t sourceWidth = source.Width(), targetWidth = destination.Width();
  // Rows count from the bottom: the region's top row in memory is height - (y + h).
  const int64_t sourceTop = source.Height() - (sy + h);
  const int64_t targetTop = destination.Height() - (dy + h);
  const bool upwards = &source == &destination && targetTop > sourceTop;
  for (int64_t i = 0; i < h; ++i) {
    const int64_t r = upwards ? h - 1 - i : i;
    std::memmove(to + (targetTop + r) * targetWidth + dx, from + (sourceTop + r) * sourceWidth + sx,
                 static_cast<std::size_t>(w) * sizeof(uint32_t));
  }
}

void GraphicsDevice::CopyTexture(const Texture2D& source, Texture2D& destination) {
  CopyTexture(source, 0, 0, source.Width(), source.Height(), destination, 0, 0);
}

void GraphicsDevice::Blit(const Texture2D& source, RenderTexture& destination) {
  std::span<uint32_t> target = TargetPixels(destination);
  const int width = destination.Width(), height = destination.Height();
  if (target.empty() || source.Width() <= 0 || source.Height() <= 0) return;
  const Pixels from = StableSource(source, destination);
  ForEachResampledRow(from, width, height, source.Filter() == FilterMode::Bilinear,
                      [&](int y, const uint32_t* row) {
                        uint32_t* out = RowOf(target, width, y);
                        if (out != row)
                          std::memcpy(out, row, static_cast<std::size_t>(width) * sizeof(uint32_t));
                      });
}

void GraphicsDevice::Blit(const Texture2D& source, RenderTexture& destination,
                          const Material& material) {
  const std::string_view program = material.Shader;
  std::span<uint32_t> target = TargetPixels(destination);
  const int width = destination.Width(), height = destination.Height();
  if (target.empty() || source.Width() <= 0 || source.Height() <= 0) return;
  const Pixels from = StableSource(source, destination);
  const bool bilinear = source.Filter() == FilterMode::Bilinear;

  if (program == Material::kOver) {
    ForEachResampledRow(from, width, height, bilinear, [&](int y, const uint32_t* row) {
      OverTexels(RowOf(target, width, y), row, width);
    });
  } else if (program == Material::kPremultipliedAdd) {
    ForEachResampledRow(from, width, height, bilinear, [&](int y, const uint32_t* row) {
      PremultipliedAddRow(RowOf(target, width, y), row, width);
    });
  } else if (program == Material::kBilinearScale) {
    ForEachResampledRow(from, width, height, true, [&](int y, const uint32_t* row) {
      std::memcpy(RowOf(target, width, y), row, static_cast<std::size_t>(width) * sizeof(uint32_t));
    });
  } else if (program == Material::kGaussianBlur) {
    const float radius = material.GetFloat("Radius", 2);
    Pixels sized = from;
    if (from.width != width || from.height != height) {
      std::vector<uint32_t>& picture = Scratch().picture;
      std::vector<uint32_t> resampled(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
      ForEachResampledRow(from, width, height, bilinear, [&](int y, const uint32_t* row) {
        std::memcpy(
            resampled.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), row,
            static_cast<std::size_t>(width) * sizeof(uint32_t));
      });
      picture = std::move(resampled);
      sized = {picture.data(), width, height};
    }
    if (!(radius > 0)) {
      std::memcpy(target.data(), sized.data, target.size() * sizeof(uint32_t));
      return;
    }
    GaussianBlur(sized, target, radius);
  } else {
    Log::Error("Material \"" + material.Name() + "\" runs \"" + material.Shader +
               "\", which is no blit program; blitting plainly. Use Over, PremultipliedAdd, "
               "GaussianBlur or BilinearScale.");
    Blit(source, destination);
  }
}

}  // namespace Engine
