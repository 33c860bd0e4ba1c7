/*
 * Checks the measuring side of SheetLook: text widths that follow the drawn case, fonts that
 * follow the scale or a provider, and lengths rounded to pixels.
 */
#include "controller/SheetLook.h"

#include <gtest/gtest.h>

using tamsic::midi::Role;
using tamsic::midi::SheetLook;

TEST (SheetLook, CaptionsAndTitlesMeasureAsTheyAreDrawnUpperCased)
{
    SheetLook look;
    EXPECT_FLOAT_EQ (look.width (Role::caption, "Window size"), look.width (Role::caption, "WINDOW SIZE"));
    EXPECT_FLOAT_EQ (look.width (Role::title, "Controller"), look.width (Role::title, "CONTROLLER"));
    EXPECT_LT (look.width (Role::body, "Window size"), look.width (Role::body, "WINDOW SIZE"));

    // With the option off, captions are measured as written, so the two spellings differ again.
    look.theme.upperCaptions = false;
    EXPECT_LT (look.width (Role::caption, "Window size"), look.width (Role::caption, "WINDOW SIZE"));
}

TEST (SheetLook, FontsGrowWithTheScaleAndAProviderSuppliesThemAllAsGiven)
{
    SheetLook look;
    look.scale = 2.0f;
    // 22 at scale 2 means 11 at scale 1.
    EXPECT_FLOAT_EQ (look.font (Role::note).getHeight(), 22.0f);
    EXPECT_GT (look.font (Role::caption).getExtraKerningFactor(), 0.0f);

    std::vector<std::pair<Role, float>> asked;
    look.theme.fontProvider = [&] (Role role, float scale)
    {
        asked.emplace_back (role, scale);
        return juce::Font (7.0f);
    };
    for (const auto role : {Role::title, Role::body, Role::field, Role::word, Role::caption, Role::note})
    {
        const auto font = look.font (role);
        EXPECT_FLOAT_EQ (font.getHeight(), 7.0f);
        // The extra spacing captions get by default must not be added to a provider's font.
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);
    }
    ASSERT_EQ (asked.size(), 6u);
    EXPECT_EQ (asked.front(), std::make_pair (Role::title, 2.0f));
}

TEST (SheetLook, UnitsRoundEachLengthToTheNearestPixelTiesToEven)
{
    SheetLook look;
    look.scale = 0.75f;
    // 32 x 0.75 is exactly 24. The three below end in a half, where rounding up would give 5, 11
    // and 17.
    EXPECT_EQ (look.units (32.0f), 24);
    EXPECT_EQ (look.units (6.0f), 4);   // 4.5
    EXPECT_EQ (look.units (14.0f), 10); // 10.5
    EXPECT_EQ (look.units (22.0f), 16); // 16.5
}
