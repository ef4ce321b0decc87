#!/usr/bin/env python3
"""Accuracy survey of the orthogonal polynomials, Bernoulli, Euler and Stirling numbers,
generating-function sums and zeta functions: every exported routine on a dense grid of its
domain against mpmath (SymPy for the exact numbers), through the built library:

    cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF
    cmake --build build-rel --target velmora
    /usr/bin/python3 tests/reference/special_numbers_survey.py build-rel/libvelmora.so

Prints one Markdown row per routine: the grid, the worst relative error over all points, the
worst over the points where the routine is well conditioned (condition number
|x f'(x)/f(x)| <= 100 in its real argument; the integer-argument routines count as well
conditioned everywhere), and the worst error in units of eps (1 + condition number), the
error that rounding the argument alone would cause. The tests do not run this script; their
tables come from special_numbers_reference.py.
"""

import ctypes
import math
import random
import sys

import mpmath
import sympy
from mpmath import mp, mpf

from reference_tables import lin
from special_numbers_reference import (az_derivative, chebyshev_t, chebyshev_ta, chebyshev_u, chebyshev_ud,
                                       laguerre, zeta_log_derivative, zigzag_numbers)

EPS = 2.0 ** -52
mp.dps = 50

lib = ctypes.CDLL(sys.argv[1] if len(sys.argv) > 1 else "build-rel/libvelmora.so")
D, U, I = ctypes.c_double, ctypes.c_uint64, ctypes.c_int64
DP = ctypes.POINTER(ctypes.c_double)


def fn(name, res, *args):
    f = getattr(lib, name)
    f.restype = res
    f.argtypes = list(args)
    return f


rows = []


class Survey:
    def __init__(self, name, grid):
        self.name, self.grid = name, grid
        self.worst = self.worst_cond = self.worst_scaled = 0.0
        self.at = self.at_cond = self.at_scaled = None
        self.points = 0

    def add(self, where, got, want, cond=0.0):
        """want: the exact value (mpf or int); cond: the condition number at the point."""
        self.points += 1
        want = mpf(want)
        if mpmath.isinf(want) or abs(want) > sys.float_info.max:
            ok = math.isinf(got) and (got > 0) == (want > 0)
            err = 0.0 if ok else math.inf
        elif want == 0:
            err = 0.0 if got == 0 else math.inf
        elif math.isnan(got) or math.isinf(got):
            err = math.inf
        else:
            # subnormal results carry fewer bits: judge them against their own spacing
            scale = max(abs(want), mpf(2.0 ** -1022))
            err = float(abs(mpf(got) - want) / scale)
        cond = float(cond)
        if err > self.worst:
            self.worst, self.at = err, where
        if cond <= 100 and err > self.worst_cond:
            self.worst_cond, self.at_cond = err, where
        scaled = err / (EPS * (1.0 + cond))
        if scaled > self.worst_scaled:
            self.worst_scaled, self.at_scaled = scaled, where

    def report(self):
        rows.append("| `%s` | %s | %d | %.2g (%s) | %.2g (%s) | %.1f (%s) |" % (
            self.name, self.grid, self.points, self.worst, self.at, self.worst_cond, self.at_cond,
            self.worst_scaled, self.at_scaled))
        print(rows[-1], flush=True)


def cond_of(f, x, value):
    """|x f'(x)/f(x)| by mpmath's numerical derivative at high precision."""
    if value == 0:
        return math.inf
    with mpmath.workdps(60):
        return abs(mpf(x) * mpmath.diff(f, mpf(x)) / value)


# ---------------------------------------------------------------- orthogonal polynomials
def orthogonal():
    degrees = list(range(0, 13)) + [15, 20, 31, 50, 100, 333, 1000]
    xs = lin(-1, 1, 161) + [1.0001, 1.5, 2.5, -1.25, -3.0]
    # The references run the three-term recurrences in 200-digit arithmetic, which keeps the
    # exact zeros exact and loses far fewer digits than it has.
    families = [
        ("rChebyshevT", lambda x, n: chebyshev_t(n, x)),
        ("rChebyshevU", lambda x, n: chebyshev_u(n, x)),
        ("rChebyshevTD", lambda x, n: n * chebyshev_u(n - 1, x) if n else mpf(0)),
        ("rChebyshevUD", lambda x, n: chebyshev_ud(n, x)),
        ("rChebyshevUA", lambda x, n: chebyshev_t(n + 1, x) / (n + 1)),
        ("rChebyshevTA", lambda x, n: chebyshev_ta(n, x)),
    ]
    for name, ref in families:
        f = fn(name, D, D, U)
        s = Survey(name, "x in [-1, 1] (161) and 5 outside, n <= 1000")
        for n in degrees:
            for x in xs:
                with mpmath.workdps(60):
                    want = ref(mpf(x), n)
                    c = cond_of(lambda t: ref(t, n), x, want) if 0 < abs(x) < 1 else (
                        0 if x == 0 else abs(mpf(x) * mpmath.diff(lambda t: ref(t, n), mpf(x), direction=-mpmath.sign(x)) / want) if want else math.inf)
                s.add((x, n), f(x, n), want, c)
        s.report()

    for name, num, den in [("rChebyshevTRoot", lambda k, n: 2 * k + 1, lambda n: 2 * n),
                           ("rChebyshevURoot", lambda k, n: k + 1, lambda n: n + 1)]:
        f = fn(name, D, U, U)
        s = Survey(name, "every k, n <= 60 and n = 1001, 10^6")
        for n in list(range(1, 61)) + [1001, 10 ** 6]:
            ks = range(n) if n <= 1001 else [0, 1, n // 2 - 1, n // 2, n - 1]
            for k in ks:
                s.add((k, n), f(k, n), mpmath.cospi(mpf(num(k, n)) / den(n)))
        s.report()

    random.seed(28)
    for name, poly in [("rChebyshevTSeries", chebyshev_t), ("rChebyshevUSeries", chebyshev_u)]:
        f = fn(name, D, D, DP, U)
        s = Survey(name, "x in [-1, 1], 8 random series of degree 0..40")
        for trial in range(8):
            n = [0, 1, 2, 5, 10, 20, 30, 40][trial]
            c = [random.uniform(-1, 1) / (1 + k) for k in range(n + 1)]
            arr = (ctypes.c_double * (n + 1))(*c)
            for x in lin(-1, 1, 41):
                want = mpmath.fsum(mpf(ck) * poly(k, mpf(x)) for k, ck in enumerate(c))
                scale = mpmath.fsum(abs(mpf(ck) * poly(k, mpf(x))) for k, ck in enumerate(c))
                s.add((x, n), f(x, arr, n), want, scale / abs(want) if want else math.inf)
        s.report()

    f = fn("rChebyshevWeight", D, D)
    s = Survey("rChebyshevWeight", "x in [-1, 1] (2001) and next to 0 and 1")
    for x in lin(-0.999, 0.999, 2001) + [1e-3, 1e-2, 1.2e-2, 1 - 2 ** -30, 2 ** -20]:
        want = 1 / mpmath.sqrt(1 - mpf(x) ** 2)
        s.add(x, f(x), want, mpf(x) ** 2 / (1 - mpf(x) ** 2))
    s.report()

    lag = fn("rLaguerrePolynomial", D, D, U, D)
    lagd = fn("rLaguerrePolyD", D, D, U, D)
    for name, f, ref in [("rLaguerrePolynomial", lag, lambda x, n, a: laguerre(n, a, x)),
                         ("rLaguerrePolyD", lagd, lambda x, n, a: -laguerre(n - 1, a + 1, x) if n else mpf(0))]:
        s = Survey(name, "x in [0, 60], alpha in {-3, -1.5, -0.5, 0, 1, 2.5, 10}, n <= 50")
        for n in [0, 1, 2, 3, 5, 8, 13, 20, 30, 50]:
            for a in [-3.0, -1.5, -0.5, 0.0, 1.0, 2.5, 10.0]:
                for x in lin(0, 60, 61) + [0.01, 0.1]:
                    with mpmath.workdps(60):
                        want = ref(mpf(x), n, mpf(a))
                        c = cond_of(lambda t: ref(t, n, mpf(a)), x, want) if x != 0 else 0
                    s.add((x, n, a), f(x, n, a), want, c)
        s.report()

    f = fn("rLaguerreSeries", D, D, DP, U, D)
    s = Survey("rLaguerreSeries", "x in [0, 30], 6 random series of degree <= 30")
    for n in [0, 1, 3, 8, 15, 30]:
        c = [random.uniform(-1, 1) for _ in range(n + 1)]
        arr = (ctypes.c_double * (n + 1))(*c)
        for x in lin(0, 30, 31):
            terms = [mpf(ck) * laguerre(k, 0.5, x) for k, ck in enumerate(c)]
            want = mpmath.fsum(terms)
            s.add((x, n), f(x, arr, n, 0.5), want, mpmath.fsum(abs(t) for t in terms) / abs(want) if want else math.inf)
    s.report()

    for name, ref in [("rCosNFromCos", lambda t, n: mpmath.cos(n * t)),
                      ("rSinNDivSinFromCos", lambda t, n: mpmath.sin(n * t) / mpmath.sin(t))]:
        f = fn(name, D, D, U)
        s = Survey(name, "c = cos t, t in (0, pi), n <= 100")
        for n in [0, 1, 2, 3, 7, 8, 9, 16, 50, 100]:
            for c in lin(-0.999, 0.999, 101):
                t = mpmath.acos(mpf(c))
                want = ref(t, n)
                cc = cond_of(lambda u: ref(mpmath.acos(u), n), c, want) if c != 0 else 0
                s.add((c, n), f(c, n), want, cc)
        s.report()


# ---------------------------------------------------------------- Bernoulli, Euler, Stirling
def numbers():
    f = fn("rBernoulliNum", D, U)
    s = Survey("rBernoulliNum", "n = 0 .. 260")
    for n in range(0, 261):
        want = sympy.bernoulli(n) if n != 1 else sympy.Rational(-1, 2)
        want = mpf(sympy.Float(want, 60)) if abs(want) < 1e308 else mpmath.inf * (1 if want > 0 else -1)
        got = f(n)
        if mpmath.isinf(want):
            s.add(n, 0.0 if math.isnan(got) else math.inf, 0)  # the overflow answers ___NAN
        else:
            s.add(n, got, want)
    s.report()

    f = fn("rBernoulliNumDivFact", D, U)
    s = Survey("rBernoulliNumDivFact", "n = 0 .. 1200")
    for n in range(0, 1201):
        want = sympy.bernoulli(n) / sympy.factorial(n) if n != 1 else sympy.Rational(-1, 2)
        s.add(n, f(n), mpf(sympy.Float(want, 60)))
    s.report()

    f = fn("rBernoulliNumEgf", D, D)
    s = Survey("rBernoulliNumEgf", "x = +-10^e, e in [-20, 2.87] (800 points), and 0")
    for i in range(400):
        e = -20 + 22.87 * i / 399
        for x in (10 ** e, -10 ** e):
            with mpmath.workdps(80):
                want = mpf(x) / mpmath.expm1(mpf(x))
                c = abs(mpmath.diff(lambda t: t / mpmath.expm1(t), mpf(x)) * x / want)
            s.add(x, f(x), want, c)
    s.report()

    f = fn("rBernoulliPolynomial", D, D, U)
    s = Survey("rBernoulliPolynomial", "x in [-5, 8] (131), n <= 60 and 100, 150")
    for n in list(range(0, 21)) + [25, 30, 40, 50, 60, 100, 150]:
        for i in range(131):
            x = -5 + 13 * i / 130 + 0.0007
            with mpmath.workdps(80):
                want = mpmath.bernpoly(n, mpf(x))
                c = abs(mpf(x) * n * mpmath.bernpoly(n - 1, mpf(x)) / want) if n and want else 0
            s.add((x, n), f(x, n), want, c)
    s.report()

    zig = [sympy.Integer(z) for z in zigzag_numbers(189)]
    for name, want_of, top in [
            ("ruEulerNum", lambda n: zig[n] if n % 2 == 0 else 0, 188),
            ("rEulerNum", lambda n: (zig[n] * (-1) ** (n // 2)) if n % 2 == 0 else 0, 188),
            ("rEulerZigZagNum", lambda n: zig[n], 188)]:
        f = fn(name, D, U)
        s = Survey(name, "n = 0 .. %d" % top)
        for n in range(0, top + 1):
            w = want_of(n)
            s.add(n, f(n), mpmath.inf * (1 if w > 0 else -1) if abs(w) > 1.7976931348623157e308 else mpf(int(w)))
        s.report()

    f = fn("rEulerNumDivFact", D, U)
    s = Survey("rEulerNumDivFact", "n = 0 .. 1600")
    for n in range(0, 1601):
        if n % 2:
            s.add(n, f(n), 0)
            continue
        if n < len(zig):
            want = mpf(sympy.Float(zig[n] * (-1) ** (n // 2) / sympy.factorial(n), 60))
        else:  # E_n/n! = (-1)^(n/2) 2 (2/pi)^(n+1) beta(n+1)
            with mpmath.workdps(60):
                beta = mpmath.nsum(lambda k: (-1) ** int(k) / (2 * k + 1) ** (n + 1), [0, mpmath.inf])
                want = (-1) ** (n // 2) * 2 * (2 / mpmath.pi) ** (n + 1) * beta
        s.add(n, f(n), want)
    s.report()

    for name, kind in [("ruStirling1", 1), ("rStirling1", -1), ("rStirling2", 2)]:
        f = fn(name, D, U, U)
        top = 180 if kind != 2 else 300
        s = Survey(name, "n <= %d, every k" % top)
        for n in range(0, top + 1):
            for k in range(0, n + 2):
                if kind == 2:
                    w = sympy.functions.combinatorial.numbers.stirling(n, k, kind=2)
                else:
                    w = sympy.functions.combinatorial.numbers.stirling(n, k, kind=1, signed=(kind == -1))
                if abs(w) > 1.7976931348623157e308:
                    got = f(n, k)
                    if kind == 1:  # ___NAN at the overflow
                        s.add((n, k), 0.0 if math.isnan(got) else math.inf, 0)
                    else:
                        s.add((n, k), got, mpmath.inf * (1 if w > 0 else -1))
                else:
                    s.add((n, k), f(n, k), mpf(int(w)))
        s.report()


# ---------------------------------------------------------------- generating-function sums
CB = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_uint64)


def sums():
    status_type = ctypes.c_uint32
    routines = {name: fn(name, status_type, D, DP, CB, I, U, U)
                for name in ["rEgfCoefFunc", "rEgfCoefRatioFunc", "rOgfCoefFunc", "rOgfCoefRatioFunc"]}
    # coefficient families, as (coefficient, ratio, mpmath coefficient)
    fams = {
        "1": (lambda k: 1.0, lambda k: 1.0, lambda k: mpf(1)),
        "(-1)^k/(k+1)": (lambda k: (-1.0) ** k / (k + 1), lambda k: 1.0 if k == 0 else -k / (k + 1.0),
                         lambda k: mpf(-1) ** k / (k + 1)),
        "1/(k+1)^2": (lambda k: 1.0 / (k + 1) ** 2, lambda k: 1.0 if k == 0 else (k / (k + 1.0)) ** 2,
                      lambda k: mpf(1) / (k + 1) ** 2),
    }
    for name, f in routines.items():
        egf, ratio = name.startswith("rEgf"), "Ratio" in name
        s = Survey(name, "3 coefficient families, m in -3 .. 3, x in [-0.9, 0.9] (egf: [-8, 8])")
        for fam, (coef, rat, mcoef) in fams.items():
            cb = CB(rat if ratio else coef)
            for m in range(-3, 4):
                for x in lin(-8, 8, 33) if egf else lin(-0.9, 0.9, 37):
                    out = ctypes.c_double(0)
                    st = f(x, ctypes.byref(out), cb, m, 100000, 3)
                    j = -m if m < 0 else 0

                    def term(k):
                        k = int(k)
                        if m >= 0:
                            a = mcoef(k + m)
                            w = mpf(x) ** k / mpmath.factorial(k) if egf else \
                                mpmath.factorial(k + m) / mpmath.factorial(k) * mpf(x) ** k
                        else:
                            a = mcoef(k)
                            w = mpf(x) ** k / mpmath.factorial(k + j) if egf else \
                                mpmath.factorial(k) / mpmath.factorial(k + j) * mpf(x) ** k
                        return a * w
                    want = mpmath.nsum(term, [0, mpmath.inf]) * mpf(x) ** j
                    absum = mpmath.nsum(lambda k: abs(term(k)), [0, mpmath.inf]) * abs(mpf(x)) ** j
                    if st != 0:
                        s.add((fam, m, x), math.inf, want)
                    else:
                        s.add((fam, m, x), out.value, want, absum / abs(want) if want else math.inf)
        s.report()
    f = fn("rEgfFactor", D, D, U)
    s = Survey("rEgfFactor", "x in [-50, 50], n <= 200")
    for n in [0, 1, 2, 3, 10, 50, 100, 200]:
        for x in lin(-50, 50, 101):
            s.add((x, n), f(x, n), mpf(x) ** n / mpmath.factorial(n), n)
    s.report()


# ---------------------------------------------------------------- zeta functions
def zeta():
    z = fn("rRiemannZeta", D, D)
    zm1 = fn("rRiemannZetaM1", D, D)
    eta = fn("rDirichletEta", D, D)
    az = fn("rRiemannAz", D, D)
    azd = fn("rRiemannAzD", D, D, U)
    near1 = [1 + sgn * 10.0 ** -e for e in range(1, 16) for sgn in (1, -1)]
    grid = lin(-30, 100, 2601) + near1

    def ref_zeta(s):
        return mpmath.zeta(s)

    s = Survey("rRiemannZeta", "s in [-30, 100] step 0.05, and 1 +- 10^-e")
    for x in grid:
        if x == 1:
            continue
        with mpmath.workdps(50):
            want = ref_zeta(mpf(x))
            c = abs(mpf(x) * zeta_log_derivative(mpf(x))) if want else math.inf
        s.add(x, z(x), want, c)
    s.report()
    s = Survey("rRiemannZeta", "s in [-250, -30] step 0.1 (functional equation)")
    for x in lin(-250, -30, 2201):
        with mpmath.workdps(50):
            want = ref_zeta(mpf(x))
            c = abs(mpf(x) * zeta_log_derivative(mpf(x))) if want else math.inf
        s.add(x, z(x), want, c)
    s.report()

    # Above s = 1022 the value is subnormal; from 1035 on Az (and so zeta - 1) is 0 by design.
    s = Survey("rRiemannZetaM1", "s in [-30, 100] step 0.05, 1 +- 10^-e, [100, 1022] step 1")
    for x in grid + lin(100, 1022, 923):
        if x == 1:
            continue
        with mpmath.workdps(60):
            want = mpmath.zeta(mpf(x), 2)  # the Hurwitz sum from 2: zeta - 1 without cancellation
            dz = zeta_log_derivative(mpf(x)) * (want + 1) if want + 1 else mpmath.diff(mpmath.zeta, mpf(x))
            c = abs(mpf(x) * dz / want)
        s.add(x, zm1(x), want, c)
    s.report()

    s = Survey("rDirichletEta", "s in [-30, 60] step 0.05, 1 +- 10^-e")
    for x in lin(-30, 60, 1801) + near1:
        with mpmath.workdps(50):
            xs = mpf(x)
            want = mpmath.altzeta(xs)
            if not want or x == 1:
                c = 0 if x == 1 else math.inf
            else:  # eta = (1 - 2^(1-s)) zeta
                c = abs(xs * (mpmath.log(2) * 2 ** (1 - xs) / (1 - 2 ** (1 - xs)) + zeta_log_derivative(xs)))
        s.add(x, eta(x), want, c)
    s.report()

    s = Survey("rRiemannAz", "s in [-30, 100] step 0.05, [100, 1022] step 1")
    for x in grid + lin(100, 1022, 923):
        with mpmath.workdps(60):
            xs = mpf(x)
            want = 1 if x == 1 else (xs - 1) * mpmath.zeta(xs, 2)
            if x == 1:
                c = 1
            else:
                zs = mpmath.zeta(xs)
                dz = zeta_log_derivative(xs) * zs if zs else mpmath.diff(mpmath.zeta, xs)
                d1 = mpmath.zeta(xs, 2) + (xs - 1) * dz
                c = abs(xs * d1 / want) if want else math.inf
        s.add(x, az(x), want, c)
    s.report()

    s = Survey("rRiemannAzD", "d = 0 .. 30, s in [-22.5, 68.5) step 0.37 (and d = 0, 1 to 1000)")

    azd_ref = az_derivative

    for d in range(0, 31):
        xs = [-22.5 + 0.37 * i for i in range(246)]
        if d <= 1:
            xs += lin(68.5, 1000, 200)  # Az itself and its first derivative only, up there
        for x in xs:
            if abs(x - 1) < 1e-9:
                continue
            want = azd_ref(x, d)
            nxt = azd_ref(x, d + 1)
            c = abs(mpf(x) * nxt / want) if want else math.inf
            s.add((x, d), azd(x, d), want, c)
    s.report()

    f = fn("riRiemannZeta", D, I)
    s = Survey("riRiemannZeta", "n = -300 .. 100")
    for n in range(-300, 101):
        if n == 1:
            continue
        with mpmath.workdps(50):
            want = mpmath.zeta(n) if n != 0 else mpf(-0.5)
        s.add(n, f(n), mpmath.inf * mpmath.sign(want) if abs(want) > 1.7976931348623157e308 else want)
    s.report()
    f = fn("ruRiemannZetaM1", D, U)
    s = Survey("ruRiemannZetaM1", "n = 0 .. 1022")
    for n in range(0, 1023):
        if n == 1:
            continue
        with mpmath.workdps(60):
            s.add(n, f(n), mpmath.zeta(n, 2))
    s.report()
    f = fn("riDirichletEta", D, I)
    s = Survey("riDirichletEta", "n = -300 .. 100")
    for n in range(-300, 101):
        with mpmath.workdps(50):
            want = mpmath.altzeta(n)
        s.add(n, f(n), mpmath.inf * mpmath.sign(want) if abs(want) > 1.7976931348623157e308 else want)
    s.report()
    f = fn("rPowerBySquaring", D, DP, U)
    s = Survey("rPowerBySquaring", "x in [0.5, 2], n <= 1000")
    for n in [0, 1, 2, 3, 7, 64, 100, 999, 1000]:
        for x in lin(0.5, 2, 31):
            v = ctypes.c_double(x)
            s.add((x, n), f(ctypes.byref(v), n), mpf(x) ** n, n)
    s.report()


def main():
    print("| routine | grid | points | worst relative error (at) | worst where cond <= 100 (at) "
          "| worst in eps (1 + cond) (at) |")
    print("|---|---|---|---|---|---|")
    parts = sys.argv[2:] or ["orthogonal", "numbers", "sums", "zeta"]
    for p in parts:
        globals()[p]()


if __name__ == "__main__":
    main()
