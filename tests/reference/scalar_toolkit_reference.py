#!/usr/bin/env python3
"""Reference values for the scalar toolkit (score conversions, means and progressions, the
hyperbolic series, the quadratic solver, shape functions, physics formulas, the Debye functions
and the closed-form antiderivatives), computed with mpmath at 50 digits from each function's
mathematical definition, never from the library's own method:

    /usr/bin/python3 tests/reference/scalar_toolkit_reference.py

writes tests/scalar/toolkit_reference.inc.

Every row is {function, {up to nine arguments, the rest 0}, expected, condition, relative
tolerance in eps, absolute tolerance}. Arguments are exact doubles; the expected value is the exact result rounded
to the nearest double. The condition is the sum over the real arguments of |x_i df/dx_i / f|,
the relative error that rounding every argument once would cause, in units of eps. The
tolerance is a base in eps (stated per function below: the rounding steps of the method) plus
twice the condition, so rows where the function itself is ill-conditioned (near a zero, at a
cancellation the mathematics cannot avoid) are judged fairly while well-conditioned rows are
held to a few units in the last place. A second output of a routine is named
"routine.output".

The Debye integrals, the hyperbolic series and the logarithmic moment integral come from mpmath
quadrature and summation (quad, nsum), independent of the series the library sums.
"""

import math

import mpmath
from mpmath import mp, mpf

from reference_tables import MAX, around, header, lin, lit, routine, table_path, to_double, write_sections

mp.dps = 50

OUT = table_path("scalar", "toolkit_reference.inc")
OUT_POLYGONS = table_path("scalar", "toolkit_coil_polygons.inc")
POLYGONS = {}
EPS = 2.0 ** -52
NARGS = 9


def logspace(lo, hi, n):
    return [float(10 ** (math.log10(lo) + (math.log10(hi) - math.log10(lo)) * i / (n - 1))) for i in range(n)]


ROWS = []


def condition(f, args, real):
    """sum |x_i f_i / f| over the real arguments, by a central difference with a relative step
    of 1e-20 (at 50 digits), so tiny and huge arguments are perturbed alike."""
    value = f(*args)
    if value == 0:
        return mpf(0)
    delta = mpf(10) ** -20
    total = mpf(0)
    for i in real:
        if args[i] == 0:
            continue
        up, down = list(args), list(args)
        up[i] = args[i] * (1 + delta)
        down[i] = args[i] * (1 - delta)
        try:
            d = (f(*up) - f(*down)) / (2 * delta)
        except (ZeroDivisionError, ValueError):
            continue
        total += abs(d / value)
    return total


def add(name, args, f, base, integer=(), abs_tol=0.0, cond=None):
    """One row: f takes mpf (real) and int (integer positions) arguments."""
    margs = [int(a) if i in integer else mpf(a) for i, a in enumerate(args)]
    try:
        value = f(*margs)
    except ZeroDivisionError:
        return  # a pole of the formula: the tables of exact cases cover those
    if cond is None:
        real = [i for i in range(len(args)) if i not in integer]
        c = condition(f, margs, real)
    else:
        c = cond(*margs)
    c = float(min(c, 1e30))
    assert len(args) <= NARGS
    ROWS.append((name, [float(a) for a in args], to_double(value), c, base + 2 * c, abs_tol))


def clamp(x, lo, hi):
    return lo if x < lo else (hi if x > hi else x)


# ------------------------------------------------------------------ score conversions
def scores():
    floor = mpf(3.72e-44)
    for p in lin(-0.5, 1.5, 41) + [1e-300, 0.3, 0.7]:
        add("ssProbabilityToScore", [p], lambda p: 2 * clamp(p, 0, 1) - 1, 2)  # 2 eps: one product, one difference
    for s in lin(-1.5, 1.5, 31) + [-0.999999, 1e-300]:
        add("ssScoreToProbability", [s], lambda s: (clamp(s, -1, 1) + 1) / 2, 2)
    for m in [-5.0, -1e-300, 0.0] + logspace(1e-10, 700.0, 40):
        add("ssMlpToProbability", [m], lambda m: mp.exp(-max(m, 0)), 2)  # 2 eps: the standard exp
    for p in [0.0, 1e-300, 3e-44, 3.72e-44, 4e-44] + logspace(1e-40, 1.0, 40) + [0.5, 0.9, 0.999999]:
        for cap in [1000.0, 50.0, 0.1]:
            add("ssProbabilityToMlp", [p, cap], lambda p, cap: min(-mp.log(clamp(p, floor, 1)), cap), 2)
    for m in [-1.0, 0.0, 1e-8, 0.1, 0.5, 0.6931471805599453, 1.0, 3.0, 30.0, 800.0]:
        for t in [0.25, 1.0, 3.0]:
            add("ssMlpToScore", [m, t], lambda m, t: 2 * clamp(mp.exp(-m / t), 0, 1) - 1, 4)  # 4 eps: 1/t, a product, exp
    for s in lin(-1.0, 1.0, 21) + [-0.9999999, 0.9999999, -2.0, 2.0]:
        for t in [0.5, 2.0]:
            add("ssScoreToMlp", [s, t],
                lambda s, t: t * min(-mp.log(clamp((clamp(s, -1, 1) + 1) / 2, floor, 1)), 100), 4)
    for s in [-2.0, -1.0, -0.3, 0.0, 0.8, 1.0, 3.0]:
        for w in [-1.0, 0.0, 1e-5, 0.5, 1.0, 10.0, 1e10]:
            add("ssScoreQuality", [s, w], lambda s, w: clamp(s, -1, 1) * max(w, 0) ** 2 / (1 + max(w, 0) ** 2), 4)


# ------------------------------------------------------------------ means
def sgn(x):
    return -1 if x < 0 else 1


def mean_g(a, b):
    return mp.sqrt(a * b)


def mean_h(a, b):
    return a * b / ((a + b) / 2)


def mean_hero_k(a, b, k):
    if k == 1:
        return (a + b) / 2
    if k == 2:
        return (2 * (a + b) / 2 + mean_g(a, b)) / 3
    s = a + b
    for i in range(1, k):
        s += abs(a) ** (mpf(i) / k) * abs(b) ** (mpf(k - i) / k)
    return s / (k + 1)


def hoelder(a, b, p):
    a, b = abs(a), abs(b)
    return ((a ** p + b ** p) / 2) ** (1 / p)


def hoelder_i(a, b, n):
    if n == -2:
        return abs(a * b) / mp.sqrt((a * a + b * b) / 2)
    if n == -1:
        return mean_h(a, b)
    if n == 0:
        return mean_g(a, b)
    if n == 1:
        return (a + b) / 2
    if n == 2:
        return mp.sqrt((a * a + b * b) / 2)
    return abs((a ** n + b ** n) / 2) ** (mpf(1) / n)


def lehmer(a, b, p):
    a, b = abs(a), abs(b)
    return (a ** p + b ** p) / (a ** (p - 1) + b ** (p - 1))


def lehmer_i(a, b, n):
    if n == 0:
        return mean_h(a, b)
    return (a ** n + b ** n) / (a ** (n - 1) + b ** (n - 1))


def magm(x, y):
    # the modified AGM at high precision (its defining iteration, run to 50 digits)
    x, y = max(x, y), min(x, y)
    z = mpf(0)
    for _ in range(200):
        r = mp.sqrt((x - z) * (y - z))
        x, y, z = (x + y) / 2, z + r, z - r
        if abs(x - y) < mpf(10) ** -45 * x:
            break
    return (x + y) / 2


def means():
    pos = logspace(1e-300, 1e300, 9) + [0.5, 1.0, 3.0, 7.0, 1e-5]
    pairs = [(a, b) for a in pos for b in pos]
    signed = [(a, b) for a in [-7.0, -1e-3, -2.0, 3.0, 1e-200, -1e200] for b in [-5.0, -2.5, 4.0, 1e150, -1e-150]]
    for a, b in pairs + signed + [(MAX, MAX), (-MAX, -MAX), (5e-324, 5e-324)]:
        add("rMeanA", [a, b], lambda a, b: (a + b) / 2, 2)  # 2 eps: a sum and a halving
        if (a < 0) == (b < 0):
            add("rMeanG", [a, b], mean_g, 3)  # 3 eps: product and root, or two roots and a product
            add("rMeanH", [a, b], mean_h, 4)  # 4 eps: mean, quotient, product
            add("rMeanHero", [a, b], lambda a, b: (2 * (a + b) / 2 + mean_g(a, b)) / 3, 6)
        add("rMeanH2", [a, b], lambda a, b: abs(a * b) / mp.sqrt((a * a + b * b) / 2), 6)  # 6 eps: ratio, square, root
        add("rMeanRms", [a, b], lambda a, b: mp.sqrt((a * a + b * b) / 2), 6)
    for a, b in [(1.0, 8.0), (2.0, 3.0), (1e-100, 1e100), (0.3, 5e7), (-1.0, 8.0), (1e300, 1e300), (4.0, 0.0)]:
        for k in [3, 4, 7, 20]:
            add("rMeanHeroK", [a, b, k], mean_hero_k, 8 + 2 * k, integer=(2,))  # a few eps per term
    small = [1e-20, 1e-3, 0.5, 2.0, 10.0, 1e20]
    for a in small:
        for b in small:
            for p in [-3.0, -1.0, -0.5, 1e-12, 0.3, 1.0, 2.0, 5.5]:
                # exp(w/p) with w/p up to ln(b/a): about 2 |ln(b/a)| eps beyond the roundings
                base = 8 + 2 * abs(math.log(b / a))
                add("rMeanHoelder", [a, b, p], hoelder, base)
                add("rMeanLehmer", [a, b, p], lehmer, 12)
            for n in [-5, -3, 3, 4, 9]:
                add("rMeanHoelderI", [a, b, n], hoelder_i, 8 + abs(n), integer=(2,))
                add("rMeanLehmerI", [a, b, n], lehmer_i, 8 + 2 * abs(n), integer=(2,))
    for a, b in [(-2.0, 3.0), (-1.0, -4.0), (2.0, -2.0), (-3.0, 5.0)]:
        for n in [3, 4, 5, -3, -4]:
            add("rMeanHoelderI", [a, b, n], hoelder_i, 8 + abs(n), integer=(2,))
            add("rMeanLehmerI", [a, b, n], lehmer_i, 8 + 2 * abs(n), integer=(2,))
    for a, b in pairs:
        if a >= b:
            add("rMeanAGM", [a, b], mp.agm, 8)  # 8 eps: a handful of steps at 2 roundings each
            # the iteration's differences cancel by a factor of about ln(a/b) for a >> b
            add("rMeanMAGM", [a, b], magm, 14 + 2 * (math.log(a) - math.log(b)))


def variadic():
    for xs in [(1.0, 2.0, 4.0), (3.0, -1.5, 0.25), (1e200, 3e200, 2e200), (1e-200, 5e-201, 7e-200),
               (1e160, 1e-160, 1.0), (-2.0, -3.0, -4.0)]:
        add("rVaSum", list(xs), lambda x, y, z: x + y + z, 4)
        add("rVaMeanA", list(xs), lambda x, y, z: (x + y + z) / 3, 4)
        add("rVaSumInv", list(xs), lambda x, y, z: 1 / (1 / x + 1 / y + 1 / z), 6)
        add("rVaMeanH", list(xs), lambda x, y, z: 3 / (1 / x + 1 / y + 1 / z), 6)
        add("rVaMeanRms", list(xs), lambda x, y, z: mp.sqrt((x * x + y * y + z * z) / 3), 8)
        add("rVaProduct", list(xs), lambda x, y, z: x * y * z, 4)
        add("rVaSumLnAbs", list(xs), lambda x, y, z: mp.log(abs(x)) + mp.log(abs(y)) + mp.log(abs(z)), 6)
        if max(abs(v) for v in xs) < 1e150:
            add("rVaSumSquares", list(xs), lambda x, y, z: x * x + y * y + z * z, 4)


# ------------------------------------------------------------------ progressions
def geo_sum(n, a, q):
    if q == 1:
        return n * a
    return a * (1 - q ** n) / (1 - q)


def progressions():
    for n in [1, 2, 3, 10, 1000, 10 ** 9]:
        for a, d in [(1.0, 2.0), (-3.0, 0.5), (10.0, -1.0), (1e8, -1e7), (0.1, 0.1), (-5.0, 1e-3)]:
            add("rAriSum", [n, a, d], lambda n, a, d: n * a + d * n * (n - 1) / 2, 6, integer=(0,))
            add("rAriSumFl", [n, a, d], lambda n, f, l: n * (f + l) / 2, 4, integer=(0,))
            add("rAriSumPow2", [n, a, d], lambda n, a, d: mp.fsum((a + k * d) ** 2 for k in range(n))
                if n < 2000 else n * a * a + a * d * n * (n - 1) + d * d * (n - 1) * n * (2 * n - 1) / 6, 12,
                integer=(0,))
    qs = [-2.0, -0.9, -0.5, 0.3, 0.5, 0.9, 0.99, 0.999999, 1.0 - 2 ** -40, 1.0 + 2 ** -40, 1.000001, 1.01, 1.1,
          1.5, 2.0, 3.0]
    for n in [2, 3, 5, 10, 100, 1000, 100000]:
        for q in qs:
            for a in [1.0, -2.5]:
                v = geo_sum(n, mpf(a), mpf(q))
                if abs(v) < 1e300:
                    # q^n by squaring: up to 2 log2(n) roundings
                    add("rGeoSum", [n, a, q], lambda n, a, q: geo_sum(n, a, q), 8 + 2 * math.log2(n), integer=(0,))
            if abs(geo_sum(n, mpf(1.5), mpf(q) ** 2)) < 1e300:
                add("rGeoSumPow2", [n, 1.5, q], lambda n, a, q: geo_sum(n, a * a, q * q), 10 + 2 * math.log2(n),
                    integer=(0,))
            if abs(q) < 1.5 and n <= 1000 and q != 1.0:
                add("rGeoAri", [n, q, 0.7], lambda n, q, d: q ** n + d * geo_sum(n, 1, q), 10 + 2 * math.log2(n),
                    integer=(0,))
    for n in [2, 3, 4, 10, 100, 10 ** 6]:
        for first, last in [(1.0, 4.0), (2.0, 1.0), (-1.0, -8.0), (1.0, 1.0 + 2 ** -30), (3.0, 3.0000001),
                            (1e-100, 1e100), (5.0, 1e-3), (1.0, 1e300)]:
            def fl(n, f, l):
                q = (l / f) ** (mpf(1) / (n - 1))
                return f * geo_sum(n, 1, q)
            v = fl(n, mpf(first), mpf(last))
            if abs(v) < 1e300:
                add("rGeoSumFl", [n, first, last], fl, 12, integer=(0,))


# ------------------------------------------------------------------ hyperbolic series
def cosh_series(x):
    x = abs(x)
    return mp.cosh(x) * (1 + mp.nsum(lambda n: mp.sech(n * x), [1, mp.inf], method="e"))


def sinh_series(x):
    x = abs(x)
    return mp.sinh(x) * mp.nsum(lambda n: mp.csch(n * x), [1, mp.inf], method="e")


def hyperbolic_series():
    xs = logspace(1e-6, 0.95, 14) + around(0.5, 1.0) + [0.25, 1.5, 2.0, 5.0, 20.0, 100.0, 400.0, 700.0, -0.3, -3.0]
    for x in xs:
        # 8 eps: the Poisson (cosh) or Mellin (sinh) form for small |x|, the engine's tail
        # below 5 eps/|x| beyond
        add("rCoshSeries", [x], cosh_series, 8)
        add("rSinhSeries", [x], sinh_series, 16)


# ------------------------------------------------------------------ quadratic equation
def quadratic():
    cases = [(1.0, -3.0, 2.0), (1.0, 3.0, 2.0), (2.0, -7.0, 3.0), (1.0, -1e8, 1.0), (1.0, 1e8, 1.0), (3.0, 1.0, -5.0),
             (1.0, 2.0, 1.0 - 2 ** -40), (1e-3, 1.0, 1e-3), (1.0, 1e200, 1e100), (1.0, -1e300, 1.0), (2.0, 0.0, -8.0),
             (-1.0, 4.0, 5.0), (1.0, 0.0, 1.0), (1.0, 2.0, 5.0), (4.0, -4.0, 17.0), (1.0, 1e200, 1e250), (1.0, 0.0, 0.0)]
    for a, b, c in cases:
        def roots(a, b, c):
            p = b / (2 * a)
            d = p * p - c / a
            if d < 0:
                return (-p, mp.sqrt(-d), -p)
            s = mp.sqrt(d)
            big = -p - s if p >= 0 else -p + s  # the root of larger magnitude, then c/(a big)
            small = c / (a * big) if big != 0 else mpf(0)
            return (max(big, small), 0, min(big, small))

        add("rSolveQuadratic", [a, b, c], lambda a, b, c: roots(a, b, c)[2], 4)
        add("rSolveQuadratic.re", [a, b, c], lambda a, b, c: roots(a, b, c)[0], 4)
        if roots(mpf(a), mpf(b), mpf(c))[1] != 0:
            add("rSolveQuadratic.im", [a, b, c], lambda a, b, c: roots(a, b, c)[1], 4)


# ------------------------------------------------------------------ shape functions
def lor(u):
    return 1 / (1 + u * u)


def gform(y, cut):
    return 0 if y < cut else mpf(2) ** ((y - 1) / y)


def rect_l(x, lo, hi, sl, sh):
    u = mpf(0)
    if x >= hi and sh != 0:
        u = (x - hi) / sh
    elif x <= lo:
        if sl == 0:
            return mpf(1)
        u = (lo - x) / sl
    return lor(u)


def step_up(x, w):
    a = abs(w)
    if a == 0:
        return mpf(0) if x < 0 else mpf(1)
    r = x / a
    v = r * r / (1 + r * r)
    return (1 - v) / 2 if x < 0 else (1 + v) / 2


def threshold(x, lo, c, hi, steep):
    lo, c, hi = abs(lo), abs(c), abs(hi)
    if lo > hi:
        lo, hi = hi, lo
    c = clamp(c, lo, hi)
    v = mpf(1)
    if 1000 * abs(c - x) > hi - lo:
        if x < c:
            if c * lo > x * (1000 * (c - lo) + lo):
                v = mpf(0)
            else:
                t = steep * (1 / x - 1 / c) / (1 / lo - 1 / c)
                v = 1 - t * t / (1 + t * t)
        else:
            if x > c + 1000 * (hi - c):
                v = mpf(2)
            else:
                t = steep * (x - c) / (hi - c)
                v = 1 + t * t / (1 + t * t)
    return v / 2


def lo_taper(x, lo, k):
    if x < 0:
        return -lo_taper(-x, lo, k)
    t = k * lo
    if x > t:
        return x
    u = (t - x) / t
    return x + u * u * lo


def hi_taper(x, hi, k):
    if x < 0:
        return -hi_taper(-x, hi, k)
    t = hi / k
    if x < t:
        return x
    return t * (2 - t / x)  # = x - (x - t)^2/x, without losing the digits of a huge x


def shapes():
    us = lin(-10.0, 10.0, 41) + [1e-8, 2.0, 1e5]
    for u in us:
        add("rLorentzianPeak0", [u], lambda u: 1 / (1 + (u / 2) ** 2), 4)
        add("rLorentzianPeak", [u, 0.5, 1.5, 2.5], lambda x, c, w, h: h / (1 + ((x - c) / w / 2) ** 2), 6)
        add("rBiLorentzianPeak", [u, -1.0, 0.5, 4.0],
            lambda x, lo, c, hi: lor((x - c) / (c - lo)) if x < c else lor((x - c) / (hi - c)), 6)
    for w, h in [(2.0, 1.0), (0.3, 7.0), (1e-5, 1e5)]:
        add("rLorentzianPeakArea", [w, h], lambda w, h: mp.pi * h * w / 2, 3)
    for x in lin(0.1, 10.0, 34):
        for r in [0.05, 0.3, 1.0, 2.0]:
            e = 1 + clamp(mpf(r), 0, 1)

            def rel_l(x, c, r):
                e = 1 + clamp(r, 0, 1)
                lo, hi = c / e, e * c
                return lor((x - c) / (c - lo)) if x < c else lor((x - c) / (hi - c))

            add("rBumpReledgeL", [x, 3.0, r], rel_l, 8)
            if rel_l(mpf(x), mpf(3), mpf(r)) > 0.011:
                add("rBumpReledgeG", [x, 3.0, r, 0.01], lambda x, c, r, cut: gform(rel_l(x, c, r), cut), 16)
    for x in lin(-3.0, 4.0, 36):
        for sl, sh in [(0.5, 0.5), (0.0, 1.0), (1.0, 0.0), (0.2, 2.0)]:
            add("rSoftEdgedRectL", [x, 0.0, 1.0, sl, sh], rect_l, 6)
            if rect_l(mpf(x), 0, 1, mpf(sl), mpf(sh)) > 0.011:
                add("rSoftEdgedRectG", [x, 0.0, 1.0, sl, sh, 0.01], lambda x, lo, hi, sl, sh, c: gform(rect_l(x, lo, hi, sl, sh), c), 16)
        add("rBumpL", [x, 2.0, 0.7], lambda x, w, s: rect_l(x, -w / 2, w / 2, s, s), 6)
        inner = gform(rect_l(mpf(x), -1, 1, mpf(0.7), mpf(0.7)), mpf(0.01))
        if inner > 0.011:
            add("rBumpG", [x, 2.0, 0.7, 0.01], lambda x, w, s, c: gform(gform(rect_l(x, -w / 2, w / 2, s, s), mpf(0.01)), c), 24)
    for x in lin(-5.0, 5.0, 41) + [1e-300, -1e300]:
        for w in [1.0, -0.3, 0.0]:
            add("rSoftStepUpL", [x, w], step_up, 6)
            add("rSoftStepDownL", [x, w], lambda x, w: 1 - step_up(x, w), 6)
            if step_up(mpf(x), mpf(w)) > 0.011:
                add("rSoftStepUpG", [x, w, 0.01], lambda x, w, c: gform(step_up(x, w), c), 16)
                add("rSoftStepDownG", [x, w], lambda x, w: 1 - gform(step_up(x, w), mpf(0.01)), 16)
    for x in logspace(0.01, 1e5, 50) + [-1.0, 2.0]:
        add("rThresholdL", [x, 1.0, 2.0, 4.0, 2.5], threshold, 10)
        add("rThresholdRelL", [x, 2.0, 0.5], lambda x, c, r: threshold(x, c / (1 + r), c, (1 + r) * c, 3), 10)
        if threshold(mpf(x), 1, 2, 4, mpf(2.5)) > 0.011:
            add("rThresholdG", [x, 1.0, 2.0, 4.0, 2.5, 0.01], lambda x, lo, c, hi, s, cut: gform(threshold(x, lo, c, hi, s), cut), 20)
        if threshold(mpf(x), mpf(2) / mpf(1.5), 2, 3, 3) > 0.011:
            add("rThresholdRelG", [x, 2.0, 0.5, 0.01], lambda x, c, r, cut: gform(threshold(x, c / (1 + r), c, (1 + r) * c, 3), cut), 20)
    for x in lin(-4.0, 4.0, 33) + [1e9, -1e200, 1e300]:
        add("rSmoothLoBoundTaper", [x, 1.0, 2.0], lo_taper, 6)
        add("rSmoothHiBoundTaper", [x, 10.0, 2.0], hi_taper, 6)
        add("rSmoothHiAndLoBoundsTaper", [x, 0.5, 3.0, 2.0], lambda x, lo, hi, k: hi_taper(lo_taper(x, lo, k), hi, k), 10)
        add("rSmoothIntervalTaper", [x, 0.5, 3.0, 0.2],
            lambda x, lo, hi, s: hi_taper(lo_taper(x, lo, 1 + s * (hi / lo - 1)), hi, 1 / (1 - s * (1 - lo / hi))), 12)


# ------------------------------------------------------------------ physics
H = mpf(6.62606957e-34)
HBAR = mpf(1.054571726e-34)
C = mpf(299792458.0)
EPS0 = mpf(8.8541878128e-12)
MU0 = mpf(1.25663706e-6)
SIGMA = mpf(5.670373e-8)


def physics_simple():
    for m, v in [(2.0, 3.0), (1e-30, 2e8), (5.5, -0.25)]:
        add("rMpEnergy", [m, v], lambda m, v: m * v * v / 2, 3)
        add("rMpForce", [m, v], lambda a, b: a * b, 1)
        add("rMpMoment", [m, v], lambda a, b: a * b, 1)
        add("pBothEvents", [m, v], lambda a, b: a * b, 1)
        add("rDistanceFromTs", [m, v], lambda a, b: a * b, 1)
        add("rHzLambda2Speed", [m, v], lambda a, b: a * b, 1)
        add("rNmrTeslaToHz", [m, v], lambda a, b: a * b, 1)
        add("rSpeedFromTd", [m, v], lambda t, d: d / t, 1)
        add("rTimeFromDs", [m, v], lambda d, v: d / v, 1)
        add("rHz2Lambda", [m, v], lambda f, v: v / f, 1)
        add("rLambda2Hz", [m, v], lambda f, v: v / f, 1)
        add("rHz2QEnergy", [m, v], lambda f, n: n * f * H, 3)
        add("rOmega2QEnergy", [m, v], lambda w, n: n * w * HBAR, 3)
        add("rEnergy2SingleQuantumHz", [m, v], lambda E, f: E / (f * H), 3)
        add("rEnergy2SingleQuantumOmega", [m, v], lambda E, w: E / (w * HBAR), 3)
        add("rHz2M0Momentum", [m, v], lambda f, n: mpf(2.2102189008370582e-42) * f * n, 3)
        add("rLambda2M0Momentum", [m, v], lambda l, n: H / l * n, 3)
        add("rEnergy2M0Momentum", [m, v], lambda E, n: E / C * n, 3)
        add("rNmrHzToTesla", [m, v], lambda f, g: f / g, 1)
        add("rNmrB1teslaToPw90", [m, v], lambda x, g: mpf(1) / 4 / (g * x), 3)
        add("rNmrPw90ToB1tesla", [m, v], lambda x, g: mpf(1) / 4 / (g * x), 3)
        add("rSpeedOfLight", [m * 1e-12, v * v * 1e-6], lambda e, u: 1 / mp.sqrt(e * u), 3)
        add("rWaveImpedance", [m * 1e-12, v * v * 1e-6], lambda e, u: mp.sqrt(u / e), 3)
        add("rMagDipMomOfCurrentLoop", [m, v], lambda r, i: mp.pi * r * r * i, 4)
    for t, a, u in [(2.0, 9.81, 1.0), (0.5, -3.0, 10.0), (1e-3, 1e4, 0.0)]:
        add("rDistanceFromTav", [t, a, u], lambda t, a, u: t * (u + a * t / 2), 4)
        add("rAccelerationFromTvv", [t, a, u], lambda t, u, v: (v - u) / t, 3)
        add("rAccelerationFromTdv", [t, a, u], lambda t, d, u: 2 * (d - u * t) / (t * t), 6)
        add("rLambda2QEnergy", [t, a, u], lambda l, n, v: n * H * v / l, 4)
        add("rEnergy2SingleQuantumLambda", [t, a, u + 1], lambda E, l, v: E * l / (H * v), 4)
    for x in [0.0, 1.0, -2.5, 1e5, 1e-20]:
        add("rSingleQuantumEnergy2Hz", [x], lambda E: E / H, 1)
        add("rElRel2AbsPermittivity", [x], lambda x: x * EPS0, 1)
        add("rMagRel2AbsPermeability", [x], lambda x: x * MU0, 1)
        add("rElAbs2RelPermittivity", [x], lambda x: x / EPS0, 1)
        add("rMagAbs2RelPermeability", [x], lambda x: x / MU0, 1)
        add("rElAbsPermittivity2Susceptibility", [x * 1e-11], lambda x: x / EPS0 - 1, 2)
        add("rMagAbsPermeability2Susceptibility", [x * 1e-6], lambda x: x / MU0 - 1, 2)
        add("rElSusceptibility2AbsPermittivity", [x], lambda x: (x + 1) * EPS0, 2)
        add("rMagSusceptibility2AbsPermeability", [x], lambda x: (x + 1) * MU0, 2)
        add("rElRelPermittivity2Susceptibility", [x], lambda x: x - 1, 1)
        add("rMagRelPermeability2Susceptibility", [x], lambda x: x - 1, 1)
        add("rElSusceptibility2RelPermittivity", [x], lambda x: x + 1, 1)
        add("rMagSusceptibility2RelPermeability", [x], lambda x: x + 1, 1)
        add("rRapidityInv", [x], lambda r: C * mp.tanh(r), 4)
        add("rWienDisplacementHz", [x], lambda t: mpf(58789238110.0) * t, 1)
        add("rWienTempFromHz", [x], lambda f: f / mpf(58789238110.0), 1)
        add("rTemp2RadiantEmittance", [x], lambda t: SIGMA * t ** 4, 4)
        add("rRadiantEmittance2Temp", [abs(x)], lambda m: (m / SIGMA) ** (mpf(1) / 4), 4)
        if x:
            add("rWienDisplacementLambda", [x], lambda t: mpf(0.002897771955) / t, 1)
    for n in range(0, 12):
        add("rSpinSquareMagnitude", [n], lambda n: mpf(n) * (n + 2) / 4, 2, integer=(0,))
        add("rSpinMagnitude", [n], lambda n: mp.sqrt(mpf(n) * (n + 2) / 4), 3, integer=(0,))


def physics_relativity():
    for v in [0.0, 1.0, 1e3, 3e7, 1.5e8, -2.9e8, 299792457.0, 2.997924e8, 1e-300]:
        add("rLorentzFactor", [v], lambda v: 1 / mp.sqrt(1 - (v / C) ** 2), 6)
        add("rLorentzFactorReciprocal", [v], lambda v: mp.sqrt(1 - (v / C) ** 2), 6)
        add("rRapidity", [v], lambda v: mp.atanh(v / C), 6)
    for g in [1.0 + 2 ** -40, 1.001, 1.5, 2.0, 10.0, 1e8, 1e300]:
        add("rLorentzFactorInv", [g], lambda g: C * mp.sqrt(1 - 1 / g ** 2), 6)
    for p, m in [(0.0, 1.0), (1e-20, 9.1e-31), (3e-19, 1.67e-27), (1e160, 1.0), (1.0, 1e200)]:
        add("rMomentumMass2Energy", [p, m], lambda p, m: C * mp.sqrt((m * C) ** 2 + p * p), 4)
    vecs = [(1.0, 2.0, 3.0, 4.0), (0.5, -1.0, 2.0, 0.1), (0.0, 0.0, 0.0, 1.0), (3.0, 4.0, 0.0, 5.0 - 2 ** -40),
            (1e100, 0.0, 0.0, 1e99)]
    for v in vecs:
        add("rNormSquare4L", list(v), lambda x, y, z, t: x * x + y * y + z * z - t * t, 6)
        add("rNorm4L", list(v), lambda x, y, z, t: (lambda s: mp.sqrt(s) if s >= 0 else -mp.sqrt(-s))(x * x + y * y + z * z - t * t), 6)
        for w in vecs[:3]:
            add("rScalarProduct4L", list(v) + list(w), lambda a, b, c, d, e, f, g, h: a * e + b * f + c * g - d * h, 6)
            add("rSeparation4L", list(v) + list(w),
                lambda a, b, c, d, e, f, g, h: (lambda s: mp.sqrt(s) if s >= 0 else -mp.sqrt(-s))(
                    (a - e) ** 2 + (b - f) ** 2 + (c - g) ** 2 - (d - h) ** 2), 8)
    for theta in [0.0, 0.1, 0.5, 1.0, 2.0, 3.0, 3.14, 3.1415926, 4.0, 6.0]:
        add("rPendulumPeriod", [theta, 1.5, 9.81], lambda t, L, g: 4 * mp.sqrt(L / g) * mp.ellipk(mp.sin(t / 2) ** 2), 10)


def physics_fields():
    def kernel(ax, ay, az, bx, by, bz, px, py, pz, which, comp):
        A = mp.matrix([ax, ay, az])
        B = mp.matrix([bx, by, bz])
        P = mp.matrix([px, py, pz])
        d = B - A
        r = P - A if which == 0 else P - B
        n = mp.sqrt(r[0] ** 2 + r[1] ** 2 + r[2] ** 2) ** 3
        cr = [d[1] * r[2] - d[2] * r[1], d[2] * r[0] - d[0] * r[2], d[0] * r[1] - d[1] * r[0]]
        return cr[comp] / n

    cases = [((0, 0, 0), (1, 0, 0), (0.5, 1, 0)), ((0.1, 0.2, 0.3), (-1, 2, 0.5), (3, -1, 2)),
             ((1e-3, 0, 0), (0, 1e-3, 0), (0, 0, 1e-3)), ((5, 5, 5), (5, 5, 6), (7, 3, 4.5))]
    for A, B, P in cases:
        args = [float(v) for v in A + B + P]
        for which, label in [(0, "ini"), (1, "end")]:
            for comp, cn in enumerate("xyz"):
                v = kernel(*[mpf(a) for a in args], which, comp)
                if v != 0:
                    add("rBiotSavartKernel.%s.%s" % (label, cn), args,
                        lambda *a, which=which, comp=comp: kernel(*a, which, comp), 12)

    def coil(nsides, radius, px, py, pz, closed, comp):
        pts = [(radius * mp.cos(2 * mp.pi * i / nsides), radius * mp.sin(2 * mp.pi * i / nsides), mpf(0))
               for i in range(int(nsides))]
        pts = [tuple(mpf(float(c)) for c in p) for p in pts]  # the doubles the test passes
        POLYGONS[int(nsides)] = [float(c) for p in pts for c in p]
        s = [mpf(0)] * 3
        n = int(nsides)
        for i in range(n):
            if i == n - 1 and not closed:
                break
            a = pts[i]
            b = pts[0] if i == n - 1 else pts[i + 1]
            v = [kernel(*(a + b + (px, py, pz)), i % 2, c) for c in range(3)]
            for c in range(3):
                s[c] += v[c]
        return s[comp] * mpf(9.999999988573333e-8)

    for nsides, closed in [(8, 1), (24, 1), (24, 0)]:
        for P in [(0.0, 0.0, 0.0), (0.01, 0.02, 0.05), (0.3, -0.1, 0.2)]:
            for comp, cn in enumerate("xyz"):
                args = [nsides, 0.1, P[0], P[1], P[2], closed]
                v = coil(nsides, mpf(0.1), mpf(P[0]), mpf(P[1]), mpf(P[2]), closed, comp)
                if abs(v) > 1e-25:
                    add("CoilMagneticField.%s" % cn, args,
                        lambda n, r, x, y, z, cl, comp=comp: coil(n, r, x, y, z, cl, comp), 16 + nsides,
                        integer=(0, 5), cond=lambda *a: 0)

    for E, B, eps, mu in [((1, 0, 0), (0, 0, 0), 8.8541878128e-12, 1.25663706e-6), ((0, 0, 0), (0, 1, 0), 1e-11, 2e-6),
                          ((3, -4, 1e3), (1e-3, 2e-3, -5e-4), 2e-11, 1.3e-6)]:
        add("rEB2EnergyDensity", list(E) + list(B) + [eps, mu],
            lambda ex, ey, ez, bx, by, bz, e, m: (e * (ex * ex + ey * ey + ez * ez) + (bx * bx + by * by + bz * bz) / m) / 2, 8)


def planck_f(x):
    x = abs(x)
    return x ** 3 / mp.expm1(x)


def physics_radiation():
    xs = logspace(2e-8, 1e3, 30) + [1e-9, 5.0, 36.0, 699.0, 701.0, 745.0, -3.0]
    for x in xs:
        add("rPlanckF", [x], planck_f, 8)
        add("rPlanckL", [x], lambda x: (1 / abs(x)) ** 5 / mp.expm1(1 / abs(x)), 10)
        add("rEinstein1", [x], lambda x: x * x * mp.exp(x) / mp.expm1(x) ** 2, 10)
        add("rEinstein2", [x], lambda x: x / mp.expm1(x), 6)
        if x > 0:
            add("rEinstein3", [x], lambda x: mp.log1p(-mp.exp(-x)), 6)
            add("rEinstein4", [x], lambda x: x / mp.expm1(x) - mp.log1p(-mp.exp(-x)), 8)
        if 0 < x < 700:
            for delta in [0.0, 0.5]:
                add("rPartiHarmonicOsci", [x, delta], lambda x, d: mp.exp(-d * x) / -mp.expm1(-x), 6)
                add("rPartiHarmonicOsciMeanE", [x, delta], lambda x, d: (d + (1 - d) * mp.exp(-x)) / -mp.expm1(-x), 8)
    for x in [-1e-3, -2.0, -50.0]:
        add("rEinstein1", [x], lambda x: x * x * mp.exp(x) / mp.expm1(x) ** 2, 10)
        add("rEinstein2", [x], lambda x: x / mp.expm1(x), 6)

    def spin(x, n, power):
        levels = [mpf(-n) / 2 + k for k in range(n + 1)]
        z = mp.fsum(mp.exp(m * x) for m in levels)
        if power == 0:
            return z
        return mp.fsum(m ** power * mp.exp(m * x) for m in levels) / z

    for x in [0.0, 1e-12, 1e-4, 0.3, -0.7, 2.0, -5.0, 30.0, 300.0]:
        for n in [1, 2, 3, 7, 20]:
            if abs(x) * n / 2 < 700:
                add("rPartiSpin", [x, n], lambda x, n: spin(x, n, 0), 4 + 2 * math.log2(n + 1), integer=(1,))
            if x != 0:
                add("rPartiSpinMeanSz", [x, n], lambda x, n: spin(x, n, 1), 6 + n, integer=(1,))
            add("rPartiSpinMeanSz2", [x, n], lambda x, n: spin(x, n, 2), 6 + n, integer=(1,))


def debye_g(t):
    return t / mp.expm1(t) if t != 0 else mpf(1)


def debye_integral(x, n):
    """integral_0^x t^n/(e^t - 1) dt = x^n integral_0^1 u^(n-1) g(x u) du with g(t) = t/(e^t - 1),
    split where g decays; for n < 1 through s = u^n, which removes the singularity at 0. Far out,
    the complete integral Gamma(n + 1) zeta(n + 1) less the tail."""
    if x == 0:
        return mpf(0)
    if x > 60 + 3 * n:
        f = lambda t: t ** n / mp.expm1(t)
        return mp.gamma(n + 1) * mp.zeta(n + 1) - mp.quad(f, [x, x + 100 + 2 * n, mp.inf])
    m = 1 + int(abs(x) / 2)
    pts = [mpf(k) / m for k in range(m + 1)]
    if n < 1:
        inner = mp.quad(lambda s: debye_g(x * s ** (1 / n)), [p ** n for p in pts]) / n
    else:
        inner = mp.quad(lambda u: u ** (n - 1) * debye_g(x * u), pts)
    return x ** n * inner


def debye_u(x, n):
    return n * debye_integral(x, n) / x ** n


def debye_u_cond(x, n):
    # d/dx D_n = n/(e^x - 1) - n D_n/x
    d = debye_u(x, n)
    return abs(x * (n / mp.expm1(x) - n * d / x) / d)


def debye_r_cond(x, n):
    return abs(x * x ** n / mp.expm1(x) / debye_integral(x, n))


def physics_debye():
    xs = [1e-10, 1e-3, 0.1, 0.5, 1.0, 2.0, 2.9, 3.0, 3.1, 4.0, 5.0, 6.0, 6.28, 6.3, 8.0, 10.0, 15.0, 25.0,
          40.0, 60.0, 100.0, 300.0, 800.0, 1e4, 1e10, -0.5, -2.9, -3.0, -6.5, -20.0, -1e3]
    for n in [1, 2, 3, 4, 5, 8, 12, 20, 50]:
        for x in xs:
            # 16 eps: the series sums and, for 3 <= x < n, the incomplete-Gamma terms
            add("rDebyeU", [x, n], debye_u, 16 + n / 2, integer=(1,), cond=debye_u_cond)
    for n in [0.25, 0.5, 1.0, 1.5, 2.0, 3.0, 3.7, 5.5, 10.0, 12.5]:
        for x in [1e-5, 1e-3, 0.1, 1.0, 2.9, 3.0, 3.5, 5.0, 8.0, 12.0, 20.0, 50.0, 200.0, 1e3, 1e8]:
            add("rDebyeR", [x, n], debye_integral, 32 + 2 * n * math.log(n + 1), cond=debye_r_cond)


# ------------------------------------------------------------------ antiderivatives
def harmonic(m):
    return mp.fsum(mpf(1) / j for j in range(1, m + 1))


def log_ad(x, k):
    if k == 0:
        return mp.log(x)
    if k > 0:
        return (-1) ** (k - 1) * mp.factorial(k - 1) / x ** k
    m = -k
    if x == 0:
        return mpf(0)
    return (mp.log(x) - harmonic(m)) * x ** m / mp.factorial(m)


def upower_ad(x, n, k):
    if k == 0:
        return x ** n
    if k < 0:
        m = -k
        return x ** (n + m) / mp.rf(n + 1, m)
    if n < k:
        return mpf(0)
    return mp.ff(n, k) * x ** (n - k)


def ipower_ad(x, n, k):
    if n >= 0:
        return upower_ad(x, n, k)
    if k == 0:
        return x ** n
    if k > 0:
        return mp.ff(n, k) * x ** (n - k)
    m = -k
    if m >= -n:
        prod = mp.fprod(n + j for j in range(1, -n))
        return log_ad(abs(x), -(m + n)) / prod
    return x ** (n + m) / mp.fprod(n + j for j in range(1, m + 1))


def as14(x, a, b, n):
    if n == 0:
        return x
    if b == 0:
        return x * a ** n
    if n == -1:
        return mp.log(abs(a + b * x)) / b
    return (a + b * x) ** (n + 1) / ((n + 1) * b)


def as16(x, a, b, c):
    q = b * b - 4 * c * a
    u = 2 * c * x + b
    if q > 0:
        s = mp.sqrt(q)
        return mp.log(abs((u - s) / (u + s))) / s
    if q < 0:
        s = mp.sqrt(-q)
        return 2 / s * mp.atan(u / s)
    return -2 / u


def as19(x, a, b, c):
    if c == 0:
        if b == 0:
            return x * x / 2 / a
        if a == 0:
            return x / b
        return x / b - a / b ** 2 * mp.log(abs(a + b * x))
    L = mp.log(abs(a + x * (b + x * c)))
    return (L - b * as16(x, a, b, c)) / (2 * c)


def as20(x, a1, b1, a2, b2):
    D = b1 * a2 - a1 * b2
    if D != 0:
        return mp.log(abs((a2 * x + b2) / (a1 * x + b1))) / D
    if a2 != 0:
        return -1 / (a2 * (a1 * x + b1))
    return x / (b1 * b2)


def as21(x, a, b):
    if b == 0:
        return x / a ** 2
    if a == 0:
        return -1 / (b * b * x)
    return mp.atan(b * x / a) / (a * b)


def as22(x, a, b):
    if b == 0:
        return (x / a) ** 2 / 2
    return mp.log(abs(a * a + b * b * x * x)) / (2 * b * b)


def as33(x, a, b, c):
    if c > 0:
        d = 4 * a * c - b * b
        if d > 0:
            return mp.asinh((2 * c * x + b) / mp.sqrt(d)) / mp.sqrt(c)
        return mp.log(abs(2 * x + b / c)) / mp.sqrt(c)
    q = b * b - 4 * c * a
    return -mp.asin((2 * c * x + b) / mp.sqrt(q)) / mp.sqrt(-c)


def as4151(x, m, n):
    return mp.quad(lambda t: t ** m * mp.log(t) ** n, [0, min(x, 1), x] if x > 1 else [0, x])


def antiderivatives():
    for x in [1e-300, 1e-10, 0.01, 0.3, 1.0, 2.0, 2.718281828459045, 10.0, 1e3, 1e100]:
        for k in [0, 1, 2, 3, 4, 7, 12, 25, 171, -1, -2, -3, -5, -10, -40]:
            v = log_ad(mpf(x), k)
            if v != 0 and 1e-300 < abs(v) < 1e300:
                add("rLogAD", [x, k], log_ad, 8 + abs(k) / 4, integer=(1,))
    for x in [-1.0, -2.0]:
        for k in [1, 2]:
            add("rLogAD", [x, k], log_ad, 4, integer=(1,))
    for x in [-3.0, -0.5, 0.25, 1.0, 1.5, 7.0, 1e5]:
        for n in [0, 1, 2, 5, 10]:
            for k in [-6, -3, -1, 0, 1, 2, 4, 7]:
                v = upower_ad(mpf(x), n, k)
                if v != 0 and abs(v) < 1e300:
                    add("ruPowerAD", [x, n, k], upower_ad, 6 + abs(k) + n / 2, integer=(1, 2))
        for n in [-1, -2, -3, -6]:
            for k in [-8, -5, -3, -2, -1, 0, 1, 3]:
                if x < 0 and k < 0 and -k >= -n:
                    continue  # the logarithmic part is taken at |x|: not an antiderivative for x < 0
                v = ipower_ad(mpf(x), n, k)
                if v != 0 and abs(v) < 1e300:
                    add("riPowerAD", [x, n, k], ipower_ad, 8 + abs(k) + abs(n), integer=(1, 2))
    xs = [-3.0, -0.7, 0.0, 0.4, 1.0, 2.5, 10.0, 1e3]
    for x in xs:
        for a, b, n in [(1.0, 2.0, 3), (2.0, -0.5, -1), (0.5, 1.5, -3), (3.0, 0.0, 2), (1.0, 1.0, 0), (-2.0, 1.0, 5)]:
            if a + b * x != 0:
                add("rAS_3_3_14", [x, a, b, n], as14, 8 + abs(n), integer=(3,))
        for a, b, c in [(1.0, 0.0, 1.0), (1.0, 2.0, 5.0), (2.0, 1.0, -3.0), (1.0, 2.0, 1.0), (-1.0, 0.5, 2.0), (3.0, -1.0, 0.5)]:
            X = a + b * x + c * x * x
            if X != 0:
                add("rAS_3_3_16", [x, a, b, c], as16, 10)
                add("rAS_3_3_19", [x, a, b, c], as19, 12)
        for a, b in [(2.0, 3.0), (1.0, 0.0), (-1.5, 0.5)]:
            if a + b * x != 0:
                add("rAS_3_3_19", [x, a, b, 0.0], as19, 10)
        for a1, b1, a2, b2 in [(1.0, 2.0, 3.0, 1.0), (2.0, -1.0, 1.0, 4.0), (1.0, 1.0, 2.0, 2.0), (0.0, 2.0, 0.0, 3.0)]:
            if (a1 * x + b1) * (a2 * x + b2) != 0:
                add("rAS_3_3_20", [x, a1, b1, a2, b2], as20, 10)
        for a, b in [(1.0, 1.0), (2.0, 0.5), (-3.0, 2.0), (1.0, 0.0), (0.0, 2.0), (1e5, 1e-5)]:
            if not (a == 0 and x == 0):
                add("rAS_3_3_21", [x, a, b], as21, 8)
            if not (b != 0 and a == 0 and x == 0):
                add("rAS_3_3_22", [x, a, b], as22, 8)
        for a, b, c in [(1.0, 0.0, 1.0), (2.0, 1.0, 3.0), (0.0, 0.0, 1.0), (1.0, 0.0, -1.0), (5.0, 1.0, -2.0), (1.0, 2.0, 1.0)]:
            X = a + b * x + c * x * x
            if X > 0 and not (c > 0 and 4 * a * c - b * b < 0):
                add("rAS_3_3_33", [x, a, b, c], as33, 10)
    for x in [1e-3, 0.1, 0.5, 1.0, 1.5, 2.0, 5.0, 30.0]:
        for m in [0, 1, 3]:
            for n in [1, 2, 3, 6, 12]:
                v = as4151(mpf(x), m, n)
                cond = lambda x, m, n: abs(x ** (m + 1) * mp.log(x) ** n / as4151(x, m, n))
                add("rAS4_1_51", [x, m, n], as4151, 16 + 2 * n, integer=(1, 2), cond=cond)


def row_line(row):
    name, args, want, cond, tol, abs_tol = row
    return '{"%s", {%s}, %s, %.3g, %.3g, %s},\n' % (name, ", ".join(lit(a) for a in args), lit(want), cond, tol,
                                                    lit(abs_tol))


def main():
    scores()
    means()
    variadic()
    progressions()
    hyperbolic_series()
    quadratic()
    shapes()
    physics_simple()
    physics_relativity()
    physics_fields()
    physics_radiation()
    physics_debye()
    antiderivatives()
    with open(OUT, "w") as f:
        f.write(header("scalar_toolkit_reference.py", "mpmath %s" % mpmath.__version__))
        f.write("// {function, {arguments}, expected, condition, tolerance in eps, absolute tolerance}\n")
        write_sections(f, sorted(ROWS, key=routine), routine, row_line)
    print("wrote %d rows to %s" % (len(ROWS), OUT))
    with open(OUT_POLYGONS, "w") as f:
        f.write(header("scalar_toolkit_reference.py"))
        f.write("// Vertices (x, y, z) of the regular coil polygons of radius 0.1 in the plane z = 0.\n")
        for n in sorted(POLYGONS):
            f.write("constexpr f64 kCoilPolygon%d[%d] = {%s};\n" % (n, 3 * n, ", ".join(lit(v) for v in POLYGONS[n])))


if __name__ == "__main__":
    main()
