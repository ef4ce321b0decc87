#include "scalar/event_probabilities.h"

#include <algorithm>
#include <vector>

#include "runtime/special_reals.h"

namespace {

// P(exactly j of the n events at p) for j = 0 .. min(top, n), divide and conquer: the events
// split into the first floor(n/2) and the rest, and exactly j of all is the sum over i of
// exactly i of the first part and j - i of the second. Each part's probabilities are formed
// once for every count the parent asks for, so the cost stays polynomial where the plain
// recursion would form the same parts again for every count.
std::vector<f64> CountProbabilities(const f64* p, u64 n, u64 top) {
  top = std::min(top, n);
  std::vector<f64> out(top + 1, 0.0);
  const u64 h = n / 2;
  std::vector<f64> first, second;
  if (n > 2 && top >= 1) {
    first = CountProbabilities(p, h, top);
    second = CountProbabilities(p + h, n - h, top);
  }
  for (u64 j = 0; j <= top; ++j) {
    if (j == 0) {
      out[j] = pNoneOfEvents(n, p);
    } else if (j == n) {
      out[j] = pAllOfEvents(n, p);
    } else if (n == 2) {
      out[j] = pExactlyOneOfTwoEvents(p[0], p[1]);
    } else {
      f64 sum = 0.0;
      for (u64 i = 0; i <= j; ++i) {
        if (i > h || j - i > n - h) continue;
        sum += first[i] * second[j - i];
      }
      out[j] = sum;
    }
  }
  return out;
}

}  // namespace

VO_API f64 pAllOfEvents(u64 n, const f64* p) {
  if (n > 0 && !p) return ___NAN;
  f64 r = 1.0;
  for (u64 i = 0; i < n; ++i) r *= p[i];
  return r;
}

VO_API f64 pNoneOfEvents(u64 n, const f64* p) {
  if (n > 0 && !p) return ___NAN;
  f64 r = 1.0;
  for (u64 i = 0; i < n; ++i) r *= 1.0 - p[i];
  return r;
}

VO_API f64 pAtLeastOneOfEvents(u64 n, const f64* p) {
  if (n > 0 && !p) return ___NAN;
  f64 r = 0.0;
  for (u64 i = 0; i < n; ++i) r += p[i] * (1.0 - r);
  return r;
}

VO_API f64 pExactlyKofEvents(u64 k, u64 n, const f64* p) {
  if (k > n) return 0.0;
  if (n > 0 && !p) return ___NAN;
  if (k == 0) return pNoneOfEvents(n, p);
  if (k == n) return pAllOfEvents(n, p);
  if (n == 2) return pExactlyOneOfTwoEvents(p[0], p[1]);
  return CountProbabilities(p, n, k)[k];
}

VO_API f64 pAtLeastOneOfTwoEvents(f64 a, f64 b) { return a + b * (1.0 - a); }
VO_API f64 pExactlyOneOfTwoEvents(f64 a, f64 b) { return a * (1.0 - b) + b * (1.0 - a); }
VO_API f64 pNeitherOfTwoEvents(f64 a, f64 b) { return (1.0 - a) * (1.0 - b); }
VO_API f64 pSymBilinearForm(f64 a, f64 b) { return a * b + (1.0 - a) * (1.0 - b); }

VO_API f64 pConditionalProbability(f64 a, f64 b) {
  const f64 both = a * b;
  return both / (both + (1.0 - a) * (1.0 - b));
}
