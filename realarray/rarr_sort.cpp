#include "realarray/rarr_sort.h"

#include <cmath>

#include "integer/int_arrays.h"
#include "runtime/memory.h"

using namespace vo;

namespace {

// The one heap sort. `Slots` owns the storage and knows how to compare and move elements:
//   Item Take(i)            copy of element i (with everything that travels with it)
//   void Move(from, to)     element `from` into place `to`
//   void Put(i, item)       item into place i
//   bool Before(j, k)       element j orders before element k
//   bool ItemBefore(t, j)   the taken item orders before element j
// A max-heap is built for "before" and the root is moved to the end, so the result follows
// the order. Counts stay below 2^61 (they are sizes of blocks in memory), so 2j + 1 never
// wraps.
template <class Slots>
void HeapSortSlots(u64 n, Slots& s) {
  if (n < 2) return;
  u64 l = n / 2, r = n - 1;
  typename Slots::Item t;
  for (;;) {
    if (l > 0) {
      --l;
      t = s.Take(l);
    } else {
      t = s.Take(r);
      s.Move(0, r);
      if (--r == 0) break;
    }
    u64 i = l, j = 2 * l + 1;
    while (j <= r) {
      if (j < r && s.Before(j, j + 1)) ++j;
      if (!s.ItemBefore(t, j)) break;
      s.Move(j, i);
      i = j;
      j = 2 * j + 1;
    }
    s.Put(i, t);
  }
  s.Put(0, t);
}

// Descending negates the ascending test as a whole ("not before" rather than "after"), so in
// that direction equal keys are moved as well.
inline bool Directed(bool ascendingTest, bool descending) { return descending ? !ascendingTest : ascendingTest; }

// Values sorted in place, compared by value or through a comparison routine.
struct ValueSlots {
  using Item = f64;
  f64* a;
  RArrCompare compare;
  bool descending;

  bool Less(const f64& x, const f64& y) const { return compare ? compare(&x, &y) < 0 : x < y; }
  Item Take(u64 i) const { return a[i]; }
  void Move(u64 from, u64 to) const { a[to] = a[from]; }
  void Put(u64 i, Item t) const { a[i] = t; }
  bool Before(u64 j, u64 k) const { return Directed(Less(a[j], a[k]), descending); }
  bool ItemBefore(const Item& t, u64 j) const { return Directed(Less(t, a[j]), descending); }
};

// Positions sorted by the values they point at; the values stay where they are.
struct IndexSlots {
  using Item = u64;
  u64* index;
  const f64* x;
  RArrCompare compare;
  bool descending;

  bool Less(u64 p, u64 q) const { return compare ? compare(&x[p], &x[q]) < 0 : x[p] < x[q]; }
  Item Take(u64 i) const { return index[i]; }
  void Move(u64 from, u64 to) const { index[to] = index[from]; }
  void Put(u64 i, Item t) const { index[i] = t; }
  bool Before(u64 j, u64 k) const { return Directed(Less(index[j], index[k]), descending); }
  bool ItemBefore(const Item& t, u64 j) const { return Directed(Less(t, index[j]), descending); }
};

// Up to three real and three 64-bit companions that follow every move of the keys.
struct Companions {
  f64* r[3];
  u64* q[3];

  struct Values {
    f64 r[3];
    u64 q[3];
  };
  void Save(u64 i, Values& v) const {
    for (int k = 0; k < 3; ++k) {
      if (r[k]) v.r[k] = r[k][i];
      if (q[k]) v.q[k] = q[k][i];
    }
  }
  void Move(u64 from, u64 to) const {
    for (int k = 0; k < 3; ++k) {
      if (r[k]) r[k][to] = r[k][from];
      if (q[k]) q[k][to] = q[k][from];
    }
  }
  void Restore(u64 i, const Values& v) const {
    for (int k = 0; k < 3; ++k) {
      if (r[k]) r[k][i] = v.r[k];
      if (q[k]) q[k][i] = v.q[k];
    }
  }
};

// Ascending by one key array of any type, companions carried along.
template <typename K>
struct KeyedSlots {
  struct Item {
    K key;
    Companions::Values v;
  };
  K* key;
  Companions c;

  Item Take(u64 i) const {
    Item t;
    t.key = key[i];
    c.Save(i, t.v);
    return t;
  }
  void Move(u64 from, u64 to) const {
    key[to] = key[from];
    c.Move(from, to);
  }
  void Put(u64 i, const Item& t) const {
    key[i] = t.key;
    c.Restore(i, t.v);
  }
  bool Before(u64 j, u64 k) const { return key[j] < key[k]; }
  bool ItemBefore(const Item& t, u64 j) const { return t.key < key[j]; }
};

// Ascending by an unsigned key, ties broken by a real second key that travels with it.
struct PairKeySlots {
  struct Item {
    u64 k1;
    f64 k2;
    Companions::Values v;
  };
  u64* k1;
  f64* k2;
  Companions c;

  static bool Less(u64 a1, f64 a2, u64 b1, f64 b2) { return a1 < b1 || (a1 == b1 && a2 < b2); }
  Item Take(u64 i) const {
    Item t;
    t.k1 = k1[i];
    t.k2 = k2[i];
    c.Save(i, t.v);
    return t;
  }
  void Move(u64 from, u64 to) const {
    k1[to] = k1[from];
    k2[to] = k2[from];
    c.Move(from, to);
  }
  void Put(u64 i, const Item& t) const {
    k1[i] = t.k1;
    k2[i] = t.k2;
    c.Restore(i, t.v);
  }
  bool Before(u64 j, u64 k) const { return Less(k1[j], k2[j], k1[k], k2[k]); }
  bool ItemBefore(const Item& t, u64 j) const { return Less(t.k1, t.k2, k1[j], k2[j]); }
};

template <typename K>
K* SortByKeys(K* keys, u64 n, f64* r1, f64* r2, f64* r3, u64* q1, u64* q2, u64* q3) {
  if (!keys || n < 2) return keys;
  KeyedSlots<K> s{keys, Companions{{r1, r2, r3}, {q1, q2, q3}}};
  HeapSortSlots(n, s);
  return keys;
}

// The bin of one value: floor(nbins/2 + floor(v / width)), clamped to the bins. The floor
// stays a double until it is known to lie inside, so huge quotients and infinities cannot
// overflow the conversion to an integer.
u64 HistogramBin(f64 v, u64 nbins, f64 width) {
  const u64 centre = nbins / 2;
  const f64 q = std::floor(v / width);
  if (q < -static_cast<f64>(centre)) return 0;
  if (q >= static_cast<f64>(nbins - centre)) return nbins - 1;
  // Here -centre <= q < nbins - centre <= 2^63, so q fits an i64 and the sum lies in the bins
  // (unsigned arithmetic wraps back into range for a negative q).
  return centre + static_cast<u64>(static_cast<i64>(q));
}

}  // namespace

void vo::RArrHeapSortWith(u64 n, f64* arr, i32 order, RArrCompare compare) {
  if (!arr) return;
  ValueSlots s{arr, compare, order < 0};
  HeapSortSlots(n, s);
}

VO_API f64* RArrIpHeapSort(u64 n, f64* arr, i32 order) {
  if (!arr || n == 0) return nullptr;
  RArrHeapSortWith(n, arr, order, nullptr);
  return arr;
}

VO_API ErrorCode RArrHeapSortCopy(u64 n, const f64* in, f64* out, i32 order) {
  if (!out) return VO_ERR_MISSING_OUTPUT;
  if (n == 0 || !in) return VO_ERR_MISSING_INPUT;
  if (in != out) MemCopy(out, in, n * sizeof(f64));
  RArrHeapSortWith(n, out, order, nullptr);
  return VO_OK;
}

VO_API void RArrIndexHeapSort(u64 n, const f64* x, u64* index, i32 order, RArrCompare compare) {
  if (!x || !index) return;
  for (u64 i = 0; i < n; ++i) index[i] = i;
  IndexSlots s{index, x, compare, order < 0};
  HeapSortSlots(n, s);
}

i32 vo::RArrCompareAbs(const f64* a, const f64* b) {
  const f64 x = std::fabs(*a), y = std::fabs(*b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

VO_API void RArrAbsIndexHeapSort(u64 n, const f64* x, u64* index, i32 order) {
  RArrIndexHeapSort(n, x, index, order, RArrCompareAbs);
}

VO_API u64* RArrNewSortIndex(u64 n, const f64* x, i32 order, RArrCompare compare) {
  if (!x || n == 0) return nullptr;
  u32 status = VO_OK;
  u64* index = IQArrAlloc(&status, n, nullptr);
  if (!index) return nullptr;
  RArrIndexHeapSort(n, x, index, order, compare);
  return index;
}

VO_API u64* RArrNewAbsSortIndex(u64 n, const f64* x, i32 order) { return RArrNewSortIndex(n, x, order, RArrCompareAbs); }

VO_API f64* RArrHeapSortR(f64* keys, u64 n, f64* r1, f64* r2, f64* r3, u64* q1, u64* q2, u64* q3) {
  return SortByKeys(keys, n, r1, r2, r3, q1, q2, q3);
}

VO_API u64* RArrHeapSortD(u64* keys, u64 n, f64* r1, f64* r2, f64* r3, u64* q1, u64* q2, u64* q3) {
  return SortByKeys(keys, n, r1, r2, r3, q1, q2, q3);
}

VO_API i64* RArrHeapSortL(i64* keys, u64 n, f64* r1, f64* r2, f64* r3, u64* q1, u64* q2, u64* q3) {
  return SortByKeys(keys, n, r1, r2, r3, q1, q2, q3);
}

VO_API f64* RArrHeapSortDR(u64* key1, f64* key2, u64 n, f64* r1, u64* q1, u64* q2) {
  if (!key1 || !key2 || n < 2) return key2;
  PairKeySlots s{key1, key2, Companions{{r1, nullptr, nullptr}, {q1, q2, nullptr}}};
  HeapSortSlots(n, s);
  return key2;
}

VO_API ErrorCode RArrHistogram(u64 n, const f64* x, f64* hist, u64 nbins, f64 width, u64 skip) {
  if (!x || n == 0) return VO_ERR_MISSING_INPUT;
  if (!hist) return VO_ERR_MISSING_OUTPUT;
  // A width that is not a positive number (NaN included) or no bins at all leaves nothing
  // to count into.
  if (!(width > 0) || nbins == 0) return VO_ERR_ILLEGAL_ARGUMENT;
  for (u64 b = 0; b < nbins; ++b) hist[b] = 0.0;
  // The first and last `skip` values are left out; nothing is counted when 2 skip >= n.
  if (skip >= n || n - skip <= skip) return VO_OK;
  for (u64 i = skip; i < n - skip; ++i) {
    if (std::isnan(x[i])) continue;  // a NaN has no bin; it is not counted
    hist[HistogramBin(x[i], nbins, width)] += 1.0;
  }
  return VO_OK;
}
