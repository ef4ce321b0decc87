#include "spectra/fourier.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "scalar/elementary.h"
#include "runtime/special_reals.h"
#include "realarray/vector_lanes.h"

// The kernels are written once over a small vector type and compiled twice: for AVX2 and for
// the SSE2 baseline every x86-64 machine has; the choice is made once per process.
namespace vo::fourier {
namespace {

using lanes::kLanes;
using lanes::Load;
using lanes::Store;
using lanes::V2;
using lanes::V4;

// Points per block below which every remaining pass runs on one block while it sits in cache.
constexpr u64 kCacheBlock = u64{1} << 12;

// ---- Twiddle tables ----

struct Root {
  f64 c, s;  // cos and sin of 2 pi m / size
};

// cos and sin of 2 pi m / size for a power-of-two size, reduced to the first octant so that
// each value is one correctly computed sine or cosine of an angle no larger than pi/4.
Root UnitRoot(u64 m, u64 size) {
  if (size < 4) {  // sizes 1 and 2: the roots are +1 and -1
    return (size == 2 && (m & 1)) ? Root{-1.0, 0.0} : Root{1.0, 0.0};
  }
  m &= size - 1;
  const u64 quarter = size / 4;
  const u64 quadrant = m / quarter;
  const u64 rest = m % quarter;
  const f64 step = vo::kTwoPi / static_cast<f64>(size);
  Root r;
  if (2 * rest <= quarter) {
    const f64 a = step * static_cast<f64>(rest);
    r = {rCos(a), rSin(a)};
  } else {
    const f64 a = step * static_cast<f64>(quarter - rest);
    r = {rSin(a), rCos(a)};
  }
  switch (quadrant) {
    case 1: return {-r.s, r.c};
    case 2: return {-r.c, -r.s};
    case 3: return {r.s, -r.c};
    default: return r;
  }
}

// One radix-4 pass on blocks of 4q points: the roots w^j, w^2j, w^3j (w = e^{2 pi i / 4q}) for
// j < q, stored as six runs of q values so that a pass reads them with unit stride.
struct Radix4Table {
  u64 q = 0;
  std::vector<f64> w;  // w1 re, w1 im, w2 re, w2 im, w3 re, w3 im
};

std::unique_ptr<Radix4Table> BuildRadix4Table(u64 q) {
  auto t = std::make_unique<Radix4Table>();
  t->q = q;
  t->w.resize(6 * q);
  for (u64 j = 0; j < q; ++j) {
    for (u64 k = 1; k <= 3; ++k) {
      const Root r = UnitRoot(k * j, 4 * q);
      t->w[(2 * k - 2) * q + j] = r.c;
      t->w[(2 * k - 1) * q + j] = r.s;
    }
  }
  return t;
}

// The roots of the leading radix-2 pass of a size whose log2 is odd: e^{2 pi i j / n}, j < n/2.
std::vector<f64> BuildRadix2Table(u64 n) {
  const u64 half = n / 2;
  std::vector<f64> w(2 * half);
  for (u64 j = 0; j < half; ++j) {
    const Root r = UnitRoot(j, n);
    w[j] = r.c;
    w[half + j] = r.s;
  }
  return w;
}

struct Plan {
  u64 n = 0;
  std::vector<f64> radix2;                  // empty unless log2 n is odd
  std::vector<const Radix4Table*> radix4;   // passes with q >= 4, from the largest block down
  f64 scale = 1.0;                          // 1/sqrt(n)
};

// Built once per size under a lock, then read without one. The tables live as long as the
// process; the radix-4 tables are shared between every size that uses them.
template <class T, class Build>
const T& CachedEntry(std::array<std::atomic<const T*>, 64>& slots, std::mutex& lock, u32 index, Build build) {
  const T* ready = slots[index].load(std::memory_order_acquire);
  if (ready) return *ready;
  std::lock_guard<std::mutex> guard(lock);
  ready = slots[index].load(std::memory_order_relaxed);
  if (!ready) {
    ready = build().release();
    slots[index].store(ready, std::memory_order_release);
  }
  return *ready;
}

u32 Log2(u64 n) {
  u32 k = 0;
  while ((u64{1} << k) < n) ++k;
  return k;
}

const Radix4Table& Radix4TableFor(u64 q) {
  static std::array<std::atomic<const Radix4Table*>, 64> slots{};
  static std::mutex lock;
  return CachedEntry(slots, lock, Log2(q), [q] { return BuildRadix4Table(q); });
}

std::unique_ptr<Plan> BuildPlan(u64 n) {
  auto p = std::make_unique<Plan>();
  p->n = n;
  const u32 bits = Log2(n);
  u64 block = n;
  if (bits & 1) {
    p->radix2 = BuildRadix2Table(n);
    block = n / 2;
  }
  for (; block >= 16; block /= 4) p->radix4.push_back(&Radix4TableFor(block / 4));
  p->scale = 1.0 / rSqrt(static_cast<f64>(n));
  return p;
}

const Plan& PlanFor(u64 n) {
  static std::array<std::atomic<const Plan*>, 64> slots{};
  static std::mutex lock;
  return CachedEntry(slots, lock, Log2(n), [n] { return BuildPlan(n); });
}

// ---- Kernels ----

// (-1)^lane for a run that starts at an even index.
template <class V>
[[gnu::always_inline]] inline V AlternatingSigns() {
  static constexpr f64 kSigns[8] = {1, -1, 1, -1, 1, -1, 1, -1};
  return Load<V>(kSigns);
}

// x times w for the forward transform, times conj(w) for the inverse.
template <bool Inverse, class V>
[[gnu::always_inline]] inline void Rotate(V& xr, V& xi, V wr, V wi) {
  const V r = Inverse ? xr * wr + xi * wi : xr * wr - xi * wi;
  const V i = Inverse ? xi * wr - xr * wi : xi * wr + xr * wi;
  xr = r;
  xi = i;
}

// One radix-4 butterfly of the decimation in frequency. The four inputs a0..a3 lie q apart;
// the outputs go back in place: a0 + a1 + a2 + a3 untwisted, the other three rotated by
// w^2j, w^j and w^3j. Together with the block layout this is two radix-2 stages, so the
// result comes out in bit-reversed order.
template <bool Inverse, class V>
[[gnu::always_inline]] inline void Butterfly4(V& r0, V& i0, V& r1, V& i1, V& r2, V& i2, V& r3, V& i3) {
  const V s0r = r0 + r2, s0i = i0 + i2;
  const V d0r = r0 - r2, d0i = i0 - i2;
  const V s1r = r1 + r3, s1i = i1 + i3;
  // (a1 - a3) times +i (forward) or -i (inverse)
  const V d1r = Inverse ? i1 - i3 : i3 - i1;
  const V d1i = Inverse ? r3 - r1 : r1 - r3;
  r0 = s0r + s1r;
  i0 = s0i + s1i;
  r1 = s0r - s1r;
  i1 = s0i - s1i;
  r2 = d0r + d1r;
  i2 = d0i + d1i;
  r3 = d0r - d1r;
  i3 = d0i - d1i;
}

// A radix-4 pass over `length` points split into blocks of 4q (q a multiple of the lanes).
// Alternate multiplies the input by (-1)^index first (q is even here, so one lane pattern
// serves all four inputs).
template <class V, bool Inverse, bool Alternate>
[[gnu::always_inline]] inline void Radix4Pass(f64* re, f64* im, u64 length, const Radix4Table& t) {
  const u64 q = t.q;
  const f64* w = t.w.data();
  const V sign = AlternatingSigns<V>();
  for (u64 base = 0; base < length; base += 4 * q) {
    f64* r = re + base;
    f64* i = im + base;
    for (u64 j = 0; j < q; j += kLanes<V>) {
      V r0 = Load<V>(r + j), i0 = Load<V>(i + j);
      V r1 = Load<V>(r + j + q), i1 = Load<V>(i + j + q);
      V r2 = Load<V>(r + j + 2 * q), i2 = Load<V>(i + j + 2 * q);
      V r3 = Load<V>(r + j + 3 * q), i3 = Load<V>(i + j + 3 * q);
      if constexpr (Alternate) {
        r0 *= sign, i0 *= sign, r1 *= sign, i1 *= sign;
        r2 *= sign, i2 *= sign, r3 *= sign, i3 *= sign;
      }
      Butterfly4<Inverse>(r0, i0, r1, i1, r2, i2, r3, i3);
      Rotate<Inverse>(r1, i1, Load<V>(w + 2 * q + j), Load<V>(w + 3 * q + j));
      Rotate<Inverse>(r2, i2, Load<V>(w + j), Load<V>(w + q + j));
      Rotate<Inverse>(r3, i3, Load<V>(w + 4 * q + j), Load<V>(w + 5 * q + j));
      Store(r + j, r0), Store(i + j, i0);
      Store(r + j + q, r1), Store(i + j + q, i1);
      Store(r + j + 2 * q, r2), Store(i + j + 2 * q, i2);
      Store(r + j + 3 * q, r3), Store(i + j + 3 * q, i3);
    }
  }
}

// The last radix-4 pass, on blocks of four neighbouring points, needs no twiddles. Alternate
// is only set when the whole transform has four points.
template <bool Inverse, bool Alternate>
[[gnu::always_inline]] inline void Radix4LastPass(f64* re, f64* im, u64 length) {
  for (u64 base = 0; base < length; base += 4) {
    f64 r0 = re[base], r1 = re[base + 1], r2 = re[base + 2], r3 = re[base + 3];
    f64 i0 = im[base], i1 = im[base + 1], i2 = im[base + 2], i3 = im[base + 3];
    if constexpr (Alternate) r1 = -r1, i1 = -i1, r3 = -r3, i3 = -i3;
    Butterfly4<Inverse>(r0, i0, r1, i1, r2, i2, r3, i3);
    re[base] = r0, re[base + 1] = r1, re[base + 2] = r2, re[base + 3] = r3;
    im[base] = i0, im[base + 1] = i1, im[base + 2] = i2, im[base + 3] = i3;
  }
}

// The leading radix-2 pass of a size with odd log2: a_j + a_{j+n/2} and (a_j - a_{j+n/2}) w^j.
template <class V, bool Inverse, bool Alternate>
[[gnu::always_inline]] inline void Radix2Pass(f64* re, f64* im, u64 n, const f64* w) {
  const u64 half = n / 2;
  const V sign = AlternatingSigns<V>();
  for (u64 j = 0; j < half; j += kLanes<V>) {
    V r0 = Load<V>(re + j), i0 = Load<V>(im + j);
    V r1 = Load<V>(re + j + half), i1 = Load<V>(im + j + half);
    if constexpr (Alternate) r0 *= sign, i0 *= sign, r1 *= sign, i1 *= sign;
    V dr = r0 - r1, di = i0 - i1;
    Rotate<Inverse>(dr, di, Load<V>(w + j), Load<V>(w + half + j));
    Store(re + j, r0 + r1), Store(im + j, i0 + i1);
    Store(re + j + half, dr), Store(im + j + half, di);
  }
}

template <class V, bool Inverse>
[[gnu::always_inline]] inline void RunRadix4Pass(f64* re, f64* im, u64 length, const Radix4Table& t, bool alternate) {
  if (alternate) {
    Radix4Pass<V, Inverse, true>(re, im, length, t);
  } else {
    Radix4Pass<V, Inverse, false>(re, im, length, t);
  }
}

// Brings the bit-reversed result into natural order and scales it; the inverse also takes the
// factor (-1)^k that stands for the exchange of its input halves (k the natural index).
//
// Small sizes: an in-place exchange of each pair i, rev(i), the reversed counter advanced
// incrementally.
template <bool Inverse>
[[gnu::always_inline]] inline void ReorderSmall(f64* re, f64* im, u64 n, f64 scale) {
  u64 j = 0;
  for (u64 i = 0; i < n; ++i) {
    const f64 si = (Inverse && (i & 1)) ? -scale : scale;
    if (j > i) {
      const f64 sj = (Inverse && (j & 1)) ? -scale : scale;
      const f64 ri = re[i], ii = im[i];
      re[i] = re[j] * si, im[i] = im[j] * si;
      re[j] = ri * sj, im[j] = ii * sj;
    } else if (j == i) {
      re[i] *= si, im[i] *= si;
    }
    u64 m = n >> 1;
    while (m > 0 && j >= m) j -= m, m >>= 1;
    j += m;
  }
}

constexpr u32 kTileBits = 4;
constexpr u64 kTile = u64{1} << kTileBits;

u64 ReverseBits(u64 v, u32 bits) {
  u64 r = 0;
  for (u32 b = 0; b < bits; ++b, v >>= 1) r = (r << 1) | (v & 1);
  return r;
}

// An L x L block of doubles, one row per vector, transposed in the registers.
[[gnu::always_inline]] inline void TransposeBlock(V2* r) {
  const V2 a = r[0], b = r[1];
  r[0] = __builtin_shufflevector(a, b, 0, 2);
  r[1] = __builtin_shufflevector(a, b, 1, 3);
}

[[gnu::always_inline]] inline void TransposeBlock(V4* r) {
  const V4 t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 2, 6);
  const V4 t1 = __builtin_shufflevector(r[0], r[1], 1, 5, 3, 7);
  const V4 t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 2, 6);
  const V4 t3 = __builtin_shufflevector(r[2], r[3], 1, 5, 3, 7);
  r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  r[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  r[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// to = the transpose of the kTile x kTile tile `from` (both row by row), block by block.
template <class V>
[[gnu::always_inline]] inline void TransposeTile(const f64* from, f64* to) {
  constexpr u64 L = kLanes<V>;
  for (u64 i = 0; i < kTile; i += L)
    for (u64 j = 0; j < kTile; j += L) {
      V rows[L];
      for (u64 l = 0; l < L; ++l) rows[l] = Load<V>(from + (i + l) * kTile + j);
      TransposeBlock(rows);
      for (u64 l = 0; l < L; ++l) Store<V>(to + (j + l) * kTile + i, rows[l]);
    }
}

// Large sizes, cache-friendly: an index splits into (high, middle, low) with kTileBits bits at
// each end; its reversal is (rev low, rev middle, rev high). All points of one middle value
// form a tile of kTile runs of kTile neighbours, and the tile of `middle` trades places with
// the tile of rev(middle) as a whole, through small buffers, so that every cache line is read
// once and written once. Within a tile the reversal is a transpose between two reorderings
// of whole runs: run c of the buffer takes the run with high = rev c, and after the transpose
// run rev r of it goes out as run r. Every copy moves whole runs in vector lanes.
template <class V, bool Inverse>
[[gnu::always_inline]] inline void ReorderTiled(f64* re, f64* im, u32 bits, f64 scale) {
  constexpr u64 L = kLanes<V>;
  const u32 middleBits = bits - 2 * kTileBits;
  const u32 highShift = bits - kTileBits;
  u64 revTile[kTile];
  for (u64 t = 0; t < kTile; ++t) revTile[t] = ReverseBits(t, kTileBits);
  f64 factor[kTile];
  for (u64 col = 0; col < kTile; ++col) factor[col] = (Inverse && (col & 1)) ? -scale : scale;
  constexpr u64 kArea = kTile * kTile;
  alignas(64) f64 bufferA[2][kArea], bufferB[2][kArea], turned[kArea];

  auto gather = [&](u64 middle, f64 (*buffer)[kArea]) {
    for (u64 c = 0; c < kTile; ++c) {
      const u64 base = (revTile[c] << highShift) | (middle << kTileBits);
      for (u64 low = 0; low < kTile; low += L) {
        Store<V>(buffer[0] + c * kTile + low, Load<V>(re + base + low));
        Store<V>(buffer[1] + c * kTile + low, Load<V>(im + base + low));
      }
    }
  };
  auto scatter = [&](u64 to, f64 (*buffer)[kArea]) {
    for (u64 part = 0; part < 2; ++part) {
      f64* out = part == 0 ? re : im;
      TransposeTile<V>(buffer[part], turned);
      for (u64 row = 0; row < kTile; ++row) {
        const u64 base = (row << highShift) | (to << kTileBits);
        const f64* run = turned + revTile[row] * kTile;
        for (u64 col = 0; col < kTile; col += L)
          Store<V>(out + base + col, Load<V>(run + col) * Load<V>(factor + col));
      }
    }
  };

  const u64 middles = u64{1} << middleBits;
  for (u64 middle = 0; middle < middles; ++middle) {
    const u64 mirror = ReverseBits(middle, middleBits);
    if (mirror < middle) continue;  // done with its partner
    gather(middle, bufferA);
    if (mirror != middle) {
      gather(mirror, bufferB);
      scatter(middle, bufferB);
    }
    scatter(mirror, bufferA);
  }
}

template <class V, bool Inverse>
[[gnu::always_inline]] inline void ReorderAndScale(f64* re, f64* im, u64 n, f64 scale) {
  u32 bits = 0;
  while ((u64{1} << bits) < n) ++bits;
  if (bits < 2 * kTileBits + 2) {
    ReorderSmall<Inverse>(re, im, n, scale);
  } else {
    ReorderTiled<V, Inverse>(re, im, bits, scale);
  }
}

template <class V, bool Inverse>
[[gnu::always_inline]] inline void Run(const Plan& p, f64* re, f64* im) {
  const u64 n = p.n;
  bool alternate = !Inverse;  // the forward transform's half exchange, as (-1)^j on the input
  if (!p.radix2.empty()) {
    alternate ? Radix2Pass<V, Inverse, true>(re, im, n, p.radix2.data())
              : Radix2Pass<V, Inverse, false>(re, im, n, p.radix2.data());
    alternate = false;
  }
  const u64 passes = p.radix4.size();
  u64 k = 0;
  for (; k < passes && 4 * p.radix4[k]->q > kCacheBlock; ++k) {
    RunRadix4Pass<V, Inverse>(re, im, n, *p.radix4[k], alternate);
    alternate = false;
  }
  const u64 block = k < passes ? 4 * p.radix4[k]->q : n;
  for (u64 base = 0; base < n; base += block) {
    bool alternateHere = alternate;
    for (u64 m = k; m < passes; ++m) {
      RunRadix4Pass<V, Inverse>(re + base, im + base, block, *p.radix4[m], alternateHere);
      alternateHere = false;
    }
    if (block >= 4) {
      alternateHere ? Radix4LastPass<Inverse, true>(re + base, im + base, block)
                    : Radix4LastPass<Inverse, false>(re + base, im + base, block);
    }
  }
  ReorderAndScale<V, Inverse>(re, im, n, p.scale);
}

__attribute__((target("avx2"))) void RunAvx2(const Plan& p, f64* re, f64* im, bool inverse) {
  inverse ? Run<V4, true>(p, re, im) : Run<V4, false>(p, re, im);
}

void RunBaseline(const Plan& p, f64* re, f64* im, bool inverse) {
  inverse ? Run<V2, true>(p, re, im) : Run<V2, false>(p, re, im);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Two points, written out: forward (x0 - x1, x0 + x1), inverse (X0 + X1, X1 - X0), over sqrt 2.
void TransformTwo(f64* re, f64* im, bool inverse) {
  const f64 scale = 1.0 / rSqrt(2.0);
  const f64 r0 = re[0], r1 = re[1], i0 = im[0], i1 = im[1];
  if (inverse) {
    re[0] = (r0 + r1) * scale, im[0] = (i0 + i1) * scale;
    re[1] = (r1 - r0) * scale, im[1] = (i1 - i0) * scale;
  } else {
    re[0] = (r0 - r1) * scale, im[0] = (i0 - i1) * scale;
    re[1] = (r0 + r1) * scale, im[1] = (i0 + i1) * scale;
  }
}

}  // namespace

void Transform(u64 n, f64* re, f64* im, bool inverse) {
  if (n < 2) return;  // one point: the transform is the identity
  if (n == 2) return TransformTwo(re, im, inverse);
  const Plan& p = PlanFor(n);
  if (HasAvx2()) {
    RunAvx2(p, re, im, inverse);
  } else {
    RunBaseline(p, re, im, inverse);
  }
}

void TransformBaseline(u64 n, f64* re, f64* im, bool inverse) {
  if (n < 2) return;
  if (n == 2) return TransformTwo(re, im, inverse);
  RunBaseline(PlanFor(n), re, im, inverse);
}

}  // namespace vo::fourier
