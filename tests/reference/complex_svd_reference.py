#!/usr/bin/env python3
"""Singular values of complex test matrices from LAPACK zgesvd (through SciPy) for the complex
SVD tests:

    /usr/bin/python3 tests/reference/complex_svd_reference.py > tests/complex/complex_svd_reference.inc

The matrices come from the 64-bit linear congruential generator that the C++ test implements
identically (tests/realarray/lcg.h), built with the same operations in the same order (complex
products as (ac - bd, ad + bc), sums from 0 in ascending index, scalings by powers of 2), so
only the singular values need to be stored.
"""
import sys

import scipy
import scipy.linalg

from lcg import graded_matrix, hadamard_matrix, low_rank_matrix, random_matrix
from reference_tables import c_array, header


def scaled_matrix(rows, cols, seed, power):
    return random_matrix(rows, cols, seed, complex) * 2.0 ** power


def with_zero_column(rows, cols, seed, column):
    a = random_matrix(rows, cols, seed, complex)
    a[:, column] = 0
    return a


# name, matrix; the C++ test rebuilds each matrix from the same recipe.
CASES = [
    ("Random8x8", random_matrix(8, 8, 41, complex)),
    ("Random30x20", random_matrix(30, 20, 42, complex)),
    ("Random20x30", random_matrix(20, 30, 43, complex)),
    ("Random60x60", random_matrix(60, 60, 44, complex)),
    ("Random1x6", random_matrix(1, 6, 45, complex)),
    ("Random6x1", random_matrix(6, 1, 46, complex)),
    ("Random5x40", random_matrix(5, 40, 47, complex)),
    ("Graded24x16", graded_matrix(24, 16, 48, complex)),
    ("Graded16x24", graded_matrix(16, 24, 49, complex)),
    ("LowRank30x20", low_rank_matrix(30, 20, 6, 50, complex)),
    ("LowRank20x30", low_rank_matrix(20, 30, 5, 52, complex)),
    ("Hadamard32", hadamard_matrix(32, [1.0], complex)),
    ("Hadamard32Phased", hadamard_matrix(32, [complex(0.6, 0.8), complex(0, -1), 2.0, complex(-1.2, 1.6)], complex)),
    ("Tiny12x9", scaled_matrix(12, 9, 54, -600)),
    ("Huge12x9", scaled_matrix(12, 9, 55, 600)),
    ("ZeroColumn10x7", with_zero_column(10, 7, 56, 3)),
]


def main():
    out = sys.stdout
    out.write(header("complex_svd_reference.py", "SciPy %s: LAPACK zgesvd" % scipy.__version__, do_not_edit=False))
    out.write("// Singular values of the generated test matrices, largest first, one table per case.\n")
    for name, a in CASES:
        s = scipy.linalg.svd(a, compute_uv=False, lapack_driver="gesvd")
        out.write(c_array("kComplexSingularValues" + name, s))


if __name__ == "__main__":
    main()
