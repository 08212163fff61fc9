#pragma once

namespace orvane::circuits::eqcore
{
// One band of a trapezoidal (zero-delay-feedback) state-variable filter for one
// channel: low shelf, bell or high shelf. The output is a mix of the input and the
// band-pass and low-pass states, so 0 dB gain gives an exact pass-through.
class TrapezoidalSvf
{
public:
    enum Type : int
    {
        lowShelf = 0,
        bell = 1,
        highShelf = 2
    };

    static constexpr double kMinSampleRate = 1000.0;
    static constexpr double kMinFrequencyHz = 10.0;
    static constexpr double kMaxFrequencyRatio = 0.45; // of the sample rate
    static constexpr double kMaxGainDb = 24.0;
    static constexpr double kMinQ = 0.1;
    static constexpr double kMaxQ = 10.0;

    TrapezoidalSvf() noexcept
    {
        updateGainTerms();
        updateCoefficients();
    }
    explicit TrapezoidalSvf (int type) noexcept;

    void setSampleRate (double sampleRate) noexcept;
    void setType (int type) noexcept;
    void setFrequency (double hz) noexcept;
    void setGain (double dB) noexcept;
    void setQ (double q) noexcept;
    // Sets all three at once with a single coefficient update.
    void setParameters (double hz, double dB, double q) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getType() const noexcept { return type; }
    double getFrequency() const noexcept { return frequency; }
    double getGain() const noexcept { return gainDb; }
    double getQ() const noexcept { return q; }

    void reset() noexcept
    {
        ic1 = 0.0;
        ic2 = 0.0;
    }

    double processSample (double x) noexcept
    {
        const double u = x - ic2;
        const double bp = a1 * ic1 + a2 * u;
        const double lp = ic2 + a2 * ic1 + a3 * u;
        ic1 = 2.0 * bp - ic1;
        ic2 = 2.0 * lp - ic2;
        return m0 * x + m1 * bp + m2 * lp;
    }

private:
    double limitFrequency (double hz) const noexcept;
    void updateGainTerms() noexcept;
    void updateCoefficients() noexcept;

    double sampleRate = 48000.0;
    int type = bell;
    double frequency = 1000.0;
    double gainDb = 0.0;
    double q = 0.707;
    double amplitude = 1.0; // 10^(gain/40)
    double sqrtAmplitude = 1.0;

    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double m0 = 1.0, m1 = 0.0, m2 = 0.0;
    double ic1 = 0.0, ic2 = 0.0;
};
} // namespace orvane::circuits::eqcore
