#include "spectra/fourier.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "scalar/elementary.h"
#include "runtime/special_reals.h"
#include "realarray/vector_lanes.h"

// The kernels are written once over a small vector type and compiled three times: for
// AVX-512, for AVX2 and for the SSE2 baseline every x86-64 machine has; the choice is made
// once per process. Every form does the same operations lane by lane, so all give the same
// values.
namespace vo::fourier {
namespace {

using lanes::kLanes;
using lanes::Load;
using lanes::Store;
using lanes::Splat;
using lanes::V2;
using lanes::V4;
using lanes::V8;

// Points per block below which every remaining pass runs on one block while it sits in cache.
constexpr u64 kCacheBlock = u64{1} << 11;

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

// The real and the imaginary parts of the points a pass reads or writes. A pass reads from one
// Split and writes to another at the same offsets: the first pass of a transform off a line
// reads the caller's points and writes the aligned work; every other pass works in place.
struct Split {
  f64* re;
  f64* im;
  Split At(u64 offset) const { return {re + offset, im + offset}; }
};

// (-1)^lane for a run that starts at an even index.
template <class V>
[[gnu::always_inline]] inline V AlternatingSigns() {
  static constexpr f64 kSigns[8] = {1, -1, 1, -1, 1, -1, 1, -1};
  return Load<V>(kSigns);
}

// The last S lanes of `before`, then the first L - S of `after`.
template <u64 S, class V, std::size_t... Lane>
[[gnu::always_inline]] inline V JoinLanes(V before, V after, std::index_sequence<Lane...>) {
  return __builtin_shufflevector(before, after, static_cast<int>(Lane + kLanes<V> - S)...);
}

template <u64 S, class V>
[[gnu::always_inline]] inline V Join(V before, V after) {
  return JoinLanes<S>(before, after, std::make_index_sequence<kLanes<V>>{});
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

// The twiddles w^j, w^2j, w^3j of one position j of a radix-4 pass, for a vector of positions.
template <class V>
struct Twiddles {
  V w1r, w1i, w2r, w2i, w3r, w3i;
};

template <class V>
[[gnu::always_inline]] inline Twiddles<V> TwiddlesAt(const Radix4Table& t, u64 j) {
  const f64* w = t.w.data() + j;
  const u64 q = t.q;
  return {Load<V>(w), Load<V>(w + q), Load<V>(w + 2 * q), Load<V>(w + 3 * q), Load<V>(w + 4 * q), Load<V>(w + 5 * q)};
}

// One radix-4 butterfly on the four points of r and i (inputs q apart), rotated. Alternate
// multiplies the input by (-1)^index first (q is even here, so one lane pattern serves all
// four inputs).
template <class V, bool Inverse, bool Alternate>
[[gnu::always_inline]] inline void Radix4Rotated(V* r, V* i, const Twiddles<V>& w) {
  if constexpr (Alternate) {
    const V sign = AlternatingSigns<V>();
    for (u64 a = 0; a < 4; ++a) r[a] *= sign, i[a] *= sign;
  }
  Butterfly4<Inverse>(r[0], i[0], r[1], i[1], r[2], i[2], r[3], i[3]);
  Rotate<Inverse>(r[1], i[1], w.w2r, w.w2i);
  Rotate<Inverse>(r[2], i[2], w.w1r, w.w1i);
  Rotate<Inverse>(r[3], i[3], w.w3r, w.w3i);
}

// ---- Reading the points of a pass ----
//
// A pass reads a few streams of points q apart (four for a radix-4 pass, two for the radix-2
// pass, eight for both fused), a vector of neighbouring positions j of every stream at a time,
// and writes the results to the same places. In place, each vector is one load.
template <class V, u64 Streams>
struct PlainReader {
  Split x;
  u64 q;
  [[gnu::always_inline]] void Read(u64 j, V* r, V* i) const {
    for (u64 a = 0; a < Streams; ++a) r[a] = Load<V>(x.re + j + a * q), i[a] = Load<V>(x.im + j + a * q);
  }
};

// The first pass of a transform whose points start S lanes past the vector width reads each
// vector as the last L - S lanes of the aligned vector it starts in joined to the first S lanes
// of the next, so that no load straddles two lines (the second load of one position is the
// first of the next, from the first-level cache). The first and the last position load across
// the line instead: their other aligned neighbour lies outside the points.
template <class V, u64 Streams, u64 S>
struct JoinedReader {
  Split x;
  u64 q;
  [[gnu::always_inline]] void Read(u64 j, V* r, V* i) const {
    constexpr u64 L = kLanes<V>;
    if (j == 0 || j + L == q) return PlainReader<V, Streams>{x, q}.Read(j, r, i);
    const f64* re = x.re - S + j;  // on the vector width
    const f64* im = x.im - S + j;
    for (u64 a = 0; a < Streams; ++a) {
      r[a] = Join<L - S>(Load<V>(re + a * q), Load<V>(re + a * q + L));
      i[a] = Join<L - S>(Load<V>(im + a * q), Load<V>(im + a * q + L));
    }
  }
};

template <class V, u64 Streams>
[[gnu::always_inline]] inline void WriteStreams(Split to, u64 q, u64 j, const V* r, const V* i) {
  for (u64 a = 0; a < Streams; ++a) Store(to.re + j + a * q, r[a]), Store(to.im + j + a * q, i[a]);
}

// ---- Passes ----

// One block of 4q points of a radix-4 pass, position after position (q a multiple of the lanes).
template <class V, bool Inverse, bool Alternate, class Reader>
[[gnu::always_inline]] inline void Radix4Block(const Reader& in, Split to, const Radix4Table& t) {
  for (u64 j = 0; j < t.q; j += kLanes<V>) {
    V r[4], i[4];
    in.Read(j, r, i);
    Radix4Rotated<V, Inverse, Alternate>(r, i, TwiddlesAt<V>(t, j));
    WriteStreams<V, 4>(to, t.q, j, r, i);
  }
}

// A radix-4 pass in place over `length` points split into blocks of 4q. Small quarters go
// position by position, each position's twiddles loaded once for all blocks (the blocks are
// near one another); larger ones block by block.
template <class V, bool Inverse, bool Alternate>
[[gnu::always_inline]] inline void Radix4Pass(Split x, u64 length, const Radix4Table& t) {
  const u64 q = t.q;
  if (q <= 16) {
    for (u64 j = 0; j < q; j += kLanes<V>) {
      const Twiddles<V> w = TwiddlesAt<V>(t, j);
      for (u64 base = j; base < length; base += 4 * q) {
        V r[4], i[4];
        PlainReader<V, 4>{x.At(base), q}.Read(0, r, i);
        Radix4Rotated<V, Inverse, Alternate>(r, i, w);
        WriteStreams<V, 4>(x.At(base), q, 0, r, i);
      }
    }
    return;
  }
  for (u64 base = 0; base < length; base += 4 * q) {
    PlainReader<V, 4> in{x.At(base), q};
    Radix4Block<V, Inverse, Alternate>(in, x.At(base), t);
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

// The radix-2 butterfly of the leading pass of a size with odd log2, for the points j and
// j + n/2 held in (r0, i0) and (r1, i1): a_j + a_{j+n/2} and (a_j - a_{j+n/2}) w^j, w read at j
// from the table (cosines, then the sines n/2 further).
template <class V, bool Inverse, bool Alternate>
[[gnu::always_inline]] inline void Butterfly2(V& r0, V& i0, V& r1, V& i1, const f64* w, u64 half, u64 j) {
  if constexpr (Alternate) {
    const V sign = AlternatingSigns<V>();
    r0 *= sign, i0 *= sign, r1 *= sign, i1 *= sign;
  }
  V dr = r0 - r1, di = i0 - i1;
  Rotate<Inverse>(dr, di, Load<V>(w + j), Load<V>(w + half + j));
  r0 = r0 + r1, i0 = i0 + i1;
  r1 = dr, i1 = di;
}

// The leading radix-2 pass of a size with odd log2 on its own.
template <class V, bool Inverse, bool Alternate, class Reader>
[[gnu::always_inline]] inline void Radix2Pass(const Reader& in, Split to, u64 n, const f64* w) {
  const u64 half = n / 2;
  for (u64 j = 0; j < half; j += kLanes<V>) {
    V r[2], i[2];
    in.Read(j, r, i);
    Butterfly2<V, Inverse, Alternate>(r[0], i[0], r[1], i[1], w, half, j);
    WriteStreams<V, 2>(to, half, j, r, i);
  }
}

// The leading radix-2 pass and the first radix-4 pass (quarter q = n/8, on both halves) at
// once: the eight points j + a q of a position held in registers between the two, the same
// operations as the passes one after the other.
template <class V, bool Inverse, bool Alternate, class Reader>
[[gnu::always_inline]] inline void Radix2And4Pass(const Reader& in, Split to, u64 n, const f64* w2,
                                                  const Radix4Table& t) {
  const u64 half = n / 2, q = t.q;
  for (u64 j = 0; j < q; j += kLanes<V>) {
    V r[8], i[8];
    in.Read(j, r, i);
    for (u64 a = 0; a < 4; ++a) Butterfly2<V, Inverse, Alternate>(r[a], i[a], r[a + 4], i[a + 4], w2, half, j + a * q);
    const Twiddles<V> w = TwiddlesAt<V>(t, j);
    Radix4Rotated<V, Inverse, false>(r, i, w);
    Radix4Rotated<V, Inverse, false>(r + 4, i + 4, w);
    WriteStreams<V, 8>(to, q, j, r, i);
  }
}

template <class V, bool Inverse>
[[gnu::always_inline]] inline void RunRadix4Pass(Split x, u64 length, const Radix4Table& t, bool alternate) {
  if constexpr (kLanes<V> > 4) {
    if (t.q < kLanes<V>) return RunRadix4Pass<V4, Inverse>(x, length, t, alternate);
  }
  if (alternate) {
    Radix4Pass<V, Inverse, true>(x, length, t);
  } else {
    Radix4Pass<V, Inverse, false>(x, length, t);
  }
}

// The first pass: the leading radix-2 pass of a size with odd log2 (fused with the first
// radix-4 pass while its eight streams of each part fall into different sets of the
// first-level cache: quarters of 4 KiB or more put them all into one), else the first radix-4
// pass, which spans the whole length. It also does the forward transform's half exchange, as
// (-1)^j on the input; with no such pass (four points) the last pass does.
enum class FirstPass { kNone, kRadix2, kRadix2And4, kRadix4 };

template <class V>
FirstPass FirstPassOf(const Plan& p, u64 passes) {
  if (p.radix2.empty()) return passes > 0 ? FirstPass::kRadix4 : FirstPass::kNone;
  const bool fuse = passes > 0 && p.radix4[0]->q >= kLanes<V> && p.radix4[0]->q * sizeof(f64) < 4096;
  return fuse ? FirstPass::kRadix2And4 : FirstPass::kRadix2;
}

template <class V, bool Inverse>
[[gnu::always_inline]] inline void FirstPassInPlace(const Plan& p, FirstPass first, Split x) {
  const u64 n = p.n;
  if (first == FirstPass::kRadix2And4) {
    PlainReader<V, 8> in{x, p.radix4[0]->q};
    Radix2And4Pass<V, Inverse, !Inverse>(in, x, n, p.radix2.data(), *p.radix4[0]);
  } else if (first == FirstPass::kRadix2) {
    if constexpr (kLanes<V> > 4) {
      if (n / 2 < kLanes<V>) return FirstPassInPlace<V4, Inverse>(p, first, x);
    }
    PlainReader<V, 2> in{x, n / 2};
    Radix2Pass<V, Inverse, !Inverse>(in, x, n, p.radix2.data());
  } else if (first == FirstPass::kRadix4) {
    RunRadix4Pass<V, Inverse>(x, n, *p.radix4[0], !Inverse);
  }
}

// The first pass of a tiled size (the radix-2 pass alone or a radix-4 pass) from points S lanes
// past the vector width into the aligned work.
template <class V, bool Inverse, u64 S>
[[gnu::always_inline]] inline void FirstPassJoined(const Plan& p, FirstPass first, Split from, Split to) {
  const u64 n = p.n;
  if (first == FirstPass::kRadix2) {
    JoinedReader<V, 2, S> in{from, n / 2};
    Radix2Pass<V, Inverse, !Inverse>(in, to, n, p.radix2.data());
  } else {
    JoinedReader<V, 4, S> in{from, n / 4};
    Radix4Block<V, Inverse, !Inverse>(in, to, *p.radix4[0]);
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

[[gnu::always_inline]] inline void TransposeBlock(V8* r) {
  V8 t[8], u[8];
  for (u64 k = 0; k < 8; k += 2) {
    t[k] = __builtin_shufflevector(r[k], r[k + 1], 0, 8, 2, 10, 4, 12, 6, 14);
    t[k + 1] = __builtin_shufflevector(r[k], r[k + 1], 1, 9, 3, 11, 5, 13, 7, 15);
  }
  for (u64 k = 0; k < 8; k += 4) {
    u[k] = __builtin_shufflevector(t[k], t[k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
    u[k + 1] = __builtin_shufflevector(t[k], t[k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    u[k + 2] = __builtin_shufflevector(t[k + 1], t[k + 3], 0, 1, 8, 9, 4, 5, 12, 13);
    u[k + 3] = __builtin_shufflevector(t[k + 1], t[k + 3], 2, 3, 10, 11, 6, 7, 14, 15);
  }
  // u[0..3] hold rows (0, 2, 1, 3) and (4, 6, 5, 7) of the first four inputs' columns, u[4..7]
  // the same of the last four.
  constexpr u64 kRow[4] = {0, 2, 1, 3};
  for (u64 k = 0; k < 4; ++k) {
    r[kRow[k]] = __builtin_shufflevector(u[k], u[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    r[kRow[k] + 4] = __builtin_shufflevector(u[k], u[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// Sizes of at least kTiledBits bits end in tiles: an index splits into (high, middle, low)
// with kTileBits bits at each end, and its reversal is (rev low, rev middle, rev high). The
// points of one middle value form a tile of kTile runs of kTile neighbours; every run is one
// block of the last two radix-4 passes (a 16-point transform). A tile is read run by run into
// a buffer transposed, so that a row holds one position of every run and each run's transform
// works lane by lane down a column; those two passes run there, and the tile leaves scaled
// and in natural order: the tile of `middle` goes where the tile of rev(middle) was, which is
// read before, so that every cache line is read once and written once.
constexpr u32 kTiledBits = 2 * kTileBits;
constexpr u64 kArea = kTile * kTile;

// buffer[position * kTile + c] = position of the run with high bits rev c, middle `middle`.
template <class V>
[[gnu::always_inline]] inline void ReadTile(const f64* from, u64 middle, u32 highShift, const u64* revTile,
                                            f64* buffer) {
  constexpr u64 L = kLanes<V>;
  for (u64 c = 0; c < kTile; c += L)
    for (u64 position = 0; position < kTile; position += L) {
      V rows[L];
      for (u64 l = 0; l < L; ++l)
        rows[l] = Load<V>(from + ((revTile[c + l] << highShift) | (middle << kTileBits)) + position);
      TransposeBlock(rows);
      for (u64 l = 0; l < L; ++l) Store<V>(buffer + (position + l) * kTile + c, rows[l]);
    }
}

// Position `position` of the runs from c on in a buffered tile.
[[gnu::always_inline]] inline f64* Row(f64* part, u64 position, u64 c) { return part + position * kTile + c; }

// (The kernels here are whole functions, not lambdas: a lambda is a function of its own,
// compiled for the baseline target unless it happens to be inlined.)
//
// What a tile's last two passes need besides the data: the twiddles of the quarter-4 pass,
// each in every lane of a vector (w^j, w^2j, w^3j as in its table, for j < 4), the scale of
// each lane of an output run, and where the runs are.
struct TileConstants {
  alignas(64) f64 twiddle[24][8];
  alignas(64) f64 factor[kTile];
  u64 revTile[kTile];
  u32 highShift;
};

TileConstants MakeTileConstants(u32 bits, f64 scale, const Radix4Table& t4, bool inverse) {
  TileConstants k;
  k.highShift = bits - kTileBits;
  for (u64 t = 0; t < kTile; ++t) k.revTile[t] = ReverseBits(t, kTileBits);
  for (u64 c = 0; c < kTile; ++c) k.factor[c] = (inverse && (c & 1)) ? -scale : scale;
  for (u64 e = 0; e < 24; ++e) std::fill(k.twiddle[e], k.twiddle[e] + 8, t4.w[e]);
  return k;
}

// Where the run with high bits f and middle `middle` starts.
[[gnu::always_inline]] inline u64 RunStart(u64 f, u64 middle, const TileConstants& k) {
  return (f << k.highShift) | (middle << kTileBits);
}

// The last two radix-4 passes of every run (column) of a buffered tile, lane by lane, with the
// operations and twiddles of Radix4Pass and Radix4LastPass on the same values. The first
// (quarter 4) on the runs from c on, in the buffer:
template <class V, bool Inverse>
[[gnu::always_inline]] inline void TileQuarterPass(f64* tre, f64* tim, u64 c, const TileConstants& k) {
  constexpr u64 q = 4;
  for (u64 j = 0; j < q; ++j) {
    V r0 = Load<V>(Row(tre, j, c)), i0 = Load<V>(Row(tim, j, c));
    V r1 = Load<V>(Row(tre, j + q, c)), i1 = Load<V>(Row(tim, j + q, c));
    V r2 = Load<V>(Row(tre, j + 2 * q, c)), i2 = Load<V>(Row(tim, j + 2 * q, c));
    V r3 = Load<V>(Row(tre, j + 3 * q, c)), i3 = Load<V>(Row(tim, j + 3 * q, c));
    Butterfly4<Inverse>(r0, i0, r1, i1, r2, i2, r3, i3);
    Rotate<Inverse>(r1, i1, Load<V>(k.twiddle[2 * q + j]), Load<V>(k.twiddle[3 * q + j]));
    Rotate<Inverse>(r2, i2, Load<V>(k.twiddle[j]), Load<V>(k.twiddle[q + j]));
    Rotate<Inverse>(r3, i3, Load<V>(k.twiddle[4 * q + j]), Load<V>(k.twiddle[5 * q + j]));
    Store(Row(tre, j, c), r0), Store(Row(tim, j, c), i0);
    Store(Row(tre, j + q, c), r1), Store(Row(tim, j + q, c), i1);
    Store(Row(tre, j + 2 * q, c), r2), Store(Row(tim, j + 2 * q, c), i2);
    Store(Row(tre, j + 3 * q, c), r3), Store(Row(tim, j + 3 * q, c), i3);
  }
}

// the second on positions g .. g + 3 of the runs from c on, scaled, into r and i: position
// rev f of a run is frequency f.
template <class V, bool Inverse>
[[gnu::always_inline]] inline void TileLastButterflies(f64* tre, f64* tim, u64 g, u64 c, const TileConstants& k,
                                                       V* r, V* i) {
  for (u64 e = 0; e < 4; ++e) r[e] = Load<V>(Row(tre, g + e, c)), i[e] = Load<V>(Row(tim, g + e, c));
  Butterfly4<Inverse>(r[0], i[0], r[1], i[1], r[2], i[2], r[3], i[3]);
  const V factor = Load<V>(k.factor + c);
  for (u64 e = 0; e < 4; ++e) r[e] = r[e] * factor, i[e] = i[e] * factor;
}

// A buffered tile's runs transformed and written straight out, scaled and in natural order:
// frequency f of every run goes to the run with high bits f and middle `to`.
template <class V, bool Inverse>
[[gnu::always_inline]] inline void FinishTile(f64* tre, f64* tim, Split out, u64 to, const TileConstants& k) {
  for (u64 c = 0; c < kTile; c += kLanes<V>) {
    TileQuarterPass<V, Inverse>(tre, tim, c, k);
    for (u64 g = 0; g < kTile; g += 4) {
      V r[4], i[4];
      TileLastButterflies<V, Inverse>(tre, tim, g, c, k, r, i);
      for (u64 e = 0; e < 4; ++e) {
        const u64 run = RunStart(k.revTile[g + e], to, k);
        Store(out.re + run + c, r[e]);
        Store(out.im + run + c, i[e]);
      }
    }
  }
}

// In place: the tile of `middle` goes where the tile of rev(middle) was, which is read first.
template <class V, bool Inverse>
[[gnu::always_inline]] inline void FinishTiles(Split x, u32 bits, f64 scale, const Radix4Table& t4) {
  const u32 middleBits = bits - kTiledBits;
  const TileConstants k = MakeTileConstants(bits, scale, t4, Inverse);
  alignas(64) f64 tileA[2][kArea], tileB[2][kArea];
  const u64 middles = u64{1} << middleBits;
  for (u64 middle = 0; middle < middles; ++middle) {
    const u64 mirror = ReverseBits(middle, middleBits);
    if (mirror < middle) continue;  // done with its partner
    ReadTile<V>(x.re, middle, k.highShift, k.revTile, tileA[0]);
    ReadTile<V>(x.im, middle, k.highShift, k.revTile, tileA[1]);
    if (mirror != middle) {
      ReadTile<V>(x.re, mirror, k.highShift, k.revTile, tileB[0]);
      ReadTile<V>(x.im, mirror, k.highShift, k.revTile, tileB[1]);
      FinishTile<V, Inverse>(tileB[0], tileB[1], x, middle, k);
    }
    FinishTile<V, Inverse>(tileA[0], tileA[1], x, mirror, k);
  }
}

// ---- Tiles written to points off a line ----
//
// Points that start S lanes past the vector width (a malloc block starts 16 bytes past a
// 64-byte line more often than not) would take two lines for each vector of a run. The tiles
// then read the aligned work and go out in the natural order of their middles, so that the
// runs of one high value follow one another in memory: each vector stored is the last S lanes
// of the one before it joined to the first L - S of the next, at an address on the vector
// width, and no store straddles two lines.

// What goes from one tile to the next, per part and high value f: the last vector of the run
// written last, and the first vector of the run of middle 0, whose store waits for the run
// before it in memory (high value f - 1, the last middle), the last tile.
template <class V>
struct RunEdges {
  alignas(64) f64 tail[2][kTile][kLanes<V>];
  alignas(64) f64 head[2][kTile][kLanes<V>];
};

// Vector c of a run that starts at `run`, joined to the vector before it.
template <u64 S, class V>
[[gnu::always_inline]] inline void StoreJoined(f64* run, u64 c, V before, V v, bool firstTile, f64* head) {
  if (c == 0 && firstTile) {
    Store(head, v);
  } else {
    Store(run + c - S, Join<S>(before, v));
  }
}

template <class V, bool Inverse, u64 S>
[[gnu::always_inline]] inline void FinishTileJoined(f64* tre, f64* tim, Split out, u64 to, const TileConstants& k,
                                                    RunEdges<V>& edges) {
  for (u64 c = 0; c < kTile; c += kLanes<V>) TileQuarterPass<V, Inverse>(tre, tim, c, k);
  for (u64 g = 0; g < kTile; g += 4) {
    V before[2][4];  // none before the first tile, whose first vectors wait in the heads
    for (u64 e = 0; e < 4; ++e)
      for (u64 part = 0; part < 2; ++part)
        before[part][e] = to == 0 ? V{} : Load<V>(edges.tail[part][k.revTile[g + e]]);
    for (u64 c = 0; c < kTile; c += kLanes<V>) {
      V r[4], i[4];
      TileLastButterflies<V, Inverse>(tre, tim, g, c, k, r, i);
      for (u64 e = 0; e < 4; ++e) {
        const u64 f = k.revTile[g + e], run = RunStart(f, to, k);
        StoreJoined<S>(out.re + run, c, before[0][e], r[e], to == 0, edges.head[0][f]);
        StoreJoined<S>(out.im + run, c, before[1][e], i[e], to == 0, edges.head[1][f]);
        before[0][e] = r[e], before[1][e] = i[e];
      }
    }
    for (u64 e = 0; e < 4; ++e)
      for (u64 part = 0; part < 2; ++part) Store(edges.tail[part][k.revTile[g + e]], before[part][e]);
  }
}

// From the aligned work to `out`, both parts S lanes past the vector width.
template <class V, bool Inverse, u64 S>
[[gnu::always_inline]] inline void FinishTilesJoined(Split work, Split out, u32 bits, f64 scale,
                                                     const Radix4Table& t4) {
  constexpr u64 L = kLanes<V>;
  const u32 middleBits = bits - kTiledBits;
  const TileConstants k = MakeTileConstants(bits, scale, t4, Inverse);
  RunEdges<V> edges;
  alignas(64) f64 tile[2][kArea];
  const u64 middles = u64{1} << middleBits;
  for (u64 to = 0; to < middles; ++to) {
    const u64 middle = ReverseBits(to, middleBits);
    ReadTile<V>(work.re, middle, k.highShift, k.revTile, tile[0]);
    ReadTile<V>(work.im, middle, k.highShift, k.revTile, tile[1]);
    FinishTileJoined<V, Inverse, S>(tile[0], tile[1], out, to, k, edges);
  }
  // The vectors that waited for the last tile; the first points and the last lie on lines
  // that the transform shares with its neighbours, and go one by one.
  const u64 n = u64{1} << bits;
  f64* const parts[2] = {out.re, out.im};
  for (u64 part = 0; part < 2; ++part) {
    f64* const x = parts[part];
    for (u64 f = 1; f < kTile; ++f)
      Store(x + RunStart(f, 0, k) - S, Join<S>(Load<V>(edges.tail[part][f - 1]), Load<V>(edges.head[part][f])));
    std::copy(edges.head[part][0], edges.head[part][0] + L - S, x);
    std::copy(edges.tail[part][kTile - 1] + L - S, edges.tail[part][kTile - 1] + L, x + n - S);
  }
}

// The aligned work of the thread for a transform whose points do not start on a line of the
// vector width: in place, every load and store of its passes would straddle two cache lines.
// It grows to the largest such transform of the thread and is kept for the next one.
Split AlignedWork(u64 n) {
  thread_local std::unique_ptr<f64[]> block;
  thread_local u64 capacity = 0;
  constexpr u64 kAlignment = 64 / sizeof(f64);
  if (capacity < 2 * n) {
    block.reset(new f64[2 * n + kAlignment]);
    capacity = 2 * n;
  }
  f64* first = block.get();
  while (reinterpret_cast<uintptr_t>(first) % 64 != 0) ++first;
  return {first, first + n};
}

// Lanes past the vector width at which p lies.
template <class V>
u64 LanesPastWidth(const f64* p) {
  return reinterpret_cast<uintptr_t>(p) % sizeof(V) / sizeof(f64);
}

template <class V>
bool Aligned(const f64* p) {
  return reinterpret_cast<uintptr_t>(p) % sizeof(V) == 0;
}

// The shift at which the first pass and the tiles of a transform off the vector width join
// vectors: both parts at the same even shift, as blocks on 16 bytes have. Zero for others
// (points on odd doubles, or the parts at different shifts), which are copied into the work
// and back, and for a first pass that fuses the radix-2 and the first radix-4 pass: joining
// its eight streams of each part cost more than the copies (2048 points, by measurement).
template <class V>
u64 JoinedShift(const f64* re, const f64* im, FirstPass first) {
  const u64 shift = LanesPastWidth<V>(re);
  const bool joins = first != FirstPass::kRadix2And4 && shift == LanesPastWidth<V>(im) && shift % 2 == 0;
  return joins ? shift : 0;
}

// The first pass (tiles false) or the tiles (true) of a tiled transform whose points start S
// lanes past the vector width, between them and the aligned work.
template <class V, bool Inverse, u64 S>
[[gnu::always_inline]] inline void JoinedStep(bool tiles, const Plan& p, FirstPass first, u32 bits, Split data,
                                              Split work) {
  if (tiles) return FinishTilesJoined<V, Inverse, S>(work, data, bits, p.scale, *p.radix4.back());
  FirstPassJoined<V, Inverse, S>(p, first, data, work);
}

// JoinedStep at S = shift, an even number of lanes.
template <class V, bool Inverse>
[[gnu::always_inline]] inline void JoinedStepAt(u64 shift, bool tiles, const Plan& p, FirstPass first, u32 bits,
                                                Split data, Split work) {
  if constexpr (kLanes<V> >= 4) {
    if (shift == 2) return JoinedStep<V, Inverse, 2>(tiles, p, first, bits, data, work);
  }
  if constexpr (kLanes<V> >= 8) {
    if (shift == 4) return JoinedStep<V, Inverse, 4>(tiles, p, first, bits, data, work);
    if (shift == 6) return JoinedStep<V, Inverse, 6>(tiles, p, first, bits, data, work);
  }
}

// The passes before the tiles (or before the reordering of a small size) in place on x, the
// first one unless it is done.
template <class V, bool Inverse>
[[gnu::always_inline]] inline void RunPasses(const Plan& p, FirstPass first, u64 passes, Split x, bool tiled,
                                             bool firstDone) {
  const u64 n = p.n;
  if (!firstDone) FirstPassInPlace<V, Inverse>(p, first, x);
  u64 k = first == FirstPass::kRadix2And4 || first == FirstPass::kRadix4 ? 1 : 0;  // radix-4 passes done
  for (; k < passes && 4 * p.radix4[k]->q > kCacheBlock; ++k) RunRadix4Pass<V, Inverse>(x, n, *p.radix4[k], false);
  const u64 block = k < passes ? 4 * p.radix4[k]->q : n;
  for (u64 base = 0; base < n; base += block) {
    const Split here = x.At(base);
    for (u64 m = k; m < passes; ++m) RunRadix4Pass<V, Inverse>(here, block, *p.radix4[m], false);
    if (!tiled && block >= 4) {
      first == FirstPass::kNone && !Inverse ? Radix4LastPass<Inverse, true>(here.re, here.im, block)
                                            : Radix4LastPass<Inverse, false>(here.re, here.im, block);
    }
  }
}

template <class V, bool Inverse>
[[gnu::always_inline]] inline void Run(const Plan& p, f64* re, f64* im) {
  const u64 n = p.n;
  const u32 bits = Log2(n);
  // Tiled sizes leave the last radix-4 pass with twiddles (quarter blocks of 4) to the tiles.
  const bool tiled = bits >= kTiledBits;
  const u64 passes = p.radix4.size() - (tiled ? 1 : 0);
  const FirstPass first = FirstPassOf<V>(p, passes);
  const Split data{re, im};
  // Small sizes work in place wherever they lie, tiled ones off the vector width in the work.
  const bool offLine = tiled && !(Aligned<V>(re) && Aligned<V>(im));
  const Split x = offLine ? AlignedWork(n) : data;
  const u64 shift = offLine ? JoinedShift<V>(re, im, first) : 0;
  if (shift != 0) {
    JoinedStepAt<V, Inverse>(shift, false, p, first, bits, data, x);
  } else if (offLine) {
    std::copy(re, re + n, x.re);
    std::copy(im, im + n, x.im);
  }
  RunPasses<V, Inverse>(p, first, passes, x, tiled, shift != 0);
  if (!tiled) return ReorderSmall<Inverse>(re, im, n, p.scale);
  if (shift != 0) return JoinedStepAt<V, Inverse>(shift, true, p, first, bits, data, x);
  FinishTiles<V, Inverse>(x, bits, p.scale, *p.radix4.back());
  if (offLine) {
    std::copy(x.re, x.re + n, re);
    std::copy(x.im, x.im + n, im);
  }
}

__attribute__((target("avx512f"))) void RunAvx512(const Plan& p, f64* re, f64* im, bool inverse) {
  inverse ? Run<V8, true>(p, re, im) : Run<V8, false>(p, re, im);
}

__attribute__((target("avx2"))) void RunAvx2(const Plan& p, f64* re, f64* im, bool inverse) {
  inverse ? Run<V4, true>(p, re, im) : Run<V4, false>(p, re, im);
}

void RunBaseline(const Plan& p, f64* re, f64* im, bool inverse) {
  inverse ? Run<V2, true>(p, re, im) : Run<V2, false>(p, re, im);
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

void Transform(u64 n, f64* re, f64* im, bool inverse) { Transform(n, re, im, inverse, WidestKernel()); }

void Transform(u64 n, f64* re, f64* im, bool inverse, Kernel kernel) {
  if (n < 2) return;  // one point: the transform is the identity
  if (n == 2) return TransformTwo(re, im, inverse);
  const Plan& p = PlanFor(n);
  switch (kernel) {
    case Kernel::kAvx512: return RunAvx512(p, re, im, inverse);
    case Kernel::kAvx2: return RunAvx2(p, re, im, inverse);
    default: return RunBaseline(p, re, im, inverse);
  }
}

}  // namespace vo::fourier
