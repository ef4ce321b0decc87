#!/usr/bin/env python3
"""Nodes and weights of the n-point Gauss-Legendre rule on [-1, 1], computed with mpmath at
50 digits: each root of P_n (mpmath's legendre) polished by Newton steps with mpmath's
derivative until the step is below 1e-45, the weight 2 / ((1 - x^2) P_n'(x)^2). Writes a
C++ include:

    python3 tests/reference/gauss_legendre_reference.py > tests/realarray/gauss_legendre_reference.inc
"""
import sys

import mpmath

from reference_tables import header, long_lit

SIZES = (1, 2, 3, 4, 5, 6, 7, 10, 16, 33, 64)


def rule(n):
    nodes = []
    for i in range(n):
        start = mpmath.cos(mpmath.pi * (i + mpmath.mpf(0.75)) / (n + mpmath.mpf(0.5)))
        x = start
        while True:
            step = mpmath.legendre(n, x) / mpmath.diff(lambda t: mpmath.legendre(n, t), x)
            x -= step
            if abs(step) < mpmath.mpf(10) ** -45:
                break
        nodes.append(-x)
    nodes.sort()
    weights = [2 / ((1 - x * x) * mpmath.diff(lambda t: mpmath.legendre(n, t), x) ** 2) for x in nodes]
    return nodes, weights


def main():
    mpmath.mp.dps = 50
    out = sys.stdout
    out.write(header("gauss_legendre_reference.py", "mpmath %s, 50 digits" % mpmath.__version__, do_not_edit=False))
    out.write("// Ascending nodes on [-1, 1] and their weights, node i then weight i.\n")
    for n in SIZES:
        nodes, weights = rule(n)
        out.write("constexpr double kGaussLegendre%d[%d][2] = {\n" % (n, n))
        for x, w in zip(nodes, weights):
            out.write("    {%s, %s},\n" % (long_lit(x + 0 if abs(x) > mpmath.mpf(10) ** -40 else 0), long_lit(w)))
        out.write("};\n")


if __name__ == "__main__":
    main()
