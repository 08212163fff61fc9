#pragma once

#include "BandCompressor.h"

#include <cstdint>

namespace orvane::circuits
{
class PowerSupplyModel;

// Compressor on the band below the crossover; the rest passes untouched. The engine
// listens through a low-pass at the crossover and its gain change is applied through
// a low shelf there.
class SubCompressor
{
public:
    static const BandCompressor::Config kConfig;

    SubCompressor() : band (kConfig) {}

    void prepare (double sampleRate) { band.prepare (sampleRate); }
    void reset() { band.reset(); }
    void setTolerance (std::uint64_t seed, double amount) { band.setTolerance (seed, amount); }
    void setSupply (PowerSupplyModel* supplyToUse) { band.setSupply (supplyToUse); }
    void setModel (int model) { band.setModel (model); }
    void setThreshold (double dB) { band.setThreshold (dB); }
    void setCrossover (double hz) { band.setCrossover (hz); }
    void setAttack (double ms) { band.setAttack (ms); }
    void setRelease (double ms) { band.setRelease (ms); }
    void setRatio (double ratio) { band.setRatio (ratio); }
    void setMakeup (double dB) { band.setMakeup (dB); }
    void setParallel (double amount) { band.setParallel (amount); }
    void setSoft (bool on) { band.setSoft (on); }
    void setPostCompressor (bool on) { band.setPostCompressor (on); }
    void setLink (bool on) { band.setLink (on); }
    void setNoise (bool on) { band.setNoise (on); }
    void setEnabled (bool enabled) { band.setEnabled (enabled); }
    void setAutoGain (bool on) { band.setAutoGain (on); }
    // Device-age values that reach every engine: hiss scale (e3), rail-sag offset
    // (e12), even-order amount (e13), wobble depth (e14).
    void setAge (double e3, double e12, double e13, double e14) { band.setAge (e3, e12, e13, e14); }
    bool isPostCompressor() const { return band.isPostCompressor(); }

    void processSample (double& left, double& right) { band.processSample (left, right); }

    // Gain reduction of the active model in dB, positive = reduction.
    double gainReductionDb() const { return band.gainReductionDb(); }
    double gainReductionLeftDb() const { return band.gainReductionLeftDb(); }
    double gainReductionRightDb() const { return band.gainReductionRightDb(); }

    BandCompressor& getBand() { return band; }

private:
    BandCompressor band;
};
} // namespace orvane::circuits
