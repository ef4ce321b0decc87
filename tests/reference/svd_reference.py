#!/usr/bin/env python3
"""Singular values and least-squares solutions from LAPACK (through NumPy) for the SVD tests.

The test matrices come from a 64-bit linear congruential generator that the C++ test
implements identically, built with the same operations in the same order, so only the
results need to be stored; the ill-conditioned systems are written out whole. Writes a C++
include:

    /usr/bin/python3 tests/reference/svd_reference.py > tests/realarray/svd_reference.inc
"""
import math
import sys

import numpy

from lcg import Lcg, graded_matrix, hadamard_matrix, low_rank_matrix, random_matrix
from reference_tables import c_array, header


# name, rows, cols, matrix; the C++ test rebuilds each matrix from the same recipe.
SVD_CASES = [
    ("Random8x8", random_matrix(8, 8, 11)),
    ("Random40x25", random_matrix(40, 25, 12)),
    ("Random25x40", random_matrix(25, 40, 13)),
    ("Random100x100", random_matrix(100, 100, 14)),
    ("Random1x7", random_matrix(1, 7, 15)),
    ("Random7x1", random_matrix(7, 1, 16)),
    ("Random16x200", random_matrix(16, 200, 17)),
    ("Graded30x20", graded_matrix(30, 20, 18)),
    ("Graded20x30", graded_matrix(20, 30, 19)),
    ("LowRank40x30", low_rank_matrix(40, 30, 10, 20)),
    ("LowRank30x40", low_rank_matrix(30, 40, 7, 22)),
    ("Hadamard64", hadamard_matrix(64, [1.0])),
    ("Hadamard32Scaled", hadamard_matrix(32, [3.0, 3.0, 1.0, -1.0])),
]


def laplace_kernel(times, rates):
    """K(i, j) = exp(-t_i r_j) with the C library's exp, the kernel of an inverse Laplace
    transform: severely ill-conditioned."""
    return numpy.array([[math.exp(-t * r) for r in rates] for t in times])


def hilbert(rows, cols):
    return numpy.array([[1.0 / (i + j + 1) for j in range(cols)] for i in range(rows)])


def lstsq_cases():
    cases = []
    times = [0.01 * 1.15 ** i for i in range(48)]
    rates = [0.05 * 1.4 ** j for j in range(20)]
    k = laplace_kernel(times, rates)
    truth = numpy.array([math.exp(-0.5 * ((j - 8.0) / 2.0) ** 2) for j in range(20)])
    b = k @ truth
    lcg = Lcg(31)
    noisy = b + numpy.array([1e-6 * lcg.next() for _ in range(len(b))])
    cases.append(("Laplace48x20CutE6", k, noisy, 1e-6))
    cases.append(("Laplace48x20CutE10", k, noisy, 1e-10))
    h = hilbert(12, 9)
    cases.append(("Hilbert12x9CutE13", h, h @ numpy.ones(9), 1e-13))
    cases.append(("Hilbert12x9CutE6", h, h @ numpy.ones(9), 1e-6))
    h = hilbert(6, 10)  # more unknowns than equations: the minimum-norm solution
    cases.append(("Hilbert6x10CutE12", h, numpy.arange(1.0, 7.0), 1e-12))
    return cases


def main():
    out = sys.stdout
    out.write(header("svd_reference.py", "NumPy %s: LAPACK dgesdd and lstsq" % numpy.__version__, do_not_edit=False))
    out.write("// Singular values of the generated test matrices, largest first, one table per case.\n")
    for name, a in SVD_CASES:
        s = numpy.linalg.svd(a, compute_uv=False)
        out.write(c_array("kSingularValues" + name, s))
    out.write("\n// Ill-conditioned systems A x = b (A column-major) with the least-squares solution that\n")
    out.write("// lstsq gives when singular values below cut times the largest count as zero.\n")
    out.write("// tol is the relative accuracy the problem allows: 64 eps times the ratio of the largest\n")
    out.write("// singular value to the smallest one kept.\n")
    out.write("struct LstsqCase {\n  const char* name;\n  unsigned rows, cols;\n  double cut, tol;\n"
              "  const double* a;\n  const double* b;\n  const double* x;\n};\n")
    entries = []
    for name, a, b, cut in lstsq_cases():
        x = numpy.linalg.lstsq(a, b, rcond=cut)[0]
        s = numpy.linalg.svd(a, compute_uv=False)
        tol = 64 * 2.0 ** -52 * s[0] / min(v for v in s if v > cut * s[0])
        out.write(c_array("kLstsqA" + name, a.flatten(order="F")))
        out.write(c_array("kLstsqB" + name, b))
        out.write(c_array("kLstsqX" + name, x))
        entries.append('    {"%s", %d, %d, %r, %.3g, kLstsqA%s, kLstsqB%s, kLstsqX%s},'
                       % (name, a.shape[0], a.shape[1], cut, tol, name, name, name))
    out.write("constexpr LstsqCase kLstsqCases[] = {\n%s\n};\n" % "\n".join(entries))


if __name__ == "__main__":
    main()
