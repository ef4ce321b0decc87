#!/usr/bin/env python3
"""Reference values of the probability distributions (densities, distribution functions,
quantiles), of their property records and single properties, and of the characteristic and
moment-generating functions, on dense grids over each routine's documented domain:

    /usr/bin/python3 tests/reference/probability_reference.py

writes tests/scalar/probability_reference.inc and tests/scalar/probability_properties.inc.

The values are computed with mpmath at 40 digits from the defining formulas (incomplete Gamma
and Beta functions, error functions, quadrature for mean absolute deviations, inflection
points, half-height widths and expectations). Every distribution value is also compared with
scipy.stats (pdf, pmf, cdf, sf, ppf, stats('mvsk'), median, entropy): the script stops when the
two references disagree by more than scipy's own accuracy allows, so the committed tables stand
on two independent sources.

Every row is {function, a0, a1, a2, a3, expected, relative tolerance in eps, condition}. The
function name may carry a suffix after a dot: the field of a property record
("pPropsBeta.Median"), the part of a complex result ("pcChfNormal.re"), or a region reported
apart. Inputs are exact doubles as hexadecimal literals; the expected value is the exact result
rounded once. The tolerance is base (1 + kappa), kappa the condition number: the sum over the
real arguments of |t df/dt / f|, so a row is held to a few eps where the function is well
conditioned and is allowed exactly what a rounding of its arguments would move it elsewhere.
Rows whose value lies outside the normal range of doubles are left out.

The distribution functions and quantiles that are the incomplete Gamma and Beta functions and
their inverses themselves (THIN_WRAPPERS) carry those functions' own accuracy: their prefactor
x^a y^b/B(a, b) or x^a e^-x/Gamma(a) is formed as the exponential of a logarithm, so a value v
carries about |ln v| eps, and the inverses, solved on the logarithm of the tail, a few tens of
eps. Their rows get that allowance on top: 2 |ln v| eps for a distribution function, and for a
quantile at p a base of 32 and 2 kappa |ln p| eps.
"""

import math
import os
import random
import sys
import warnings

import mpmath
import numpy
import scipy
import scipy.stats as st
from mpmath import mp, mpf

from reference_tables import MAX, TINY, geo, header, kappa, lin, lit, table_path, write_sections

warnings.filterwarnings("ignore")
mp.dps = 40
rng = random.Random(30)


def jitter(values):
    """The grid points moved off round numbers by a random fraction of their spacing."""
    return [float(v) * (1.0 + 1e-3 * rng.uniform(-1.0, 1.0)) if v != 0 else v for v in values]


DIFF_STEP_DIGITS = 15  # the derivatives of the condition numbers take a step of |t| 1e-15

THIN_WRAPPERS = {"pCfChiSquare", "pCfBeta", "pCfFisherSnedecor", "pCfPoisson", "pCfPoisson0", "pCfContPoisson"}
THIN_INVERSES = {"pQfChiSquare", "pQfBeta", "pQfFisherSnedecor"}


def allowance(name, args, want, tol, k):
    if name in THIN_WRAPPERS:
        return tol + 2.0 * abs(math.log(abs(want)))
    if name in THIN_INVERSES:
        return max(tol, 32.0 * (1.0 + k)) + 2.0 * k * abs(math.log(args[0]))
    return tol


def row_line(row):
    name, args, want, tol, k = row
    tol = allowance(name, args, want, tol, k)
    a = (args + [0.0] * 4)[:4]
    return '{"%s", %s, %s, %.3g, %.3g},\n' % (name, ", ".join(lit(v) for v in a), lit(want), tol, k)


class Table:
    def __init__(self, filename, title):
        self.filename, self.title = filename, title
        self.rows = []

    def add(self, name, args, want, base, cond=0.0):
        want = mpf(want)
        if not (TINY <= abs(want) <= MAX):
            return
        self.rows.append((name, [float(a) for a in args], float(want), base * (1.0 + cond), cond))

    def add_f(self, name, args, f, real, base):
        want, k = kappa(f, args, real, DIFF_STEP_DIGITS)
        self.add(name, args, want, base, k)

    def write(self):
        path = table_path("scalar", self.filename)
        with open(path, "w") as out:
            out.write(header("probability_reference.py", "mpmath %s, checked against SciPy %s"
                             % (mpmath.__version__, scipy.__version__)))
            out.write("// %s\n" % self.title)
            out.write("// {function, a0, a1, a2, a3, expected, relative tolerance in eps, condition}\n")
            write_sections(out, self.rows, lambda row: row[0], row_line)
        print("wrote %d rows to %s" % (len(self.rows), path))


DISAGREEMENTS = []


def agree_quantile(name, args, ours, theirs, rel):
    """Quantiles are compared where SciPy forms them in a well-conditioned way: away from the
    far tails, where it inverts a difference next to 1/2 or 1."""
    if 1e-6 <= args[0] <= 1 - 1e-6:
        agree(name, args, ours, theirs, max(rel, 1e-8), 1e-9)


def agree(name, args, ours, theirs, rel, absolute=1e-14):
    """Stops the script when mpmath and SciPy disagree beyond SciPy's own accuracy: `rel`
    relative, or `absolute` (a distribution function SciPy forms as a difference next to 1/2
    or 1 is only that accurate)."""
    ours = float(ours)
    if not (TINY <= abs(ours) <= MAX) or theirs != theirs:
        return
    if abs(theirs - ours) > rel * abs(ours) + absolute:
        DISAGREEMENTS.append("%s%s mpmath %r scipy %r" % (name, tuple(args), ours, theirs))


# ---------------------------------------------------------------------------- definitions

def normal_pdf(x, mu, s):
    z = (x - mu) / s
    return mp.exp(-z * z / 2) / (s * mp.sqrt(2 * mp.pi))


def normal_cdf(x, mu, s):
    return mp.erfc(-(x - mu) / (s * mp.sqrt(2))) / 2


def cauchy_pdf(x, x0, g):
    z = (x - x0) / g
    return 1 / (mp.pi * g * (1 + z * z))


def cauchy_cdf(x, x0, g):
    z = (x - x0) / g
    if z < -1:
        return mp.atan(-1 / z) / mp.pi  # 1/2 + atan(z)/pi without its cancellation
    return mpf(1) / 2 + mp.atan(z) / mp.pi


def logistic_pdf(x, mu, s):
    e = mp.exp(-abs(x - mu) / s)
    return e / (s * (1 + e) ** 2)


def logistic_cdf(x, mu, s):
    return 1 / (1 + mp.exp(-(x - mu) / s))


def weibull_pdf(x, k, lam):
    z = x / lam
    return (k / lam) * z ** (k - 1) * mp.exp(-z ** k)


def weibull_cdf(x, k, lam):
    return -mp.expm1(-(x / lam) ** k)


def weibull_sf(x, k, lam):
    return mp.exp(-(x / lam) ** k)


def maxwell_pdf(x, a):
    return mp.sqrt(2 / mp.pi) * x * x * mp.exp(-x * x / (2 * a * a)) / a ** 3


def maxwell_cdf(x, a):
    return mp.gammainc(mpf(3) / 2, 0, x * x / (2 * a * a), regularized=True)


def student_pdf(x, nu, mu, s):
    z = (x - mu) / s
    return mp.exp(mp.loggamma((nu + 1) / 2) - mp.loggamma(nu / 2) - (nu + 1) / 2 * mp.log1p(z * z / nu)) / (
        mp.sqrt(nu * mp.pi) * s)


def student_tail(t, nu):
    """P(T > |t|)."""
    return mp.betainc(nu / 2, mpf(1) / 2, 0, nu / (nu + t * t), regularized=True) / 2


def student_cdf(x, nu, mu, s):
    z = (x - mu) / s
    return student_tail(z, nu) if z <= 0 else 1 - student_tail(z, nu)


def chi2_pdf(x, n):
    h = mpf(n) / 2
    return mp.exp((h - 1) * mp.log(x) - x / 2 - h * mp.log(2) - mp.loggamma(h))


def chi2_cdf(x, n):
    return mp.gammainc(mpf(n) / 2, 0, x / 2, regularized=True)


def f_pdf(x, d1, d2):
    y = d1 * x / (d1 * x + d2)
    return mp.exp((d1 / 2) * mp.log(y) + (d2 / 2) * mp.log(1 - y) - mp.log(mp.beta(d1 / 2, d2 / 2))) / x


def f_split(x, d1, d2):
    """Breakpoints for integrating the density of many degrees of freedom: its mode and the
    points a few standard deviations of its bulk away."""
    mode = max((d1 - 2) / d1 * d2 / (d2 + 2), mpf(0))
    spread = mp.sqrt(2 / min(d1, d2))
    return [p for p in [mode * (1 - 4 * spread), mode, mode * (1 + 4 * spread)] if 0 < p]


def f_cdf(x, d1, d2):
    if max(d1, d2) > 1e5:  # mpmath's hypergeometric series does not converge there
        return mp.quad(lambda s: f_pdf(s, d1, d2), [0] + [p for p in f_split(x, d1, d2) if p < x] + [x])
    return mp.betainc(d1 / 2, d2 / 2, 0, d1 * x / (d1 * x + d2), regularized=True)


def f_sf(x, d1, d2):
    if max(d1, d2) > 1e5:
        return mp.quad(lambda s: f_pdf(s, d1, d2), [x] + [p for p in f_split(x, d1, d2) if p > x] + [mp.inf])
    return mp.betainc(d2 / 2, d1 / 2, 0, d2 / (d1 * x + d2), regularized=True)


def beta_pdf(x, a, b):
    return mp.exp((a - 1) * mp.log(x) + (b - 1) * mp.log(1 - x) - mp.log(mp.beta(a, b)))


def beta_cdf(x, a, b):
    return mp.betainc(a, b, 0, x, regularized=True)


def poisson_pmf(k, lam):
    return mp.exp(k * mp.log(lam) - lam - mp.loggamma(k + 1))


def poisson_cdf(k, lam):
    return mp.gammainc(k + 1, lam, mp.inf, regularized=True)


def quantile(cdf, sf, pdf, p, guess, lo, hi):
    """The x with cdf(x) = p (p <= 1/2) or sf(x) = 1 - p: Newton's iteration on the logarithm
    of the smaller tail from SciPy's value, exact to the working precision; where it does not
    settle, bisection inside [lo, hi] (geometric when lo > 0)."""
    p = mpf(p)
    lower = p <= mpf(1) / 2
    target = p if lower else 1 - p
    ln_target = mp.log(target)

    def residual(x):
        tail = cdf(x) if lower else sf(x)
        return mp.log(tail) - ln_target, tail

    lo, hi = mpf(lo), mpf(hi)
    if lower and hi > 0 and lo < 0 and p < mpf(1) / 2 and cdf(mpf(0)) >= mpf(1) / 2:
        hi = -mpf(10) ** -320  # a quantile below a median at 0 is negative
    if not lower and lo < 0 and hi > 0 and sf(mpf(0)) >= mpf(1) / 2:
        lo = mpf(10) ** -320
    x = mpf(guess)
    if mp.isfinite(x) and lo < x < hi:
        for _ in range(60):
            r, tail = residual(x)
            step = r * tail / pdf(x)
            x_next = x - step if lower else x + step
            if not (lo < x_next < hi):
                break
            x = x_next
            if abs(step) <= abs(x) * mpf(10) ** -30:
                return x
    for _ in range(4000):
        if lo > 0:
            mid = mp.sqrt(lo * hi)
        elif hi < 0:
            mid = -mp.sqrt(lo * hi)
        else:
            mid = (lo + hi) / 2
        r, _ = residual(mid)
        if (r < 0) == lower:
            lo = mid
        else:
            hi = mid
        if hi - lo <= abs(mid) * mpf(10) ** -32:
            break
    return (lo + hi) / 2


def quantile_kappa(q, p, pdf_at_q, partials):
    """|p dQ/dp / Q| + sum |theta dQ/dtheta / Q| with dQ/dtheta = -dF/dtheta / f."""
    if q == 0:
        return 0.0
    k = abs(mpf(p) / (pdf_at_q * q))
    for theta, d_f in partials:
        k += abs(theta * d_f / (pdf_at_q * q))
    return float(k)


# ---------------------------------------------------------------------------- distributions

D = Table("probability_reference.inc", "Densities, distribution functions and quantiles")

PROBS = sorted(set(geo(1e-300, 1e-3, 60) + lin(0.001, 0.999, 81) + [1 - v for v in geo(1e-16, 1e-3, 25)]
                   + [0.25, 0.5 - 2 ** -20, 0.5 + 2 ** -20, 0.75, 0.3, 0.7]))
PROBS = [p for p in PROBS if 0 < p < 1]
PROBS_MODERATE = [p for p in PROBS if 1e-200 <= p]


def normal_family():
    for z in jitter(lin(-38, 38, 153)):
        D.add_f("pDfNormal0", [z], lambda z: normal_pdf(z, 0, 1), [0], 4)
        agree("pDfNormal0", [z], normal_pdf(mpf(z), 0, 1), st.norm.pdf(z), 1e-13)
    for z in jitter(lin(-38, 8.5, 187)):
        D.add_f("pCfNormal0", [z], lambda z: normal_cdf(z, 0, 1), [0], 4)
        agree("pCfNormal0", [z], normal_cdf(mpf(z), 0, 1), st.norm.cdf(z), 1e-12)
    for mu, s in [(0.0, 1.0), (3.5, 0.25), (-120.0, 7.0), (1e5, 3e3), (0.1, 1e-3)]:
        for z in jitter(lin(-37, 8, 46)):
            x = mu + s * z
            D.add_f("pDfNormal", [x, mu, s], normal_pdf, [0, 1, 2], 4)
            D.add_f("pCfNormal", [x, mu, s], normal_cdf, [0, 1, 2], 4)
    for p in PROBS:
        q = quantile(lambda x: normal_cdf(x, 0, 1), lambda x: normal_cdf(-x, 0, 1), lambda x: normal_pdf(x, 0, 1),
                     p, st.norm.ppf(p), -40, 40)
        D.add("pQfNormal0", [p], q, 4, quantile_kappa(q, p, normal_pdf(q, 0, 1), []))
        agree("pQfNormal0", [p], q, st.norm.ppf(p), 1e-12)
        for mu, s in [(3.5, 0.25), (-120.0, 7.0)]:
            x = mu + s * q
            D.add("pQfNormal", [p, mu, s], x, 4,
                  quantile_kappa(x, p, normal_pdf(x, mu, s), [(mu, -normal_pdf(x, mu, s)),
                                                              (s, -normal_pdf(x, mu, s) * (x - mu) / s)]))


def cauchy_family():
    for z in jitter([-v for v in geo(1e-3, 1e150, 60)] + lin(-5, 5, 41) + geo(1e-3, 1e150, 60)):
        D.add_f("pDfCauchy0", [z], lambda z: cauchy_pdf(z, 0, 1), [0], 4)
        D.add_f("pCfCauchy0", [z], lambda z: cauchy_cdf(z, 0, 1), [0], 4)
        agree("pCfCauchy0", [z], cauchy_cdf(mpf(z), 0, 1), st.cauchy.cdf(z), 1e-13)
    for x0, g in [(2.0, 0.5), (-300.0, 40.0)]:
        for z in jitter(lin(-1e4, 1e4, 21) + lin(-10, 10, 41)):
            x = x0 + g * z
            D.add_f("pDfCauchy", [x, x0, g], cauchy_pdf, [0, 1, 2], 4)
            D.add_f("pCfCauchy", [x, x0, g], cauchy_cdf, [0, 1, 2], 4)
    for p in PROBS:
        if p == 0.5:
            continue  # the quantile 0 is tested exactly
        q = -1 / mp.tan(mp.pi * mpf(p)) if p < 0.5 else 1 / mp.tan(mp.pi * (1 - mpf(p)))
        D.add("pQfCauchy0", [p], q, 4, quantile_kappa(q, p, cauchy_pdf(q, 0, 1), []))
        agree_quantile("pQfCauchy0", [p], q, st.cauchy.ppf(p), 1e-12)
        x0, g = 2.0, 0.5
        x = x0 + g * q
        D.add("pQfCauchy", [p, x0, g], x, 4,
              quantile_kappa(x, p, cauchy_pdf(x, x0, g), [(x0, -cauchy_pdf(x, x0, g)),
                                                          (g, -cauchy_pdf(x, x0, g) * (x - x0) / g)]))


def exponential_family():
    for z in jitter(geo(1e-300, 1e-2, 40) + lin(0.01, 700, 80)):
        D.add_f("pDfExponential0", [z], lambda z: mp.exp(-z), [0], 4)
        D.add_f("pCfExponential0", [z], lambda z: -mp.expm1(-z), [0], 4)
        agree("pCfExponential0", [z], -mp.expm1(-mpf(z)), st.expon.cdf(z), 1e-13)
        for lam in [0.37, 25.0]:
            x = z / lam
            D.add_f("pDfExponential", [x, lam], lambda x, l: l * mp.exp(-l * x), [0, 1], 4)
            D.add_f("pCfExponential", [x, lam], lambda x, l: -mp.expm1(-l * x), [0, 1], 4)
    for p in PROBS:
        q = -mp.log1p(-mpf(p))
        D.add("pQfExponential0", [p], q, 4, quantile_kappa(q, p, mp.exp(-q), []))
        for lam in [0.37, 25.0]:
            x = q / lam
            D.add("pQfExponential", [p, lam], x, 4, quantile_kappa(q, p, mp.exp(-q), []) + 1)


def logistic_family():
    for mu, s in [(0.0, 1.0), (5.0, 0.3), (-2e3, 50.0)]:
        for z in jitter(lin(-745, 745, 120) + lin(-5, 5, 41)):
            x = mu + s * z
            D.add_f("pDfLogistic", [x, mu, s], logistic_pdf, [0, 1, 2], 4)
            D.add_f("pCfLogistic", [x, mu, s], logistic_cdf, [0, 1, 2], 4)
            D.add_f("pCfULogistic", [x, mu, s], lambda x, m, s: logistic_cdf(-x, -m, s), [0, 1, 2], 4)
            if mu == 0 and s == 1:
                agree("pCfLogistic", [x], logistic_cdf(mpf(x), 0, 1), st.logistic.cdf(x), 1e-13)
        for p in PROBS:
            L = mp.log(mpf(p) / (1 - mpf(p)))
            x = mu + s * L
            dens = logistic_pdf(x, mpf(mu), mpf(s))
            D.add("pQfLogistic", [p, mu, s], x, 4,
                  quantile_kappa(x, p, dens, [(mu, -dens), (s, -dens * (x - mu) / s)]))


def weibull_family():
    for k, lam in [(0.5, 1.0), (1.0, 2.0), (1.7, 0.8), (3.0, 10.0), (12.0, 1.5)]:
        for z in jitter(geo(1e-6, 1, 30) + lin(1, 40 ** (1 / k) if k < 3 else 8, 50)):
            x = z * lam
            D.add_f("pDfWeibull", [x, k, lam], weibull_pdf, [0, 1, 2], 4)
            D.add_f("pCfWeibull", [x, k, lam], weibull_cdf, [0, 1, 2], 4)
            D.add_f("pCfUWeibull", [x, k, lam], weibull_sf, [0, 1, 2], 4)
            agree("pCfWeibull", [x, k, lam], weibull_cdf(mpf(x), mpf(k), mpf(lam)),
                  st.weibull_min.cdf(x, k, scale=lam), 1e-12)


def maxwell_family():
    for a in [1.0, 0.3, 250.0]:
        for z in jitter(geo(1e-100, 0.1, 30) + lin(0.1, 38, 80)):
            x = z * a
            D.add_f("pDfMaxwellBoltzmann", [x, a], maxwell_pdf, [0, 1], 4)
            D.add_f("pCfMaxwellBoltzmann", [x, a], maxwell_cdf, [0, 1], 4)
            agree("pCfMaxwellBoltzmann", [x, a], maxwell_cdf(mpf(x), mpf(a)), st.maxwell.cdf(x, scale=a), 1e-11)


NUS = [0.1, 0.5, 1.0, 1.5, 2.0, 3.0, 5.0, 10.0, 30.0, 100.0, 1e3, 1e5, 1e8]


def student_family():
    for nu in NUS:
        reach = 1e15 if nu < 3 else (1e6 if nu < 30 else 40)
        ts = jitter([-v for v in geo(1e-3, reach, 30)] + lin(-3, 3, 13) + geo(1e-3, reach, 30))
        for t in ts:
            D.add_f("pDfStudent0", [t, nu], lambda t, n: student_pdf(t, n, 0, 1), [0, 1], 8)
            D.add_f("pCfStudent0", [t, nu], lambda t, n: student_cdf(t, n, 0, 1), [0, 1], 8)
            agree("pCfStudent0", [t, nu], student_cdf(mpf(t), mpf(nu), 0, 1), st.t.cdf(t, nu), 1e-9)
        for t in ts[::4]:
            mu, s = 1.5, 0.2
            x = mu + s * t
            D.add_f("pDfStudent", [x, nu, mu, s], student_pdf, [0, 1, 2, 3], 8)
            D.add_f("pCfStudent", [x, nu, mu, s], student_cdf, [0, 1, 2, 3], 8)
        for p in PROBS_MODERATE[::2]:
            q = quantile(lambda x: student_cdf(x, mpf(nu), 0, 1), lambda x: student_cdf(-x, mpf(nu), 0, 1),
                         lambda x: student_pdf(x, mpf(nu), 0, 1), p, st.t.ppf(p, nu), -mpf(10) ** 300,
                         mpf(10) ** 300)
            if not (TINY <= abs(q) <= 1e299):
                continue  # beyond the doubles, or the bracket's end
            dens = student_pdf(q, mpf(nu), 0, 1)
            d_nu = mp.diff(lambda n: student_cdf(q, n, 0, 1), mpf(nu))
            D.add("pQfStudent0", [p, nu], q, 8, quantile_kappa(q, p, dens, [(mpf(nu), d_nu)]))
            agree_quantile("pQfStudent0", [p, nu], q, st.t.ppf(p, nu), 1e-8)
            mu, s = -4.0, 3.0
            x = mu + s * q
            D.add("pQfStudent", [p, nu, mu, s], x, 8,
                  quantile_kappa(x, p, dens / s, [(mpf(nu), d_nu), (mu, -dens / s), (s, -dens * q / s)]))


NS = [1, 2, 3, 4, 5, 7, 10, 20, 50, 100, 1000, 100000]


def chi_square_family():
    for n in NS:
        m = max(n, 1)
        xs = jitter(geo(1e-200, 1e-2, 25) + lin(0.01, m + 40 * math.sqrt(m) + 60, 70))
        for x in xs:
            D.add_f("pDfChiSquare", [x, n], lambda x, n=n: chi2_pdf(x, n), [0], 8)
            D.add_f("pCfChiSquare", [x, n], lambda x, n=n: chi2_cdf(x, n), [0], 8)
            agree("pCfChiSquare", [x, n], chi2_cdf(mpf(x), n), st.chi2.cdf(x, n), 1e-10)
        for p in PROBS_MODERATE[::2]:
            q = quantile(lambda x: chi2_cdf(x, n), lambda x: mp.gammainc(mpf(n) / 2, x / 2, mp.inf, regularized=True),
                         lambda x: chi2_pdf(x, n), p, st.chi2.ppf(p, n), mpf(10) ** -320, 10 * m + 2000)
            D.add("pQfChiSquare", [p, n], q, 8, quantile_kappa(q, p, chi2_pdf(q, n), []))
            agree_quantile("pQfChiSquare", [p, n], q, st.chi2.ppf(p, n), 1e-9)


F_PARAMS = [(1.0, 1.0), (2.0, 5.0), (3.0, 7.0), (0.5, 12.0), (10.0, 20.0), (30.0, 2.5), (200.0, 300.0),
            (4.5, 1e4), (3.0, 1e6), (2e3, 7.5)]


def fisher_family():
    for d1, d2 in F_PARAMS:
        xs = jitter(geo(1e-12, 0.5, 25) + lin(0.5, 6, 30) + geo(6, 1e12, 25))
        for x in xs:
            D.add_f("pDfFisherSnedecor", [x, d1, d2], f_pdf, [0, 1, 2], 8)
            D.add_f("pCfFisherSnedecor", [x, d1, d2], f_cdf, [0, 1, 2], 8)
            agree("pCfFisherSnedecor", [x, d1, d2], f_cdf(mpf(x), mpf(d1), mpf(d2)), st.f.cdf(x, d1, d2), 1e-9)
        for p in PROBS_MODERATE[::2]:
            a, b = mpf(d1), mpf(d2)
            q = quantile(lambda x: f_cdf(x, a, b), lambda x: f_sf(x, a, b), lambda x: f_pdf(x, a, b), p,
                         st.f.ppf(p, d1, d2), mpf(10) ** -320, mpf(10) ** 300)
            if not (TINY <= q <= 1e299):
                continue
            dens = f_pdf(q, a, b)
            partials = [(a, mp.diff(lambda t: f_cdf(q, t, b), a)), (b, mp.diff(lambda t: f_cdf(q, a, t), b))]
            D.add("pQfFisherSnedecor", [p, d1, d2], q, 8, quantile_kappa(q, p, dens, partials))
            agree_quantile("pQfFisherSnedecor", [p, d1, d2], q, st.f.ppf(p, d1, d2), 1e-7)


BETA_PARAMS = [(0.5, 0.5), (1.0, 1.0), (1.0, 3.0), (2.0, 5.0), (0.2, 7.0), (5.0, 0.8), (30.0, 40.0),
               (300.0, 2.0), (1e3, 1e3)]


def beta_family():
    for a, b in BETA_PARAMS:
        xs = jitter(geo(1e-30, 0.01, 20) + lin(0.01, 0.99, 50)) + [1 - v for v in geo(1e-15, 0.01, 15)]
        for x in xs:
            D.add_f("pDfBeta", [x, a, b], beta_pdf, [0, 1, 2], 8)
            D.add_f("pCfBeta", [x, a, b], beta_cdf, [0, 1, 2], 8)
            agree("pCfBeta", [x, a, b], beta_cdf(mpf(x), mpf(a), mpf(b)), st.beta.cdf(x, a, b), 1e-9, 1e-8)
        for p in PROBS_MODERATE[::2]:
            A, B = mpf(a), mpf(b)
            q = quantile(lambda x: beta_cdf(x, A, B), lambda x: mp.betainc(B, A, 0, 1 - x, regularized=True),
                         lambda x: beta_pdf(x, A, B), p, st.beta.ppf(p, a, b), 0, 1)
            if not (TINY <= q < 1):
                continue
            dens = beta_pdf(q, A, B)
            partials = [(A, mp.diff(lambda t: beta_cdf(q, t, B), A)), (B, mp.diff(lambda t: beta_cdf(q, A, t), B))]
            D.add("pQfBeta", [p, a, b], q, 8, quantile_kappa(q, p, dens, partials))
            agree_quantile("pQfBeta", [p, a, b], q, st.beta.ppf(p, a, b), 1e-7)


LAMBDAS = [1e-3, 0.5, 1.0, 3.7, 10.0, 52.5, 700.0, 1e4, 1e6]


def poisson_family():
    for lam in LAMBDAS:
        ks = sorted(set(int(k) for k in [0, 1, 2, 3, 5] + lin(max(0, lam - 8 * math.sqrt(lam)),
                                                                lam + 12 * math.sqrt(lam) + 10, 40)))
        for k in ks:
            D.add_f("pMfPoisson", [k, lam], poisson_pmf, [1], 4)
            D.add_f("pCfPoisson", [k, lam], poisson_cdf, [1], 8)
            agree("pMfPoisson", [k, lam], poisson_pmf(k, mpf(lam)), st.poisson.pmf(k, lam), 1e-8)
            agree("pCfPoisson", [k, lam], poisson_cdf(k, mpf(lam)), st.poisson.cdf(k, lam), 1e-9)
        if lam > 1e4:
            continue  # mpmath's upper incomplete Gamma does not converge for such arguments
        for x in jitter(lin(0, lam + 10 * math.sqrt(lam) + 10, 25)):
            D.add_f("pMfContPoisson", [x, lam], lambda x, l: poisson_pmf(x, l), [0, 1], 4)
            D.add_f("pCfContPoisson", [x, lam], lambda x, l: mp.gammainc(x + 1, l, mp.inf, regularized=True),
                    [0, 1], 8)
    for k in range(0, 171):
        D.add("pMfPoisson0", [k], poisson_pmf(k, mpf(1)), 4)
        D.add("pCfPoisson0", [k], poisson_cdf(k, mpf(1)), 8)


# ---------------------------------------------------------------------------- properties

P = Table("probability_properties.inc", "Property records, single properties, characteristic and "
          "moment-generating functions")


def mad(pdf, mean, lo, hi):
    return mp.quad(lambda x: abs(x - mean) * pdf(x), [lo, mean, hi])


def inflections(pdf, lo, hi, steps=400):
    """The zeros of the density's second derivative in (lo, hi): sign changes on a grid, each
    refined inside its bracket."""
    g = lambda x: mp.diff(pdf, x, 2)
    xs = [mpf(lo) + (mpf(hi) - mpf(lo)) * i / steps for i in range(1, steps)]
    roots, previous = [], g(xs[0])
    for a, b in zip(xs, xs[1:]):
        value = g(b)
        if (value > 0) != (previous > 0):
            roots.append(mp.findroot(g, (a, b), solver="anderson"))
        previous = value
    return roots


def inflection(pdf, lo, hi):
    roots = inflections(pdf, lo, hi)
    if len(roots) != 1:
        sys.exit("no single inflection point in (%s, %s): %s" % (lo, hi, roots))
    return roots[0]


def half_width(pdf, mode, lo_guess, hi_guess):
    top = pdf(mode) / 2
    lo = mp.findroot(lambda x: pdf(x) - top, mpf(lo_guess), verify=False)
    hi = mp.findroot(lambda x: pdf(x) - top, mpf(hi_guess), verify=False)
    return hi - lo


def record(name, args, fields, frozen=None, closed=None, real=None):
    """Rows of one property record. `closed` maps fields to closed forms of the parameters,
    whose condition number is taken with respect to the parameters `real` (all by default);
    the other fields (quadratures, roots) come with their value and no condition number."""
    real = list(range(len(args))) if real is None else real
    for field, f in (closed or {}).items():
        value, k = kappa(f[0], list(args), real, DIFF_STEP_DIGITS)
        fields[field] = (value, f[1], k)
    for field, entry in fields.items():
        value, base = entry[0], entry[1]
        P.add("%s.%s" % (name, field), args, value, base, entry[2] if len(entry) > 2 else 0.0)
    if frozen is not None:
        m, v, s, k = frozen.stats("mvsk")
        for field, theirs in [("Mean", m), ("Variance", v), ("Skewness", s), ("ExKurtosis", k),
                              ("Median", frozen.median()), ("Entropy", frozen.entropy())]:
            if name == "pPropsChiSquare" and field == "Entropy" and args[0] > 100:
                continue  # SciPy's chi-square entropy breaks down for many degrees of freedom
            if field in fields and fields[field][0] is not None and math.isfinite(float(theirs)):
                agree("%s.%s" % (name, field), args, fields[field][0], float(theirs), 1e-8)


def properties():
    for mu, s in [(0.0, 1.0), (3.0, 0.5), (-1e3, 40.0)]:
        pdf = lambda x: normal_pdf(x, mu, s)
        record("pPropsNormal", [mu, s], {
            "ModeDensity": (pdf(mu), 4), "Variance": (mpf(s) ** 2, 4), "StdDev": (mpf(s), 4),
            "MeanAbsDev": (mad(pdf, mu, -mp.inf, mp.inf), 4), "HalfHeightWidth": (half_width(pdf, mu, mu - s, mu + s), 4),
            "LowerInflex": (inflection(pdf, mu - 2 * s, mu - 0.2 * s), 4),
            "UpperInflex": (inflection(pdf, mu + 0.2 * s, mu + 2 * s), 4),
            "NhciWidth": (2 * s * mp.sqrt(2) * mp.erfinv(mpf(1) / 2), 4),
            "Mean": (mpf(mu), 1), "Median": (mpf(mu), 1)},
            st.norm(mu, s), {"Entropy": (lambda m, s: mp.log(s * mp.sqrt(2 * mp.pi * mp.e)), 4)})
    for x0, g in [(0.0, 1.0), (2.0, 0.25)]:
        pdf = lambda x: cauchy_pdf(x, x0, g)
        record("pPropsCauchy", [x0, g], {
            "ModeDensity": (pdf(x0), 4), "HalfHeightWidth": (half_width(pdf, x0, x0 - g, x0 + g), 4),
            "LowerInflex": (inflection(pdf, x0 - 2 * g, x0 - 0.1 * g), 4),
            "UpperInflex": (inflection(pdf, x0 + 0.1 * g, x0 + 2 * g), 4),
            "Median": (mpf(x0), 1)}, st.cauchy(x0, g), {"Entropy": (lambda x0, g: mp.log(4 * mp.pi * g), 4)})
    for lam in [1.0, 0.2, 30.0]:
        L = mpf(lam)
        record("pPropsExponential", [lam], {
            "Mean": (1 / L, 4), "Median": (mp.log(2) / L, 4), "MeanDensity": (L / mp.e, 4),
            "Variance": (1 / L ** 2, 4), "MeanAbsDev": (mad(lambda x: L * mp.exp(-L * x), 1 / L, 0, mp.inf), 4),
            "Skewness": (mpf(2), 1), "ExKurtosis": (mpf(6), 1)}, st.expon(scale=1 / lam),
            {"Entropy": (lambda l: 1 - mp.log(l), 4)})
    for c, w in [(0.0, 2.0), (5.0, 0.3)]:
        record("pPropsUniform", [c, w], {
            "Variance": (mpf(w) ** 2 / 12, 4), "StdDev": (mpf(w) / mp.sqrt(12), 4), "MeanAbsDev": (mpf(w) / 4, 4),
            "Mean": (mpf(c), 1), "Median": (mpf(c), 1)}, st.uniform(c - w / 2, w),
            {"Entropy": (lambda c, w: mp.log(w), 4)})
    for nu, mu, s in [(1.0, 0.0, 1.0), (2.5, 1.0, 2.0), (5.0, 3.0, 1.0), (12.0, -2.0, 0.5), (100.0, 0.0, 1.0),
                      (1e4, 0.0, 3.0)]:
        NU = mpf(nu)
        pdf = lambda x: student_pdf(x, NU, mpf(mu), mpf(s))
        fields = {"ModeDensity": (pdf(mu), 8), "LowerInflex": (inflection(pdf, mu - 2 * s, mu - 0.1 * s), 8),
                  "UpperInflex": (inflection(pdf, mu + 0.1 * s, mu + 2 * s), 8),
                  "HalfHeightWidth": (half_width(pdf, mu, mu - 1.2 * s, mu + 1.2 * s), 8),
                  "NhciWidth": (2 * (quantile(lambda x: student_cdf(x, NU, mu, s), lambda x: 1 - student_cdf(x, NU, mu, s),
                                              pdf, 0.75, st.t.ppf(0.75, nu, mu, s), mu - 1e6, mu + 1e6) - mu), 8)}
        closed = {"Entropy": (lambda n, m, s: (n + 1) / 2 * (mp.digamma((n + 1) / 2) - mp.digamma(n / 2))
                              + mp.log(mp.sqrt(n) * mp.beta(n / 2, mpf(1) / 2)) + mp.log(s), 8)}
        if nu > 1:
            fields["MeanAbsDev"] = (mad(pdf, mu, -mp.inf, mp.inf), 8)
        if nu > 2:
            closed["Variance"] = (lambda n, m, s: s * s * n / (n - 2), 4)
        if nu > 4:
            closed["ExKurtosis"] = (lambda n, m, s: 6 / (n - 4), 4)
        record("pPropsStudent", [nu, mu, s], fields, st.t(nu, mu, s), closed)
    for n in [1, 2, 3, 6, 25, 400]:
        h = mpf(n) / 2
        median = quantile(lambda x: chi2_cdf(x, n), lambda x: mp.gammainc(h, x / 2, mp.inf, regularized=True),
                          lambda x: chi2_pdf(x, n), 0.5, st.chi2.median(n), 0, 10 * n + 100)
        fields = {"Median": (median, 8), "MedianDensity": (chi2_pdf(median, n), 8), "MeanDensity": (chi2_pdf(n, n), 8),
                  "StdDev": (mp.sqrt(2 * n), 4), "Skewness": (mp.sqrt(mpf(8) / n), 4), "ExKurtosis": (mpf(12) / n, 4),
                  "Entropy": (h + mp.log(2 * mp.gamma(h)) + (1 - h) * mp.digamma(h), 8)}
        if n > 2:
            fields["ModeDensity"] = (chi2_pdf(n - 2, n), 8)
        record("pPropsChiSquare", [n], fields, st.chi2(n))
    for d1, d2 in [(1.0, 3.0), (3.0, 7.0), (10.0, 20.0), (5.0, 9.5), (40.0, 60.0)]:
        A, B = mpf(d1), mpf(d2)
        pdf = lambda x: f_pdf(x, A, B)
        median = quantile(lambda x: f_cdf(x, A, B), lambda x: f_sf(x, A, B), pdf, 0.5, st.f.median(d1, d2),
                          mpf(10) ** -10, 1e10)
        fields = {"Median": (median, 8), "MedianDensity": (pdf(median), 8)}
        closed = {"Entropy": (lambda A, B: mp.log(B / A) + mp.log(mp.beta(A / 2, B / 2)) + (1 - A / 2) * mp.digamma(A / 2)
                              - (1 + B / 2) * mp.digamma(B / 2) + (A + B) / 2 * mp.digamma((A + B) / 2), 8)}
        if d1 > 2:
            mode = mp.findroot(lambda x: mp.diff(pdf, x), (A - 2) / A * B / (B + 2), verify=False)
            fields["Mode"] = (mode, 8)
            fields["ModeDensity"] = (pdf(mode), 8)
            below = inflections(pdf, 0, mode)  # none where the density is concave up to its mode
            if below:
                fields["LowerInflex"] = (below[-1], 8)
            fields["UpperInflex"] = (inflections(pdf, mode, 8 * mode + 2)[0], 8)
        if d2 > 2:
            fields["Mean"] = (B / (B - 2), 4)
            fields["MeanDensity"] = (pdf(B / (B - 2)), 8)
        if d2 > 4:
            fields["Variance"] = (mp.quad(lambda x: (x - B / (B - 2)) ** 2 * pdf(x), [0, 1, mp.inf]), 8)
        if d2 > 6:
            closed["Skewness"] = (lambda A, B: (2 * A + B - 2) * mp.sqrt(8 * (B - 4)) / ((B - 6) * mp.sqrt(A * (A + B - 2))), 8)
        if d2 > 8:
            closed["ExKurtosis"] = (lambda A, B: 12 * (A * (5 * B - 22) * (A + B - 2) + (B - 4) * (B - 2) ** 2)
                                    / (A * (B - 6) * (B - 8) * (A + B - 2)), 8)
        record("pPropsFisherSnedecor", [d1, d2], fields, st.f(d1, d2), closed)
    for a, b in [(0.5, 0.5), (2.0, 5.0), (1.5, 0.7), (0.6, 1.4), (3.0, 3.0), (30.0, 40.0), (2.5, 1.5)]:
        A, B = mpf(a), mpf(b)
        pdf = lambda x: beta_pdf(x, A, B)
        median = quantile(lambda x: beta_cdf(x, A, B), lambda x: mp.betainc(B, A, 0, 1 - x, regularized=True), pdf,
                          0.5, st.beta.median(a, b), 0, 1)
        mean = A / (A + B)
        fields = {"Mean": (mean, 4), "MeanDensity": (pdf(mean), 8), "Median": (median, 8),
                  "MedianDensity": (pdf(median), 8), "MeanAbsDev": (mad(pdf, mean, 0, 1), 8)}
        closed = {"Variance": (lambda A, B: A * B / ((A + B) ** 2 * (A + B + 1)), 4),
                  "Skewness": (lambda A, B: 2 * (B - A) * mp.sqrt(A + B + 1) / ((A + B + 2) * mp.sqrt(A * B)), 8),
                  "ExKurtosis": (lambda A, B: 6 * ((A - B) ** 2 * (A + B + 1) - A * B * (A + B + 2))
                                 / (A * B * (A + B + 2) * (A + B + 3)), 8),
                  "Entropy": (lambda A, B: mp.log(mp.beta(A, B)) - (A - 1) * mp.digamma(A) - (B - 1) * mp.digamma(B)
                              + (A + B - 2) * mp.digamma(A + B), 8)}
        if a > 1 and b > 1:
            mode = (A - 1) / (A + B - 2)
            fields["Mode"] = (mode, 4)
            fields["ModeDensity"] = (pdf(mode), 8)
            d = mp.sqrt((A - 1) * (B - 1) / (A + B - 3)) / (A + B - 2)
            if a > 2:
                fields["LowerInflex"] = (inflection(pdf, mpf(10) ** -6, mode), 8)
            if b > 2:
                fields["UpperInflex"] = (inflection(pdf, mode, 1 - mpf(10) ** -6), 8)
        record("pPropsBeta", [a, b], fields, st.beta(a, b), closed)
    for lam in [0.01, 0.5, 0.69315, 0.6935, 1.0, 4.2, 37.5, 1e4]:
        L = mpf(lam)
        median = 0
        while poisson_cdf(median, L) < mpf(1) / 2:
            median += 1
        cont = lambda x: poisson_pmf(x, L)
        record("pPropsPoisson", [lam], {
            "Median": (mpf(median), 1), "MedianDensity": (cont(mpf(median)), 4), "ModeDensity": (cont(L), 4),
            "MeanAbsDev": (2 * L * cont(L), 4), "Skewness": (1 / mp.sqrt(L), 4), "ExKurtosis": (1 / L, 4),
            "Variance": (L, 1)}, None)
        agree("pPropsPoisson.Median", [lam], mpf(median), st.poisson(lam).median(), 0)
    for p in [0.3, 0.5, 0.9, 1e-3]:
        q = 1 - mpf(p)
        record("pPropsBernoulli", [p], {}, st.bernoulli(p), {
            "Variance": (lambda p: p * (1 - p), 4), "Skewness": (lambda p: (1 - 2 * p) / mp.sqrt(p * (1 - p)), 8),
            "ExKurtosis": (lambda p: (1 - 6 * p * (1 - p)) / (p * (1 - p)), 8),
            "Entropy": (lambda p: -p * mp.log(p) - (1 - p) * mp.log(1 - p), 8)})

    for k, lam in [(0.5, 1.0), (1.5, 2.0), (3.0, 0.7)]:
        K, L = mpf(k), mpf(lam)
        P.add_f("pMeanWeibull", [k, lam], lambda k, l: l * mp.gamma(1 + 1 / k), [0, 1], 4)
        P.add_f("pMedianWeibull", [k, lam], lambda k, l: l * mp.log(2) ** (1 / k), [0, 1], 4)
        if k > 1:
            P.add_f("pModeWeibull", [k, lam], lambda k, l: l * ((k - 1) / k) ** (1 / k), [0, 1], 4)
        agree("pMeanWeibull", [k, lam], L * mp.gamma(1 + 1 / K), st.weibull_min(k, scale=lam).mean(), 1e-12)
    for a in [1.0, 0.02, 70.0]:
        frozen = st.maxwell(scale=a)
        for name, f, theirs in [("pMeanMaxwellBoltzmann", lambda a: 2 * mp.sqrt(2 / mp.pi) * a, frozen.mean()),
                                ("pModeMaxwellBoltzmann", lambda a: mp.sqrt(2) * a, None),
                                ("pVarianceMaxwellBoltzmann", lambda a: a * a * (3 * mp.pi - 8) / mp.pi, frozen.var()),
                                ("pEntropyMaxwellBoltzmann", lambda a: mp.log(mp.sqrt(2 * mp.pi) * a) + mp.euler - 0.5,
                                 frozen.entropy())]:
            P.add_f(name, [a], f, [0], 4)
            if theirs is not None:
                agree(name, [a], f(mpf(a)), float(theirs), 1e-12)
    for s in [1.0, 0.3, 12.0]:
        P.add_f("pVarianceLogistic", [s], lambda s: s * s * mp.pi ** 2 / 3, [0], 4)
        P.add_f("pEntropyLogistic", [s], lambda s: mp.log(s) + 2, [0], 4)
        agree("pEntropyLogistic", [s], mp.log(s) + 2, st.logistic(scale=s).entropy(), 1e-12)
    for p in [0.5, 0.1, 0.999]:
        P.add_f("pFisherInfoBernoulli", [p], lambda p: 1 / (p * (1 - p)), [0], 4)


# ------------------------------------------------------------ characteristic and generating

def expectation(pdf, g, lo, hi, points=()):
    return mp.quad(lambda x: g(x) * pdf(x), [lo] + list(points) + [hi])


def generating():
    ts = [-7.5, -2.0, -0.3, 1e-9, 0.05, 0.7, 3.0, 11.0]
    for t in ts:
        T = mpf(t)
        for mu, s in [(0.0, 1.0), (1.5, 0.4)]:
            pdf = lambda x: normal_pdf(x, mu, s)
            for part, trig in [("re", mp.cos), ("im", mp.sin)]:
                P.add_f("pcChfNormal." + part, [t, mu, s],
                        lambda t, m, s, trig=trig: mp.exp(-(t * s) ** 2 / 2) * trig(t * m), [0, 1, 2], 8)
            num = expectation(pdf, lambda x: mp.cos(T * x), -mp.inf, mp.inf, [mu])
            agree("pcChfNormal.re", [t, mu, s], num, float(mp.exp(-(T * s) ** 2 / 2) * mp.cos(T * mu)), 1e-12)
            P.add_f("pMgfNormal", [t, mu, s], lambda t, m, s: mp.exp(m * t + (s * t) ** 2 / 2), [0, 1, 2], 8)
            want = expectation(pdf, lambda x: mp.exp(T * x), -mp.inf, mp.inf, [mu])
            agree("pMgfNormal", [t, mu, s], want, float(mp.exp(mu * T + (s * T) ** 2 / 2)), 1e-15)
        for x0, g in [(0.0, 1.0), (2.0, 0.5)]:
            for part, trig in [("re", mp.cos), ("im", mp.sin)]:
                P.add_f("pcChfCauchy." + part, [t, x0, g], lambda t, x0, g, trig=trig: mp.exp(-g * abs(t)) * trig(t * x0),
                        [0, 1, 2], 8)
        for lam in [0.5, 4.0]:
            L = mpf(lam)
            for part in ["re", "im"]:
                f = (lambda t, l: l * l / (l * l + t * t)) if part == "re" else (lambda t, l: l * t / (l * l + t * t))
                P.add_f("pcChfExponential." + part, [t, lam], f, [0, 1], 8)
            num = mp.quadosc(lambda x: L * mp.exp(-L * x) * mp.cos(T * x), [0, mp.inf], omega=abs(T))
            agree("pcChfExponential.re", [t, lam], num, float(L * L / (L * L + T * T)), 1e-12)
            if t < lam:
                P.add_f("pMgfExponential", [t, lam], lambda t, l: l / (l - t), [0, 1], 8)
            for part in ["re", "im"]:
                trig = mp.cos if part == "re" else mp.sin
                P.add_f("pcChfPoisson." + part, [t, lam],
                        lambda t, l, trig=trig: mp.exp(l * (mp.cos(t) - 1)) * trig(l * mp.sin(t)), [0, 1], 8)
            num = mp.nsum(lambda k: poisson_pmf(k, L) * mp.cos(T * k), [0, mp.inf])
            agree("pcChfPoisson.re", [t, lam], num, float(mp.exp(L * (mp.cos(T) - 1)) * mp.cos(L * mp.sin(T))), 1e-12)
            P.add_f("pMgfPoisson", [t, lam], lambda t, l: mp.exp(l * mp.expm1(t)), [0, 1], 8)
        for c, w in [(0.0, 1.0), (3.0, 0.5)]:
            for part, trig in [("re", mp.cos), ("im", mp.sin)]:
                P.add_f("pcChfUniform." + part, [t, c, w],
                        lambda t, c, w, trig=trig: mp.sinc(t * w / 2) * trig(t * c), [0, 1, 2], 8)
            P.add_f("pMgfUniform", [t, c, w],
                    lambda t, c, w: (mp.exp(t * (c + w / 2)) - mp.exp(t * (c - w / 2))) / (t * w), [0, 1, 2], 8)
            num = mp.quad(lambda x: mp.exp(T * x), [c - w / 2, c + w / 2]) / w
            agree("pMgfUniform", [t, c, w], num, float((mp.exp(T * (c + w / 2)) - mp.exp(T * (c - w / 2))) / (T * w)),
                  1e-13)
        for p in [0.2, 0.75]:
            for part in ["re", "im"]:
                f = (lambda t, p: 1 - p + p * mp.cos(t)) if part == "re" else (lambda t, p: p * mp.sin(t))
                P.add_f("pcChfBernoulli." + part, [t, p], f, [0, 1], 8)
            P.add_f("pMgfBernoulli", [t, p], lambda t, p: 1 - p + p * mp.exp(t), [0, 1], 8)
        for mu, s in [(0.0, 1.0), (0.5, 0.1)]:
            if abs(t * s) < 1:
                pdf = lambda x: logistic_pdf(x, mpf(mu), mpf(s))
                want = expectation(pdf, lambda x: mp.exp(T * x), -mp.inf, mp.inf, [mu])
                P.add("pMGFLogistic", [t, mu, s], want, 8,
                      kappa(lambda t, m, s: mp.exp(m * t) * mp.beta(1 - s * t, 1 + s * t), [t, mu, s], [0, 1, 2],
                            DIFF_STEP_DIGITS)[1])
    # The small-argument branch of the uniform function: both sides of sqrt(eps) t w.
    for z in [2 ** -27, 2 ** -26 * 0.999, 2 ** -26 * 1.001, 1e-6, 1e-3]:
        for sign in [1, -1]:
            P.add_f("pMgfUniform", [sign * z, 0.5, 1.0],
                    lambda t, c, w: (mp.exp(t * (c + w / 2)) - mp.exp(t * (c - w / 2))) / (t * w), [0, 1, 2], 8)
    # Weibull: against the defining integral, across the series and the quadrature regions.
    for k, lam in [(1.5, 1.0), (2.0, 0.5), (3.0, 2.0), (1.2, 1.0), (5.0, 1.0)]:
        K, L = mpf(k), mpf(lam)
        for s in [-300.0, -40.0, -8.0, -2.5, -0.5, 0.2, 0.9, 2.0, 6.0]:
            t = s / lam
            if k < 1.5 and s > 1.5:
                continue
            def f(t, k, l):
                scale = abs(t * l) ** -k
                points = [0] + ([scale, 10 * scale, 100 * scale] if t < 0 and scale < 1 else []) + [1, mp.inf]
                return mp.quad(lambda v: mp.exp(t * l * v ** (1 / k) - v), points)
            P.add_f("pMGfWeibull", [t, k, lam], f, [0, 1, 2], 16)


# ---------------------------------------------------------------------------- tests on samples

# Counts against the uniform expectation (their mean, which SciPy's test requires), the
# expected count being the variance.
CHI_SAMPLES = [(obs, [sum(obs) / len(obs)] * len(obs)) for obs in [
    [12, 15, 9, 20, 18, 11, 14, 16, 13, 22],
    [50, 5, 60, 2, 70, 1, 40, 3, 66, 9],
    [101.5, 98.25, 100.0, 99.5, 100.75, 100.125],
]]
COMBI_SAMPLES = [
    ([10.2, 9.8, 10.5, 10.1], [0.2, 0.3, 0.25, 0.1]),
    ([1.0, 5.0, 3.0], [0.5, 0.5, 1.0]),
]


def c_array(values):
    return "{" + ", ".join(lit(float(v)) for v in values) + "}"


def sample_tests():
    """The chi-square test on fixed samples with SciPy's statistic and p-value (the expected
    counts are the model and its variance), and the inverse-variance combination."""
    path = table_path("scalar", "probability_tests.inc")
    with open(path, "w") as out:
        out.write(header("probability_reference.py", "SciPy %s, mpmath %s" % (scipy.__version__, mpmath.__version__)))
        out.write("// {observed, model, count, variance, degrees of freedom, chi2/dof, p-value}\n")
        out.write("struct ChiSquareSample {\n  f64 obs[10];\n  f64 model[10];\n  u64 m;\n  f64 variance;\n"
                  "  u64 dof;\n  f64 reduced;\n  f64 pValue;\n};\n")
        out.write("constexpr ChiSquareSample kChiSquareSamples[] = {\n")
        for obs, model in CHI_SAMPLES:
            result = st.chisquare(obs, f_exp=model)
            dof = len(obs) - 1
            variance = model[0]
            chi2 = sum((mpf(o) - mpf(e)) ** 2 for o, e in zip(obs, model)) / variance
            p_value = mp.gammainc(mpf(dof) / 2, chi2 / 2, mp.inf, regularized=True)
            agree("chisquare.statistic", obs, chi2, result.statistic, 1e-13, 0.0)
            agree("chisquare.pvalue", obs, p_value, result.pvalue, 1e-9, 0.0)
            out.write("    {%s, %s, %d, %s, %d, %s, %s},\n" % (c_array(obs + [0] * (10 - len(obs))),
                                                              c_array(model + [0] * (10 - len(model))), len(obs),
                                                              lit(variance), dof, lit(chi2 / dof), lit(p_value)))
        out.write("};\n")
        out.write("// {x, s, count, f, mean, sd, score}: inverse-variance weights 1/(s f)^2\n")
        out.write("struct CombiSample {\n  f64 x[4];\n  f64 s[4];\n  u32 n;\n  f64 f;\n  f64 mean;\n  f64 sd;\n"
                  "  f64 score;\n};\n")
        out.write("constexpr CombiSample kCombiSamples[] = {\n")
        for x, s in COMBI_SAMPLES:
            for f in [1.0, 2.5]:
                X = [mpf(v) for v in x]
                S = [mpf(v) for v in s]
                w = [1 / (v * f) ** 2 for v in S]
                mean = sum(wi * xi for wi, xi in zip(w, X)) / sum(w)
                sd = mp.sqrt(1 / sum(w))
                mlp = sum(((mean - xi) / si) ** 2 / 2 + mp.log(mp.sqrt(2 * mp.pi) * si) for xi, si in zip(X, S))
                score = mlp / len(x) - mp.log(mp.sqrt(2 * mp.pi) * sd) - mp.log(len(x)) / 2
                agree("combination mean", x, mean, float(numpy.average(x, weights=[1 / v ** 2 for v in s])), 1e-14,
                      0.0)
                out.write("    {%s, %s, %d, %s, %s, %s, %s},\n" % (c_array(x + [0] * (4 - len(x))),
                                                                   c_array(s + [0] * (4 - len(s))), len(x), lit(f),
                                                                   lit(mean), lit(sd), lit(score)))
        out.write("};\n")
    print("wrote", path)


def main():
    # PROBABILITY_REFERENCE_CACHE names a folder that keeps each family's rows between runs
    # while the script is being changed; the committed tables come from a run without it.
    cache = os.environ.get("PROBABILITY_REFERENCE_CACHE")
    for family in [normal_family, cauchy_family, exponential_family, logistic_family, weibull_family, maxwell_family,
                   student_family, chi_square_family, fisher_family, beta_family, poisson_family]:
        rng.seed(family.__name__)  # each family's grid independent of the others
        stored = os.path.join(cache, family.__name__) if cache else None
        if stored and os.path.exists(stored):
            import pickle
            with open(stored, "rb") as f:
                rows, disagreements = pickle.load(f)
            D.rows.extend(rows)
            DISAGREEMENTS.extend(disagreements)
        else:
            start, start_d = len(D.rows), len(DISAGREEMENTS)
            family()
            if stored:
                import pickle
                os.makedirs(cache, exist_ok=True)
                with open(stored, "wb") as f:
                    pickle.dump((D.rows[start:], DISAGREEMENTS[start_d:]), f)
        print("done", family.__name__, len(D.rows), flush=True)
    D.write()
    sample_tests()
    properties()
    generating()
    P.write()
    if DISAGREEMENTS:
        sys.exit("mpmath and SciPy disagree:\n" + "\n".join(DISAGREEMENTS))


if __name__ == "__main__":
    main()
