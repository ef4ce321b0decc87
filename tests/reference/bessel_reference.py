#!/usr/bin/env python3
"""Accuracy maps of the Bessel family (cylinder, modified, spherical) and the Airy functions,
computed with mpmath at 40 digits and written as a C++ table include:

    /usr/bin/python3 tests/reference/bessel_reference.py

writes tests/scalar/bessel_reference.inc.

Every row is {function, region, x, y, z, w, expected, scale, tolerance}: the routine passes when
|computed - expected| <= tolerance * eps * scale (eps = 2^-52; the test adds two of the smallest
subnormals for results that underflow). The scale is the size against which an error counts:
- monotone functions (I, K, J and Y below their turning point x < nu, Ai and Bi for x > 0):
  the value itself, so the tolerance is a relative error;
- oscillatory ones: the envelope sqrt(J^2 + Y^2) (or its spherical and Airy counterparts),
  since near a zero every method, and every 1-ulp change of x, leaves an error of that size;
- formulas that subtract by their definition (the reflection formulas, the differences that
  make the derivatives): the sum of the magnitudes they subtract;
- where the argument enters through a phase (Airy functions of large |x|): the envelope times
  the phase (2/3)|x|^(3/2), the error that one rounding of x itself causes.

The grids cross every boundary of the methods: the power series (x^2 <= 4(nu + 1)), Temme's
series (x < 2), Steed's continued fraction (2 <= x < 20), the Hankel expansion (x >= 20, where
it reaches full precision), the recurrences across the turning point x = nu, and the region
limits of the original design (x = 10, 14, 17, 18, 90, 181; the order limits L17, L14, S, Sneg,
L2, T, M1, LK of each x).

Tolerances per region are in TOL below, in units of eps: a few times the worst error measured
(the test prints the worst of every function and region), so that a method that loses digits
shows at once while the rounding of other compilers and libraries does not.
"""

import math
import os
import sys

from mpmath import mp, mpf

from accuracy_map import Rows
from reference_tables import table_path

mp.dps = 40
OUT = table_path("scalar", "bessel_reference.inc")


# ---------------------------------------------------------------- reference functions

# An optional cache of the reference values between runs (a pickle file named by
# BESSEL_REFERENCE_CACHE), for while the tables are being worked on; the committed table is
# made without it.
_CACHE_FILE = os.environ.get("BESSEL_REFERENCE_CACHE")
_CACHE = {}
if _CACHE_FILE and os.path.exists(_CACHE_FILE):
    import pickle
    with open(_CACHE_FILE, "rb") as _f:
        _CACHE = pickle.load(_f)


def _cached(fn):
    def wrapper(*args):
        key = (fn.__name__,) + tuple(str(mpf(a)) for a in args)
        if key not in _CACHE:
            _CACHE[key] = fn(*args)
        return _CACHE[key]
    wrapper.__name__ = fn.__name__
    return wrapper


def _save_cache():
    if _CACHE_FILE:
        import pickle
        with open(_CACHE_FILE, "wb") as f:
            pickle.dump(_CACHE, f)


if _CACHE_FILE:
    import atexit
    atexit.register(_save_cache)

def _robust(f, nu, x, **kw):
    if os.environ.get("BESSEL_REFERENCE_TRACE"):
        print("  %s(%s, %s, %s)" % (f.__name__, mp.nstr(nu, 8), mp.nstr(x, 8), kw), file=sys.stderr, flush=True)
    try:
        return f(nu, x, **kw)
    except Exception:  # NoConvergence and the like: try again with more room
        return f(nu, x, maxterms=10 ** 6, maxprec=60000, **kw)


def _hankel(nu, x):
    """J and Y by the Hankel expansion at 40 digits, for x much larger than nu^2."""
    mu = 4 * nu * nu
    t, p, q, k = mpf(1), mpf(1), mpf(0), 0
    while True:
        k += 1
        t *= (mu - (2 * k - 1) ** 2) / (8 * k * x)
        if k % 4 == 1:
            q += t
        elif k % 4 == 2:
            p -= t
        elif k % 4 == 3:
            q -= t
        else:
            p += t
        if abs(t) < mpf(10) ** -85:
            break
        if k > 2000:
            raise ValueError("Hankel expansion out of reach")
    chi = x - (nu / 2 + mpf(1) / 4) * mp.pi
    a = mp.sqrt(2 / (mp.pi * x))
    return a * (p * mp.cos(chi) - q * mp.sin(chi)), a * (p * mp.sin(chi) + q * mp.cos(chi))


def _asymptotic_ik(nu, x):
    mu = 4 * nu * nu
    t, si, sk, k = mpf(1), mpf(1), mpf(1), 0
    while True:
        k += 1
        t *= (mu - (2 * k - 1) ** 2) / (8 * k * x)
        sk += t
        si += (-1) ** k * t
        if abs(t) < mpf(10) ** -45:
            break
        if k > 400:
            raise ValueError("asymptotic expansion out of reach")
    return mp.exp(x) / mp.sqrt(2 * mp.pi * x) * si, mp.sqrt(mp.pi / (2 * x)) * mp.exp(-x) * sk


# From this argument on, below the turning point (|nu| < x), J and Y come from the Hankel
# expansion at the orders mu and mu + 1 (0 <= mu < 1), where it converges to far more than 40
# digits, carried to |nu| by the upward recurrence at 80 digits (below the turning point it
# neither grows nor shrinks the errors much) and reflected for negative orders. mpmath's
# hypergeometric sums need thousands of bits of working precision there.
LARGE_X = 1000


def _jy_large(nu, x):
    with mp.workdps(80):
        a = abs(nu)
        mu = a - mp.floor(a)
        j0, y0 = _hankel(mu, x)
        j1, y1 = _hankel(mu + 1, x)
        o = mu + 1
        while o < a:
            j0, j1 = j1, 2 * o / x * j1 - j0
            y0, y1 = y1, 2 * o / x * y1 - y0
            o += 1
        j, y = (j0, y0) if a == mu else (j1, y1)
        if nu < 0:
            c, s = mp.cospi(a), mp.sinpi(a)
            j, y = c * j - s * y, s * j + c * y
        return +j, +y


def _large(nu, x):
    return x >= LARGE_X and abs(nu) + 2 < x


@_cached
def J(nu, x, d=0):
    nu, x = mpf(nu), mpf(x)
    if _large(nu, x):
        if d == 1:
            return (J(nu - 1, x) - J(nu + 1, x)) / 2
        if d == 2:
            return (J(nu - 2, x) - 2 * J(nu, x) + J(nu + 2, x)) / 4
        return _jy_large(nu, x)[0]
    return _robust(mp.besselj, nu, x, derivative=d)


@_cached
def Y(nu, x, d=0):
    nu, x = mpf(nu), mpf(x)
    if _large(nu, x):
        if d == 1:
            return (Y(nu - 1, x) - Y(nu + 1, x)) / 2
        return _jy_large(nu, x)[1]
    if d == 0:
        return _robust(mp.bessely, nu, x)
    return _robust(mp.bessely, nu, x, derivative=d)


@_cached
def I(nu, x):
    nu, x = mpf(nu), mpf(x)
    if nu < 0 and nu == int(nu):
        nu = -nu
    # I_nu(x) >= (x/2)^nu/Gamma(nu + 1), the first term of its series: far beyond the largest
    # double, where the hypergeometric series would not converge.
    if nu >= 0 and nu * mp.log(x / 2) - mp.loggamma(nu + 1) > 800:
        return mpf("inf")
    # The same beyond the doubles for every order by the leading term of the uniform expansion,
    # ln I_a(x) ~ sqrt(a^2 + x^2) - a asinh(a/x) - ln(2 pi sqrt(a^2 + x^2))/2: I_-a adds a
    # multiple of K_a, which is negligible there.
    a = abs(nu)
    w = mp.sqrt(a * a + x * x)
    if x >= 1 and w - a * mp.asinh(a / x) - mp.log(2 * mp.pi * w) / 2 > 800:
        return mpf("inf")
    if x > 200 and nu * nu < x / 20:
        return _asymptotic_ik(nu, x)[0]  # the K part of I_-nu is below 1e-170 of it here
    return _robust(mp.besseli, nu, x)


@_cached
def K(nu, x):
    nu, x = abs(mpf(nu)), mpf(x)
    # K_nu(x) <= int exp(-x (1 + t^2/2) + nu t) dt = sqrt(2 pi/x) exp(-x + nu^2/(2x)): far below
    # the smallest subnormal, where the hypergeometric series would not converge.
    if -x + nu * nu / (2 * x) + mp.log(mp.sqrt(2 * mp.pi / x)) < -800:
        return mpf(0)
    if x > 200 and nu * nu < x / 20:
        return _asymptotic_ik(nu, x)[1]
    return _robust(mp.besselk, nu, x)


def modulus(nu, x):
    """sqrt(J^2 + Y^2) at a nonnegative order."""
    return mp.sqrt(J(nu, x) ** 2 + Y(nu, x) ** 2)


def is_int(v):
    return float(v) == math.floor(float(v))


def scale_j(nu, x):
    """The size an error of J_nu(x) counts against (see the module text)."""
    a = abs(mpf(nu))
    if nu < 0 and not is_int(nu):
        return abs(mp.cospi(a)) * scale_j(a, x) + abs(mp.sinpi(a)) * modulus(a, x)
    return modulus(a, x) if x > a else abs(J(a, x))


def scale_y(nu, x):
    a = abs(mpf(nu))
    if nu < 0 and not is_int(nu):
        return abs(mp.sinpi(a)) * scale_j(a, x) + abs(mp.cospi(a)) * modulus(a, x)
    return modulus(a, x)


def scale_i(nu, x):
    if nu < 0 and not is_int(nu):
        return I(-nu, x) + abs(2 / mp.pi * mp.sinpi(nu)) * K(nu, x)
    return abs(I(nu, x))


# ---------------------------------------------------------------- the table

TABLE = Rows()


def add(function, region, args, expected, scale, tolerance):
    TABLE.add(function, region, args, expected, scale, tolerance)


# Tolerances (units of eps times the scale) per function family and region.
TOL = {
    "J": 64, "Jd": 64, "Y": 64, "I": 48, "K": 48,
    "Jlarge": 128, "Ylarge": 128,      # long recurrences (orders of thousands above x ~ 20)
    "reflection": 64, "close": 64, "temme": 16, "near integer": 32,
    "I0": 64, "K0": 64, "Krat": 16, "Iseries": 64, "Iasymp": 64, "Imult": 1024, "Kasym": 64,
    "Knseries": 64, "spherical": 32, "sphseries": 64, "airy": 32,
}

SQRT_EPS = 2.0 ** -26


def limits(x):
    """The order limits of the original region formulas at x, to cross them."""
    out = []
    if x >= 17:
        out.append(10.5 + 0.0412 * (x + 10) - 1950 / (x - 5) ** 2)  # L17
    if x >= 14:
        out.append(19.6 + 0.0835 * (x + 13) - 3000 / x ** 2)  # L14
    d = 1 - 0.001 * x - 2.5e-05 * x * x
    if d > 0:
        out.append(4 + 0.0475 * x * x / d)  # S
    out.append(2.2 + 0.15 * (x - 13) ** 2 / (1 + 0.01 * (x - 14) ** 2))  # L2
    return [v for v in out if 0 < v < 2000]


X_CYL = [1e-300, 1e-20, 1e-5, 0.01, 0.1, 0.5, 1.0, 1.5, 1.99, 2.0, 2.01, 3.0, 5.0, 7.5, 9.99, 10.0,
         10.01, 12.0, 13.99, 14.0, 14.01, 16.99, 17.0, 17.01, 19.99, 20.0, 20.01, 25.0, 30.0, 50.0,
         89.99, 90.0, 90.01, 100.0, 150.0, 180.99, 181.0, 200.0, 500.0, 1000.0, 1e4, 1e5, 1e6, 1e9, 1e15]
NU_CYL = [0.0, 1e-9, 0.1, 1.0 / 3, 0.5, 0.9, 1 - 1e-7, 1.0, 1 + 1e-7, 1.5, 2.0, 2.5, 3.0, 4.2, 5.0,
          7.5, 10.0, 14.9, 15.5, 16.0, 17.0, 20.0, 20.5, 30.0, 50.0, 75.3, 100.0, 150.3, 500.0,
          1000.0, 5000.0]


def orders_at(x):
    nus = list(NU_CYL)
    for v in limits(x):
        nus += [round(v, 2) - 0.01, round(v, 2) + 0.01]
    if x < 1e4:
        nus += [x * 0.999, x, x * 1.001]  # the turning point
    edge = x * x / 4 - 1  # where the power series stops being used
    if 0 < edge < 2000:
        nus += [edge - 0.01, edge + 0.01]
    # the far regions only where the reference can still be had
    return sorted(set(n for n in nus if x < 1e5 or n * n < x / 20 or n <= 1000))


def region_of(x, nu):
    a = abs(nu)
    if x * x <= 4 * (a + 1):
        return "series"
    if x < 2:
        return "x<2"
    if x < 20:
        return "2<=x<20"
    if a > x:
        return "x>=20 nu>x"
    return "x>=20 nu<=x" if x < 1e4 else "x>=1e4"


def tol_jy(base, x, nu):
    return TOL[base + "large"] if abs(nu) >= 1000 and x >= 20 else TOL[base]


def cylinder():
    for x in X_CYL:
        for nu in orders_at(x):
            for s in (1, -1):
                v = s * nu
                if s < 0 and nu == 0:
                    continue
                r = ("nu<0 " if v < 0 else "") + region_of(x, v)
                add("rBesselJnu", r, [x, v], J(v, x), scale_j(v, x), tol_jy("J", x, v))
                add("rBesselYnuDefinitive", r, [x, v], Y(v, x), scale_y(v, x), tol_jy("Y", x, v))
    # integer orders of every sign and negative arguments
    for x in [-1e6, -50.0, -17.0, -10.0, -3.0, -0.5, 0.5, 3.0, 10.0, 10.5, 12.0, 17.0, 20.0, 30.0,
              50.0, 100.0, 200.0, 500.0, 1e3, 1e5, 1e12]:
        for n in [0, 1, 2, 3, 4, 7, 10, 16, 17, 18, 30, 50, 100, 683, 1000]:
            for s in (1, -1):
                v = s * n
                if s < 0 and n == 0:
                    continue
                ax = abs(x)
                if ax >= 1e5 and n * n >= ax / 20 and n > 100:
                    continue
                want = J(v, x)
                sc = scale_j(abs(v), ax)
                r = region_of(ax, v) + (" x<0" if x < 0 else "")
                add("rBesselJn", r, [x, v], want, sc, tol_jy("J", ax, v))
                if x > 0:
                    add("rBesselYn", region_of(x, v), [x, v], Y(v, x), scale_y(v, x), tol_jy("Y", x, v))
                    add("rBesselJnD", region_of(x, v), [x, v], J(v, x, 1),
                        (scale_j(v - 1, x) + scale_j(v + 1, x)) / 2, TOL["Jd"])
                    add("rBesselJnD2", region_of(x, v), [x, v], J(v, x, 2),
                        (scale_j(v - 2, x) + 2 * scale_j(v, x) + scale_j(v + 2, x)) / 4, TOL["Jd"])
    # derivatives of real order
    for x in [0.5, 2.5, 9.0, 15.0, 25.0, 100.0, 1e4]:
        for v in [0.0, 0.3, 1.0, 2.5, -0.7, -3.5, 12.25, 40.5]:
            add("rBesselJnuD", region_of(x, v), [x, v], J(v, x, 1),
                (scale_j(v - 1, x) + scale_j(v + 1, x)) / 2, TOL["Jd"])
            add("rBesselJnuD2", region_of(x, v), [x, v], J(v, x, 2),
                (scale_j(v - 2, x) + 2 * scale_j(v, x) + scale_j(v + 2, x)) / 4, TOL["Jd"])


def reflection_scale(v, x):
    """The magnitudes (J_v cos(v pi) - J_-v)/sin(v pi) subtracts."""
    return (abs(mp.cospi(v)) * scale_j(v, x) + scale_j(-v, x)) / abs(mp.sinpi(v))


def relative_scale(f, nu, x):
    """|f| (1 + kappa), kappa = |x df/dx / f| + |nu df/dnu / f| the condition number of f(nu, x):
    a tolerance in eps of this scale is a relative error wherever f is well conditioned, and
    grows next to a zero exactly as far as a rounding of the arguments moves the value."""
    nu, x = mpf(nu), mpf(x)
    value = f(nu, x)
    kappa = abs(x * mp.diff(lambda t: f(nu, t), x) / value)
    if nu != 0:
        kappa += abs(nu * mp.diff(lambda v: f(v, x), nu) / value)
    return abs(value) * (1 + kappa)


def close_mean(nu, x):
    """rBesselYnuCloseIntegers by its definition: the mean of Y at the doubles nu -+ 1e-6."""
    lo, hi = mpf(float(nu) - 1e-6), mpf(float(nu) + 1e-6)
    return (Y(lo, x) + Y(hi, x)) / 2


def at_and_near_integer_orders():
    """Y_nu at integer orders and at n + d, d from 1e-12 to 1e-3, where the reflection formula's
    divisor sin(nu pi) vanishes; the mean over nu -+ 1e-6 at the same orders; and that mean minus
    Y_n, its curvature term (1e-12/2) d^2Y/dnu^2. Regions "nu=n..." with the relative scale."""
    for x in [0.01, 0.5, 1.0, 2.0, 3.0, 5.0, 7.5, 10.0, 12.0, 16.0, 30.0, 100.0]:
        for n in [0, 1, 2, 3, 5, 10, -1, -3]:
            for d in [0.0, 1e-12, -1e-12, 1e-9, -1e-9, 1e-6, -1e-6, 1e-3, -1e-3]:
                v = float(n) + d
                region = "nu=n" if d == 0 else "nu=n+-%g" % abs(d)
                add("rBesselYnu", region, [x, v], Y(v, x), relative_scale(Y, v, x), TOL["near integer"])
                # the mean is within 1e-11 of Y_nu and has its condition
                add("rBesselYnuCloseIntegers", region, [x, v], close_mean(v, x), relative_scale(Y, v, x),
                    TOL["near integer"])
            add("rBesselYnuCloseIntegers-rBesselYn", "nu=n", [x, n], close_mean(n, x) - Y(n, x),
                relative_scale(Y, n, x), TOL["near integer"])


def second_kind_specials():
    for x in [0.01, 0.5, 1.0, 2.0, 5.0, 10.0, 12.0, 16.0, 30.0, 100.0]:
        for v in [0.1, 0.5, 1.25, 2.75, -0.3, -1.5, 3.000001, 7.3]:
            add("rBesselYnu", region_of(x, v), [x, v], Y(v, x), max(abs(Y(v, x)), reflection_scale(v, x)),
                TOL["reflection"])
            ym, yp = Y(v - 1, x), Y(v + 1, x)
            add("rBesselYnuD", region_of(x, v), [x, v], (ym - yp) / 2,
                (scale_y(v - 1, x) + scale_y(v + 1, x)) / 2, TOL["Jd"])
        for n in [0, 1, 2, 5]:
            add("rBesselYnuD", "integer order", [x, n], Y(n, x, 1), (scale_y(n - 1, x) + scale_y(n + 1, x)) / 2,
                TOL["Jd"])
            # the mean over n -+ 1e-6 is the routine's definition
            lo, hi = mpf(float(n) - 1e-6), mpf(float(n) + 1e-6)
            want = (Y(lo, x) + Y(hi, x)) / 2
            add("rBesselYnuCloseIntegers", "n=%d" % n if n < 2 else "n>=2", [x, n], want,
                (scale_y(lo, x) + scale_y(hi, x)) / 2, TOL["close"])
    at_and_near_integer_orders()
    for x in [1e-8, 0.01, 0.3, 1.0, 1.7, 2.0]:
        for v in [-0.5, -0.25, -1e-9, 0.0, 1e-9, 0.2, 0.5]:
            add("rBesselYnuSmallTemme", "x<=2 |nu|<=1/2", [x, v], Y(v, x), scale_y(v, x), TOL["temme"])


X_MOD = [1e-300, 1e-20, 1e-5, 0.1, 0.5, 1.0, 1.99, 2.0, 2.01, 3.0, 4.99, 5.0, 5.01, 9.0, 10.0, 16.99,
         17.0, 17.01, 17.99, 18.0, 18.01, 20.0, 25.0, 29.99, 30.0, 30.01, 50.0, 100.0, 300.0, 700.0,
         709.0, 713.0, 800.0, 1000.0, 1e4, 1e6]
NU_MOD = [0.0, 1e-9, 0.1, 1.0 / 3, 0.5, 1 - 1e-9, 1.0, 1.5, 2.0, 2.5, 3.0, 5.0, 7.5, 9.42, 10.0, 15.27,
          16.0, 20.0, 22.1, 25.5, 50.0, 100.0, 150.3, 500.0, 1000.0, 5000.0]


def modified_limits(x):
    out = [3 + 0.175 * (x - 10) ** 2 / (1 + 0.05 * x + 0.00725 * (x - 10) ** 2)]  # T
    if x >= 17:
        out.append(15.8 + 0.06 * (x + 10) - 2950 / x ** 2)  # LK
    if 5 <= x < 17:
        out.append(10 + 0.6 * (x - 5) ** (1.34 / (1 - 0.00075 * x)))  # M1
    return out


def modified_region(x, a):
    a = abs(a)
    if x <= 30 or x * x <= 4 * (a + 1):
        return "series x<=30" if x <= 30 else "series"
    return "x>30" if x < 1e4 else "x>=1e4"


def modified():
    for x in X_MOD:
        nus = list(NU_MOD)
        for v in modified_limits(x):
            nus += [round(v, 2) - 0.01, round(v, 2) + 0.01]
        if x >= 1e4:
            nus = [n for n in nus if n * n < x / 20 or n >= 1000]
        for nu in sorted(set(nus)):
            for s in (1, -1):
                v = s * nu
                if s < 0 and nu == 0:
                    continue
                r = ("nu<0 " if v < 0 else "") + modified_region(x, v)
                want_i = I(v, x)
                add("rBesselInuDefinitive", r, [x, v], want_i, scale_i(v, x), TOL["I"])
                kr = "x<2" if x < 2 else ("x>=2" if x < 1e4 else "x>=1e4")
                add("rBesselKnuDefinitive", ("nu<0 " if v < 0 else "") + kr, [x, v], K(v, x), K(v, x), TOL["K"])
    for x in [0.5, 1.0, 2.0, 5.0, 10.0, 16.0, 17.0, 25.0, 100.0]:
        for n in [0, 1, 2, 5, 10, 25, 60]:
            for v in (n, -n):
                add("rBesselIn", modified_region(x, v), [x, v], I(v, x), I(v, x), TOL["I"])
    # the single methods, where each is meant to serve
    for x in [0.0, 1e-3, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0]:
        add("rBessel_I0", "x<=20", [x], I(0, x), I(0, x), TOL["I0"])
    for x in [50.0, 200.0, 700.0]:
        add("rBessel_I0", "x>20", [x], I(0, x), I(0, x), TOL["I0"])
    for x in [1e-300, 1e-8, 0.1, 0.5, 1.0, 1.5, 1.99, 2.0]:
        add("rBesselK0", "series x<=2", [x], K(0, x), K(0, x), TOL["K0"])
    for x in [2.01, 5.0, 30.0, 500.0]:
        add("rBesselK0", "x>2", [x], K(0, x), K(0, x), TOL["K0"])
    for x in [1.0, 1.5, 2.0, 3.0, 5.0, 10.0, 17.0, 50.0, 200.0, 700.0]:
        add("rBesselK0Rat", "x>=1", [x], K(0, x), K(0, x), TOL["Krat"])
        add("rBesselK1Rat", "x>=1", [x], K(1, x), K(1, x), TOL["Krat"])
    for x in [1e-3, 0.5, 2.0, 10.0, 30.0, 100.0]:
        for v in [0.0, 0.3, 2.5, 10.0, -0.4, -2.5]:
            add("rBesselInuSeries", "series", [x, v], I(v, x), scale_i(v, x), TOL["Iseries"])
    for x in [30.0, 50.0, 100.0, 500.0]:
        for v in [0.0, 0.5, 1.0, 2.5]:
            add("rBesselInuAsymp", "x>=30 nu<=2.5", [x, v], I(v, x), I(v, x), TOL["Iasymp"])
    for x in [0.0, 0.5, 1.0, 3.0, 8.0]:
        for v in [0.0, 0.5, 2.0]:
            add("rBesselInuThroughMultiplication", "x<=8", [x, v], I(v, x), I(v, x), TOL["Imult"])
    for x in [20.0, 30.0, 50.0, 100.0]:
        for v in [0.0, 0.5, 1.0, 3.0]:
            add("rBesselKnuAsympt", "x>=20 nu<=3 N=10", [x, v, 10], K(v, x), K(v, x), TOL["Kasym"])
    for x in [0.01, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 30.0, 100.0]:
        for v in [0.2, 0.5, 1.5, 2.7, 10.4, 1.0, 3.0]:
            add("rBessel_Knu", "x<=2" if x <= 2 else "x>2", [x, v], K(v, x), K(v, x), TOL["K"])
    for x in [1e-5, 0.1, 0.5, 1.0, 2.0]:
        for n in [0, 1, 2, 5, 12]:
            add("rBesselKnSeries", "x<=2", [x, n], K(n, x), K(n, x), TOL["Knseries"])


def sph_j(n, x):
    return mp.sqrt(mp.pi / (2 * x)) * J(mpf(n) + mpf(1) / 2, x)


def sph_y(n, x):
    return mp.sqrt(mp.pi / (2 * x)) * Y(mpf(n) + mpf(1) / 2, x)


def sph_scale(n, x):
    a = mpf(n) + mpf(1) / 2
    return mp.sqrt(mp.pi / (2 * x)) * (modulus(a, x) if x > a else abs(J(a, x)))


def spherical():
    xs = [1e-8, 1e-4, 0.0009, 0.001, 0.0011, 0.1, 0.5, 0.99, 1.0, 1.01, 1.5, 1.99, 2.0, 2.01, 3.0, 5.0,
          10.0, 30.0, 100.0, 1e4, 1e8]
    for x in xs:
        for s in (1, -1):
            t = s * x
            sx = mpf(t)
            with mp.workdps(120):  # the closed forms cancel like 1/x^4 for small x
                j0, j1, j2 = (mp.sinc(sx), (mp.sin(sx) / sx - mp.cos(sx)) / sx,
                              (3 / sx ** 2 - 1) * mp.sin(sx) / sx - 3 * mp.cos(sx) / sx ** 2)
                j1d = j0 - 2 * j1 / sx
                j0, j1, j2, j1d = +j0, +j1, +j2, +j1d
            env = lambda n: sph_scale(n, x)
            add("rBessel_j0", "all", [t], j0, env(0), TOL["spherical"])
            add("rBessel_j1", "x<1" if x < 1 else "x>=1", [t], j1, env(1), TOL["spherical"])
            add("rBessel_j2", "x<2" if x < 2 else "x>=2", [t], j2, env(2), TOL["spherical"])
            add("rBessel_j0D", "all", [t], -j1, env(1), TOL["spherical"])
            add("rBessel_j1D", "all", [t], j1d, env(0) + 2 * env(1) / x, TOL["spherical"])
        y0, y1, y2 = sph_y(0, x), sph_y(1, x), sph_y(2, x)
        add("rBessel_y0", "all", [x], y0, abs(y0) + sph_scale(0, x), TOL["spherical"])
        add("rBessel_y1", "all", [x], y1, abs(y1) + sph_scale(1, x), TOL["spherical"])
        add("rBessel_y2", "all", [x], y2, abs(y2) + sph_scale(2, x), TOL["spherical"])
        add("rBessel_y0D", "all", [x], sph_j(0, x) - y0 / x, sph_scale(0, x) * (1 + 1 / x) + abs(y0) / x,
            TOL["spherical"])
        add("rBessel_y1D", "all", [x], y0 - 2 * y1 / x, abs(y0) + 2 * abs(y1) / x + sph_scale(1, x),
            TOL["spherical"])
        add("rBessel_y2D", "all", [x], y1 - 3 * y2 / x, abs(y1) + 3 * abs(y2) / x + sph_scale(2, x),
            TOL["spherical"])
    for x in [1e-6, 0.3, 1.0, 4.0, 12.0, 40.0, 1e3]:
        for v in [0.0, 0.5, 1.0, 2.0, 3.3, 10.0, -0.75, -2.0, 25.0]:
            a = mpf(v) + mpf(1) / 2
            add("rBessel_jnu", "all", [x, v], sph_j(v, x), mp.sqrt(mp.pi / (2 * x)) * scale_j(a, x),
                TOL["J"])
            add("rBessel_ynu", "all", [x, v], sph_y(v, x), mp.sqrt(mp.pi / (2 * x)) * scale_y(a, x),
                TOL["Y"])
    for x in [1e-6, 0.1, 0.5, 1.0, 2.0, 3.0]:
        for n in [0, 1, 2, 3, 8, 20, 200]:
            add("rBessel_jnu_series", "x<=3", [x, n], sph_j(n, x), sph_scale(n, x), TOL["sphseries"])
            add("rBessel_ynu_series", "x<=3", [x, n], sph_y(n, x), abs(sph_y(n, x)), TOL["sphseries"])


def airy():
    for x in [-1e4, -500.0, -100.0, -30.0, -10.0, -5.0, -4.01, -4.0, -3.99, -2.0, -1.0, -1e-3, 0.0, 1e-3,
              0.5, 1.0, 1.99, 2.0, 2.01, 3.0, 5.0, 9.99, 10.0, 10.01, 15.0, 25.0, 50.0, 100.0, 104.0]:
        xm = mpf(x)
        ai, bi = mp.airyai(xm), mp.airybi(xm)
        if x < 0:
            env = mp.sqrt(ai ** 2 + bi ** 2)
            phase = 2 * abs(xm) ** 1.5 / 3
            sa = sb = env * (1 + phase)
        else:
            sa, sb = abs(ai) * (1 + 2 * xm ** 1.5 / 3), abs(bi) * (1 + 2 * xm ** 1.5 / 3)
        r = "Maclaurin" if -4 <= x <= 2 else ("x<-4" if x < 0 else "x>2")
        add("rAi", r, [x], ai, sa, TOL["airy"])
        r = "Maclaurin" if -4 <= x <= 10 else ("x<-4" if x < 0 else "x>10")
        add("rBi", r, [x], bi, sb, TOL["airy"])


def main():
    cylinder()
    second_kind_specials()
    modified()
    spherical()
    airy()
    TABLE.write(OUT, "bessel_reference.py")


if __name__ == "__main__":
    main()
