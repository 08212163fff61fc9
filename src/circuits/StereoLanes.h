#pragma once

// Both channels of a stage in one SSE2 register of two doubles: lane 0 is the left
// channel, lane 1 the right. A mono stream runs its one channel in lane 0 and leaves
// whatever lane 1 computes unused.
//
// The helpers compute what the scalar code computes, operation for operation (IEEE
// operations round the same in either form), so a lane gives the scalar result bit for
// bit. std::min (x, c) is (c < x) ? c : x, which is xsimd::min (c, x) on SSE2; the
// helpers below keep that order so the swap cannot be forgotten.
#include <xsimd/xsimd.hpp>

#include <cstdint>

namespace orvane::circuits::lanes
{
using Pair = xsimd::batch<double, xsimd::sse2>;
using Mask = xsimd::batch_bool<double, xsimd::sse2>;

inline Pair pair (double left, double right) noexcept { return Pair { left, right }; }

inline void split (const Pair& v, double& left, double& right) noexcept
{
    alignas (16) double lanes[2];
    v.store_aligned (lanes);
    left = lanes[0];
    right = lanes[1];
}

inline double left (const Pair& v) noexcept { return _mm_cvtsd_f64 (v); }

// std::min (x, c) and std::max (x, c) in each lane, NaN handling included.
inline Pair min (const Pair& x, const Pair& c) noexcept { return xsimd::min (c, x); }
inline Pair max (const Pair& x, const Pair& c) noexcept { return xsimd::max (c, x); }

// clampValue (v, lo, hi) with lo <= hi.
inline Pair clamp (const Pair& v, const Pair& lo, const Pair& hi) noexcept { return xsimd::max (lo, xsimd::min (hi, v)); }

inline Pair select (const Mask& m, const Pair& ifTrue, const Pair& ifFalse) noexcept { return xsimd::select (m, ifTrue, ifFalse); }

// x > 0 ? a : (x < 0 ? b : c), as the scalar ternaries choose.
inline Pair bySign (const Pair& x, const Pair& positive, const Pair& negative, const Pair& zero) noexcept
{
    return select (x > Pair (0.0), positive, select (x < Pair (0.0), negative, zero));
}

inline bool any (const Mask& m) noexcept { return xsimd::any (m); }
inline bool all (const Mask& m) noexcept { return xsimd::all (m); }

// fastExp for arguments inside its polynomial range (|x| < 700): the same rounding
// to the nearest integer, polynomial and exponent addition.
inline Pair exp (const Pair& x) noexcept
{
    using Bits = xsimd::batch<std::int64_t, xsimd::sse2>;
    const Pair shift (6755399441055744.0);
    const Pair shifted = x * Pair (1.4426950408889634) + shift;
    const Pair n = shifted - shift;
    const Pair r = x - n * Pair (0.6931471805599453);
    const Pair r2 = r * r;
    const Pair p = (Pair (1.0) + r) + r2 * ((Pair (0.5) + r * Pair (1.0 / 6.0)) + r2 * (Pair (1.0 / 24.0) + r * Pair (1.0 / 120.0)));
    // n as an integer is the difference of the shifted bit patterns
    const Bits integer = xsimd::bitwise_cast<Bits> (shifted) - xsimd::bitwise_cast<Bits> (shift);
    return xsimd::bitwise_cast<Pair> (xsimd::bitwise_cast<Bits> (p) + (integer << 52));
}
} // namespace orvane::circuits::lanes
