"""The 64-bit linear congruential generator that the reference scripts share with the C++
tests (tests/realarray/lcg.h): the same seed gives the same values in both."""

MASK = (1 << 64) - 1


class Lcg:
    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        """A value in [-1, 1): 53 high bits of the state, exact in binary64."""
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & MASK
        return (self.state >> 11) * 2.0 ** -53 * 2.0 - 1.0
