#include "core/CutoffGlide.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>

using wispel::engine::CutoffGlide;

namespace
{
// The cutoff a coefficient stands for.
double cutoffOf (float g, double rate)
{
    return std::atan ((double)g) * rate / juce::MathConstants<double>::pi;
}
} // namespace

TEST (CutoffGlide, GlidesToANewCutoffInAboutTwentyMillisecondsAndLandsOnItsTuning)
{
    // Down and up, at the rates the plug-in meets, and a new target halfway through a glide, which
    // it follows from where it is: the cutoff never steps back, moves at most a little faster than
    // twice its mean speed, and ends on exactly the coefficients of a filter tuned to it.
    struct Case
    {
        double rate;
        float fromHz, toHz, thenHz;
    };
    const Case cases[] = {{48000.0, 4500.0f, 2500.0f, 2500.0f},
                          {44100.0, 1000.0f, 16000.0f, 16000.0f},
                          {96000.0, 4500.0f, 2500.0f, 2000.0f},
                          {8000.0, 3000.0f, 1000.0f, 1000.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        CutoffGlide glide;
        glide.prepare (c.rate);
        glide.setTarget (c.fromHz);
        EXPECT_TRUE (glide.isStill()); // the first cutoff is taken at once
        EXPECT_EQ (glide.next().g, CutoffGlide::tuned (c.fromHz, c.rate).g);

        glide.setTarget (c.toHz);
        const auto down = c.toHz < c.fromHz;
        auto previous = cutoffOf (glide.edge().g, c.rate);
        const auto fastest = 2.2 * std::abs (std::log2 (c.toHz / c.fromHz)) / (0.0197 * c.rate);
        int samples = 0;
        while (!glide.isStill() && samples < (int)c.rate)
        {
            if (samples == (int)(0.008 * c.rate))
                glide.setTarget (c.thenHz);
            const auto& e = glide.next();
            ++samples;
            const auto hz = cutoffOf (e.g, c.rate);
            ASSERT_TRUE (down ? hz <= previous * (1.0 + 1.0e-6) : hz >= previous * (1.0 - 1.0e-6)) << samples;
            ASSERT_LT (std::abs (std::log2 (hz / previous)), fastest) << samples;
            ASSERT_FLOAT_EQ (e.h, (float)(1.0 / (1.0 + e.r2 * e.g + e.g * e.g)));
            previous = hz;
        }
        const auto seconds = samples / c.rate;
        EXPECT_GT (seconds, c.thenHz == c.toHz ? 0.019 : 0.027);
        EXPECT_LT (seconds, c.thenHz == c.toHz ? 0.023 : 0.029);
        const auto tuned = CutoffGlide::tuned (c.thenHz, c.rate);
        EXPECT_EQ (glide.edge().g, tuned.g);
        EXPECT_EQ (glide.edge().h, tuned.h);

        // A reset ends a glide at its target, and takes the next one at once.
        glide.setTarget (c.fromHz);
        glide.next();
        glide.reset();
        EXPECT_TRUE (glide.isStill());
        EXPECT_EQ (glide.edge().g, CutoffGlide::tuned (c.fromHz, c.rate).g);
        glide.setTarget (c.toHz);
        EXPECT_TRUE (glide.isStill());
        EXPECT_EQ (glide.edge().g, CutoffGlide::tuned (c.toHz, c.rate).g);
    }
}
