#include "updates/VersionOrder.h"

#include <gtest/gtest.h>

TEST (VersionOrder, ComparesNumberPartsAsNumbersAndOtherPartsAsBytes)
{
    struct Case
    {
        const char* latest;
        const char* current;
        bool newer;
    };
    const Case cases[] = {
        {"1.10", "1.9", true},
        {"2.0", "10.0", false},
        {"1.0.5", "1.0.4", true},
        {"1.0.4", "1.0.4", false},
        {"1.0.4.0", "1.0.4", false}, // a missing part counts as 0
        {"1.0.4.1", "1.0.4", true},
        {"1.0.4", "1.0.4.1", false},
        {"1.0.5-beta", "1.0.4", true}, // "5-beta" against "4" as bytes
        {"1.0.10-beta", "1.0.9", false},
        {"  1.1 ", "1.0.4", true}, // trimmed before splitting
        {"1. 1", "1.0", true},     // and each part too
        {"1.02", "1.1", true},     // numbers, so 02 is 2
        {"1.0001", "1.1", false},
        {"99999999999999999999999.0", "99999999999999999999998.9", true}, // beyond 64 bits
        {"1.a", "1.B", true},                                             // byte order: 'a' above 'B'
        {"1.0", "", false},
        {"", "1.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (tamsic::updates::isNewerVersion (c.latest, c.current), c.newer) << c.latest << " vs " << c.current;
}
