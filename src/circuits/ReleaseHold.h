#pragma once

namespace orvane::circuits
{
// Program-dependent release floor. After a reduction peak, while the reduction
// stays more than a small drop below that peak, the output is held at a floor that
// decays from the peak over the release time; the plain reduction wins whenever it
// is larger. Once the floor has decayed into the plain reduction the hold is spent and
// the peak is taken from the present reduction again. Two circuit variants differ in
// the drop and the decay law.
class ReleaseHold
{
public:
    enum class Variant
    {
        nevy,  // drop 1.5 dB, hyperbolic then exponential decay
        maney, // drop 0.3 dB, slower hyperbola, exponential tail, floor gone after 4 release times
    };

    explicit ReleaseHold (Variant v = Variant::nevy) noexcept : variant (v) {}

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // Keeps the elapsed hold time the same after a rate change.
    void rescaleCounter (double newRateOverOldRate) noexcept { counter *= newRateOverOldRate; }

    void setReleaseMs (double ms) noexcept;

    // x: gain reduction in dB. Returns the reduction with the floor applied.
    double process (double x) noexcept;

    double getPeak() const noexcept { return peak; }
    double getDrop() const noexcept { return variant == Variant::nevy ? kNevyDropDb : kManeyDropDb; }

    static constexpr double kNevyDropDb = 1.5;
    static constexpr double kManeyDropDb = 0.3;
    static constexpr double kRiseMarginDb = 0.01; // a new peak must exceed the old one by this
    static constexpr double kMinPeakDb = 0.1;     // below this there is nothing to hold

private:
    double floorAt (double t) const noexcept;

    Variant variant;
    double sampleRate = 48000.0;
    double releaseMs = 100.0;
    double releaseUnitsPerSample = 1000.0 / (100.0 * 48000.0);
    double peak = 0.0;
    double counter = 0.0; // samples since the release began (fractional after a rescale)
    bool releasing = false;
};
} // namespace orvane::circuits
