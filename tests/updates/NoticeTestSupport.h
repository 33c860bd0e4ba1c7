#pragma once

#include "tests/updates/CheckerTestSupport.h"
#include "updates/UpdateNotice.h"

namespace testing_support
{
// Caches an answer in the settings file as an earlier check would have, `ageMs` ago; call it before
// the first checker of the test exists.
inline void cacheAnswer (const juce::String& latest, const juce::String& page = {}, const juce::String& dismissed = {},
                         juce::int64 ageMs = 0)
{
    brenn5::ui::Settings settings;
    settings.setValue ("updates.Wspl.latest", latest);
    settings.setValue ("updates.Wspl.page", page);
    settings.setValue ("updates.Wspl.checkedAt", juce::String (juce::Time::currentTimeMillis() - ageMs));
    if (dismissed.isNotEmpty())
        settings.setValue ("updates.Wspl.dismissed", dismissed);
}

inline const juce::Colour testAccent{0xff7ed4e6};

// Arguments of every opener a panel would have started, none of which is started.
struct OpenerRecorder
{
    void attach (tamsic::updates::UpdatePanel& panel)
    {
        panel.browser().setStarter (
            [this] (const juce::StringArray& arguments)
            {
                started.add (arguments.joinIntoString ("|"));
                return std::unique_ptr<juce::ChildProcess>();
            });
    }
    juce::StringArray started;
};

inline void clickAndWait (juce::Button& button)
{
    button.triggerClick(); // delivered as a message
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace testing_support
