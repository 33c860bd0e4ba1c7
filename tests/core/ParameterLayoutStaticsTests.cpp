#include "core/ParameterLayout.h"

#include <gtest/gtest.h>

// Another file's static may read the choice lists while the program starts, before the statics
// of the files that define them are built. This one is built before every ordinary static.
namespace
{
struct SeenAtStartUp
{
    int stereoChoices = wispel::params::stereoChoices().size();
};
const SeenAtStartUp seenAtStartUp __attribute__ ((init_priority (101)));
} // namespace

TEST (ParameterLayoutStatics, ChoiceListsAreWholeForAStaticBuiltBeforeThem)
{
    EXPECT_EQ (seenAtStartUp.stereoChoices, 3);
}
