/*
 * Checks that the processor publishes its parameters exactly as the table in
 * support/ParameterTable.h lists them: the same count and order, ids, names, ranges, defaults,
 * parameter classes, choice labels and skew. A second test pins the skewed ratio mapping at both
 * ends and at the midpoint. A third fills a ParameterPointerCache from the processor's value-tree
 * state and checks that it reaches each parameter exactly once.
 */
#include "plugin/Orvane7Processor.h"

#include <gtest/gtest.h>

#include <set>

#include "support/ParameterTable.h"

using orvane::test::kTable;

TEST (ParameterLayout, MatchesThePublishedTableInOrder)
{
    orvane::Orvane7Processor processor;
    const auto& params = processor.getParameters();
    // The sizes must match before the loop, because it indexes params at every table row.
    ASSERT_EQ (params.size(), static_cast<int> (std::size (kTable)));

    for (size_t i = 0; i < std::size (kTable); ++i)
    {
        const auto& row = kTable[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[static_cast<int> (i)]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        // 100 is the longest name asked for, so names up to that length are compared whole.
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->isMetaParameter(), row.type == 'm');
        EXPECT_TRUE (p->isAutomatable());

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.lo);
        EXPECT_FLOAT_EQ (range.end, row.hi);
        // getDefaultValue is normalised, so it is mapped back to plain units before it is compared
        // with the table's default.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue, 1e-4f);

        switch (row.type)
        {
            case 'f':
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
                EXPECT_FLOAT_EQ (range.interval, row.step);
                break;
            case 'c':
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
                ASSERT_NE (choice, nullptr);
                EXPECT_EQ (choice->choices.joinIntoString ("|"), row.labels);
                break;
            }
            // Any type letter other than 'f' or 'c', including 'm', must be a bool parameter.
            default:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
        }

        const bool isRatio = juce::String (row.id).endsWith ("-ratio");
        EXPECT_FLOAT_EQ (range.skew, isRatio ? orvane::kRatioSkew : 1.0f);
    }
}

TEST (ParameterLayout, RatioSkewPutsTheGeometricMeanInTheMiddle)
{
    orvane::Orvane7Processor processor;
    for (auto* id : { "subcomp-ratio", "hfcomp-ratio", "compressor-ratio" })
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (0.0f), 1.0f) << id;
        // With JUCE's skew the midpoint maps to 1 + 11 * 0.5^(1/skew), so landing on 3.5 ties
        // kRatioSkew to 0.5^(1/skew) = 2.5/11.
        EXPECT_NEAR (p->convertFrom0to1 (0.5f), 3.5f, 1e-5f) << id;
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (1.0f), 12.0f) << id;
    }
}

TEST (ParameterLayout, PointerCacheCoversEveryParameterOnce)
{
    orvane::Orvane7Processor processor;
    orvane::ParameterPointerCache cache;
    cache.fill (processor.getValueTreeState());
    std::set<std::string> ids;
    for (size_t i = 0; i < cache.pointers.size(); ++i)
    {
        EXPECT_NE (cache.pointers[i], nullptr) << orvane::ParameterPointerCache::ids()[i];
        EXPECT_TRUE (ids.insert (orvane::ParameterPointerCache::ids()[i]).second) << orvane::ParameterPointerCache::ids()[i];
    }
    // Non-null pointers, unique ids and an equal count together mean that no parameter is missing
    // from the cache.
    EXPECT_EQ (ids.size(), static_cast<size_t> (processor.getParameters().size()));
}
