// Bessel functions of integer order: J_n of every real argument with its first two
// derivatives, the order-zero modified functions I_0 and K_0 by their power series, and the
// rational approximations of K_0 and K_1 from x = 1 on. Stateless; an argument outside a
// routine's domain gives ___NAN.
#pragma once

#include "runtime/vo_types.h"

// J_n(x) for every real x and every n (J_-n = (-1)^n J_n, J_n(-x) = (-1)^n J_n(x)).
VO_API f64 rBesselJn(f64 x, i64 n);
VO_API f64 rBesselJnD(f64 x, i64 n);
VO_API f64 rBesselJnD2(f64 x, i64 n);
// I_0(x) for x >= 0 by its power series.
VO_API f64 rBessel_I0(f64 x);
// K_0(x) for x > 0: its power series while that keeps its digits, beyond through K_nu's engine.
VO_API f64 rBesselK0(f64 x);
// K_0(x) and K_1(x) for x >= 1 by rational approximations in 1/x.
VO_API f64 rBesselK0Rat(f64 x);
VO_API f64 rBesselK1Rat(f64 x);
