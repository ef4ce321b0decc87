// Summary properties of the probability distributions: a record of nineteen properties filled
// in one call per distribution, its erasure and its console print, and a few single
// properties of the logistic, Weibull, Maxwell-Boltzmann and Bernoulli distributions.
// Parameters mean what they mean in the distribution functions. Stateless.
#pragma once

#include "runtime/vo_types.h"

// Flags: 0 continuous, 1 discrete, kPdPropsErased when the parameters were invalid. A
// property that does not exist for the parameters, or is not computed, is ___NAN.
struct PdProps {
  u32 Flags;
  f64 SupportLow;
  f64 SupportHigh;
  f64 Mode;
  f64 ModeDensity;
  f64 Mean;
  f64 MeanDensity;
  f64 Median;
  f64 MedianDensity;
  f64 StdDev;
  f64 Variance;
  f64 MeanAbsDev;
  f64 HalfHeightWidth;  // full width at half the maximum density
  f64 LowerInflex;      // inflection points of the density
  f64 UpperInflex;
  f64 NhciWidth;  // the narrowest interval that holds half the probability
  f64 NhciCenter;
  f64 Skewness;
  f64 ExKurtosis;
  f64 Entropy;  // in nats
};

inline constexpr u32 kPdPropsErased = 0xFFFFFF00u;

// Flags = kPdPropsErased, every value ___NAN.
VO_API void pDPropsErase(PdProps* r);

// Each erases the record, then fills it when the parameters are valid.
VO_API void pPropsBernoulli(f64 p, PdProps* r);
VO_API void pPropsBeta(f64 a, f64 b, PdProps* r);
VO_API void pPropsCauchy(f64 x0, f64 gamma, PdProps* r);
VO_API void pPropsChiSquare(u64 n, PdProps* r);
VO_API void pPropsExponential(f64 lambda, PdProps* r);
VO_API void pPropsFisherSnedecor(f64 d1, f64 d2, PdProps* r);
VO_API void pPropsNormal(f64 mu, f64 sigma, PdProps* r);
VO_API void pPropsPoisson(f64 lambda, PdProps* r);
VO_API void pPropsStudent(f64 nu, f64 mu, f64 sigma, PdProps* r);
VO_API void pPropsUniform(f64 c, f64 w, PdProps* r);

// The title, then one line per field: "\n <Field> = " and the value with every digit.
VO_API void CoutPdProps(const wch* title, const PdProps* r);
VO_API void CoutPdPropsA(const char* title, const PdProps* r);

VO_API f64 pMeanWeibull(f64 k, f64 lambda);
VO_API f64 pMedianWeibull(f64 k, f64 lambda);
VO_API f64 pModeWeibull(f64 k, f64 lambda);
VO_API f64 pMeanMaxwellBoltzmann(f64 a);
VO_API f64 pModeMaxwellBoltzmann(f64 a);
VO_API f64 pVarianceMaxwellBoltzmann(f64 a);
VO_API f64 pEntropyMaxwellBoltzmann(f64 a);
VO_API f64 pVarianceLogistic(f64 s);
VO_API f64 pEntropyLogistic(f64 s);
VO_API f64 pFisherInfoBernoulli(f64 p);
