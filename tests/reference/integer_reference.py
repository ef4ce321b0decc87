#!/usr/bin/env python3
"""Exact reference values of the integer and rational arithmetic, from Python's integers and
fractions and from SymPy:

    /usr/bin/python3 tests/reference/integer_reference.py > tests/integer/integer_reference.inc

Python integers have no width, so every value is the true one; where the library answers
modulo 2^64 (the divisor functions, Fibonacci numbers far beyond the table) the table holds the
true value reduced here, and where the library reports an overflow (a value of 2^64 or more,
or of 2^63 or more for a signed result) the row says so instead of giving a value.

Takes about a minute: the prime count of 2^40 is the slow part.
"""

import random
import sys
from fractions import Fraction
from math import comb, factorial, gcd

import sympy
from sympy import factorint
from sympy.functions.combinatorial.numbers import stirling

U64 = 1 << 64
I64 = 1 << 63
ALL = U64 - 1
rng = random.Random(31)


def u(v):
    return "0x%XULL" % v


def i(v):
    if v == -I64:
        return "INT64_MIN"
    return "%dLL" % v if v >= 0 else "(%dLL)" % v


def b(v):
    return "true" if v else "false"


def out(text=""):
    sys.stdout.write(text + "\n")


# ---- Number theory ----------------------------------------------------------------------

def prime_product(count):
    p, r = 1, []
    for q in sympy.primerange(2, 1000):
        if len(r) == count:
            break
        r.append(q)
        p *= q
    return p


def number_theory_arguments():
    ns = list(range(0, 41))
    ns += [91, 97, 100, 341, 561, 1001, 1024, 1105, 1729, 1061, 1051 * 1051, 1061 * 1061, 1063 * 1063,
           1000003, 2 ** 31 - 1, 2 ** 32 - 5, 2 ** 32 + 15, 2 ** 32 + 1, 3215031751, 3825123056546413051,
           (2 ** 32 - 5) * (2 ** 32 - 17), (2 ** 32 - 5) ** 2, sympy.prevprime(2 ** 21) ** 3, 2 ** 61 - 1,
           2 ** 62, 2 ** 63, 2 ** 64 - 59, 2 ** 64 - 58, 2 ** 64 - 60, 2 ** 64 - 2, 2 ** 64 - 1,
           prime_product(15), 2 ** 4 * 3 ** 4 * 5 ** 2 * 7 * 11 * 13 * 17 * 19 * 23, 36, 64, 72, 324, 3 ** 40]
    for _ in range(20):
        ns.append(rng.randrange(2 ** 40, U64))
    for bits in (20, 26, 31, 32):
        p = sympy.randprime(2 ** (bits - 1), 2 ** bits)
        q = sympy.randprime(2 ** (63 - bits), 2 ** (64 - bits))
        if p * q < U64:
            ns.append(p * q)
    return sorted(set(n for n in ns if n < U64))


def number_theory_row(n):
    if n <= 1:
        # The library's conventions below 2.
        return dict(prime=False, spf=n, gpf=n, omega=0, bigomega=0, moebius=1, totient=n, sigma0=1, sigma1=1,
                    sigma2=1, sopf=0, sopfr=0, radical=1, jordan2=0 if n == 0 else 1)
    f = factorint(n)
    primes = sorted(f)
    def sigma(k):
        s = 1
        for p, e in f.items():
            s *= sum(p ** (k * j) for j in range(e + 1))
        return s % U64
    jordan = n * n
    for p in primes:
        jordan = jordan // (p * p) * (p * p - 1)
    radical = 1
    for p in primes:
        radical *= p
    return dict(prime=sympy.isprime(n), spf=primes[0], gpf=primes[-1], omega=len(f), bigomega=sum(f.values()),
                moebius=int(sympy.mobius(n)), totient=int(sympy.totient(n)), sigma0=sigma(0), sigma1=sigma(1),
                sigma2=sigma(2), sopf=sum(primes), sopfr=sum(p * e for p, e in f.items()), radical=radical,
                jordan2=jordan % U64)


def number_theory():
    out("// n, uIsPrime, uSpf, uGpf, uOmega, uBigOmega, uMoebius, uTotient, uSigma(n, 0..2) and")
    out("// uJordanTotient(n, 2) modulo 2^64, uSopf, uSopfr, uRadical(n, 2), uNextPrime, uPrevPrime.")
    out("constexpr NumberTheoryRow kNumberTheory[] = {")
    for n in number_theory_arguments():
        r = number_theory_row(n)
        nxt = sympy.nextprime(n)
        nxt = nxt if nxt < U64 else ALL
        prv = sympy.prevprime(n) if n > 2 else ALL
        out("    {%s, %s, %s, %s, %d, %d, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s}," % (
            u(n), b(r["prime"]), u(r["spf"]), u(r["gpf"]), r["omega"], r["bigomega"], i(r["moebius"]),
            u(r["totient"]), u(r["sigma0"]), u(r["sigma1"]), u(r["sigma2"]), u(r["jordan2"]), u(r["sopf"]),
            u(r["sopfr"]), u(r["radical"]), u(nxt), u(prv)))
    out("};")


def primes_pi():
    out("// n, the number of primes up to n.")
    out("constexpr PairRow kPrimesPi[] = {")
    for n in [0, 1, 2, 3, 4, 10, 100, 1000, 10 ** 4, 10 ** 5, 10 ** 6, 10 ** 7, 10 ** 8, 2 ** 31 - 1, 10 ** 9,
              2 ** 32, 10 ** 10, 2 ** 40 - 1, 2 ** 40]:
        out("    {%s, %s}," % (u(n), u(int(sympy.primepi(n)))))
    out("};")


def modular():
    out("// a, b, m, (a + b) mod m, (a - b) mod m, (a b) mod m, a^b mod m.")
    out("constexpr ModularRow kModular[] = {")
    moduli = [1, 2, 3, 6, 10, 341, 2 ** 32 - 5, 2 ** 32 + 15, 2 ** 61 - 1, 2 ** 63 - 25, 2 ** 63, 2 ** 63 + 1,
              2 ** 64 - 59, 2 ** 64 - 1]
    rows = [(2 ** 64 - 1, 2, 10), (4, 3, 6), (1, 7, 6), (2, 340, 341), (2, 2 ** 64 - 60, 2 ** 64 - 59)]
    for m in moduli:
        for _ in range(3):
            rows.append((rng.randrange(U64), rng.randrange(U64), m))
        rows.append((m - 1, m - 1, m))
        rows.append((U64 - 1, U64 - 1, m))
    for a, bb, m in rows:
        out("    {%s, %s, %s, %s, %s, %s, %s}," % (u(a), u(bb), u(m), u((a + bb) % m), u((a - bb) % m),
                                                 u(a * bb % m), u(pow(a, bb, m))))
    out("};")


def powers():
    out("// n, r, the integer r-th root and its r-th power.")
    out("constexpr RootRow kRoots[] = {")
    rows = [(80, 4), (81, 4), (0, 2), (1, 2), (3, 2), (4, 2), (2 ** 64 - 1, 2), (2 ** 64 - 1, 3), (2 ** 64 - 1, 63),
            (2 ** 64 - 1, 64), ((2 ** 32 - 1) ** 2, 2), ((2 ** 32 - 1) ** 2 - 1, 2), (3 ** 40, 40), (3 ** 40 - 1, 40),
            (10 ** 18, 3), (10 ** 18 - 1, 3), (2 ** 63, 63), (2 ** 63 - 1, 63)]
    for _ in range(20):
        rows.append((rng.randrange(U64), rng.randrange(2, 12)))
    for n, r in rows:
        x = sympy.integer_nthroot(n, r)[0]
        out("    {%s, %d, %s, %s}," % (u(n), r, u(x), u(x ** r)))
    out("};")


# ---- Combinatorial numbers ----------------------------------------------------------------

def value_rows(name, values, limit=U64):
    out("constexpr ValueRow %s[] = {" % name)
    for n, v in values:
        if 0 <= v < limit:
            out("    {%d, %s, false}," % (n, u(v)))
        else:
            out("    {%d, 0, true}," % n)
    out("};")


def fibonacci_mod(n):
    # [[1, 1], [1, 0]]^n modulo 2^64 by repeated squaring of the matrix.
    def mul(x, y):
        return [[(x[0][0] * y[0][0] + x[0][1] * y[1][0]) % U64, (x[0][0] * y[0][1] + x[0][1] * y[1][1]) % U64],
                [(x[1][0] * y[0][0] + x[1][1] * y[1][0]) % U64, (x[1][0] * y[0][1] + x[1][1] * y[1][1]) % U64]]
    r, m = [[1, 0], [0, 1]], [[1, 1], [1, 0]]
    while n:
        if n & 1:
            r = mul(r, m)
        m = mul(m, m)
        n >>= 1
    return r[0][1], r[0][0]  # F_n, F_n+1


def sequences():
    out("// Sequences by index: the value, or an overflow (64 unsigned bits).")
    value_rows("kDoubleFactorials", [(n, int(sympy.factorial2(n))) for n in range(0, 36)])
    value_rows("kEulerMagnitudes", [(n, abs(int(sympy.euler(n)))) for n in range(0, 30)])
    value_rows("kBellNumbers", [(n, int(sympy.bell(n))) for n in range(0, 28)])
    value_rows("kCatalanNumbers", [(n, int(sympy.catalan(n))) for n in range(0, 39)])
    value_rows("kFibonacci", [(n, int(sympy.fibonacci(n))) for n in range(0, 95)])
    value_rows("kLucas", [(n, int(sympy.lucas(n))) for n in range(0, 94)])
    out("// Far beyond the tables: F_n and L_n modulo 2^64.")
    out("constexpr FibonacciRow kFibonacciModulo[] = {")
    for n in [94, 95, 100, 1000, 12345, 2 ** 32 + 7, 2 ** 40, 2 ** 63 + 5, 2 ** 64 - 1]:
        f, f1 = fibonacci_mod(n)
        fm1 = (f1 - f) % U64
        out("    {%s, %s, %s}," % (u(n), u(f), u((fm1 + f1) % U64)))
    out("};")


def binomials():
    out("// n, k, C(n, k) or an overflow (64 unsigned bits).")
    out("constexpr BinomialRow kBinomials[] = {")
    rows = [(n, k) for n in range(0, 69) for k in range(0, n + 2)]
    for n in [100, 1000, 123456, 2 ** 32, 2 ** 32 + 1, 2 ** 40, 2 ** 63, 2 ** 64 - 1]:
        k = 0
        while True:
            rows.append((n, k))
            if comb(n, k) >= U64:
                break
            k += 1
    for n, k in rows:
        c = comb(n, k)
        out("    {%s, %s, %s, %s}," % (u(n), u(k), u(c if c < U64 else 0), b(c >= U64)))
    out("};")
    out("// n, k, C(n, k) for signed arguments, or an overflow (64 signed bits).")
    out("constexpr SignedBinomialRow kSignedBinomials[] = {")
    rows = [(n, k) for n in range(-12, 13) for k in range(-2, 14)]
    rows += [(-(2 ** 62), 2), (-(2 ** 32), 2), (-(2 ** 31), 2), (-3, 40), (-1, 2 ** 62), (-2, 2 ** 62 - 1),
             (-(2 ** 63), 0), (-(2 ** 63), 2), (2 ** 63 - 1, 2), (67, 33), (66, 33), (-34, 33)]
    for n, k in rows:
        if k < 0:
            c = 0
        elif n >= 0:
            c = comb(n, k)
        else:
            c = (-1) ** k * comb(k - n - 1, k)  # the falling product n (n - 1) ... (n - k + 1) / k!
        if -13 < n < 13 and 0 <= k < 14:
            assert c == sympy.binomial(n, k)
        over = not (-I64 < c < I64)
        out("    {%s, %s, %s, %s}," % (i(n), i(k), i(0 if over else c), b(over)))
    out("};")


def pochhammer():
    out("// x, n, the rising (n > 0) or falling (n < 0) product of |n| factors, or an overflow.")
    out("constexpr SignedBinomialRow kPochhammer[] = {")
    rows = [(x, n) for x in range(-22, 23) for n in range(-22, 23)]
    rows += [(2 ** 31, 2), (2 ** 31, 3), (-(2 ** 31), 2), (3037000499, 2), (3037000500, 2), (2 ** 62, -2),
             (-(2 ** 63), 2), (-(2 ** 63), -2), (2 ** 63 - 1, 2), (1, 20), (1, 21), (-20, 20), (-21, 21),
             (5, 2 ** 62), (-5, 2 ** 62), (7, -(2 ** 63)), (-7, -(2 ** 63))]
    for x, n in rows:
        if n >= 0:
            v = int(sympy.rf(x, n)) if abs(n) < 1000 else None
        else:
            v = int(sympy.ff(x, -n)) if abs(n) < 1000 else None
        if v is None:
            # Long products: 0 when a factor is 0, else far beyond 64 bits.
            factors = range(x, x + n) if n > 0 else range(x + n + 1, x + 1)
            v = 0 if 0 in factors else I64
        over = not (-I64 < v < I64)
        out("    {%s, %s, %s, %s}," % (i(x), i(n), i(0 if over else v), b(over)))
    out("};")


def stirlings():
    # Closed forms next to the diagonal, checked against SymPy where both are quick.
    def s1_2(n):
        return comb(n, 3) * (3 * n - 1) // 4  # [n, n-2]
    def s2_2(n):
        return comb(n, 3) + 3 * comb(n, 4)  # {n, n-2}
    def s1_3(n):
        return comb(n, 2) * comb(n, 4)  # [n, n-3]
    def s2_3(n):
        return comb(n, 4) + 10 * comb(n, 5) + 15 * comb(n, 6)  # {n, n-3}
    for n in range(4, 40):
        assert s1_2(n) == stirling(n, n - 2, kind=1) and s2_2(n) == stirling(n, n - 2)
        assert s1_3(n) == stirling(n, n - 3, kind=1) and s2_3(n) == stirling(n, n - 3)
    out("// n, k, [n k], {n k}, each or an overflow (64 unsigned bits).")
    out("constexpr StirlingRow kStirling[] = {")
    rows = [(n, k) for n in range(0, 67) for k in range(0, n + 2)]
    for d, f1, f2 in [(2, s1_2, s2_2), (3, s1_3, s2_3)]:
        for f in (f1, f2):
            n = d + 2
            while f(n) < U64:
                n = n * 2
            lo, hi = n // 2, n  # f(lo) fits, f(hi) does not
            while hi - lo > 1:
                mid = (lo + hi) // 2
                lo, hi = (mid, hi) if f(mid) < U64 else (lo, mid)
            rows += [(lo, lo - d), (hi, hi - d)]
    rows += [(100, 40), (70, 66), (70, 2), (200, 137), (10 ** 12, 10 ** 12 - 2), (2 ** 64 - 1, 2 ** 64 - 3),
             (2 ** 64 - 1, 2)]
    forms = {2: (s1_2, s2_2), 3: (s1_3, s2_3)}
    for n, k in rows:
        if n - k in forms and n > 40:
            v1, v2 = forms[n - k][0](n), forms[n - k][1](n)
        elif n < 300:
            v1, v2 = int(stirling(n, k, kind=1)), int(stirling(n, k))
        else:
            v1 = v2 = U64  # far beyond 64 bits
        out("    {%s, %s, %s, %s, %s, %s}," % (u(n), u(k), u(v1 if v1 < U64 else 0), b(v1 >= U64),
                                             u(v2 if v2 < U64 else 0), b(v2 >= U64)))
    out("};")


def legendre_exponent(n, p):
    e, q = 0, n // p
    while q:
        e += q
        q //= p
    return e


def legendre():
    out("// n, k, p: the exponent of p in n!, C(n, k), C(n + k - 1, k) and n!!.")
    out("constexpr LegendreRow kLegendre[] = {")
    rows = [(100, 5, 5), (10, 5, 2), (3, 2, 2), (10, 3, 2), (9, 4, 3), (0, 0, 2), (1, 0, 2), (2, 1, 2), (7, 7, 7)]
    for _ in range(40):
        n = rng.randrange(0, 160)
        rows.append((n, rng.randrange(0, n + 1), sympy.prime(rng.randrange(1, 12))))
    for n, k, p in rows:
        ef = sympy.multiplicity(p, factorial(n))
        eb = sympy.multiplicity(p, comb(n, k))
        em = sympy.multiplicity(p, comb(n + k - 1, k)) if n > 0 else 0
        ed = sympy.multiplicity(p, int(sympy.factorial2(n))) if n > 0 else 0
        out("    {%s}," % ", ".join(u(v) for v in (n, k, p, ef, eb, em, ed)))
    # Beyond 64 bits in the intermediate n + k - 1 and n + 1: Legendre's formula on Python's
    # integers, which have no width to wrap.
    for n, k, p in [(2 ** 64 - 1, 0, 2), (2 ** 64 - 1, 0, 3), (2 ** 63, 2 ** 63, 2), (2 ** 64 - 5, 9, 3),
                    (2 ** 64 - 2, 2 ** 63, 5)]:
        ef = legendre_exponent(n, p)
        eb = ef - legendre_exponent(k, p) - legendre_exponent(n - k, p) if k <= n else 0
        em = legendre_exponent(n + k - 1, p) - legendre_exponent(k, p) - legendre_exponent(n - 1, p)
        if n % 2 == 0:
            ed = legendre_exponent(n // 2, p) + (n // 2 if p == 2 else 0)
        else:
            h = (n + 1) // 2
            ed = legendre_exponent(n + 1, p) - legendre_exponent(h, p) - (h if p == 2 else 0)
        out("    {%s}," % ", ".join(u(v) for v in (n, k, p, ef, eb, em, ed)))
    out("};")


def permutations():
    out("// i, n, c, (i c) mod n, and the inverse image of i: the smallest t < c with c | i + t n")
    out("// (t = c when none exists), then ((i + t n) / c) mod n.")
    out("constexpr PermutationRow kPermutations[] = {")
    rows = [(3, 7, 3), (2, 7, 3), (0, 7, 3), (6, 7, 3), (5, 12, 8), (4, 12, 8), (1, 1, 1)]
    for _ in range(12):
        n = rng.randrange(2, 200)
        rows.append((rng.randrange(0, n), n, rng.randrange(1, 60)))
    for _ in range(12):
        n = rng.randrange(2 ** 33, U64)
        rows.append((rng.randrange(0, n), n, rng.randrange(2 ** 33, U64)))
    rows += [(2 ** 64 - 2, 2 ** 64 - 1, 2 ** 64 - 2), (12345, 2 ** 40, 2 ** 40 - 1), (2 ** 63, 2 ** 64 - 59, 6)]
    for x, n, c in rows:
        g = gcd(n, c)
        target = (-x) % c
        if target % g:
            t = c
        else:
            cm = c // g
            t = (target // g) * pow((n // g) % cm, -1, cm) % cm if cm > 1 else 0
            assert (x + t * n) % c == 0
            if c < 1000:
                assert t == min(s for s in range(c) if (x + s * n) % c == 0)
        out("    {%s, %s, %s, %s, %s}," % (u(x), u(n), u(c), u(x * c % n), u(((x + t * n) // c) % n)))
    out("};")


# ---- Rationals ----------------------------------------------------------------------------

def fits(q):
    return -I64 <= q.numerator < I64 and q.denominator < I64


def frac_lit(q):
    return "{%s, %s}" % (i(q.numerator), i(q.denominator))


def result(q):
    if q is None:
        return "{1, 0}, false"  # undefined, no overflow
    return (frac_lit(q) + ", false") if fits(q) else ("{%d, 0}, true" % (-1 if q < 0 else 1))


def rationals():
    out("// a, b, then a + b, a - b, a b, a / b: each {num, den} in lowest terms and whether it")
    out("// overflows 64 bits (then {+-1, 0}); a division by 0 gives the undefined {1, 0}.")
    out("constexpr RationalRow kRationals[] = {")
    pairs = [(Fraction(1, 2), Fraction(1, 3)), (Fraction(-2, 3), Fraction(3, 4)), (Fraction(0), Fraction(5, 7)),
             (Fraction(1, 2), Fraction(0)), (Fraction(I64 - 1), Fraction(1)), (Fraction(-I64), Fraction(1)),
             (Fraction(-I64), Fraction(-1)), (Fraction(1, 2 ** 62), Fraction(1, 2 ** 62)),
             (Fraction(1, 2 ** 62), Fraction(-1, 2 ** 62)), (Fraction(1, I64 - 1), Fraction(1, I64 - 25)),
             (Fraction(2 ** 40, 3), Fraction(3, 2 ** 40)), (Fraction(2 ** 62, 3), Fraction(2 ** 62, 5)),
             (Fraction(I64 - 1, I64 - 25), Fraction(I64 - 25, I64 - 1))]
    for bits in (8, 20, 31, 32, 40, 62):
        for _ in range(4):
            def r():
                return Fraction(rng.randrange(-(2 ** bits), 2 ** bits), rng.randrange(1, 2 ** bits))
            pairs.append((r(), r()))
    for a, c in pairs:
        quotient = None if c == 0 else a / c
        out("    {%s, %s, %s, %s, %s, %s}," % (frac_lit(a), frac_lit(c), result(a + c), result(a - c), result(a * c),
                                             result(quotient)))
    out("};")
    out("// base, e, base^e in lowest terms or an overflow.")
    out("constexpr RationalPowerRow kRationalPowers[] = {")
    rows = [(Fraction(2, 3), -2), (Fraction(0), 0), (Fraction(2, 3), 0), (Fraction(-3, 2), 3), (Fraction(1, 2), 62),
            (Fraction(1, 2), 63), (Fraction(-1, 2), 63), (Fraction(2), 62), (Fraction(2), 63), (Fraction(-2), 63),
            (Fraction(3, 5), 27), (Fraction(3, 5), 28), (Fraction(-7, 10), -19), (Fraction(-1), -(2 ** 63)),
            (Fraction(1), 2 ** 63 - 1), (Fraction(5, 4), 2 ** 63 - 1)]
    for base, e in rows:
        if base in (1, -1):
            v = base ** (e % 2)
        elif abs(e) > 200:
            v = Fraction(I64 * 2)  # far beyond 64 bits
        else:
            v = base ** e
        out("    {%s, %s, %s}," % (frac_lit(base), i(e), result(v)))
    out("};")


def digit_text(n, radix):
    if n == 0:
        return "0"
    s = ""
    m = abs(n)
    while m:
        s = "0123456789ABCDEF"[m % radix] + s
        m //= radix
    return ("-" if n < 0 else "") + s


def rational_texts():
    out("// num, den (as stored), radix and the text of the value in lowest terms.")
    out("constexpr RationalTextRow kRationalTexts[] = {")
    rows = [(-3, 4, 10), (5, 1, 10), (255, 16, 16), (2, 4, 10), (0, 7, 10), (6, -4, 10), (1, 0, 10), (-5, 0, 10),
            (-I64, 1, 2), (-I64, I64 - 1, 2), (-(I64 - 1), I64 - 1, 2), (I64 - 1, I64 - 2, 2), (-I64, I64 - 1, 16),
            (I64 - 1, I64 - 2, 3), (1, -I64, 10), (-I64, -1, 10), (123456789, 1000, 7)]
    for _ in range(12):
        rows.append((rng.randrange(-I64, I64), rng.randrange(1, I64), rng.choice([2, 3, 8, 10, 16])))
    for num, den, radix in rows:
        if den == 0:
            text = "1/0" if num >= 0 else "-1/0"
        else:
            q = Fraction(num, den)
            if not fits(q):
                text = "1/0" if q > 0 else "-1/0"
            else:
                text = digit_text(q.numerator, radix)
                if q.denominator != 1:
                    text += "/" + digit_text(q.denominator, radix)
        out("    {%s, %s, %d, \"%s\"}," % (i(num), i(den), radix, text))
    out("};")


def digits():
    out("// n, radix, number of digits, digit sum and product, reversed and complemented digits")
    out("// (modulo 2^64), digital root.")
    out("constexpr DigitRow kDigits[] = {")
    rows = [(0, 10), (255, 16), (105, 10), (1200, 10), (1221, 10), (9875, 10), (1234, 10), (5, 2), (1, 2),
            (2 ** 64 - 1, 2), (2 ** 64 - 1, 10), (2 ** 64 - 1, 16), (2 ** 64 - 1, 2 ** 64 - 1), (12345, 2 ** 63),
            (10 ** 19, 10), (987654321, 3)]
    for _ in range(12):
        rows.append((rng.randrange(U64), rng.choice([2, 3, 7, 10, 16, 36, 1000, 2 ** 32 + 3])))
    for n, radix in rows:
        ds = []
        m = n
        while m:
            ds.append(m % radix)
            m //= radix
        product = 1
        for d in ds:
            product *= d
        reverse = 0
        for d in ds:
            reverse = reverse * radix + d
        complement = sum((radix - 1 - d) * radix ** j for j, d in enumerate(ds))
        root = 0 if n == 0 else (n - 1) % (radix - 1) + 1
        out("    {%s, %s, %d, %s, %s, %s, %s, %s}," % (u(n), u(radix), len(ds), u(sum(ds)), u(product % U64),
                                                  u(reverse % U64), u(complement % U64), u(root)))
    out("};")


def main():
    out("// Generated by tests/reference/integer_reference.py (SymPy %s, Python %d.%d)." % (
        sympy.__version__, sys.version_info[0], sys.version_info[1]))
    number_theory()
    primes_pi()
    modular()
    powers()
    sequences()
    binomials()
    pochhammer()
    stirlings()
    legendre()
    permutations()
    rationals()
    rational_texts()
    digits()


if __name__ == "__main__":
    main()
