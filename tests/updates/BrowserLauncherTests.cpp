#include "updates/BrowserLauncher.h"

#include <gtest/gtest.h>

#include <unistd.h>

using tamsic::updates::BrowserLauncher;

namespace
{
// Children of this process that have ended but were never waited for.
int zombieChildren()
{
    int zombies = 0;
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        if (!entry.getFileName().containsOnly ("0123456789"))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after its closing bracket.
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
        if (fields.size() > 2 && fields[1] == "Z" && fields[2].getIntValue() == (int)::getpid())
            ++zombies;
    }
    return zombies;
}
} // namespace

TEST (BrowserLauncher, StartsTheOpenerWithTheAddressAsItsOwnArgumentAndReapsIt)
{
    juce::StringArray seen;
    // The opener is replaced by a harmless program that ends at once.
    BrowserLauncher launcher (
        [&seen] (const juce::StringArray& arguments)
        {
            seen = arguments;
            return BrowserLauncher::startProcess (juce::StringArray ("true"));
        });
    const auto before = zombieChildren();

    const juce::String address = "https://tamsic.audio/w?a=1&b=$(reboot);x";
    ASSERT_TRUE (launcher.open (address));
    EXPECT_EQ (seen.joinIntoString ("|"), "xdg-open|" + address);
    EXPECT_EQ (seen.size(), 2);
    EXPECT_EQ (launcher.unfinished(), 1);

    for (int i = 0; i < 40 && launcher.unfinished() > 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (launcher.unfinished(), 0);
    EXPECT_EQ (zombieChildren(), before);
}

TEST (BrowserLauncher, AnOpenerThatCannotStartIsReportedAndNothingIsKept)
{
    BrowserLauncher launcher ([] (const juce::StringArray&) { return std::unique_ptr<juce::ChildProcess>(); });
    EXPECT_FALSE (launcher.open ("https://tamsic.audio/downloads"));
    EXPECT_EQ (launcher.unfinished(), 0);
}
