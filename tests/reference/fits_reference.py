#!/usr/bin/env python3
"""SciPy's fits of the noisy test curves of the fitting tests:

    /usr/bin/python3 tests/reference/fits_reference.py > tests/spectra/fits_reference.inc

Every curve is a known model plus Gaussian noise from the shared 64-bit linear congruential
generator (Box-Muller on two draws), written out whole so the C++ tests read the very same
numbers. For each curve the include holds the data, the true parameters, SciPy's estimate
(curve_fit or least_squares, started next to the truth) and its standard errors (the square
roots of the covariance diagonal, scaled by the residual variance as curve_fit does). The
linear fits are compared with numpy.linalg.lstsq on the same design rows, the truncated-SVD
Laplace inverse with lstsq and its relative cut-off, and the inverse Laplace transform with a
second-difference regularised non-negative least-squares solution (scipy.optimize.nnls) on
the grid of rates the ILT step builds; of that solution the include keeps the peak rates.
"""
import math
import sys

import numpy
from scipy.optimize import curve_fit, least_squares, nnls

from lcg import Lcg
from reference_tables import geo


def gaussian_noise(seed, n, sigma):
    lcg = Lcg(seed)
    out = []
    for _ in range(n):
        u1 = (lcg.next() + 1.0) / 2.0
        u2 = (lcg.next() + 1.0) / 2.0
        u1 = max(u1, 2.0 ** -60)
        out.append(sigma * math.sqrt(-2.0 * math.log(u1)) * math.cos(2.0 * math.pi * u2))
    return out


def grid(first, step, n):
    return [first + step * i for i in range(n)]


def noisy(x, model, seed, sigma):
    e = gaussian_noise(seed, len(x), sigma)
    return [model(v) + e[i] for i, v in enumerate(x)]


def array(name, values):
    body = ", ".join(repr(float(v)) for v in values)
    return f"constexpr double {name}[] = {{{body}}};\n"


def fit_case(name, x, y, truth, estimate, errors):
    s = f"// {name}\n"
    s += array(f"k{name}X", x)
    s += array(f"k{name}Y", y)
    s += array(f"k{name}Truth", truth)
    s += array(f"k{name}Scipy", estimate)
    s += array(f"k{name}Sigma", errors)
    return s


def scipy_curve_fit(f, x, y, p0):
    p, cov = curve_fit(f, numpy.array(x), numpy.array(y), p0=p0, maxfev=100000)
    return list(p), list(numpy.sqrt(numpy.diag(cov)))


def scipy_least_squares(residual, p0, n):
    r = least_squares(residual, p0, method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=200000)
    J = r.jac
    dof = n - len(p0)
    s2 = 2.0 * r.cost / dof
    cov = numpy.linalg.inv(J.T @ J) * s2
    return list(r.x), list(numpy.sqrt(numpy.diag(cov)))


# ---- Exponential and Gaussian fits ---------------------------------------------------------

def exponential_cases():
    out = ""
    x = grid(0.0, 0.05, 41)
    y = noisy(x, lambda v: 3.0 * math.exp(-2.0 * v), 101, 0.02)
    p, e = scipy_curve_fit(lambda t, k, A: A * numpy.exp(-k * t), x, y, [2.0, 3.0])
    out += fit_case("Exp2", x, y, [2.0, 3.0], p, e)

    x = grid(0.0, 0.05, 61)
    y = noisy(x, lambda v: 2.5 * math.exp(-1.3 * v) + 0.4, 102, 0.02)
    p, e = scipy_curve_fit(lambda t, k, A, C: A * numpy.exp(-k * t) + C, x, y, [1.3, 2.5, 0.4])
    out += fit_case("Exp3", x, y, [1.3, 2.5, 0.4], p, e)

    x = grid(0.0, 0.05, 31)
    y = noisy(x, lambda v: 1.7 * math.exp(-4.0 * v * v), 103, 0.02)
    p, e = scipy_curve_fit(lambda t, k, A: A * numpy.exp(-k * t * t), x, y, [4.0, 1.7])
    out += fit_case("Gaus2", x, y, [4.0, 1.7], p, e)

    x = grid(0.0, 0.05, 61)
    y = noisy(x, lambda v: 1.2 * math.exp(-0.8 * v * v) + 0.3, 104, 0.02)
    p, e = scipy_curve_fit(lambda t, k, A, C: A * numpy.exp(-k * t * t) + C, x, y, [0.8, 1.2, 0.3])
    out += fit_case("Gaus3", x, y, [0.8, 1.2, 0.3], p, e)

    # Two components with offset; parameters in the order offset, a_fast, a_slow, r_fast, r_slow.
    x = grid(0.0, 0.1, 81)
    y = noisy(x, lambda v: 0.2 + 1.0 * math.exp(-5.0 * v) + 0.6 * math.exp(-0.5 * v), 105, 0.005)
    p, e = scipy_curve_fit(
        lambda t, c, a0, a1, r0, r1: c + a0 * numpy.exp(-r0 * t) + a1 * numpy.exp(-r1 * t), x, y,
        [0.2, 1.0, 0.6, 5.0, 0.5])
    out += fit_case("MultiExp2", x, y, [0.2, 1.0, 0.6, 5.0, 0.5], p, e)
    return out


# ---- Multi-term and profile fits -----------------------------------------------------------

def lorentz(u):
    return 1.0 / (1.0 + u * u)


def bpp(nu, c, tau):
    u = 2.0 * math.pi * nu * tau
    return c * (lorentz(u) + 4.0 * lorentz(2.0 * u))


AQUA_UNITS = [1.0, 1.0, 3e-10, 1000.0, 1e10, 1e-7, 1e-9, 1e-10, 4e-10, 2e-9]


def aqua_rate(P, terms, nu):
    """The paramagnetic aqua-ion rate with its constant, P in physical units."""
    R0, c, r, A, delta, tauM, tauV, tauR, a, D = P
    S = 2.5
    SS = S * (S + 1.0)
    wI = 6283185.307179586 * nu
    wS = abs(658.2276 * wI)
    B = 0.04 * (4.0 * SS - 3.0) * delta * delta
    q = (wS * tauV) ** 2
    r1e = B * tauV * (1.0 / (1.0 + q) + 4.0 / (1.0 + 4.0 * q))
    r2e = 0.5 * B * tauV * (3.0 + 5.0 / (1.0 + q) + 2.0 / (1.0 + 4.0 * q))
    tc1 = 1.0 / (1.0 / tauM + r1e + 1.0 / tauR)
    tc2 = 1.0 / (1.0 / tauM + r2e + 1.0 / tauR)
    te2 = 1.0 / (1.0 / tauM + r2e)
    inner = 0.0
    if terms & 1:
        inner += 2.872017e-43 / r ** 6 * (3.0 * tc1 / (1.0 + (wI * tc1) ** 2) + 7.0 * tc2 / (1.0 + (wS * tc2) ** 2))
    if terms & 2:
        inner += 0.6666666 * SS * A * A * te2 / (1.0 + (wS * te2) ** 2)
    r_is = 1.8001e-5 * c / (1.0 / inner + tauM) if inner != 0.0 else 0.0
    r_os = 0.0
    if terms & 8:
        tauD = a * a / D

        def density(w, rate):
            z = numpy.sqrt(complex(tauD * rate, w * tauD))
            return ((1.0 + z / 4.0) / (1.0 + z + 4.0 / 9.0 * z * z + 1.0 / 9.0 * z ** 3)).real

        r_os = 3.219839e-19 / (a * D) * (3.0 * density(wI, r1e) + 7.0 * density(wS, r2e))
    return r_is + r_os + R0


def profile_cases():
    out = ""
    # One exponential term with offset: A, B, offset.
    x = grid(0.0, 0.05, 41)
    y = noisy(x, lambda v: 2.0 * math.exp(-3.0 * v) + 0.5, 201, 0.01)
    p, e = scipy_curve_fit(lambda t, A, B, c: A * numpy.exp(-B * t) + c, x, y, [2.0, 3.0, 0.5])
    out += fit_case("TermExp", x, y, [2.0, 3.0, 0.5], p, e)

    # Gaussian plus exponential with offset: Ag, Ae, Rg, Re, offset.
    x = grid(0.0, 0.05, 61)
    model = lambda v: 1.0 * math.exp(-(2.0 * v) ** 2) + 0.8 * math.exp(-0.7 * v) + 0.1
    y = noisy(x, model, 202, 0.005)
    p, e = scipy_curve_fit(
        lambda t, ag, ae, rg, re, c: ag * numpy.exp(-(rg * t) ** 2) + ae * numpy.exp(-re * t) + c, x, y,
        [1.0, 0.8, 2.0, 0.7, 0.1])
    out += fit_case("TermGaussExp", x, y, [1.0, 0.8, 2.0, 0.7, 0.1], p, e)

    # Two BPP terms on a constant: R0, c1, tau1 (us), c2, tau2 (us).
    x = geo(0.01, 40.0, 30)
    truth = [0.5, 2.0, 0.5, 1.0, 0.01]
    f = lambda v, P: P[0] + bpp(v, P[1], P[2]) + bpp(v, P[3], P[4])
    y = noisy(x, lambda v: f(v, truth), 203, 0.03)
    p, e = scipy_least_squares(lambda P: [f(v, P) - y[i] for i, v in enumerate(x)], truth, len(x))
    out += fit_case("ProfileBpp", x, y, truth, p, e)

    # The aqua-ion profile (inner sphere dipolar and scalar, outer sphere) with c, delta, tau_v
    # and tau_R free, in the fit's units.
    x = geo(0.01, 400.0, 40)
    truth_phys = [0.3, 2.0, 2.9e-10, 1500.0, 1.2e10, 1e-7, 1.5e-9, 1.2e-10, 1e-9, 2e-9]
    clean = [aqua_rate(truth_phys, 11, v) for v in x]
    e = gaussian_noise(204, len(x), 1.0)
    y = [clean[i] * (1.0 + 0.01 * e[i]) for i in range(len(x))]
    free = [1, 4, 6, 7]
    truth_fit = [truth_phys[k] / AQUA_UNITS[k] for k in range(10)]

    def residual(q):
        P = list(truth_phys)
        for j, k in enumerate(free):
            P[k] = q[j] * AQUA_UNITS[k]
        return [aqua_rate(P, 11, v) - y[i] for i, v in enumerate(x)]

    p, err = scipy_least_squares(residual, [truth_fit[k] for k in free], len(x))
    out += fit_case("Aqua", x, y, [truth_fit[k] for k in free], p, err)
    out += array("kAquaTruthPhysical", truth_phys)
    out += array("kAquaClean", clean)
    return out


# ---- Linear fits ---------------------------------------------------------------------------

def linear_cases():
    out = ""
    # Rational fit with p = 3, q = 2 in the power basis: y = (1 + 2x + 0.5x^2)/(1 - 0.3x).
    x = grid(0.0, 0.1, 25)
    y = noisy(x, lambda v: (1.0 + 2.0 * v + 0.5 * v * v) / (1.0 - 0.3 * v), 301, 0.01)
    w = [1.0 + 0.5 * math.sin(i) for i in range(len(x))]
    rows = [[1.0, v, v * v, y[i] * v] for i, v in enumerate(x)]
    A = numpy.array(rows) * numpy.sqrt(numpy.array(w))[:, None]
    b = numpy.array(y) * numpy.sqrt(numpy.array(w))
    coef = numpy.linalg.lstsq(A, b, rcond=None)[0]
    out += "// Rational fit, p = 3, q = 2\n"
    out += array("kRationalX", x) + array("kRationalY", y) + array("kRationalW", w) + array("kRationalCoef", coef)

    # Exponential basis fit of ln y with a quadratic, one point pathological.
    x = grid(0.0, 0.1, 30)
    e = gaussian_noise(302, len(x), 0.01)
    y = [math.exp(0.5 - 1.2 * v + 0.1 * v * v) * (1.0 + e[i]) for i, v in enumerate(x)]
    y[7] = -0.25
    keep = [i for i in range(len(x)) if y[i] > 0]
    A = numpy.array([[1.0, x[i], x[i] * x[i]] for i in keep])
    coef = numpy.linalg.lstsq(A, numpy.log([y[i] for i in keep]), rcond=None)[0]
    out += "// Exponential fit of a quadratic in x; point 7 is not positive\n"
    out += array("kExpLinX", x) + array("kExpLinY", y) + array("kExpLinCoef", coef)

    # Decomposition into three overlapping Gaussian line shapes, with the analysis-of-variance
    # half-widths at 95 %: weights w_j = (sum |h_j|)^2/(n sum h_j^2) of the error profiles
    # h = Ginv S, F from the Wilson-Hilferty form of the F quantile with n - 1 degrees.
    n, centres = 64, [20.0, 30.0, 44.0]
    shapes = numpy.array([[math.exp(-0.5 * ((i - c) / 5.0) ** 2) for i in range(n)] for c in centres])
    truth = [1.0, 0.5, 0.8]
    e = gaussian_noise(303, n, 0.01)
    y = shapes.T @ numpy.array(truth) + numpy.array(e)
    coef = numpy.linalg.lstsq(shapes.T, y, rcond=None)[0]
    G = shapes @ shapes.T
    Ginv = numpy.linalg.inv(G)
    h = Ginv @ shapes
    ssr = float(numpy.sum((shapes.T @ coef - y) ** 2))
    weights = [numpy.sum(numpy.abs(h[j])) ** 2 / (n * numpy.sum(h[j] ** 2)) for j in range(3)]
    confidence, dof = 0.95, n - 1
    q = 1.0 - confidence
    w = math.sqrt(-2.0 * math.log(q))
    z = w - (2.515517 + w * (0.802853 + 0.010328 * w)) / (1.0 + w * (1.432788 + w * (0.189269 + 0.001308 * w)))
    g = z * math.sqrt((dof - 1) + (z * z - 3.0) / 6.0)
    F = max(math.exp(2.0 * g / (dof - 1)), 1.0)
    errors = [math.sqrt((F - 1.0) * weights[j] * ssr * Ginv[j, j]) for j in range(3)]
    out += "// Decomposition into three Gaussian shapes (shape after shape) with noise, lstsq\n"
    out += "// coefficients and the analysis-of-variance half-widths at 95 %\n"
    out += array("kDecompositionShapes", shapes.flatten()) + array("kDecompositionY", y)
    out += array("kDecompositionCoef", coef) + array("kDecompositionErrors", errors)
    return out


# ---- Inverse Laplace transforms ------------------------------------------------------------

def ilt_case():
    out = ""
    n = 60
    t = [1e-3 * 10.0 ** (4.0 * i / (n - 1)) for i in range(n)]
    peaks = [(1.0, 10.0, 0.25), (0.6, 300.0, 0.25)]  # weight, centre rate, width in ln r
    fine = geo(0.1, 1e5, 400)

    def distribution(r):
        return sum(w * math.exp(-0.5 * ((math.log(r) - math.log(c)) / s) ** 2) for w, c, s in peaks)

    e = gaussian_noise(401, n, 1e-3)
    y = [sum(distribution(r) * math.exp(-r * ti) for r in fine) / 20.0 + e[i] for i, ti in enumerate(t)]

    # The grid the ILT step builds: rates from 0.2/t_last to 5/t_first, ten per decade.
    lower, upper = 0.2 / t[-1], 5.0 / t[0]
    decades = 1.0 + math.log10(upper / lower)
    N = int(10.0 * decades)
    rates = geo(lower, upper, N)

    # Second-difference Tikhonov with a free offset (two non-negative columns of +-1).
    K = numpy.array([[math.exp(-r * ti) for r in rates] + [1.0, -1.0] for ti in t])
    L = numpy.zeros((N - 2, N + 2))
    for k in range(N - 2):
        L[k, k], L[k, k + 1], L[k, k + 2] = 1.0, -2.0, 1.0
    alpha = 0.05
    a, _ = nnls(numpy.vstack([K, alpha * L]), numpy.concatenate([numpy.array(y), numpy.zeros(N - 2)]))
    dist = a[:N]
    # A peak: each run of neighbouring grid points above a tenth of the largest, at its largest.
    top = max(dist)
    found, k = [], 0
    while k < N:
        if dist[k] <= 0.1 * top:
            k += 1
            continue
        best = k
        while k < N and dist[k] > 0.1 * top:
            if dist[k] > dist[best]:
                best = k
            k += 1
        found.append(rates[best])

    # The truncated-SVD solution with cut-off 0.003.
    out += "// Decay of two log-normal rate peaks (10/s and 300/s, width 0.25 in ln r) with noise\n"
    out += array("kIltT", t) + array("kIltY", y)
    out += array("kIltTruePeaks", [c for _, c, _ in peaks])
    out += array("kIltNnlsPeaks", found)
    svdY = numpy.array(y)
    Ksvd = K[:, :N]
    svd = numpy.linalg.lstsq(Ksvd, svdY, rcond=0.003)[0]
    out += "// The truncated-SVD inverse of the decay itself on that grid, cut-off 0.003\n"
    out += array("kIltSvdAmplitudes", svd)
    return out


def main():
    sys.stdout.write("// Written by tests/reference/fits_reference.py; do not edit.\n")
    sys.stdout.write("// Noisy test curves with their true parameters, SciPy's estimates and standard\n")
    sys.stdout.write("// errors; linear and SVD solutions from numpy.linalg.lstsq; NNLS peak rates.\n")
    sys.stdout.write("#pragma once\n\nnamespace fits_reference {\n\n")
    sys.stdout.write(exponential_cases())
    sys.stdout.write(profile_cases())
    sys.stdout.write(linear_cases())
    sys.stdout.write(ilt_case())
    sys.stdout.write("\n}  // namespace fits_reference\n")


if __name__ == "__main__":
    main()
