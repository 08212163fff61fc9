#include "circuits/eqcore/CoreHysteresisModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using orvane::circuits::eqcore::CoreHysteresisModel;

TEST (CoreHysteresisModel, UnmagnetisedCoreWithoutFieldGivesTheNominalValue)
{
    for (int type = 0; type < CoreHysteresisModel::kNumCoreTypes; ++type)
    {
        CoreHysteresisModel core;
        core.setCoreType (type);
        core.setNominalValue (0.047);
        for (int n = 0; n < 100; ++n)
            ASSERT_NEAR (core.process (0.0), 0.047, 1e-12) << "core type " << type;
    }
}

TEST (CoreHysteresisModel, LangevinSeriesAndClosedFormsMeetAtTheSwitchPoint)
{
    // the closed forms go through the fast exponential, so they agree to about 1e-6
    for (double x : { 0.0499999, -0.0499999 })
    {
        const double above = x > 0 ? 0.0500001 : -0.0500001;
        EXPECT_NEAR (CoreHysteresisModel::langevin (x), CoreHysteresisModel::langevin (above), 1e-6);
        EXPECT_NEAR (CoreHysteresisModel::langevinDerivative (x), CoreHysteresisModel::langevinDerivative (above), 1e-5);
    }
    // saturation: L tends to sign(x) - 1/x, L' to 1/x^2
    EXPECT_NEAR (CoreHysteresisModel::langevin (30.0), 1.0 - 1.0 / 30.0, 1e-12);
    EXPECT_NEAR (CoreHysteresisModel::langevin (-30.0), -1.0 + 1.0 / 30.0, 1e-12);
    EXPECT_NEAR (CoreHysteresisModel::langevinDerivative (800.0), 1.0 / (800.0 * 800.0), 1e-15);
}

TEST (CoreHysteresisModel, KeepsARemanentMagnetisationAfterAFieldExcursion)
{
    CoreHysteresisModel core;
    core.setCoreType (2);
    for (int n = 0; n <= 200; ++n)
        core.process (0.5 * std::sin (3.141592653589793 * n / 200.0)); // up and back to zero
    EXPECT_GT (core.magnetisation(), 0.0);

    core.reset();
    EXPECT_EQ (core.magnetisation(), 0.0);
}

TEST (CoreHysteresisModel, DegenerateInputsStayFiniteAndWithinTheRatioLimits)
{
    const double inputs[] = { 1e-300, 1e6, -1e6, 1e300, std::numeric_limits<double>::max() };
    for (int type = 0; type < CoreHysteresisModel::kNumCoreTypes; ++type)
    {
        CoreHysteresisModel core;
        core.setCoreType (type);
        core.setNominalValue (0.1);
        for (int n = 0; n < 400; ++n)
        {
            const double u = inputs[n % 5] * ((n / 5) % 2 == 0 ? 1.0 : -1.0);
            const double value = core.process (u);
            ASSERT_TRUE (std::isfinite (value)) << "type " << type << " input " << u;
            ASSERT_GE (value, 0.1 * 0.05 - 1e-15);
            ASSERT_LE (value, 0.1 * 5.0 + 1e-15);
            ASSERT_LE (std::abs (core.magnetisation()), CoreHysteresisModel::kCoreTypes[type].saturation);
        }
    }

    CoreHysteresisModel core;
    core.setNominalValue (0.0); // limited to a tiny positive value
    EXPECT_GT (core.nominalValue(), 0.0);
}

// A core without field does not move, so its value may be remembered; every change of
// the core (a new type, nominal value, a reset) or a new field must take the memory away.
TEST (CoreHysteresisModel, ValueWithoutFieldFollowsEveryChangeOfTheCore)
{
    struct Case
    {
        const char* change;
        void (*apply) (CoreHysteresisModel&);
    };
    const Case cases[] = {
        { "nominal value", [] (CoreHysteresisModel& c) { c.setNominalValue (0.2); } },
        { "core type", [] (CoreHysteresisModel& c) { c.setCoreType (1); } },
        { "reset", [] (CoreHysteresisModel& c) { c.reset(); } },
        { "field", [] (CoreHysteresisModel& c) { c.process (0.3); } },
    };

    const auto magnetised = []
    {
        CoreHysteresisModel core;
        core.setCoreType (2);
        core.setNominalValue (0.1);
        for (int n = 0; n <= 200; ++n)
            core.process (0.5 * std::sin (3.141592653589793 * n / 200.0));
        return core;
    };

    for (const auto& c : cases)
    {
        // the same history, once with a run without field before the change and once without
        auto idled = magnetised();
        for (int n = 0; n < 10; ++n)
            idled.process (0.0);
        c.apply (idled);

        auto direct = magnetised();
        direct.process (0.0);
        c.apply (direct);

        for (int n = 0; n < 3; ++n)
            EXPECT_EQ (idled.process (0.0), direct.process (0.0)) << "after a change of " << c.change;
    }
}
