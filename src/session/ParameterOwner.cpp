#include "session/ParameterOwner.h"

namespace orvane
{
ParameterOwner::ParameterOwner (juce::String ownerName) : name (std::move (ownerName))
{
}
} // namespace orvane
