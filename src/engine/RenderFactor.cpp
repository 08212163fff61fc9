#include "RenderFactor.h"

#include "OversamplerBank.h"

namespace orvane
{
namespace
{
    // How long after going offline a transport jump may still start the render: hosts
    // set the mode and locate to the render start in cycles close together.
    constexpr double kLocateWaitSeconds = 1.0;
} // namespace

void RenderFactor::setRenderIndex (int index) noexcept
{
    render.store (OversamplerBank::isValidIndex (index) ? index : kPlayback, std::memory_order_relaxed);
}

bool RenderFactor::switchAtBlock (bool silentPoint, int playback, int numSamples, double hostRate) noexcept
{
    if (! isNonRealtime())
    {
        waiting = declined = false;
        return false;
    }
    if (running || declined || ! wantsRender (playback))
    {
        waiting = false;
        return false;
    }

    if (! waiting)
    {
        waiting = true;
        waitedSeconds = 0.0;
    }
    if (silentPoint)
    {
        waiting = false;
        notice.store (static_cast<int> (Notice::switchedAtLocate));
        return true;
    }
    waitedSeconds += numSamples / hostRate;
    if (waitedSeconds > kLocateWaitSeconds)
    {
        waiting = false;
        declined = true;
        notice.store (static_cast<int> (Notice::noLocate));
    }
    return false;
}
} // namespace orvane
