#pragma once

// Two-lane (SSE2) forms of the FastMath functions and the small vector helpers the
// stages share. Each lane computes what the scalar function computes, operation for
// operation (IEEE operations round the same in either form), so a lane gives the
// scalar result bit for bit.
//
// std::min (x, c) is (c < x) ? c : x, which is minpd (c, x); std::max (x, c) is
// (x < c) ? c : x, which is maxpd (c, x); clampValue (v, lo, hi) with lo <= hi is
// maxpd (lo, minpd (hi, v)).
#if defined(__SSE2__)
 #include <emmintrin.h>

namespace orvane::circuits::sse2
{
inline __m128d select (__m128d mask, __m128d ifTrue, __m128d ifFalse) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, ifTrue), _mm_andnot_pd (mask, ifFalse));
}

inline __m128d clamp (__m128d v, __m128d lo, __m128d hi) noexcept { return _mm_max_pd (lo, _mm_min_pd (hi, v)); }

inline __m128d clamp (__m128d v, double lo, double hi) noexcept { return clamp (v, _mm_set1_pd (lo), _mm_set1_pd (hi)); }

inline __m128d abs (__m128d v) noexcept
{
    return _mm_and_pd (v, _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL)));
}

inline __m128d signBit (__m128d v) noexcept
{
    return _mm_and_pd (v, _mm_castsi128_pd (_mm_set1_epi64x (static_cast<long long> (0x8000000000000000ULL))));
}

inline __m128d negate (__m128d v) noexcept { return _mm_xor_pd (v, _mm_set1_pd (-0.0)); }

// fastExp for arguments inside its polynomial range (|x| < 700).
inline __m128d exp (__m128d x) noexcept
{
    const __m128d shift = _mm_set1_pd (6755399441055744.0);
    const __m128d shifted = _mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (1.4426950408889634)), shift);
    const __m128d n = _mm_sub_pd (shifted, shift);
    const __m128d r = _mm_sub_pd (x, _mm_mul_pd (n, _mm_set1_pd (0.6931471805599453)));
    const __m128d r2 = _mm_mul_pd (r, r);
    const __m128d high = _mm_add_pd (_mm_set1_pd (1.0 / 24.0), _mm_mul_pd (r, _mm_set1_pd (1.0 / 120.0)));
    const __m128d low = _mm_add_pd (_mm_set1_pd (0.5), _mm_mul_pd (r, _mm_set1_pd (1.0 / 6.0)));
    const __m128d p = _mm_add_pd (_mm_add_pd (_mm_set1_pd (1.0), r), _mm_mul_pd (r2, _mm_add_pd (low, _mm_mul_pd (r2, high))));
    // n as an integer is the difference of the shifted bit patterns
    const __m128i integer = _mm_sub_epi64 (_mm_castpd_si128 (shifted), _mm_castpd_si128 (shift));
    return _mm_castsi128_pd (_mm_add_epi64 (_mm_castpd_si128 (p), _mm_slli_epi64 (integer, 52)));
}

// fastLog for positive normal arguments.
inline __m128d log (__m128d x) noexcept
{
    const __m128i bits = _mm_castpd_si128 (x);
    const __m128i biased = _mm_srli_epi64 (bits, 52); // the sign bit is clear
    const __m128d exponent = _mm_sub_pd (_mm_cvtepi32_pd (_mm_shuffle_epi32 (biased, _MM_SHUFFLE (3, 1, 2, 0))), _mm_set1_pd (1023.0));
    const __m128i mantissa = _mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi64x (0x000fffffffffffffLL)),
                                           _mm_set1_epi64x (0x3ff0000000000000LL));
    __m128d m = _mm_castsi128_pd (mantissa);
    const __m128d upper = _mm_cmpge_pd (m, _mm_set1_pd (1.4142135623730951));
    m = select (upper, _mm_mul_pd (m, _mm_set1_pd (0.5)), m);
    const __m128d e = _mm_add_pd (exponent, _mm_and_pd (upper, _mm_set1_pd (1.0)));

    const __m128d one = _mm_set1_pd (1.0);
    const __m128d s = _mm_div_pd (_mm_sub_pd (m, one), _mm_add_pd (m, one));
    const __m128d s2 = _mm_mul_pd (s, s);
    __m128d series = _mm_add_pd (_mm_set1_pd (1.0 / 9.0), _mm_mul_pd (s2, _mm_set1_pd (1.0 / 11.0)));
    series = _mm_add_pd (_mm_set1_pd (1.0 / 7.0), _mm_mul_pd (s2, series));
    series = _mm_add_pd (_mm_set1_pd (1.0 / 5.0), _mm_mul_pd (s2, series));
    series = _mm_add_pd (_mm_set1_pd (1.0 / 3.0), _mm_mul_pd (s2, series));
    series = _mm_add_pd (one, _mm_mul_pd (s2, series));
    return _mm_add_pd (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (2.0), s), series), _mm_mul_pd (e, _mm_set1_pd (0.6931471805599453)));
}

inline __m128d pair (double first, double second) noexcept { return _mm_set_pd (second, first); }

inline void split (__m128d v, double& first, double& second) noexcept
{
    alignas (16) double lanes[2];
    _mm_store_pd (lanes, v);
    first = lanes[0];
    second = lanes[1];
}
} // namespace orvane::circuits::sse2
#endif
