/*
 * Checks the two lookup tables between sRGB bytes and linear light: their ends, their order, the
 * round trip and known points of the curve.
 */
#include "art/Curve.h"

#include <gtest/gtest.h>

using tamsic::family::art::Curve;

TEST (Curve, TablesReachBothEndsAndRiseMonotonically)
{
    const Curve curve;
    EXPECT_EQ (curve.toLinear.front(), 0.0f);
    EXPECT_EQ (curve.toLinear.back(), 1.0f);
    ASSERT_EQ (curve.toSrgb.size(), 16384u);
    EXPECT_EQ (curve.toSrgb.front(), 0);
    EXPECT_EQ (curve.toSrgb.back(), 255);

    for (size_t i = 1; i < curve.toLinear.size(); ++i)
        EXPECT_LT (curve.toLinear[i - 1], curve.toLinear[i]) << i;
    for (size_t i = 1; i < curve.toSrgb.size(); ++i)
        EXPECT_LE (curve.toSrgb[i - 1], curve.toSrgb[i]) << i;
}

TEST (Curve, EveryByteSurvivesTheRoundTripThroughLinearLight)
{
    const Curve curve;
    for (int b = 0; b < 256; ++b)
    {
        // Rounds to the nearest of 16384 entries. Byte 1 is the tightest spot: 1 / 255 / 12.92 *
        // 16383 is 4.97, so it lands on entry 5, which must still give 1.
        const auto index = int (curve.toLinear[size_t (b)] * 16383.0f + 0.5f);
        EXPECT_EQ (curve.toSrgb[size_t (index)], b);
    }
}

TEST (Curve, LinearSegmentAndPowerSegmentMeetAtTheStandardPoints)
{
    const Curve curve;
    EXPECT_FLOAT_EQ (curve.toLinear[10], float (10.0 / 255.0 / 12.92));
    EXPECT_NEAR (curve.toLinear[128], 0.2158605, 1e-6);
    EXPECT_EQ (curve.toSrgb[8192], 188); // 255 * sRGB(0.5) = 187.52
}
