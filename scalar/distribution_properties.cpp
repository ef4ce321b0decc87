#include "scalar/distribution_properties.h"

#include <cmath>

#include "runtime/console_output.h"
#include "runtime/special_reals.h"
#include "scalar/beta.h"
#include "scalar/distributions.h"
#include "scalar/elementary.h"
#include "scalar/event_probabilities.h"
#include "scalar/gamma.h"
#include "scalar/incomplete_gamma_beta.h"

namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kLn2 = 0.6931471805599453;
constexpr f64 kEulerGamma = 0.5772156649015329;
constexpr f64 kSqrt2Pi = 2.5066282746310007;
constexpr f64 k1DivSqrt2Pi = 0.3989422804014327;
constexpr f64 kSqrt2DivPi = 0.7978845608028654;
constexpr f64 k1DivPi = 0.3183098861837907;
constexpr f64 k1DivE = 0.36787944117144233;
constexpr f64 k1DivSqrt3 = 0.5773502691896257;
constexpr f64 k1DivSqrt12 = 0.28867513459481287;
constexpr f64 kNormalHalfHeightWidth = 2.3548200450309493;  // 2 sqrt(2 ln 2)
constexpr f64 kNormalQuartileSpan = 1.3489795003921634;     // twice the upper quartile
constexpr f64 kLnSqrt2PiE = 1.4189385332046727;
constexpr f64 kLn4Pi = 2.5310242469692907;

constexpr f64 kLnSqrt2Pi = 0.9189385332046728;
constexpr f64 kLnSqrtPi = 0.5723649429247001;

bool IsNumber(f64 x) { return !rIsNAN(x); }

// The entropies of the Gamma- and Beta-based families are sums of ln Gamma and x psi(x) terms
// of the size x ln x that cancel to a value of order 1 for large parameters. From this
// argument on they are formed from the parts that remain: ln Gamma(x) = (x - 1/2) ln x - x +
// ln sqrt(2 pi) + D(x), D the Stirling remainder, and psi(x) = ln x + R(x); the logarithms then
// cancel exactly on paper.
constexpr f64 kEntropyAsymptoticStart = 20.0;

// R(x) = psi(x) - ln x = -1/(2x) - sum of B_2k/(2k x^2k) over k = 1 .. 7, for x >= 20, where
// the first term left out is below 1e-20 relative.
f64 PsiMinusLog(f64 x) {
  const f64 r = 1.0 / (x * x);
  return -0.5 / x -
         r * (1.0 / 12 - r * (1.0 / 120 - r * (1.0 / 252 - r * (1.0 / 240 - r * (1.0 / 132 - r * (691.0 / 32760 - r / 12))))));
}

f64 ChiSquareEntropy(f64 h) {
  if (h < kEntropyAsymptoticStart) return h + kLn2 + rGammaLn(h) + (1.0 - h) * rPsi0(h);
  return kLn2 + 0.5 * std::log(h) + kLnSqrt2Pi + vo::StirlingRemainder(h) + (1.0 - h) * PsiMinusLog(h);
}

// The entropy of Student's t of scale 1; a = nu/2.
f64 StudentEntropy(f64 nu) {
  const f64 a = 0.5 * nu;
  if (a < kEntropyAsymptoticStart) {
    return 0.5 * (nu + 1.0) * (rPsi0(a + 0.5) - rPsi0(a)) + std::log(std::sqrt(nu) * rBeta(a, 0.5));
  }
  // psi(a + 1/2) - psi(a) = ln(1 + 1/(2a)) + R(a + 1/2) - R(a), and
  // ln(sqrt(nu) B(a, 1/2)) = ln(nu)/2 + ln sqrt(pi) + ln Gamma(a) - ln Gamma(a + 1/2).
  const f64 psiStep = std::log1p(0.5 / a) + PsiMinusLog(a + 0.5) - PsiMinusLog(a);
  return 0.5 * (nu + 1.0) * psiStep + 0.5 * std::log(nu) + kLnSqrtPi + vo::LnGammaDifference(0.5, a);
}

// ln(h2/h1) + ln B(h1, h2) + (1 - h1) psi(h1) - (1 + h2) psi(h2) + (h1 + h2) psi(h1 + h2).
f64 FisherEntropy(f64 h1, f64 h2) {
  const f64 s = h1 + h2;
  if (h1 < kEntropyAsymptoticStart || h2 < kEntropyAsymptoticStart) {
    return std::log(h2 / h1) + rBetaLn(h1, h2) + (1.0 - h1) * rPsi0(h1) - (1.0 + h2) * rPsi0(h2) + s * rPsi0(s);
  }
  return 0.5 * std::log(s / h1 / h2) + kLnSqrt2Pi + vo::StirlingRemainder(h1) + vo::StirlingRemainder(h2) -
         vo::StirlingRemainder(s) + (1.0 - h1) * PsiMinusLog(h1) - (1.0 + h2) * PsiMinusLog(h2) + s * PsiMinusLog(s);
}

// ln B(a, b) - (a - 1) psi(a) - (b - 1) psi(b) + (a + b - 2) psi(a + b).
f64 BetaEntropy(f64 a, f64 b) {
  const f64 s = a + b;
  if (a < kEntropyAsymptoticStart || b < kEntropyAsymptoticStart)
    return rBetaLn(a, b) - (a - 1.0) * rPsi0(a) - (b - 1.0) * rPsi0(b) + (s - 2.0) * rPsi0(s);
  return 0.5 * std::log(a / s * b / s / s) + kLnSqrt2Pi + vo::StirlingRemainder(a) + vo::StirlingRemainder(b) -
         vo::StirlingRemainder(s) - (a - 1.0) * PsiMinusLog(a) - (b - 1.0) * PsiMinusLog(b) + (s - 2.0) * PsiMinusLog(s);
}

// -p ln p with the limit 0 at p = 0.
f64 EntropyTerm(f64 p) { return p > 0.0 ? -p * std::log(p) : 0.0; }

// The smallest count whose distribution function reaches 1/2, found next to the estimate
// lambda + 1/3 - 0.02/lambda, which is right for most lambda but one off just above ln 2 and
// negative below 0.06.
f64 PoissonMedian(f64 lambda) {
  f64 m = std::floor((lambda * (3.0 * lambda + 1.0) - 0.06) / (3.0 * lambda));
  if (m < 0.0) m = 0.0;
  while (m > 0.0 && pCfContPoisson(m - 1.0, lambda) >= 0.5) m -= 1.0;
  while (pCfContPoisson(m, lambda) < 0.5) m += 1.0;
  return m;
}

// Writes the record with the twenty label texts, for either width of text.
template <typename Char, typename WriteTitle, typename WriteReal>
void PrintRecord(const PdProps* r, WriteTitle writeTitle, WriteReal writeReal) {
  static const char* const kLabels[] = {
      "\n Flags = ",       "\n SupportLow = ",      "\n SupportHigh = ",  "\n Mode = ",
      "\n ModeDensity = ", "\n Mean = ",            "\n MeanDensity = ",  "\n Median = ",
      "\n MedianDensity = ", "\n StdDev = ",        "\n Variance = ",     "\n MeanAbsDev = ",
      "\n HalfHeightWidth = ", "\n LowerInflex = ", "\n UpperInflex = ",  "\n NhciWidth = ",
      "\n NhciCenter = ",  "\n Skewness = ",        "\n ExKurtosis = ",   "\n Entropy = "};
  const f64 values[] = {static_cast<f64>(r->Flags), r->SupportLow, r->SupportHigh, r->Mode, r->ModeDensity,
                        r->Mean, r->MeanDensity, r->Median, r->MedianDensity, r->StdDev, r->Variance,
                        r->MeanAbsDev, r->HalfHeightWidth, r->LowerInflex, r->UpperInflex, r->NhciWidth,
                        r->NhciCenter, r->Skewness, r->ExKurtosis, r->Entropy};
  writeTitle();
  for (int i = 0; i < 20; ++i) {
    Char label[32] = {};
    for (int j = 0; kLabels[i][j]; ++j) label[j] = static_cast<Char>(kLabels[i][j]);
    writeReal(label, values[i]);
  }
}

}  // namespace

VO_API void pDPropsErase(PdProps* r) {
  if (!r) return;
  r->Flags = kPdPropsErased;
  f64* values[] = {&r->SupportLow, &r->SupportHigh, &r->Mode, &r->ModeDensity, &r->Mean,
                   &r->MeanDensity, &r->Median, &r->MedianDensity, &r->StdDev, &r->Variance,
                   &r->MeanAbsDev, &r->HalfHeightWidth, &r->LowerInflex, &r->UpperInflex, &r->NhciWidth,
                   &r->NhciCenter, &r->Skewness, &r->ExKurtosis, &r->Entropy};
  for (f64* v : values) *v = ___NAN;
}

VO_API void pPropsUniform(f64 c, f64 w, PdProps* r) {
  pDPropsErase(r);
  if (!r || w <= 0.0) return;
  r->Flags = 0;
  r->SupportLow = c - 0.5 * w;
  r->SupportHigh = c + 0.5 * w;
  r->Mode = r->Mean = r->Median = c;
  r->ModeDensity = r->MeanDensity = r->MedianDensity = 1.0 / w;
  r->Variance = w * w / 12.0;
  r->StdDev = k1DivSqrt12 * w;
  r->MeanAbsDev = 0.25 * w;
  r->HalfHeightWidth = w;
  r->LowerInflex = r->SupportLow;
  r->UpperInflex = r->SupportHigh;
  r->NhciWidth = 0.5 * w;
  r->NhciCenter = c;
  r->Skewness = 0.0;
  r->ExKurtosis = -1.2;
  r->Entropy = std::log(w);  // ln(SupportHigh - SupportLow) without the rounding of the ends
}

VO_API void pPropsNormal(f64 mu, f64 sigma, PdProps* r) {
  pDPropsErase(r);
  if (!r || sigma <= 0.0) return;
  r->Flags = 0;
  r->SupportLow = ___MnsINF;
  r->SupportHigh = ___PlsINF;
  r->Mode = r->Mean = r->Median = mu;
  r->ModeDensity = r->MeanDensity = r->MedianDensity = k1DivSqrt2Pi / sigma;
  r->Variance = sigma * sigma;
  r->StdDev = sigma;
  r->MeanAbsDev = kSqrt2DivPi * sigma;
  r->HalfHeightWidth = kNormalHalfHeightWidth * sigma;
  r->LowerInflex = mu - sigma;
  r->UpperInflex = mu + sigma;
  r->NhciWidth = kNormalQuartileSpan * sigma;
  r->NhciCenter = mu;
  r->Skewness = 0.0;
  r->ExKurtosis = 0.0;
  r->Entropy = kLnSqrt2PiE + std::log(sigma);
}

VO_API void pPropsCauchy(f64 x0, f64 gamma, PdProps* r) {
  pDPropsErase(r);
  if (!r || gamma <= 0.0) return;
  r->Flags = 0;
  r->SupportLow = ___MnsINF;
  r->SupportHigh = ___PlsINF;
  r->Mode = r->Median = x0;
  r->ModeDensity = r->MedianDensity = k1DivPi / gamma;
  r->StdDev = r->Variance = r->MeanAbsDev = ___PlsINF;
  r->HalfHeightWidth = 2.0 * gamma;
  r->LowerInflex = x0 - k1DivSqrt3 * gamma;
  r->UpperInflex = x0 + k1DivSqrt3 * gamma;
  r->NhciWidth = 2.0 * gamma;
  r->NhciCenter = x0;
  r->Entropy = std::log(gamma) + kLn4Pi;
}

VO_API void pPropsExponential(f64 lambda, PdProps* r) {
  pDPropsErase(r);
  if (!r || lambda <= 0.0) return;
  r->Flags = 0;
  r->SupportLow = 0.0;
  r->SupportHigh = ___PlsINF;
  r->Mode = 0.0;
  r->ModeDensity = lambda;
  r->Mean = 1.0 / lambda;
  r->MeanDensity = k1DivE * lambda;
  r->Median = kLn2 / lambda;
  r->MedianDensity = 0.5 * lambda;
  r->Variance = r->Mean * r->Mean;
  r->StdDev = r->Mean;
  r->MeanAbsDev = 2.0 * k1DivE / lambda;  // about the mean: 2/(e lambda)
  r->HalfHeightWidth = r->Median;
  r->LowerInflex = r->UpperInflex = 0.0;
  r->NhciWidth = r->Median;
  r->NhciCenter = 0.5 * r->Median;
  r->Skewness = 2.0;
  r->ExKurtosis = 6.0;
  r->Entropy = 1.0 - std::log(lambda);
}

// The entropy carries ln sigma, as every scaled distribution's does.
VO_API void pPropsStudent(f64 nu, f64 mu, f64 sigma, PdProps* r) {
  pDPropsErase(r);
  if (!r || nu <= 0.0 || sigma <= 0.0) return;
  const f64 beta = rBeta(0.5 * nu, 0.5);  // B(nu/2, 1/2) = sqrt(pi) Gamma(nu/2)/Gamma((nu + 1)/2)
  r->Flags = 0;
  r->SupportLow = ___MnsINF;
  r->SupportHigh = ___PlsINF;
  r->Mode = r->Median = mu;
  r->ModeDensity = r->MedianDensity = pDfStudent(mu, nu, mu, sigma);
  if (nu > 1.0) {
    r->Mean = mu;
    r->MeanDensity = r->ModeDensity;
    r->MeanAbsDev = 2.0 * std::sqrt(nu) * sigma / (beta * (nu - 1.0));
  }
  if (nu > 2.0) {
    r->Variance = sigma * sigma * nu / (nu - 2.0);
    r->StdDev = sigma * std::sqrt(nu / (nu - 2.0));
  }
  r->HalfHeightWidth = 2.0 * sigma * std::sqrt(nu * std::expm1(2.0 * kLn2 / (nu + 1.0)));
  const f64 inflex = sigma * std::sqrt(nu / (nu + 2.0));
  r->LowerInflex = mu - inflex;
  r->UpperInflex = mu + inflex;
  r->NhciWidth = 2.0 * (pQfStudent(0.75, nu, mu, sigma) - mu);
  r->NhciCenter = mu;
  if (nu > 3.0) r->Skewness = 0.0;
  if (nu > 4.0) r->ExKurtosis = 6.0 / (nu - 4.0);
  r->Entropy = StudentEntropy(nu) + std::log(sigma);
}

// The median is the exact quantile at 1/2 (the Wilson-Hilferty cube is off by 3 % at n = 1).
VO_API void pPropsChiSquare(u64 n, PdProps* r) {
  pDPropsErase(r);
  if (!r || n == 0) return;
  const f64 nf = static_cast<f64>(n);
  const f64 h = 0.5 * nf;
  r->Flags = 0;
  r->SupportLow = 0.0;
  r->SupportHigh = ___PlsINF;
  r->Mode = n >= 2 ? nf - 2.0 : 0.0;
  r->ModeDensity = pDfChiSquare(r->Mode, n);
  r->Mean = nf;
  r->MeanDensity = pDfChiSquare(nf, n);
  r->Median = pQfChiSquare(0.5, n);
  r->MedianDensity = pDfChiSquare(r->Median, n);
  r->Variance = 2.0 * nf;
  r->StdDev = std::sqrt(2.0 * nf);
  r->Skewness = std::sqrt(8.0 / nf);
  r->ExKurtosis = 12.0 / nf;
  r->Entropy = ChiSquareEntropy(h);
}

VO_API void pPropsFisherSnedecor(f64 d1, f64 d2, PdProps* r) {
  pDPropsErase(r);
  if (!r || d1 <= 0.0 || d2 <= 0.0) return;
  r->Flags = 0;
  r->SupportLow = 0.0;
  r->SupportHigh = ___PlsINF;
  if (!rIsDifferentRel(d1, 2.0, vo::k5Eps)) {
    r->Mode = 0.0;
    r->ModeDensity = 1.0;
  } else if (d1 > 2.0) {
    r->Mode = ((d1 - 2.0) / d1) * (d2 / (d2 + 2.0));
    r->ModeDensity = pDfFisherSnedecor(r->Mode, d1, d2);
  }
  if (d2 > 2.0) {
    r->Mean = d2 / (d2 - 2.0);
    r->MeanDensity = pDfFisherSnedecor(r->Mean, d1, d2);
  }
  r->Median = pQfFisherSnedecor(0.5, d1, d2);
  r->MedianDensity = pDfFisherSnedecor(r->Median, d1, d2);
  if (d2 > 4.0) {
    const f64 ratio = d2 / (d2 - 2.0);
    r->Variance = 2.0 * ratio * ratio * (d1 + d2 - 2.0) / (d1 * (d2 - 4.0));
    r->StdDev = std::sqrt(r->Variance);
  }
  // The lower inflection point exists only where the formula puts it inside the support:
  // for small d1 the density is concave from 0 up to its mode.
  if (d1 > 2.0) {
    const f64 e = std::sqrt(2.0 * (d1 + d2) * (d1 - 2.0) / (d2 + 4.0)) / (d2 + 2.0);
    const f64 m = (d1 - 2.0) / (d2 + 2.0);
    if (m > e) r->LowerInflex = (d2 / d1) * (m - e);
    r->UpperInflex = (d2 / d1) * (m + e);
  }
  if (d2 > 6.0) r->Skewness = ((2.0 * d1 + d2 - 2.0) / (d2 - 6.0)) * std::sqrt(8.0 * (d2 - 4.0) / (d1 * (d1 + d2 - 2.0)));
  if (d2 > 8.0) {
    r->ExKurtosis = 12.0 * (d1 * (5.0 * d2 - 22.0) * (d1 + d2 - 2.0) + (d2 - 4.0) * (d2 - 2.0) * (d2 - 2.0)) /
                    (d1 * (d2 - 6.0) * (d2 - 8.0) * (d1 + d2 - 2.0));
  }
  r->Entropy = FisherEntropy(0.5 * d1, 0.5 * d2);
}

VO_API void pPropsBeta(f64 a, f64 b, PdProps* r) {
  pDPropsErase(r);
  if (!r || a <= 0.0 || b <= 0.0) return;
  const f64 s = a + b;
  r->Flags = 0;
  r->SupportLow = 0.0;
  r->SupportHigh = 1.0;
  if (a > 1.0 && b > 1.0) {
    r->Mode = (a - 1.0) / (s - 2.0);
    r->ModeDensity = pDfBeta(r->Mode, a, b);
  }
  r->Mean = a / s;
  r->MeanDensity = pDfBeta(r->Mean, a, b);
  r->Median = pQfBeta(0.5, a, b);
  r->MedianDensity = pDfBeta(r->Median, a, b);
  r->Variance = a * b / (s * s * (s + 1.0));
  r->StdDev = std::sqrt(r->Variance);
  // 2 a^a b^b/(B(a, b) (a + b)^(a + b + 1)) = 2 (a/s)^a (b/s)^b/(B(a, b) s): the incomplete
  // Beta prefactor at the mean, whose large terms cancel before they are evaluated.
  r->MeanAbsDev = 2.0 * vo::BetaIncPrefactor(a / s, b / s, a, b) / s;
  const f64 d = std::sqrt((a - 1.0) * (b - 1.0) / (s - 3.0)) / (s - 2.0);
  if (IsNumber(d)) {
    if ((a > 2.0 && b > 1.0) || (a > 1.0 && a < 2.0 && b < 1.0)) r->LowerInflex = r->Mode - d;
    if ((b > 2.0 && a > 1.0) || (b > 1.0 && b < 2.0 && a < 1.0)) r->UpperInflex = r->Mode + d;
  }
  r->Skewness = 2.0 * (b - a) * std::sqrt((s + 1.0) / (a * b)) / (s + 2.0);
  r->ExKurtosis = 6.0 * ((a - b) * (a - b) * (s + 1.0) - a * b * (s + 2.0)) / (a * b * (s + 2.0) * (s + 3.0));
  r->Entropy = BetaEntropy(a, b);
}

// The record of the continuous Poisson distribution: its densities at the mode, mean and
// median; the median is the count where the distribution function reaches 1/2.
VO_API void pPropsPoisson(f64 lambda, PdProps* r) {
  pDPropsErase(r);
  if (!r || lambda <= 0.0) return;
  r->Flags = 1;
  r->SupportLow = 0.0;
  r->SupportHigh = ___PlsINF;
  r->Mode = r->Mean = lambda;
  r->ModeDensity = r->MeanDensity = pMfContPoisson(lambda, lambda);
  r->Median = PoissonMedian(lambda);
  r->MedianDensity = pMfContPoisson(r->Median, lambda);
  r->Variance = lambda;
  r->StdDev = std::sqrt(lambda);
  r->MeanAbsDev = 2.0 * lambda * pMfContPoisson(lambda, lambda);
  r->HalfHeightWidth = kLn2 / lambda;
  r->LowerInflex = lambda >= 1.0 ? r->Mean - r->StdDev : 0.0;
  r->UpperInflex = r->Mean + r->StdDev;
  r->NhciWidth = 2.0 * r->StdDev;
  r->NhciCenter = r->Mean;
  r->Skewness = 1.0 / r->StdDev;
  r->ExKurtosis = 1.0 / lambda;
}

// The outcome read as a point x of [0, 1] with the "density" x p + (1 - x) q.
VO_API void pPropsBernoulli(f64 p, PdProps* r) {
  pDPropsErase(r);
  if (!r || p < 0.0 || p > 1.0) return;
  const f64 q = 1.0 - p;
  const f64 pq = p * q;
  r->Flags = 1;
  r->SupportLow = 0.0;
  r->SupportHigh = 1.0;
  r->Mode = r->Mean = r->Median = p;
  r->ModeDensity = r->MeanDensity = r->MedianDensity = pSymBilinearForm(p, p);
  r->Variance = pq;
  r->StdDev = std::sqrt(pq);
  r->MeanAbsDev = 2.0 * pq;
  r->HalfHeightWidth = 0.5;
  r->LowerInflex = 0.0;
  r->UpperInflex = 1.0;
  r->NhciWidth = 0.0;
  r->NhciCenter = p < 0.5 ? 0.0 : 1.0;
  r->Skewness = (q - p) / r->StdDev;
  r->ExKurtosis = (1.0 - 6.0 * pq) / pq;
  r->Entropy = EntropyTerm(p) + EntropyTerm(q);
}

VO_API void CoutPdProps(const wch* title, const PdProps* r) {
  if (!r) return;
  PrintRecord<wch>(
      r, [&] { Cout(title); }, [](const wch* label, f64 v) { CoutReal(label, v, nullptr, 0, 10); });
}

VO_API void CoutPdPropsA(const char* title, const PdProps* r) {
  if (!r) return;
  PrintRecord<char>(
      r, [&] { CoutA(title); }, [](const char* label, f64 v) { CoutRealA(label, v, nullptr, 0, 10); });
}

// ---- Single properties ----

VO_API f64 pMeanWeibull(f64 k, f64 lambda) {
  if (k < 0.0 || lambda < 0.0) return ___NAN;
  return lambda * rGamma(1.0 + 1.0 / k);
}

VO_API f64 pMedianWeibull(f64 k, f64 lambda) {
  if (k < 0.0 || lambda < 0.0) return ___NAN;
  return lambda * std::pow(kLn2, 1.0 / k);
}

VO_API f64 pModeWeibull(f64 k, f64 lambda) {
  if (lambda < 0.0) return ___NAN;
  if (k <= 1.0) return 0.0;
  return lambda * std::pow((k - 1.0) / k, 1.0 / k);
}

VO_API f64 pMeanMaxwellBoltzmann(f64 a) { return a < 0.0 ? ___NAN : 1.5957691216057308 * a; }
VO_API f64 pModeMaxwellBoltzmann(f64 a) { return a < 0.0 ? ___NAN : 1.4142135623730951 * a; }

VO_API f64 pVarianceMaxwellBoltzmann(f64 a) { return a < 0.0 ? ___NAN : a * a * 1.4247779607693793 / kPi; }

VO_API f64 pEntropyMaxwellBoltzmann(f64 a) {
  return a < 0.0 ? ___NAN : std::log(kSqrt2Pi * a) + kEulerGamma - 0.5;
}

VO_API f64 pVarianceLogistic(f64 s) { return s <= 0.0 ? ___NAN : s * s * kPi * kPi / 3.0; }
VO_API f64 pEntropyLogistic(f64 s) { return s <= 0.0 ? ___NAN : std::log(s) + 2.0; }

VO_API f64 pFisherInfoBernoulli(f64 p) {
  if (!(p > 0.0 && p < 1.0)) return ___NAN;
  return 1.0 / (p * (1.0 - p));
}
