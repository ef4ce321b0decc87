#!/usr/bin/env python3
"""Line lists of coupled spin systems, from the Hamiltonian of the whole system.

Every spin of every group is a spin of its own here: the Hamiltonian is built in the full
product space (2I + 1 levels per spin) from total group operators,

    H = sum_g [nu_g Fz_g + (q_g + 1.5 D_gg) Fz_g^2]
        + sum_{g<h} [(J_gh + 2 D_gh) Fz_g Fz_h + (J_gh - D_gh) / 2 (F+_g F-_h + F-_g F+_h)]
        + J_in sum over pairs inside a group of I_i . I_j    (invisible for equivalent spins)

and diagonalised as one dense matrix. A line joins eigenstates a and b with the amplitude
<b| sum_i I+_i |a>; its intensity is |amplitude|^2 * 2 / (number of states) * scale, its
frequency E_b - E_a. Lines closer than 1e-8 are merged (degenerate states); lines of at least
1e-8 are written, and the script checks that they lie at least 1e-7 apart, so that the C++
test merges them the same way. The test finds every line written among its own, and each of its
lines above 1e-7 among those written. For the systems of eight spins, with thousands of lines,
only the strongest are written, and the test compares its own strongest with them.

The small classic systems (AX2, AB2, A2B2) are diagonalised with mpmath at 40 digits; the larger
ones (up to 8 spins) with NumPy's dense symmetric eigen-solver.

    /usr/bin/python3 tests/reference/spin_spectra_reference.py > tests/spinsim/spin_spectra_reference.inc
"""
import itertools
import sys

import mpmath
import numpy as np

INSIDE_COUPLING = 3.3  # coupling between the spins of one group: it must not show
MERGE = 1e-8  # lines closer than this are one line
CUT = 1e-8    # weaker lines are not written
GAP = 1e-7    # the lines written lie at least this far apart


class System:
    def __init__(self, name, groups, pairs, scale=1.0, precise=False, strongest=0):
        self.name = name
        self.strongest = strongest  # write only that many of the strongest lines (0: all)
        self.groups = groups  # (n, 2I, shift, quadratic, self second coupling)
        self.pairs = pairs    # (i, j, J, D)
        self.scale = scale
        self.precise = precise


SYSTEMS = [
    System("AX2", [(1, 1, 10.0, 0, 0), (2, 1, 110.0, 0, 0)], [(1, 0, 7.0, 0)], precise=True),
    System("AB2", [(1, 1, 10.0, 0, 0), (2, 1, 21.0, 0, 0)], [(1, 0, 7.0, 0)], precise=True),
    System("A2B2", [(2, 1, -4.0, 0, 0), (2, 1, 8.0, 0, 0)], [(1, 0, 8.0, 0)], precise=True),
    System("ABCD", [(1, 1, 0.0, 0, 0), (1, 1, 6.5, 0, 0), (1, 1, 13.1, 0, 0), (1, 1, 17.9, 0, 0)],
           [(1, 0, 7.2, 0), (2, 0, -1.3, 0), (2, 1, 8.4, 0), (3, 0, 0.6, 0), (3, 1, 2.1, 0), (3, 2, 6.6, 0)]),
    System("A3B2C", [(3, 1, 10.0, 0, 0), (2, 1, 25.0, 0, 0), (1, 1, 31.0, 0, 0)],
           [(1, 0, 7.0, 0), (2, 0, 0.8, 0), (2, 1, 3.1, 0)], scale=2.5),
    System("A3B2C2X", [(3, 1, 2.0, 0, 0), (2, 1, 9.5, 0, 0), (2, 1, 14.0, 0, 0), (1, 1, 40.0, 0, 0)],
           [(1, 0, 7.0, 0), (2, 0, 0.6, 0), (2, 1, 5.5, 0), (3, 0, 1.2, 0), (3, 1, -2.4, 0), (3, 2, 8.0, 0)],
           strongest=150),
    System("Eight", [(1, 1, 3.0 * k + 1.1 * (k % 3), 0, 0) for k in range(8)],
           [(i, j, 4.0 + 0.37 * i - 0.53 * j + 0.11 * i * j, 0) for i in range(8) for j in range(i) if (i + j) % 3 != 1],
           strongest=150),
    System("SpinOne", [(1, 2, 5.0, 0.7, 0), (1, 2, 12.0, -0.4, 0), (1, 1, 20.0, 0, 0), (1, 1, 26.0, 0, 0)],
           [(1, 0, 3.0, 0), (2, 0, 2.2, 0), (3, 1, -1.7, 0), (3, 2, 6.0, 0), (2, 1, 0.9, 0)]),
    System("Dipolar", [(2, 1, 0.0, 0, 1.9), (1, 2, 15.0, 0.3, -0.8), (1, 1, 22.0, 0, 0)],
           [(1, 0, 2.0, 1.1), (2, 0, 5.0, -0.6), (2, 1, 0.0, 0.9)]),
    System("D2A2X", [(2, 2, 4.0, 0, 0), (2, 1, 11.0, 0, 0), (1, 1, 30.0, 0, 0)],
           [(1, 0, 1.6, 0), (2, 1, 6.5, 0), (2, 0, 0.4, 0)]),
]


def spin_matrices(twice, precise):
    """Iz and I+ of one spin of spin twice/2 in the level basis k = 0 .. 2I (m = k - I)."""
    levels = twice + 1
    z = mpmath.zeros(levels, levels) if precise else np.zeros((levels, levels))
    plus = mpmath.zeros(levels, levels) if precise else np.zeros((levels, levels))
    for k in range(levels):
        z[k, k] = (mpmath.mpf(k) - mpmath.mpf(twice) / 2) if precise else k - twice / 2.0
        if k + 1 < levels:
            value = (k + 1) * (twice - k)
            plus[k + 1, k] = mpmath.sqrt(value) if precise else np.sqrt(value)
    return z, plus


class Backend:
    """Matrix operations in NumPy (float64) or mpmath (40 digits)."""

    def __init__(self, precise):
        self.precise = precise

    def zeros(self, r, c):
        return mpmath.zeros(r, c) if self.precise else np.zeros((r, c))

    def eye(self, n):
        return mpmath.eye(n) if self.precise else np.eye(n)

    def kron(self, a, b):
        if not self.precise:
            return np.kron(a, b)
        out = mpmath.zeros(a.rows * b.rows, a.cols * b.cols)
        for i in range(a.rows):
            for j in range(a.cols):
                if a[i, j] == 0:
                    continue
                for k in range(b.rows):
                    for l in range(b.cols):
                        out[i * b.rows + k, j * b.cols + l] = a[i, j] * b[k, l]
        return out

    def transpose(self, a):
        return a.T

    def mul(self, a, b):
        """The matrix product (mpmath's * is one, NumPy's is element-wise)."""
        return a * b if self.precise else a @ b


def operators(system, backend):
    """Iz and I+ of every spin, embedded in the product space, with the spins' groups."""
    spins = []
    for g, (n, twice, _, _, _) in enumerate(system.groups):
        spins += [(g, twice)] * n
    single = [spin_matrices(twice, backend.precise) for _, twice in spins]
    dims = [twice + 1 for _, twice in spins]
    total = int(np.prod(dims))
    embedded = []
    for s, (z, p) in enumerate(single):
        ops = []
        for m in (z, p):
            out = backend.eye(1)
            for t in range(len(spins)):
                out = backend.kron(out, m if t == s else backend.eye(dims[t]))
            ops.append(out)
        embedded.append(tuple(ops))
    return spins, embedded, total


def hamiltonian(system, backend):
    spins, ops, total = operators(system, backend)
    members = [[s for s, (g, _) in enumerate(spins) if g == group] for group in range(len(system.groups))]

    def group_sum(g, which):
        out = backend.zeros(total, total)
        for s in members[g]:
            out = out + ops[s][which]
        return out

    fz = [group_sum(g, 0) for g in range(len(system.groups))]
    fp = [group_sum(g, 1) for g in range(len(system.groups))]
    fm = [backend.transpose(m) for m in fp]
    h = backend.zeros(total, total)
    for g, (n, twice, shift, quadratic, second) in enumerate(system.groups):
        h = h + fz[g] * shift + backend.mul(fz[g], fz[g]) * (quadratic + 1.5 * second)
        for a, b in itertools.combinations(members[g], 2):
            za, pa = ops[a]
            zb, pb = ops[b]
            flip = backend.mul(pa, backend.transpose(pb)) + backend.mul(backend.transpose(pa), pb)
            h = h + (backend.mul(za, zb) + flip * 0.5) * INSIDE_COUPLING
    for i, j, coupling, second in system.pairs:
        h = h + backend.mul(fz[i], fz[j]) * (coupling + 2 * second)
        h = h + (backend.mul(fp[i], fm[j]) + backend.mul(fm[i], fp[j])) * ((coupling - second) / 2)
    raising = backend.zeros(total, total)
    for g in range(len(system.groups)):
        raising = raising + fp[g]
    return h, raising, total


def lines_of(system):
    backend = Backend(system.precise)
    h, raising, total = hamiltonian(system, backend)
    weight = 2.0 / total * system.scale
    if system.precise:
        mpmath.mp.dps = 40
        values, vectors = mpmath.eigsy(h)
        amplitude = vectors.T * raising * vectors
        energies = [values[i] for i in range(total)]
        raw = []
        for a in range(total):
            for b in range(total):
                x = amplitude[b, a]
                if abs(x) > mpmath.mpf(10) ** -30:
                    raw.append((float(energies[b] - energies[a]), float(x * x) * weight))
    else:
        values, vectors = np.linalg.eigh(h)
        amplitude = vectors.T @ raising @ vectors
        raw = []
        for a in range(total):
            for b in range(total):
                x = amplitude[b, a]
                if abs(x) > 1e-12:
                    raw.append((values[b] - values[a], x * x * weight))
    # Sum rule: every spin of spin I contributes (4/3) I (I + 1) to the total intensity.
    expected_total = system.scale * sum(n * (4.0 / 3.0) * (t / 2.0) * (t / 2.0 + 1) for n, t, _, _, _ in system.groups)
    total_intensity = sum(i for _, i in raw)
    if abs(total_intensity - expected_total) > 1e-9 * expected_total:
        raise SystemExit("%s: total intensity %r, expected %r" % (system.name, total_intensity, expected_total))
    raw.sort()
    merged = []
    for f, i in raw:
        if merged and f - merged[-1][2] <= MERGE:
            merged[-1][1] += i
            merged[-1][2] = f
            if i > merged[-1][3]:
                merged[-1][0] = f
                merged[-1][3] = i
        else:
            merged.append([f, i, f, i])  # frequency of the strongest, sum, last frequency, strongest
    kept = [(f, i) for f, i, _, _ in merged if i >= CUT]
    if system.strongest:
        by_intensity = sorted(kept, key=lambda line: -line[1])
        last, first_left_out = by_intensity[system.strongest - 1][1], by_intensity[system.strongest][1]
        if last - first_left_out < 1e-6 * last:
            raise SystemExit("%s: the strongest lines are not told apart from the next" % system.name)
        kept = sorted(by_intensity[:system.strongest])
    for (f1, _), (f2, _) in zip(kept, kept[1:]):
        if f2 - f1 < GAP:
            raise SystemExit("%s: lines at %r and %r are too close to be told apart" % (system.name, f1, f2))
    return kept


def main():
    out = sys.stdout
    out.write("// Generated by tests/reference/spin_spectra_reference.py (NumPy %s, mpmath %s): lines of\n"
              "// coupled spin systems from the dense Hamiltonian of all their spins, merged by frequency.\n"
              % (np.__version__, mpmath.__version__))
    out.write("const SpinReferenceCase kSpinReferenceCases[] = {\n")
    for system in SYSTEMS:
        lines = lines_of(system)
        out.write("    {\"%s\",\n     %r, %d,\n     {" % (system.name, system.scale, system.strongest))
        out.write(", ".join("{%d, %d, %r, %r, %r}" % g for g in system.groups))
        out.write("},\n     {")
        out.write(", ".join("{%d, %d, %r, %r}" % p for p in system.pairs))
        out.write("},\n     {\n")
        for f, i in lines:
            out.write("         {%.17g, %.17g},\n" % (f, i))
        out.write("     }},\n")
    out.write("};\n")


if __name__ == "__main__":
    main()
