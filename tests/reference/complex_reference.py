#!/usr/bin/env python3
"""Reference values for the complex scalar functions, computed with mpmath at 120 digits (more for tiny arguments) from
each function's mathematical definition:

    /usr/bin/python3 tests/reference/complex_reference.py

writes tests/complex/complex_reference.inc.

Points: one shared grid of exact doubles (kGrid): a log-polar cloud from 1e-8 to 1e8, both
sides of every branch cut (zero parts of both signs, and 1e-300 and 1e-10 off the axis), the
neighbourhoods of the branch points +-1 and +-i, the unit circle and a few extremes. mpmath has
no signed zero: a zero part beside a non-zero one is evaluated as +-1e-60 times the other
part (at 120 digits and more), the limit from the side its sign names,
which is how the principal branches of the C library's complex functions are defined.

Rows of the unary functions (kUnaryRows): {function, grid index, expected re, expected im,
condition}; rows of the functions with further arguments (kArgRows): {function, re, im, a,
b, c, expected re, expected im, condition}. The expected value is the exact result rounded part
by part to doubles; a row whose value lies outside the doubles, or where the library's
convention gives NaN (rExp beyond ln of the largest double, the logarithm of 0), carries NaN
and is skipped by the accuracy test. The condition is |z f'(z)/f(z)|, the relative error that
rounding the argument once causes (summed over the complex arguments); the test allows a few
units of rounding plus twice the condition, so a well-conditioned row is held to a few units
in the last place.
"""

import math

import mpmath
from mpmath import mp, mpf, mpc

from reference_tables import decimal_lit, header, table_path, to_double

mp.dps = 120

OUT = table_path("complex", "complex_reference.inc")
LN_MAX = 709.782712893384
SIGNED_ZERO = mpf("1e-60")


def digits_for(*values):
    """Working digits for a point: 120, and more where a part is tiny or huge, so that sums
    such as 1 + z or 1 + 1/z keep every digit of their small term."""
    sizes = [abs(v) for v in values if v != 0 and math.isfinite(v)]
    extra = max([0] + [int(abs(math.log10(v))) for v in sizes])
    return 120 + extra


def arg(x, y):
    """The point as mpmath sees it: a zero part beside a non-zero one becomes +-1e-60 times the
    other part's magnitude, by its sign; 0 itself stays 0. Sets the working precision for what
    is computed from the point to digits_for(x, y), which keeps the perturbation's sign through
    every cancellation."""
    mp.dps = digits_for(x, y)
    if x == 0 and y == 0:
        return mpc(0)
    size = SIGNED_ZERO * max(abs(mpf(x)), abs(mpf(y)))

    def part(v):
        if v == 0:
            return -size if math.copysign(1.0, v) < 0 else size
        return mpf(v)
    return mpc(part(x), part(y))


# ---- The grid ------------------------------------------------------------------------------

def build_grid():
    pts = []
    for e in range(-6, 7):
        r = 10.0 ** e
        for j in range(16):
            t = 2 * math.pi * j / 16
            pts.append((r * math.cos(t), r * math.sin(t)))
    # both sides of the real and the imaginary axis
    axis = [0.3, 0.999, 1.0, 1.001, 2.0, 1e5]
    offs = [0.0, -0.0, 1e-300, -1e-300, 1e-10, -1e-10]
    for a in axis:
        for s in (1.0, -1.0):
            for o in offs:
                pts.append((s * a, o))
                pts.append((o, s * a))
    # next to the branch points +-1 and +-i
    for cx, cy in ((1.0, 0.0), (-1.0, 0.0), (0.0, 1.0), (0.0, -1.0)):
        for d in (1e-12, 1e-6):
            for j in range(8):
                t = 2 * math.pi * (j + 0.5) / 8
                pts.append((cx + d * math.cos(t), cy + d * math.sin(t)))
    # the unit circle and just off it
    for j in range(16):
        t = 2 * math.pi * (j + 0.25) / 16
        for r in (1.0, 1.0 + 1e-10):
            pts.append((r * math.cos(t), r * math.sin(t)))
    pts += [(1e300, 1e300), (-1e300, 3e299), (1e-300, 1e-300), (-2e-308, 5e-309), (1e-310, 0.0),
            (3.0, 1e300), (1e300, -2.0), (-1e-320, 1.0), (0.0, 0.0), (1e15, 0.5), (0.5, 1e15)]
    return pts


GRID = build_grid()

# ---- Functions -----------------------------------------------------------------------------
# name: (value, derivative, skip(x, y)); the skip rule marks the library's conventions.


def no_skip(x, y):
    return False


def exp_skip(x, y):
    return x > LN_MAX


def cosh_im_skip(x, y):
    return abs(y) > LN_MAX


def cosh_re_skip(x, y):
    return abs(x) > LN_MAX


def zero_skip(x, y):
    return x == 0 and y == 0


def minus_one_skip(x, y):
    return x == -1 and y == 0


def at_plus_minus_i(x, y):
    return x == 0 and abs(y) == 1


def at_plus_minus_one(x, y):
    return y == 0 and abs(x) == 1


UNARY = {
    "ccExp": (mpmath.exp, mpmath.exp, exp_skip),
    "ccExpm1": (mpmath.expm1, mpmath.exp, exp_skip),
    "ccLog": (mpmath.log, lambda z: 1 / z, zero_skip),
    "ccLog1p": (lambda z: mpmath.log(1 + z), lambda z: 1 / (1 + z), minus_one_skip),
    "ccSin": (mpmath.sin, mpmath.cos, cosh_im_skip),
    "ccCos": (mpmath.cos, mpmath.sin, cosh_im_skip),
    "ccTan": (mpmath.tan, lambda z: 1 + mpmath.tan(z) ** 2, no_skip),
    "ccCot": (mpmath.cot, lambda z: 1 + mpmath.cot(z) ** 2, zero_skip),
    "ccSinh": (mpmath.sinh, mpmath.cosh, cosh_re_skip),
    "ccCosh": (mpmath.cosh, mpmath.sinh, cosh_re_skip),
    "ccTanh": (mpmath.tanh, lambda z: 1 - mpmath.tanh(z) ** 2, no_skip),
    "ccCoth": (mpmath.coth, lambda z: 1 - mpmath.coth(z) ** 2, zero_skip),
    "ccAsin": (mpmath.asin, lambda z: 1 / mpmath.sqrt(1 - z * z), no_skip),
    "ccAcos": (mpmath.acos, lambda z: 1 / mpmath.sqrt(1 - z * z), no_skip),
    "ccAtan": (mpmath.atan, lambda z: 1 / (1 + z * z), at_plus_minus_i),
    "ccAcot": (mpmath.acot, lambda z: 1 / (1 + z * z), at_plus_minus_i),
    "ccAsinh": (mpmath.asinh, lambda z: 1 / mpmath.sqrt(1 + z * z), no_skip),
    "ccAcosh": (mpmath.acosh, lambda z: 1 / mpmath.sqrt(z * z - 1), no_skip),
    "ccAtanh": (mpmath.atanh, lambda z: 1 / (1 - z * z), at_plus_minus_one),
    "ccAcoth": (mpmath.acoth, lambda z: 1 / (1 - z * z), lambda x, y: at_plus_minus_one(x, y) or zero_skip(x, y)),
    "ccLogD": (lambda z: 1 / z, lambda z: -1 / (z * z), zero_skip),
}


def condition(value, deriv, z):
    try:
        f = value(z)
        if f == 0:
            return mpf("1e300")
        return abs(z * deriv(z) / f)
    except (ZeroDivisionError, ValueError):
        return mpf("1e300")


def expected(f):
    re, im = to_double(f.real), to_double(f.imag)
    return re, im


UNARY_ROWS = []
for name, (value, deriv, skip) in UNARY.items():
    for i, (x, y) in enumerate(GRID):
        if skip(x, y):
            UNARY_ROWS.append((name, i, math.nan, math.nan, 0.0))
            continue
        z = arg(x, y)
        try:
            f = value(z)
        except (ZeroDivisionError, ValueError):
            UNARY_ROWS.append((name, i, math.nan, math.nan, 0.0))
            continue
        re, im = expected(mpc(f))
        if math.isinf(re) or math.isinf(im):
            re = im = math.nan
        UNARY_ROWS.append((name, i, re, im, float(min(condition(value, deriv, z), mpf("1e300")))))

# ---- Functions with further arguments -------------------------------------------------------

ARG_ROWS = []


def add(name, x, y, a, b, f, cond, c=0):
    f = mpc(f)
    re, im = expected(f)
    if math.isinf(re) or math.isinf(im):
        re = im = math.nan
    cond = mpf(cond)
    ARG_ROWS.append((name, x, y, a, b, c, re, im, 1e300 if mpmath.isnan(cond) else float(min(cond, mpf("1e300")))))


def rel_cond(f, fprime, z):
    if f == 0:
        return mpf("1e300")
    return abs(z * fprime / f)


MODERATE = [(x, y) for (x, y) in GRID if 1e-4 <= math.hypot(x, y) <= 1e4]
SPARSE = MODERATE[::3]
SPARSER = MODERATE[::7]
SPARSE_SET = set(SPARSE)
TWO_PI = 2 * mpmath.pi

for k in (1, -2):
    for (x, y) in SPARSE:
        z = arg(x, y)
        L = mpmath.log(z) + TWO_PI * k * 1j
        add("ccLog", x, y, k, 0, L, abs(1 / L))
        if not (x == -1 and y == 0):
            L1 = mpmath.log(1 + z) + TWO_PI * k * 1j
            add("ccLog1p", x, y, k, 0, L1, abs(z / (1 + z) / L1))

for k in (0, 1):
    for (x, y) in SPARSE:
        z = arg(x, y)
        L = mpmath.log(z) + TWO_PI * k * 1j
        f = z * (L - 1)
        add("ccLogA", x, y, k, 0, f, rel_cond(f, L, z))

for n in (1, 2, 3, 4, 5, 6, 7, 10, 40, 171, 200):
    for (x, y) in SPARSER:
        z = arg(x, y)
        f = (-1) ** (n - 1) * mpmath.factorial(n - 1) / z ** n
        add("ccLogAD", x, y, n, 0, f, n)
for n in (0, -1, -2, -3, -4, -7, -20):
    for k in (0, 1):
        for (x, y) in SPARSER:
            z = arg(x, y)
            m = -n
            L = mpmath.log(z) + TWO_PI * k * 1j
            f = (L - mpmath.harmonic(m)) * z ** m / mpmath.factorial(m)
            fprime = L * z ** (m - 1) / mpmath.factorial(m - 1) if m > 0 else 1 / z
            add("ccLogAD", x, y, n, k, f, rel_cond(f, fprime, z))

for k in (0, 1):
    for (x, y) in (GRID if k == 0 else SPARSE):
        if x == 0 and y == 0:
            continue
        z = arg(x, y)
        s = mpmath.sqrt(z) * (1 if k == 0 else -1)
        add("ccSqrt", x, y, k, 0, s, 0.5)
        if (x, y) in SPARSE_SET:
            add("ccSqrtA", x, y, k, 0, 2 * z * s / 3, 1.5)
            add("ccSqrtD", x, y, k, 0, 1 / (2 * s), 0.5)


def cbrt_branch(z, k):
    """Branch 1 the principal root; 2 turned by +120 degrees; 0 and below by -120 degrees."""
    r = math.fmod(k, 3)
    principal = mpmath.cbrt(z)
    if r == 1:
        return principal
    turn = 1 if r == 2 else -1
    return principal * mpmath.expjpi(mpf(2) * turn / 3)


for k in (-1, 0, 1, 2, 5):
    for (x, y) in (GRID if k == 1 else SPARSER):
        if x == 0 and y == 0:
            continue
        z = arg(x, y)
        c = cbrt_branch(z, k)
        add("ccCbrt", x, y, k, 0, c, mpf(1) / 3)
        if k in (0, 1) and (x, y) in SPARSE_SET:
            add("ccCbrtA", x, y, k, 0, 3 * z * c / 4, mpf(4) / 3)
            add("ccCbrtD", x, y, k, 0, 1 / (3 * c * c), mpf(2) / 3)

REALS = [0.0, 1e-300, 1e-8, 0.3, 1.0, 2.0, 8.0, 1e5, 1e300, -1e-300, -1e-8, -0.3, -1.0, -2.0, -8.0, -1e5, -1e300]
for x in REALS:
    for k in (0, 1, 2, 3):
        s = mpmath.sqrt(mpf(x)) if x >= 0 else mpc(0, mpmath.sqrt(-mpf(x)))
        add("ccrSqrt", 0.0, 0.0, x, k, s if k % 2 == 0 else -s, 0.5)
    for n in (1, 2, 3, 4, 7, 12):
        for k in (0, 1, 2, 5, 13):
            if x == 0:
                f = mpc(0)
            else:
                t = 2 * mpmath.pi * (k % n) / n + (mpmath.pi / n if x < 0 else 0)
                f = mpmath.root(abs(mpf(x)), n) * mpmath.expj(t)
            add("ccrRoot", 0.0, 0.0, x, n, f, mpf(1) / n + 2 * mpmath.pi * (k % n + 1) / n, k)
            if n == 3:
                add("ccrCbrt", 0.0, 0.0, x, k, f, mpf(1) / 3 + 2 * mpmath.pi * (k % n + 1) / n)

EXPONENTS = [(2.0, 0.0), (0.5, 0.0), (-1.5, 0.0), (0.0, 1.0), (1.5, -2.0), (-0.25, 0.75), (30.0, 0.0)]
for (wr, wi) in EXPONENTS:
    for (x, y) in SPARSER:
        z = arg(x, y)
        w = mpc(wr, wi)
        f = mpmath.exp(w * mpmath.log(z))
        cond = abs(w) + abs(w * mpmath.log(z))
        add("ccPower", x, y, wr, wi, f, cond)
        if wi == 0:
            add("ccrPower", x, y, wr, 0, f, cond)
for n in (0, 1, 2, 3, 7, 30, -1, -2, -5, -30):
    for (x, y) in SPARSER:
        z = arg(x, y)
        add("cciPower", x, y, n, 0, z ** n, abs(n))
        add("cciArgPower", x, y, n, 0, abs(z) ** (n - 1) * z, abs(n) + 1)
for xp in (0.0, 0.5, 1.0, 2.5, -1.5):
    for (x, y) in SPARSER:
        z = arg(x, y)
        add("ccrArgPower", x, y, xp, 0, abs(z) ** (mpf(xp) - 1) * z, abs(xp) + 1)
        add("crAbsPower", x, y, xp, 0, abs(z) ** mpf(xp), abs(xp))
for n in (0, 1, 2, 5, -1, -3):
    for (x, y) in SPARSER:
        z = arg(x, y)
        add("ciAbsPower", x, y, n, 0, abs(z) ** n, abs(n))

for n in (0, 1, 2, 3, 4, 7, 12, 1000):
    for k in (0, 1, 3, 5, 11, 999, 12345):
        angle = 0 if n <= 1 else 2 * mpmath.pi * (k % n + 1) / n
        add("ccRootOfUnity", 0.0, 0.0, n, k, 1 if n <= 1 else mpmath.expj(2 * mpmath.pi * (k % n) / n), 1 + angle)
        if n == 0:
            f = 1
        elif n == 1:
            f = -1
        else:
            f = mpmath.expj(mpmath.pi * (2 * (k % n) + 1) / n)
        add("ccRootOfMinusOne", 0.0, 0.0, n, k, f, 1 + angle + 4)
for t in (0.0, 0.5, -1.0, 3.0, 100.0, -1e5, 1e10):
    add("ccUnity", 0.0, 0.0, t, 0, mpmath.expj(mpf(t)), abs(t))
    for r in (1.0, 2.5, 1e-200, 1e200, -3.0):
        add("ccMagArg", 0.0, 0.0, r, t, mpf(r) * mpmath.expj(mpf(t)), 1 + abs(t))


# ---- Auxiliary functions --------------------------------------------------------------------

MEAN_PARTNERS = [(1.0, 0.0), (-4.0, 0.0), (0.5, -2.0), (-3.0, -3.0), (1e-5, 2e-5), (1e5, -1e5), (0.0, 1.0)]


NEAR_RIGHT_ANGLE = [False]


def mean_g(a, b):
    """The square root of a b within 90 degrees of a + b (the principal one at a right angle).
    Where the angle is within 1e-8 of a right angle, or a + b nearly vanishes, the choice flips
    with the rounding of the arguments: NEAR_RIGHT_ANGLE records it, and such rows count as ill-conditioned."""
    g = mpmath.sqrt(a * b)
    s = a + b
    dot = g.real * s.real + g.imag * s.imag
    if abs(dot) <= mpf("1e-8") * abs(g) * abs(s) or abs(s) <= mpf("1e-8") * (abs(a) + abs(b)):
        NEAR_RIGHT_ANGLE[0] = True
    if dot < 0:
        g = -g
    return g


def mean_agm(a, b):
    for _ in range(200):
        if a == 0 or b == 0:
            return mpc(0)
        if abs(a - b) <= abs(a) * mpf(10) ** (-mp.dps + 10):
            break
        a, b = (a + b) / 2, mean_g(a, b)
    return (a + b) / 2


def log_sensitivity(f, a, b):
    """|a df/da / f| + |b df/db / f| by relative steps of 1e-40."""
    h = mpf("1e-40")
    f0 = f(a, b)
    if f0 == 0:
        return mpf("1e300")
    da = (f(a * (1 + h), b) - f0) / (h * f0)
    db = (f(a, b * (1 + h)) - f0) / (h * f0)
    return abs(da) + abs(db)


for (wr, wi) in MEAN_PARTNERS:
    for (x, y) in SPARSER:
        z = arg(x, y)
        w = mpc(wr, wi)
        add("ccMeanA", x, y, wr, wi, (z + w) / 2, log_sensitivity(lambda a, b: (a + b) / 2, z, w))
        NEAR_RIGHT_ANGLE[0] = False
        g = mean_g(z, w)
        add("ccMeanG", x, y, wr, wi, g, mpf("1e300") if NEAR_RIGHT_ANGLE[0] else 1)
        NEAR_RIGHT_ANGLE[0] = False
        m = mean_agm(z, w)
        cond = log_sensitivity(mean_agm, z, w)
        add("ccMeanAGM", x, y, wr, wi, m, mpf("1e300") if NEAR_RIGHT_ANGLE[0] else cond)

for n in (2, 3, 7, 20, -2, -3, -7, -20):
    for (x, y) in SPARSER:
        z = arg(x, y)
        if n > 0:
            f = mpmath.rf(z, n)
            d = sum(1 / (z + j) for j in range(n))
        else:
            f = mpmath.ff(z, -n)
            d = sum(1 / (z - j) for j in range(-n))
        add("ccPochhammer", x, y, n, 0, f, abs(z * d) if f != 0 else mpf("1e300"))

for n in (0, 1, 5, 20, 21, 100, 170):
    for (x, y) in SPARSER:
        z = arg(x, y)
        add("ccMulByFact", x, y, n, 0, z * mpmath.factorial(n), 1)
        add("ccDivByFact", x, y, n, 0, z / mpmath.factorial(n), 1)


def truncated_exp(z, n):
    return mpmath.fsum(z ** k / mpmath.factorial(k) for k in range(n + 1))


for n in (2, 3, 5, 10, 30, 100):
    for (x, y) in SPARSE:
        z = arg(x, y)
        if abs(z) > 200:
            continue
        f = truncated_exp(z, n)
        add("ccExpt", x, y, n, 0, f, abs(z * truncated_exp(z, n - 1) / f) if f != 0 else mpf("1e300"))


def integral_of_power_times_log_power(z, n, m, k):
    """z^(n+1) sum_j C(m, j) L^(m-j) (-1)^j j!/(n+1)^(j+1): the integral along the segment
    from 0, expanded in the powers of ln s + L."""
    L = mpmath.log(z) + TWO_PI * k * 1j
    a = n + 1
    total = mpmath.fsum(mpmath.binomial(m, j) * L ** (m - j) * (-1) ** j * mpmath.factorial(j) / mpf(a) ** (j + 1)
                        for j in range(m + 1))
    return z ** a * total, z ** n * L ** m


for n in (0, 1, 3):
    for m in (0, 1, 2, 3, 5):
        for k in (0, 1):
            for (x, y) in SPARSER:
                if abs(complex(x, y)) > 1e3:
                    continue
                z = arg(x, y)
                F, f = integral_of_power_times_log_power(z, n, m, k)
                add("ccAS4_1_51", x, y, n, m, F, abs(z * f / F) if F != 0 else mpf("1e300"), k)


# ---- Vectors and triangles ------------------------------------------------------------------


def sensitivity(f, args):
    """sum_i |x_i df/dx_i / f| by relative steps of 1e-40."""
    h = mpf("1e-40")
    f0 = f(*args)
    if f0 == 0:
        return mpf("1e300")
    total = mpf(0)
    for i in range(len(args)):
        moved = list(args)
        moved[i] = moved[i] * (1 + h)
        total += abs((f(*moved) - f0) / (h * f0))
    return total


def heron(a, b, c):
    s = (a + b + c) / 2
    p = s * (s - a) * (s - b) * (s - c)
    return mpmath.sqrt(p) if p >= 0 else mpmath.nan


def cosine_opposite(a, b, c):
    return (b * b + c * c - a * a) / (2 * b * c)


def sine_opposite(a, b, c):
    return 2 * heron(a, b, c) / abs(b * c)


def median(a, b, c):
    return mpmath.sqrt(2 * (b * b + c * c) - a * a) / 2


TRIANGLES = [(3.0, 4.0, 5.0), (5.0, 3.0, 4.0), (1.0, 1.0, 1.0), (2.0, 2.0, 3.9), (1e-8, 1.0, 1.0),
             (1.0, 1.0, 1e-8), (1e5, 1e5 + 1e-3, 2e-3), (0.3, 0.5, 0.7), (7.0, 3.0, 5.0), (1e200, 1e200, 1e200),
             (1e-200, 2e-200, 2.5e-200), (1.0, 0.999999, 2e-6), (12.0, 5.0, 13.0), (2.5, 6.0, 6.5)]
mp.dps = 120
for (a, b, c) in TRIANGLES:
    A, B, C = mpf(a), mpf(b), mpf(c)
    add("rTriangleArea", 0.0, 0.0, a, b, heron(A, B, C), sensitivity(heron, (A, B, C)), c)
    add("rTriangleAcos", 0.0, 0.0, a, b, cosine_opposite(A, B, C), sensitivity(cosine_opposite, (A, B, C)), c)
    add("rTriangleAsin", 0.0, 0.0, a, b, sine_opposite(A, B, C), sensitivity(sine_opposite, (A, B, C)), c)
    add("rTriangleMedian", 0.0, 0.0, a, b, median(A, B, C), sensitivity(median, (A, B, C)), c)
    add("rTriangleA2Centroid", 0.0, 0.0, a, b, 2 * median(A, B, C) / 3, sensitivity(median, (A, B, C)), c)

for ratio in [1.0, 0.999, 0.9, 0.5, 0.25, 0.1, 1e-2, 1e-4, 1e-8, 1e-12, 1e-20]:
    for b in (1.0, 3.5, 1e-100, 1e100):
        a = ratio * b
        A, B = mpf(a), mpf(b)
        P = 4 * B * mpmath.ellipe(1 - (A / B) ** 2)
        add("rEllipsePerimeter", 0.0, 0.0, a, b, P, sensitivity(lambda x, y: 4 * y * mpmath.ellipe(1 - (x / y) ** 2), (A, B)))
        add("rEllipsePerimeter", 0.0, 0.0, b, a, P, 2)

PAIRS = [((1.0, 2.0), (3.0, -1.0)), ((1e200, 1e200), (-3e200, 2e199)), ((1e-200, 3e-200), (2e-200, -1e-200)),
         ((0.5, 0.5), (0.5, 0.5000001)), ((1e-5, 1.0), (1.0, 1e-5)), ((-2.0, 7.0), (1e10, 1e-10))]
for (x1, y1), (x2, y2) in PAIRS:
    X1, Y1, X2, Y2 = mpf(x1), mpf(y1), mpf(x2), mpf(y2)

    def length(x, y):
        return mpmath.sqrt(x * x + y * y)

    def cos_angle(a, b, c, d):
        return (a * c + b * d) / (length(a, b) * length(c, d))

    def chordal(a, b, c, d):
        return length(a - c, b - d) / (mpmath.sqrt(1 + a * a + b * b) * mpmath.sqrt(1 + c * c + d * d))

    def distance(a, b, c, d):
        return length(a - c, b - d)

    args = (X1, Y1, X2, Y2)
    add("rAbsV2", x1, y1, 0, 0, length(X1, Y1), 1)
    add("rCosAngleV2", x1, y1, x2, y2, cos_angle(*args), sensitivity(cos_angle, args))
    add("rChordalMetricV2", x1, y1, x2, y2, chordal(*args), sensitivity(chordal, args))
    add("rDistanceP2", x1, y1, x2, y2, distance(*args), sensitivity(distance, args))


# ---- Output --------------------------------------------------------------------------------

def main():
    with open(OUT, "w") as out:
        out.write(header("complex_reference.py") + "\n")
        out.write("const f64 kGrid[][2] = {\n")
        for x, y in GRID:
            out.write("    {%s, %s},\n" % (decimal_lit(x), decimal_lit(y)))
        out.write("};\n\n")
        out.write("const UnaryRow kUnaryRows[] = {\n")
        for name, i, re, im, cond in UNARY_ROWS:
            out.write('    {"%s", %d, %s, %s, %.3g},\n' % (name, i, decimal_lit(re), decimal_lit(im), cond))
        out.write("};\n\n")
        out.write("const ArgRow kArgRows[] = {\n")
        for name, x, y, a, b, c, re, im, cond in ARG_ROWS:
            values = ", ".join(decimal_lit(float(v)) for v in (x, y, a, b, c, re, im))
            out.write('    {"%s", %s, %.3g},\n' % (name, values, cond))
        out.write("};\n")


if __name__ == "__main__":
    main()
