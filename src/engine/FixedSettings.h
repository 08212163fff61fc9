#pragma once

#include "StripEngine.h"

namespace orvane
{
// Settings that stay as they were handed over: what the offline renderer and the tests
// run the engine with.
class FixedSettings : public StripEngine::SettingsSource
{
public:
    explicit FixedSettings (const StripSettings& initial = {}) : settings (initial) {}

    void read (StripSettings& out) const override { out = settings; }

    StripSettings settings;
};
} // namespace orvane
