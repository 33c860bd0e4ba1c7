#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace tamsic::updates
{
// Opens web addresses in the user's browser by starting the desktop's opener ("xdg-open", "open" on
// macOS) with the address as its own argument, never through a shell, and reaps each opener once it
// has finished. JUCE's launchInDefaultBrowser would build a shell command line from the address.
// Message thread.
class BrowserLauncher : private juce::Timer
{
public:
    // Starts a process from an argument list; null when it could not be started. Tests put their
    // own in its place so that nothing is launched.
    using Starter = std::function<std::unique_ptr<juce::ChildProcess> (const juce::StringArray& arguments)>;

    static std::unique_ptr<juce::ChildProcess> startProcess (const juce::StringArray& arguments);

#if JUCE_MAC
    static constexpr const char* opener = "open";
#else
    static constexpr const char* opener = "xdg-open";
#endif

    explicit BrowserLauncher (Starter starter = startProcess);
    // Reaps what has finished; an opener still running then is left to the system.
    ~BrowserLauncher() override;

    void setStarter (Starter starter);

    // False when the opener could not be started.
    bool open (const juce::String& address);

    // Openers started and not yet reaped.
    int unfinished() const noexcept
    {
        return (int)children.size();
    }

private:
    void timerCallback() override;
    void reap();

    static constexpr int reapIntervalMs = 250;

    Starter start;
    std::vector<std::unique_ptr<juce::ChildProcess>> children;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserLauncher)
};
} // namespace tamsic::updates
