#!/usr/bin/env python3
"""Accuracy maps of the elliptic integrals, the nome and the Jacobi elliptic functions with
their inverses, computed with mpmath at 40 digits and written as a C++ table include:

    /usr/bin/python3 tests/reference/elliptic_reference.py

writes tests/scalar/elliptic_reference.inc, rows {function, region, x, y, z, w, expected,
scale, tolerance} as in bessel_reference.py: |computed - expected| <= tolerance * eps * scale.

Scales: the value itself for the integrals (relative errors), except the principal values of
the third kind, which pass through zero: there the size of the two parts they subtract. For
the Jacobi functions, periodic in u, the value plus |u f'(u)|: the error that one rounding of
u causes, and also what the reduction by the (rounded) quarter period K leaves; for their
inverses the value plus |t du/dt| for the target t.

The grids cross the switches of the methods: the duplication of Carlson's integrals from
arguments of every relative size, the complete integrals towards k = 1 (and m = 1 from below,
where the parameter forms keep k' to full precision), the characteristic n of Pi on both sides
of 0, k^2 and 1, the Landen sequence of F and E up to k = 0.999 and Carlson's integrals above (to k = 1),
amplitudes below -pi/2 (reduced by whole periods), the nome's series below m = 2^-25, and for the Jacobi functions the Landen transformation below
K/2, the bisection on [K/2, K] up to m = 0.9 and the reflection from K above it (up to
m = 1 - 1e-6), every quadrant, negative u and negative m.

SciPy serves as a second, independent reference: every row that one of its routines covers
(elliprc, elliprf, elliprj, ellipk, ellipe, ellipkinc, ellipeinc, ellipj) is recomputed with it
and must agree with mpmath within SCIPY_AGREEMENT eps of the row's scale (mpmath taken at the
rounded parameter m = k^2 that SciPy is given); the worst difference per function is printed.
"""

import math

import numpy
import scipy
from mpmath import mp, mpf
from scipy import special

from accuracy_map import Rows
from reference_tables import table_path

mp.dps = 40
OUT = table_path("scalar", "elliptic_reference.inc")
HALF_PI = 1.5707963267948966

TOL = {"carlson": 16, "complete": 16, "pi": 32, "incomplete": 32, "nome": 16, "jacobi": 16,
       "inverse": 16}


TABLE = Rows()
SCIPY_AGREEMENT = 64
# SciPy's ellipj takes dn = sqrt(1 - m sn^2), which cancels next to the quarter period when m is
# near 1 (dn(0.99 K | 0.999) = 0.03 comes out about 175 eps off).
SCIPY_AGREEMENT_DN = 256


def add(function, region, args, expected, scale, tolerance):
    TABLE.add(function, region, args, expected, scale, tolerance)


def pi_complete(n, m):
    """Pi(n | m), the principal value for n > 1."""
    n, m = mpf(n), mpf(m)
    if n > 1:
        return mp.ellipk(m) - mp.ellippi(m / n, m)
    return mp.ellippi(n, m)


def carlson():
    vals = [0.0, 1e-300, 1e-10, 0.01, 0.5, 1.0, 2.0, 3.7, 1e5, 1e300]
    for x in vals:
        for y in vals[1:]:
            for sy in (1, -1):
                add("rCarlsonIntegralRc", "y>0" if sy > 0 else "y<0", [x, sy * y],
                    mp.re(mp.elliprc(x, sy * y, pv=True)), mp.re(mp.elliprc(x, sy * y, pv=True)), TOL["carlson"])
    trip = [(1, 2, 3), (1, 2, 0), (0, 1e-10, 1), (1e-300, 1, 1e300), (0.5, 0.5, 0.5), (2, 3, 4), (1e5, 1e-5, 1),
            (1, 1, 1e-20), (3.7, 1e300, 1e-300)]
    for x, y, z in trip:
        add("rCarlsonIntegralRf", "all", [x, y, z], mp.elliprf(x, y, z), mp.elliprf(x, y, z), TOL["carlson"])
    quads = [(1, 2, 3, 4), (0, 1, 2, 3), (2, 3, 4, 5), (1, 1, 1, 1), (0.5, 1e-5, 2, 1e-3), (1, 2, 3, 1e5),
             (1e-3, 1e3, 1, 10)]
    for x, y, z, p in quads:
        add("rCarlsonIntegralRj", "p>0", [x, y, z, p], mp.elliprj(x, y, z, p), mp.elliprj(x, y, z, p),
            TOL["carlson"])
    for x, y, z, p in [(1, 2, 3, -0.5), (0, 1, 2, -3), (2, 3, 4, -1e-3), (1, 1, 2, -100), (0.5, 3, 1, -2)]:
        # the principal value, from mpmath's real part
        want = mp.re(mp.elliprj(x, y, z, p))
        sc = abs(want) + abs(3 * mp.elliprf(x, y, z))
        add("rCarlsonIntegralRj", "p<0", [x, y, z, p], want, sc, TOL["carlson"])


def complete():
    ks = [0.0, 1e-9, 0.1, 0.5, 0.7071, 0.9, 0.99, 0.999999, 1 - 2.0 ** -30, 1 - 2.0 ** -52, 1.0]
    for k in ks:
        m = mpf(k) ** 2
        add("rEllipticK", "k<1" if k < 1 else "k=1", [k], mp.ellipk(m), mp.ellipk(m), TOL["complete"])
        add("rEllipticE", "k<1" if k < 1 else "k=1", [k], mp.ellipe(m), mp.ellipe(m), TOL["complete"])
    # 0.2375, 0.365, 0.445 and 1 - 2^-20: where the modified mean lost 25 to 80 eps of E
    ms = [0.0, 1e-12, 0.01, 0.2375, 0.25, 0.365, 0.445, 0.5, 0.9, 0.999, 1 - 2.0 ** -20, 1 - 1e-10, 1 - 2.0 ** -52, 1.0]
    for m in ms:
        add("rEllipticKm", "m<1" if m < 1 else "m=1", [m], mp.ellipk(m), mp.ellipk(m), TOL["complete"])
        add("rEllipticEm", "m<1" if m < 1 else "m=1", [m], mp.ellipe(m), mp.ellipe(m), TOL["complete"])
    for n in [-1e6, -100.0, -3.0, -0.5, -1e-9, 0.0, 0.1, 0.5, 0.5000001, 0.9, 0.999999, 1.000001, 1.5, 4.0, 100.0]:
        r = "n<0" if n < 0 else ("0<=n<=1/2" if n <= 0.5 else ("1/2<n<1" if n < 1 else "n>1"))
        for k in [0.0, 0.3, 0.5, 0.9, 0.999, 1 - 2.0 ** -40]:
            m = mpf(k) ** 2
            want = pi_complete(n, m)
            add("rEllipticP", r, [n, k], want, pi_scale(n, m, want, k), TOL["pi"])
        for m in [0.0, 0.09, 0.81, 1 - 1e-10]:
            want = pi_complete(n, m)
            add("rEllipticPm", r, [n, m], want, pi_scale(n, m, want), TOL["pi"])


def pi_scale(n, m, want, k=None):
    """|Pi| plus what one rounding of n and of k (or m) changes in it."""
    n, m = mpf(n), mpf(m)
    dn = mp.diff(lambda t: pi_complete(t, m), n) if n != 0 else 0
    if k is None:
        dm = m * mp.diff(lambda t: pi_complete(n, t), m) if 0 < m < 1 - mpf(10) ** -12 else 0
    else:
        dm = mpf(k) * mp.diff(lambda t: pi_complete(n, t * t), mpf(k)) if 0 < k < 1 - mpf(10) ** -12 else 0
    return abs(want) + abs(n * dn) + abs(dm)


def incomplete():
    for k in [0.0, 1e-8, 0.2, 0.5, 0.8, 0.99, 0.999, 0.9991, 0.999999, 1 - 2.0 ** -40, 1 - 2.0 ** -53, 1.0]:
        m = mpf(k) ** 2
        for phi in [1e-10, 0.1, 0.5, 1.0, 1.4, 1.57, HALF_PI, -0.7, -HALF_PI, -1.6, -2.0, -4.0, -40.0]:
            if k == 1 and abs(phi) >= HALF_PI:
                continue
            f, e = mp.ellipf(phi, m), mp.ellipe(phi, m)
            r = "Landen k<=0.999" if k <= 0.999 else "Carlson k>0.999"
            if phi < -HALF_PI:
                r = "phi<-pi/2, k<=0.999" if k <= 0.999 else "phi<-pi/2, k>0.999"
            add("rIncompleteEllipticF", r, [k, phi], f, f, TOL["incomplete"])
            add("rIncompleteEllipticE", r, [k, phi], e, e, TOL["incomplete"])
            add("rIncompleteElliptics.F", r, [k, phi], f, f, TOL["incomplete"])
            add("rIncompleteElliptics.E", r, [k, phi], e, e, TOL["incomplete"])
    for n in [-10.0, -0.5, 0.0, 0.3, 0.9, 2.0, 50.0]:
        for k in [0.0, 0.5, 0.95, 1.0]:
            for phi in [0.01, 0.4, 1.0, 1.5]:
                m = mpf(k) ** 2
                s2 = mp.sin(phi) ** 2
                if abs(1 - n * s2) < 1e-3 or (k == 1 and phi > 1.5):
                    continue
                want = mp.re(mp.ellippi(n, phi, m))
                sc = abs(want) if n * s2 < 1 else abs(want) + abs(mp.ellipf(phi, m))
                add("rIncompleteEllipticP", "n sin^2<1" if n * s2 < 1 else "n sin^2>1", [n, phi, k], want, sc,
                    TOL["pi"])


def nome():
    for m in [0.0, 1e-12, 2.0 ** -25 * 0.99, 2.0 ** -25 * 1.01, 1e-4, 0.1, 0.4999, 0.5, 0.5001, 0.9, 1 - 1e-12, 1.0]:
        q = mp.qfrom(m=m) if m < 1 else mpf(1)
        q1 = mp.qfrom(m=1 - mpf(m)) if m > 0 else mpf(1)
        r = "m<2^-25" if m < 2.0 ** -25 else ("m<=1/2" if m <= 0.5 else "m>1/2")
        add("rEllipticNomeQ", r, [m], q, q, TOL["nome"])
        r1 = "m>1-2^-25" if 1 - m < 2.0 ** -25 else ("m<=1/2" if m <= 0.5 else "m>1/2")
        add("rEllipticNomeQ1", r1, [m], q1, q1, TOL["nome"])


def jacobi_value(name, u, m):
    sn, cn, dn = (mp.re(mp.ellipfun(f, u, m)) for f in ("sn", "cn", "dn"))
    return {"sn": sn, "cn": cn, "dn": dn, "cd": cn / dn, "cs": cn / sn, "dc": dn / cn, "ds": dn / sn,
            "nc": 1 / cn, "nd": 1 / dn, "ns": 1 / sn, "sc": sn / cn, "sd": sn / dn}[name]


def jacobi_region(m, u, k):
    if m < 0:
        return "m<0"
    if m == 1:
        return "m=1"
    if abs(math.remainder(u, 2 * float(k))) < float(k) / 2:
        return "|u|<K/2 mod 2K"
    return "bisection m<=0.9" if m <= 0.9 else "reflection m>0.9"


def jacobi():
    names = {"sn": "rSn", "cn": "rCn", "dn": "rDn", "cd": "rCd", "cs": "rCs", "dc": "rDc", "ds": "rDs", "nc": "rNc",
             "nd": "rNd", "ns": "rNs", "sc": "rSc", "sd": "rSd"}
    for m in [-1.0, -0.4, 0.0, 0.3, 0.5, 0.9, 0.9000001, 0.999, 0.9999, 1 - 1e-6, 1.0]:
        k = mp.ellipk(m) if m < 1 else None
        if m < 1:
            fr = [1e-12, 1e-5, 0.1, 0.4999, 0.5001, 0.7, 0.99, 1.0, 1.3, 2.0, 2.7, 3.5, 4.0, 9.25, 1e3]
            us = [float(f * k) for f in fr]
        else:
            us = [1e-12, 0.3, 2.0, 30.0]
        for u in us + [-x for x in us[1:4]]:
            mu = mpf(u)
            for short, name in names.items():
                want = jacobi_value(short, mu, m)
                if abs(want) > 1e12:
                    continue  # next to a pole, where the rounding of K decides
                deriv = mp.diff(lambda t: jacobi_value(short, t, m), mu)
                sc = abs(want) + abs(mu * deriv)
                r = jacobi_region(m, u, k)
                add(name, r, [m, u], want, sc, TOL["jacobi"])
                if short in ("sn", "cn", "dn"):
                    add("rSnCnDn." + short, r, [m, u], want, sc, TOL["jacobi"])
    # the inverses bisect for m <= 0.9 (dn: m <= 0.5) and sn targets from 0.6 on, strictly inside
    # the range; elsewhere they go through R_F
    for m in [0.0, 0.3, 0.5, 0.5000001, 0.9, 0.9000001, 0.999, 1.0]:
        bisects = m <= 0.9
        for t in [0.0, 1e-12, 1e-4, 0.3, 0.5999, 0.6, 0.7, 0.99, 0.999999, 1.0]:
            if m == 1 and t == 1:
                continue
            phi = mp.asin(t)
            u = mp.ellipf(phi, m)
            sc = abs(u) + abs(t / (mp.sqrt(1 - t * t) * mp.sqrt(1 - m * t * t))) if t < 1 else abs(u)
            r = "bisection" if bisects and 0.6 <= t < 1 else "Carlson"
            add("rSnInv", r, [m, t], u, sc, TOL["inverse"])
            add("rIncompleteEllipticFm", r, [t, m], u, sc, TOL["inverse"])
            if m == 1 and t == 0:
                continue  # cn reaches 0 only at the infinite quarter period
            uc = mp.ellipf(mp.acos(t), m)
            scc = abs(uc) + (abs(t / (mp.sqrt(1 - t * t) * mp.sqrt(1 - m + m * t * t))) if t < 1 else 0)
            add("rCnInv", "bisection" if bisects and 0 < t < 1 else "Carlson", [m, t], uc, scc, TOL["inverse"])
        if m > 0:
            kc = mp.sqrt(1 - mpf(m))
            for f in [0.0, 1e-9, 0.3, 0.9, 1.0]:
                d = float(kc + f * (1 - kc))
                s2 = (1 - mpf(d) ** 2) / m
                ud = mp.ellipf(mp.asin(mp.sqrt(s2)), m) if s2 < 1 else mp.ellipk(m)
                # du/dd = -d/(m sn cn dn)... the rounding of d counts |d du/dd| = d/(m sn cn)
                cond = d / (m * mp.sqrt(s2) * mp.sqrt(1 - s2)) if 0 < s2 < 1 else 0
                r = "bisection" if m <= 0.5 and 0 < f < 1 else "Carlson"
                add("rDnInv", r, [m, d], ud, abs(ud) + abs(cond), TOL["inverse"])


def scipy_value(function, x, y, z, w):
    """SciPy's value of a row, or None where SciPy has no routine for it."""
    jacobi = {"rSnCnDn.sn": 0, "rSnCnDn.cn": 1, "rSnCnDn.dn": 2, "rSn": 0, "rCn": 1, "rDn": 2}
    if function == "rCarlsonIntegralRc":
        return special.elliprc(x, y)
    if function == "rCarlsonIntegralRf":
        return special.elliprf(x, y, z)
    if function == "rCarlsonIntegralRj":
        return special.elliprj(x, y, z, w).real if w > 0 else None
    if function == "rEllipticK":
        return special.ellipkm1((1 - x) * (1 + x))  # k^2 itself would round away the digits of k'
    if function == "rEllipticE":
        return special.ellipe(x * x)
    if function in ("rEllipticKm", "rEllipticEm"):
        return (special.ellipk if function == "rEllipticKm" else special.ellipe)(x)
    if function.startswith("rIncompleteElliptic") and function != "rIncompleteEllipticP" and x > 1 - 1e-6:
        return None  # SciPy's ellipkinc loses digits next to m = 1 (27000 eps at k = 1 - 2^-40)
    if function in ("rIncompleteEllipticF", "rIncompleteElliptics.F"):
        return special.ellipkinc(y, x * x)
    if function in ("rIncompleteEllipticE", "rIncompleteElliptics.E"):
        return special.ellipeinc(y, x * x)
    if function in jacobi and 0 <= x <= 1:
        if jacobi[function] == 2 and x > 0.999:
            return None  # SciPy's dn cancels ever more as m approaches 1, see SCIPY_AGREEMENT_DN
        return special.ellipj(y, x)[jacobi[function]]
    if function == "rSnInv":
        return special.ellipkinc(math.asin(y), x)
    if function == "rIncompleteEllipticFm":
        return special.ellipkinc(math.asin(x), y)
    return None


def same_input_reference(function, x, y, want):
    """mpmath's value at the parameter SciPy is given: SciPy takes m = k^2 rounded to a double,
    which moves F and E next to k = 1 by far more than an eps."""
    if function in ("rIncompleteEllipticF", "rIncompleteElliptics.F"):
        return mp.ellipf(y, x * x)
    if function in ("rIncompleteEllipticE", "rIncompleteElliptics.E"):
        return mp.ellipe(y, x * x)
    return want


def cross_check_with_scipy():
    worst = {}
    eps = 2.0 ** -52
    for name, _, x, y, z, w, want, scale, _ in TABLE.rows:
        if not math.isfinite(want):
            continue
        want = float(same_input_reference(name, x, y, want))
        with numpy.errstate(all="ignore"):
            got = scipy_value(name, x, y, z, w)
        if got is None:
            continue
        error = abs(float(got) - want) / (eps * scale) if scale > 0 else 0.0
        worst[name] = max(worst.get(name, 0.0), error)
        bound = SCIPY_AGREEMENT_DN if name in ("rDn", "rSnCnDn.dn") else SCIPY_AGREEMENT
        if not error <= bound:
            raise SystemExit("SciPy and mpmath disagree: %s(%r, %r, %r, %r): %r against %r (%.1f eps)"
                             % (name, x, y, z, w, float(got), want, error))
    print("SciPy %s agrees with mpmath; worst difference in eps of the row's scale:" % scipy.__version__)
    for name in sorted(worst):
        print("  %-26s %8.2f" % (name, worst[name]))


def main():
    carlson()
    complete()
    incomplete()
    nome()
    jacobi()
    cross_check_with_scipy()
    TABLE.write(OUT, "elliptic_reference.py")


if __name__ == "__main__":
    main()
