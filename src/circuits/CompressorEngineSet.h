#pragma once

#include "AmokCompressorEngine.h"
#include "ManeyCompressorEngine.h"
#include "NevyCompressorEngine.h"
#include "SllCompressorEngine.h"

#include <cstdint>

namespace orvane::circuits
{
// The four circuit engines a compressor carries. Settings go to all of them so a
// model switch meets an engine that is already set up; only the selected one runs.
class CompressorEngineSet
{
public:
    enum Model
    {
        sll = 0,
        nevy = 1,
        amok = 2,
        maney = 3,
    };
    static constexpr int kNumModels = 4;

    static int clampModel (int model) noexcept { return model < 0 ? 0 : (model > 3 ? 3 : model); }

    void prepare (double sampleRate);
    void reset();
    void setTolerance (std::uint64_t seed, std::uint64_t ownerConstant, double amount);
    void setThreshold (double dB);
    void setRatio (double ratio);
    void setAttack (double ms);
    void setRelease (double ms);
    void setSidechainCorner (double hz);
    void setSoft (bool on);
    void setLink (bool on);
    void setHiss (bool on);
    void setHissLevel (double level);
    void setLimiter (bool on) { amokEngine.setLimiter (on); }
    // Off for owners that use only the reported reductions (the Maney engine always
    // runs its audio path, which feeds its detector).
    void setAudioOutputUsed (bool used);
    // hiss scale (e3), rail-sag offset (e12), even-order amount (e13), wobble depth (e14)
    void setAge (double hissScale, double sagOffset, double evenOrder, double wobbleDepth);

    // Runs the selected engine on the pair in place; returns its larger reduction.
    double process (int model, double railFactor, double& left, double& right) noexcept
    {
        switch (model)
        {
            case nevy: nevyEngine.setRailFactor (railFactor); return nevyEngine.process (left, right);
            case amok: amokEngine.setRailFactor (railFactor); return amokEngine.process (left, right);
            case maney: maneyEngine.setRailFactor (railFactor); return maneyEngine.process (left, right);
            default: sllEngine.setRailFactor (railFactor); return sllEngine.process (left, right);
        }
    }

    double gainReductionLeftDb (int model) const noexcept;
    double gainReductionRightDb (int model) const noexcept;

    SllCompressorEngine& sllCompressor() { return sllEngine; }
    NevyCompressorEngine& nevyCompressor() { return nevyEngine; }
    AmokCompressorEngine& amokCompressor() { return amokEngine; }
    ManeyCompressorEngine& maneyCompressor() { return maneyEngine; }

private:
    template <typename Fn>
    void forEach (Fn&& fn)
    {
        fn (sllEngine);
        fn (nevyEngine);
        fn (amokEngine);
        fn (maneyEngine);
    }

    SllCompressorEngine sllEngine;
    NevyCompressorEngine nevyEngine;
    AmokCompressorEngine amokEngine;
    ManeyCompressorEngine maneyEngine;
};
} // namespace orvane::circuits
