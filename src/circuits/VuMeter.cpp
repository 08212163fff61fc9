#include "VuMeter.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
double VuMeter::solveRiseTime()
{
    // Remaining error of the step response in normalised time tau = wd·t is
    // A·exp(-alpha·tau)·sin(tau + phi); find where it first drops to 1 %.
    const double root = std::sqrt (1.0 - kDamping * kDamping);
    const double alpha = kDamping / root;
    const double amplitude = 1.0 / root;
    const double phi = std::acos (kDamping);

    double tau = 2.0;
    for (int i = 0; i < 60; ++i)
    {
        const double f = amplitude * std::exp (-alpha * tau);
        const double h = f * (std::cos (tau + phi) - alpha * std::sin (tau + phi));
        if (std::abs (h) < 1e-12)
            break;
        const double step = (f * std::sin (tau + phi) - 0.01) / h;
        tau -= step;
        if (std::abs (step) < 1e-9)
            break;
    }
    return tau;
}

void VuMeter::prepare (double sampleRate)
{
    const double fs = sampleRate < 1.0 ? 48000.0 : sampleRate;

    // Input low-pass: second-order Butterworth by the bilinear transform.
    inputCutoffHz = std::min (0.45 * fs, 33900.0);
    const double w = std::tan (3.141592653589793 * inputCutoffHz / fs);
    const double c = w * w;
    const double r = 1.4142135623730951 * w;
    const double den = 1.0 + r + c;
    b0 = b2 = c / den;
    b1 = 2.0 * c / den;
    a1 = (2.0 * c - 2.0) / den;
    a2 = (1.0 - r + c) / den;

    // Ballistics: trapezoidal state-variable low-pass, prewarped natural frequency.
    static const double tau = solveRiseTime();
    const double prewarpScale = 1.0 / (2.0 * kRiseSeconds * std::sqrt (1.0 - kDamping * kDamping));
    g = std::tan (tau * prewarpScale / fs);
    k = 2.0 * kDamping;
    d = 1.0 + g * (g + k);

    referenceLevel = kReferenceLevel;
    ceilingLevel = kCeilingLevel;
    reset();
}

void VuMeter::reset()
{
    x1 = x2 = y1 = y2 = 0.0;
    s1 = s2 = 0.0;
    reading = 0.0;
}

double VuMeter::processSample (double x)
{
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;

    // Rectified average of a sine equals its RMS after this scaling.
    const double u = std::abs (y) * 1.1107207345395915;

    const double hp = (u - (g + k) * s1 - s2) / d;
    const double bp = g * hp + s1;
    const double lp = g * bp + s2;
    s1 = 2.0 * bp - s1;
    s2 = 2.0 * lp - s2;

    reading = std::min (lp, ceilingLevel) / referenceLevel;
    return lp / referenceLevel;
}

double VuMeter::getLevelDb() const
{
    return reading > 1e-10 ? std::log (reading) * 8.685889638065037 : -60.0;
}
} // namespace orvane::circuits
