#!/usr/bin/env python3
"""Reference values for the orthogonal polynomials, the Bernoulli, Euler and Stirling numbers, the
generating-function sums and the zeta functions, computed once with mpmath (high precision) and
SymPy (exact rationals and integers) and written as C++ table includes:

    /usr/bin/python3 tests/reference/special_numbers_reference.py

writes tests/scalar/orthogonal_reference.inc, tests/scalar/special_numbers_reference.inc,
tests/scalar/generating_sums_reference.inc and tests/scalar/zeta_reference.inc.

Every row is {function, x, y, z, expected, relative tolerance in eps, absolute tolerance}; the
integer arguments travel as exact doubles. The expected value is the exact result rounded to the
nearest double (an infinity where it passes the largest double). Tolerances:
- exact numbers (Bernoulli, Euler, zigzag, Stirling, zeta at the integers): 0 while the value is
  an integer below 2^53 or a stored table entry, 1 eps where it is computed beyond the tables;
- real-argument routines: a few eps plus a multiple of the condition number
  |x f'(x)/f(x)| of the function in its real argument (the error that the internal roundings of
  the argument, such as 1 - s, s/4 or n asin(x), cause), computed per row; the forward
  recurrences of the Laguerre polynomials add 4 n eps;
- series evaluated over coefficients (the Chebyshev, Laguerre and generating-function sums):
  the cancellation factor sum |terms| / |sum| in place of the condition number.
"""

import math

import mpmath
import sympy
from mpmath import mp, mpf

from reference_tables import MAX, header, lit, table_path, to_double

mp.dps = 60


class Table:
    def __init__(self, name, what):
        self.name, self.what, self.rows = name, what, []

    def add(self, function, x, y, z, expected, tol, tol_abs=0.0):
        if 0 < abs(to_double(expected)) < 2.0 ** -1022:
            tol_abs = max(tol_abs, 8 * 2.0 ** -1074)  # a subnormal result carries fewer bits
        self.rows.append('{"%s", %s, %s, %s, %s, %.6g, %s},' % (
            function, lit(x), lit(y), lit(z), lit(to_double(expected)), float(tol), lit(tol_abs)))

    def write(self):
        path = table_path("scalar", self.name)
        with open(path, "w") as out:
            out.write(header("special_numbers_reference.py",
                             "mpmath %s, SymPy %s" % (mpmath.__version__, sympy.__version__)))
            out.write("// %s\n// {function, x, y, z, expected, relative tolerance in eps, absolute tolerance}\n" % self.what)
            out.write("\n".join(self.rows) + "\n")


def cond(f, x, value):
    """|x f'(x)/f(x)|, numerically at high precision; 0 at x = 0."""
    if x == 0:
        return 0
    if value == 0:
        return 1e30
    with mpmath.workdps(80):
        return float(abs(mpf(x) * mpmath.diff(f, mpf(x)) / value))


# ------------------------------------------------------------------ orthogonal polynomials
def recurrence(n, x, first):
    with mpmath.workdps(200):
        x = mpf(x)
        a, b = mpf(1), first * x
        if n == 0:
            return a
        for _ in range(n - 1):
            a, b = b, 2 * x * b - a
        return b


def laguerre(n, a, x):
    with mpmath.workdps(200):
        x, a = mpf(x), mpf(a)
        p, c = mpf(1), 1 + a - x
        if n == 0:
            return p
        for k in range(1, n):
            p, c = c, ((2 * k + 1 + a - x) * c - (k + a) * p) / (k + 1)
        return c


def chebyshev_t(n, x):
    return recurrence(n, x, 1)


def chebyshev_u(n, x):
    return recurrence(n, x, 2)


def chebyshev_ud(n, x):
    """U_n'(x): ((n + 1) T_(n+1) - x U_n)/(x^2 - 1), and its limit n (n + 1)(n + 2)/3 at +-1."""
    with mpmath.workdps(200):
        x = mpf(x)
        if abs(x) == 1:
            return mpf(n * (n + 1) * (n + 2)) / 3 * (1 if x > 0 or n % 2 == 1 else -1)
        return ((n + 1) * chebyshev_t(n + 1, x) - x * chebyshev_u(n, x)) / (x * x - 1)


def chebyshev_ta(n, x):
    if n == 0:
        return mpf(x)
    if n == 1:
        return mpf(x) ** 2 / 2
    return (chebyshev_t(n + 1, x) / (n + 1) - chebyshev_t(n - 1, x) / (n - 1)) / 2


def orthogonal():
    t = Table("orthogonal_reference.inc", "Chebyshev and Laguerre polynomials against 200-digit recurrences (mpmath).")
    T, U, UD, TA = chebyshev_t, chebyshev_u, chebyshev_ud, chebyshev_ta
    families = [
        ("rChebyshevT", T), ("rChebyshevU", U), ("rChebyshevTD", lambda n, x: n * U(n - 1, x) if n else mpf(0)),
        ("rChebyshevUD", UD), ("rChebyshevTA", TA), ("rChebyshevUA", lambda n, x: T(n + 1, x) / (n + 1)),
    ]
    xs = [-2.5, -1.0, -0.9, -0.5, -0.123, 0.0, 0.3, 0.77, 0.999, 1.0, 1.25]
    for name, f in families:
        for n in [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 31, 100]:
            for x in xs:
                v = f(n, x)
                c = cond(lambda u: f(n, u), x, v) if abs(x) != 1 else 0
                if abs(x) == 1:  # one-sided: the recurrences stand at the end of [-1, 1]
                    with mpmath.workdps(80):
                        d = mpmath.diff(lambda u: f(n, u), mpf(x), direction=-int(x))
                    c = float(abs(x * d / v)) if v else 1e30
                t.add(name, x, n, 0, v, 4 + 4 * c)

    for x, n in [(0.6, 0), (0.6, 1), (0.6, 2), (0.6, 3), (-0.95, 8), (0.31, 33)]:
        th = mpmath.acos(x)
        v = mpmath.cos(n * th)
        t.add("rCosNFromCos", x, n, 0, v, 4 + 4 * cond(lambda u: mpmath.cos(n * mpmath.acos(u)), x, v))
        v = mpmath.sin(n * th) / mpmath.sin(th)
        t.add("rSinNDivSinFromCos", x, n, 0, v, 4 + 4 * cond(lambda u: mpmath.sin(n * mpmath.acos(u)) / mpmath.sin(mpmath.acos(u)), x, v))

    for n in [1, 2, 3, 7, 8, 21, 1000, 1001]:
        for k in sorted({0, 1, n // 2 - 1, n // 2, n - 1} & set(range(n))):
            t.add("rChebyshevTRoot", k, n, 0, mpmath.cospi(mpf(2 * k + 1) / (2 * n)), 2)
            t.add("rChebyshevURoot", k, n, 0, mpmath.cospi(mpf(k + 1) / (n + 1)), 2)

    for x in [0.0, 1e-3, -0.01, 0.0119, 0.25, -0.6, 0.9, 0.999999, -1 + 2 ** -40]:
        v = 1 / mpmath.sqrt(1 - mpf(x) ** 2)
        t.add("rChebyshevWeight", x, 0, 0, v, 4 + 2 * float(mpf(x) ** 2 / (1 - mpf(x) ** 2)))

    for name, f in [("rLaguerrePolynomial", lambda n, a, x: laguerre(n, a, x)),
                    ("rLaguerrePolyD", lambda n, a, x: -laguerre(n - 1, a + 1, x) if n else mpf(0))]:
        for n in [0, 1, 2, 3, 5, 10, 25]:
            for a in [-3.0, -1.5, -0.5, 0.0, 1.0, 3.7]:
                for x in [0.0, 0.5, 2.0, 7.5, 20.0]:
                    v = f(n, a, x)
                    c = cond(lambda u: f(n, a, u), x, v)
                    t.add(name, x, n, a, v, 4 + 4 * n + 4 * c)
    t.write()


# ------------------------------------------------------------------ Bernoulli, Euler, Stirling
def bernoulli(n):
    return sympy.Rational(-1, 2) if n == 1 else sympy.bernoulli(n)


def exact(v):
    return mpf(sympy.Float(v, 80)) if v != 0 else mpf(0)


def zigzag_numbers(top):
    out, row = [1], [1]
    for _ in range(1, top + 1):
        new = [0]
        for v in reversed(row):
            new.append(new[-1] + v)
        row = new
        out.append(row[-1])
    return out


def numbers():
    t = Table("special_numbers_reference.inc", "Bernoulli, Euler, zigzag and Stirling numbers against SymPy's exact values.")
    for n in list(range(0, 62)) + [80, 100, 150, 200, 256, 258]:
        b = bernoulli(n)
        tol = 0 if n <= 40 else 1
        t.add("rBernoulliNum", n, 0, 0, exact(b), tol)
        t.add("rBernoulliPlusNum", n, 0, 0, exact(-b if n == 1 else b), tol)
        t.add("rBernoulliNumDivFact", n, 0, 0, exact(b / sympy.factorial(n)), tol)
    for n in [300, 500, 1000, 1200]:
        t.add("rBernoulliNumDivFact", n, 0, 0, exact(bernoulli(n) / sympy.factorial(n)), 1)

    for x in [1e-20, -3e-17, 1e-9, -2e-8, 1e-4, -5e-4, 7e-4, 1e-3, -0.5, 1.0, 3.0, -30.0, 40.0, 700.0, 720.0, -720.0]:
        with mpmath.workdps(80):
            v = mpf(x) / mpmath.expm1(mpf(x))
        t.add("rBernoulliNumEgf", x, 0, 0, v, 4 + 2 * cond(lambda u: u / mpmath.expm1(u), x, v))

    for n in [0, 1, 2, 3, 4, 5, 8, 11, 12, 13, 20, 30, 50, 100]:
        for x in [-3.3, -1.0, -0.4, -0.01, 0.0, 0.01, 0.2, 0.5, 0.75, 1.0, 1.5, 2.6, 7.0, 120.0]:
            with mpmath.workdps(100):
                v = mpmath.bernpoly(n, mpf(x))
                d = n * mpmath.bernpoly(n - 1, mpf(x)) if n else 0
            c = float(abs(x * d / v)) if v else 1e30
            t.add("rBernoulliPolynomial", x, n, 0, v, 6 + 4 * c)

    zig = zigzag_numbers(190)
    for n in list(range(0, 41)) + [50, 64, 100, 150, 184, 185, 186, 187, 188, 190]:
        z = zig[n]
        small = 0 if n <= 24 else 1
        t.add("rEulerZigZagNum", n, 0, 0, mpf(z), small)
        e = z * (-1) ** (n // 2) if n % 2 == 0 else 0
        t.add("ruEulerNum", n, 0, 0, mpf(abs(e)), small)
        t.add("rEulerNum", n, 0, 0, mpf(e), small)
        t.add("rEulerNumDivFact", n, 0, 0, exact(sympy.Rational(e, sympy.factorial(n))), 1)
    for n in [200, 400, 1000, 1500]:
        with mpmath.workdps(60):
            beta = mpmath.nsum(lambda k: (-1) ** int(k) / (2 * k + 1) ** (n + 1), [0, mpmath.inf])
            v = (-1) ** (n // 2) * 2 * (2 / mpmath.pi) ** (n + 1) * beta
        t.add("rEulerNumDivFact", n, 0, 0, v, 1)

    stirling = sympy.functions.combinatorial.numbers.stirling
    pairs = [(n, k) for n in range(0, 26) for k in range(0, n + 2)]
    pairs += [(n, k) for n in [40, 60, 100, 150, 170, 171, 200, 300] for k in [1, 2, 3, 10, n // 2, n - 3, n - 2, n - 1]]
    for n, k in pairs:
        for name, w in [("ruStirling1", stirling(n, k, kind=1)), ("rStirling1", stirling(n, k, kind=1, signed=True)),
                        ("rStirling2", stirling(n, k, kind=2))]:
            if abs(w) > MAX and name == "ruStirling1":
                continue  # ___NAN at the overflow: tested apart
            t.add(name, n, k, 0, mpf(int(w)) if abs(w) <= MAX else (math.inf if w > 0 else -math.inf),
                  0 if abs(w) < 2 ** 53 else 1)
    t.write()


# ------------------------------------------------------------------ generating-function sums
FAMILIES = {  # the family number travels in z; the C++ test holds the same three callbacks
    0: lambda k: mpf(1),
    1: lambda k: mpf(-1) ** k / (k + 1),
    2: lambda k: mpf(1) / (k + 1) ** 2,
}


def sums():
    t = Table("generating_sums_reference.inc", "Generating-function sums against mpmath's sums of the series.")
    for name in ["rEgfCoefFunc", "rEgfCoefRatioFunc", "rOgfCoefFunc", "rOgfCoefRatioFunc"]:
        egf = name.startswith("rEgf")
        for fam, coef in FAMILIES.items():
            for m in [-3, -1, 0, 1, 2]:
                for x in ([-6.5, -1.0, 0.25, 2.0, 7.0] if egf else [-0.8, -0.3, 0.25, 0.5, 0.9]):
                    j = -m if m < 0 else 0

                    def term(k):
                        k = int(k)
                        if m >= 0:
                            a = coef(k + m)
                            w = (mpf(x) ** k / mpmath.factorial(k)) if egf else (
                                mpmath.factorial(k + m) / mpmath.factorial(k) * mpf(x) ** k)
                        else:
                            a = coef(k)
                            w = (mpf(x) ** k / mpmath.factorial(k + j)) if egf else (
                                mpmath.factorial(k) / mpmath.factorial(k + j) * mpf(x) ** k)
                        return a * w
                    v = mpmath.nsum(term, [0, mpmath.inf]) * mpf(x) ** j
                    mag = mpmath.nsum(lambda k: abs(term(k)), [0, mpmath.inf]) * abs(mpf(x)) ** j
                    t.add(name, x, m, fam, v, 16 + 8 * float(mag / abs(v)))
    for x, n in [(2.0, 3), (-1.5, 7), (30.0, 100), (200.0, 170), (1e-3, 40), (-50.0, 51)]:
        t.add("rEgfFactor", x, n, 0, mpf(x) ** n / mpmath.factorial(n), 2 + n)
    t.write()


# ------------------------------------------------------------------ zeta functions
def zeta_log_derivative(s):
    s = mpf(s)
    if s >= 0:
        return mpmath.zeta(s, 1, 1) / mpmath.zeta(s)
    return (mpmath.log(2 * mpmath.pi) + mpmath.pi / 2 * mpmath.cot(mpmath.pi * s / 2)
            - mpmath.digamma(1 - s) - mpmath.zeta(1 - s, 1, 1) / mpmath.zeta(1 - s))


def az_derivative(s, d):
    loss = math.lgamma(d + 3) / math.log(10) - (d + 2) * math.log10(abs(s - 1) + 1e-30)
    with mpmath.workdps(60 + max(0, int(loss))):
        x = mpf(s)
        if d == 0:
            return (x - 1) * mpmath.zeta(x, 2)
        return (x - 1) * mpmath.zeta(x, 2, d) + d * mpmath.zeta(x, 2, d - 1)


def zeta():
    t = Table("zeta_reference.inc", "Zeta, eta and Az against mpmath (zeta - 1 as the Hurwitz sum from 2).")
    near1 = [1 + sgn * 10.0 ** -e for e in (2, 5, 8, 11, 14) for sgn in (1, -1)]
    grid = [-30 + 0.5 * i for i in range(261)] + [-29.9, -25.3, -22.49, -4.95, -4.05, -0.5, -1e-9, 1e-9, 0.5, 46.99, 67.2, 68.49] + near1
    for s in grid:
        if s == 1:
            continue
        with mpmath.workdps(60):
            z = mpmath.zeta(s)
            zm1 = mpmath.zeta(mpf(s), 2)
            # at a trivial zero zeta'/zeta has no value but zeta' (times zeta = 0) does
            ld = zeta_log_derivative(s) if z else 0
            dz = ld * z if z else mpmath.diff(mpmath.zeta, mpf(s))
        c = float(abs(s * ld)) if z else 1e30
        if s >= 47:
            t.add("rRiemannZeta", s, 0, 0, 1.0, 0)  # 1.0 from 47 on, 2^-46 off at most
        else:
            t.add("rRiemannZeta", s, 0, 0, z, 4 + 2 * c)
        with mpmath.workdps(60):
            cm = abs(s * dz / zm1)
            ca = abs(s * (1 / (mpf(s) - 1) + dz / zm1))
        t.add("rRiemannZetaM1", s, 0, 0, zm1, 4 + 2 * float(cm))
        t.add("rRiemannAz", s, 0, 0, (mpf(s) - 1) * zm1, 4 + 2 * float(ca))
        if s <= 50:
            with mpmath.workdps(60):
                e = mpmath.altzeta(s)
                ce = abs(s * (mpmath.log(2) * 2 ** (1 - mpf(s)) / (1 - 2 ** (1 - mpf(s))) + ld)) if e else 0
            t.add("rDirichletEta", s, 0, 0, e, 4 + 2 * float(ce))
    for s in [-240.25, -170.5, -100.1, -60.7]:
        with mpmath.workdps(60):
            z = mpmath.zeta(s)
            c = float(abs(s * zeta_log_derivative(s)))
        t.add("rRiemannZeta", s, 0, 0, z, 4 + 2 * c)
    for s in [70.0, 100.5, 300.0, 700.25, 1000.0]:
        with mpmath.workdps(60):
            zm1 = mpmath.zeta(mpf(s), 2)
        t.add("rRiemannZetaM1", s, 0, 0, zm1, 4 + 2 * s)
        t.add("rRiemannAz", s, 0, 0, (mpf(s) - 1) * zm1, 4 + 2 * s)
        d1 = az_derivative(s, 1)
        t.add("rRiemannAzD", s, 1, 0, d1, 4 + 2 * float(abs(s * az_derivative(s, 2) / d1)))
    for d in [0, 1, 2, 3, 5, 8, 12, 20, 25, 30]:
        for s in [-22.5 + 2.55 * i for i in range(36)]:
            v = az_derivative(s, d)
            nxt = az_derivative(s, d + 1)
            t.add("rRiemannAzD", s, d, 0, v, 6 + 2 * (float(abs(s * nxt / v)) if v else 1e30))
        # At the pole of zeta, from the Stieltjes constants: Az(s) = 1 + (gamma_0 - 1)(s - 1)
        # + sum_(n>=1) (-1)^n gamma_n (s - 1)^(n+1)/n!, so Az^(d)(1) = d (-1)^(d-1) gamma_(d-1), d >= 2.
        with mpmath.workdps(60):
            v = mpf(1) if d == 0 else (mpmath.stieltjes(0) - 1 if d == 1 else d * (-1) ** (d - 1) * mpmath.stieltjes(d - 1))
            w = mpmath.stieltjes(0) - 1 if d == 0 else (d + 1) * (-1) ** d * mpmath.stieltjes(d)
        t.add("rRiemannAzD", 1.0, d, 0, v, 6 + 2 * float(abs(w / v)))
    for n in list(range(-60, 60)) + [-99, -101, -257, -259, -261, -1001, 99, 1000, 1025, 2000]:
        if n == 1:
            continue
        with mpmath.workdps(60):
            z = mpmath.zeta(n) if n != 0 else mpf(-0.5)
            e = mpmath.altzeta(n)
        t.add("riRiemannZeta", n, 0, 0, 1.0 if n >= 47 else z, 0 if n >= 47 or n == 0 else 1)
        t.add("riDirichletEta", n, 0, 0, e, 2)
        if n >= 0:
            with mpmath.workdps(60):
                zm1 = mpmath.zeta(n, 2) if n < 1025 else 0
            t.add("ruRiemannZetaM1", n, 0, 0, zm1, 0 if n < 60 or n >= 100 else 1)
    t.write()


def main():
    orthogonal()
    numbers()
    sums()
    zeta()


if __name__ == "__main__":
    main()
