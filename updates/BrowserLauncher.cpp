#include "updates/BrowserLauncher.h"

namespace tamsic::updates
{
std::unique_ptr<juce::ChildProcess> BrowserLauncher::startProcess (const juce::StringArray& arguments)
{
    auto child = std::make_unique<juce::ChildProcess>();
    // Neither of its outputs is read: JUCE sends both to /dev/null.
    if (!child->start (arguments, 0))
        return nullptr;
    return child;
}

BrowserLauncher::BrowserLauncher (Starter starter) : start (std::move (starter)) {}

BrowserLauncher::~BrowserLauncher()
{
    stopTimer();
    reap();
}

void BrowserLauncher::setStarter (Starter starter)
{
    start = std::move (starter);
}

bool BrowserLauncher::open (const juce::String& address)
{
    auto child = start != nullptr ? start (juce::StringArray{opener, address}) : nullptr;
    if (child == nullptr)
        return false;
    children.push_back (std::move (child));
    startTimer (reapIntervalMs);
    return true;
}

void BrowserLauncher::timerCallback()
{
    reap();
    if (children.empty())
        stopTimer();
}

void BrowserLauncher::reap()
{
    // isRunning() waits for a finished child without blocking, which is what reaps it.
    children.erase (std::remove_if (children.begin(), children.end(), [] (const auto& c) { return !c->isRunning(); }),
                    children.end());
}
} // namespace tamsic::updates
