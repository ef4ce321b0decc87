"""The 64-bit linear congruential generator that the reference scripts share with the C++
tests (tests/realarray/lcg.h): the same seed gives the same values in both. Beside it, the
test matrices the SVD tests build from it, with the same operations in the same order."""

MASK = (1 << 64) - 1


class Lcg:
    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        """A value in [-1, 1): 53 high bits of the state, exact in binary64."""
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & MASK
        return (self.state >> 11) * 2.0 ** -53 * 2.0 - 1.0


# NumPy is imported by the matrix recipes alone, so that the scripts that need only the
# generator run under an interpreter without it.

def random_matrix(rows, cols, seed, dtype=float):
    """Column-major fill of doubles (dtype float) or complex doubles (dtype complex): element
    (i, j) is drawn j * rows + i-th; a complex element draws its real part, then its imaginary
    part."""
    import numpy
    lcg = Lcg(seed)
    a = numpy.zeros((rows, cols), dtype=dtype)
    for j in range(cols):
        for i in range(rows):
            a[i, j] = complex(lcg.next(), lcg.next()) if dtype is complex else lcg.next()
    return a


def graded_matrix(rows, cols, seed, dtype=float):
    """Random entries, column j scaled by 2^(-4j): column norms over some 20 decades."""
    a = random_matrix(rows, cols, seed, dtype)
    for j in range(cols):
        a[:, j] *= 2.0 ** (-4 * j)
    return a


def low_rank_matrix(rows, cols, rank, seed, dtype=float):
    """The product of a rows x rank and a rank x cols random matrix, each element summed
    over ascending inner index from 0 (complex products as (ac - bd, ad + bc))."""
    import numpy
    left = random_matrix(rows, rank, seed, dtype)
    right = random_matrix(rank, cols, seed + 1, dtype)
    a = numpy.zeros((rows, cols), dtype=dtype)
    for i in range(rows):
        for j in range(cols):
            s = dtype(0)
            for k in range(rank):
                s += dtype(left[i, k]) * dtype(right[k, j])
            a[i, j] = s
    return a


def hadamard_matrix(n, scales, dtype=float):
    """Sylvester's Hadamard matrix of order n with column j multiplied by scales[j % len]:
    the singular values are sqrt(n) |scale|, each repeated."""
    import numpy
    h = numpy.ones((1, 1))
    while h.shape[0] < n:
        h = numpy.block([[h, h], [h, -h]])
    h = h.astype(dtype)
    for j in range(n):
        h[:, j] *= scales[j % len(scales)]
    return h
