// Many instances of the loaded LV2 in one process, as a host with many tracks runs them: each plays
// on a thread of its own with its parameters moving, while the host's main thread replaces
// instances and restores saved states into others. JUCE's LV2 client builds, restores and deletes
// each processor on the host's thread while its own message thread, shared by every instance, runs
// their timers.
#include "tests/host/LoadedPlugin.h"
#include "tests/support/SignalChecks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr int numTracks = 12;
// Short under the sanitizers, where every instance costs many times more.
constexpr double seconds = sanitized ? 6.0 : 20.0;

const wispel::test::Bundle& lv2Bundle()
{
    for (const auto& bundle : wispel::test::bundles)
        if (wispel::test::isLv2 (bundle))
            return bundle;
    return wispel::test::bundles[0];
}

struct Track
{
    std::mutex pause; // held by the host while it replaces the instance or restores its state
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::atomic<bool> bad{false};
};

// One track's audio thread: a block at a time with its parameters moved before each.
void play (Track& track, const std::atomic<bool>& done, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> left ((size_t)blockSize);
    while (!done.load())
    {
        {
            const std::scoped_lock hold (track.pause);
            if (track.plugin != nullptr)
            {
                for (auto* p : track.plugin->getParameters())
                    if (p->getName (64) != "Bypass")
                        p->setValue (random.nextFloat());
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, 0.25f * (random.nextFloat() - 0.5f));
                track.plugin->processBlock (buffer, midi);
                std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize, left.begin());
                if (wispel::test::firstBadSample (left, 8.0f) != -1)
                    track.bad = true;
            }
        }
        // About the pace of real time, so the load stays that of a host and not of a benchmark.
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}
} // namespace

TEST (ManyInstances, Lv2InstancesSurviveReplacementAndRestoresWhileEachPlays)
{
    juce::AudioPluginFormatManager formats;
    juce::String error;
    const auto first = wispel::test::loadPlugin (formats, lv2Bundle(), sampleRate, blockSize, error);
    ASSERT_NE (first, nullptr) << error;
    const auto description = first->getPluginDescription();
    const auto load = [&]
    {
        auto plugin = formats.createPluginInstance (description, sampleRate, blockSize, error);
        if (plugin != nullptr)
            plugin->prepareToPlay (sampleRate, blockSize);
        return plugin;
    };

    std::array<Track, numTracks> tracks;
    for (auto& track : tracks)
    {
        track.plugin = load();
        ASSERT_NE (track.plugin, nullptr) << error;
    }

    std::atomic<bool> done{false};
    std::vector<std::thread> players;
    for (int i = 0; i < numTracks; ++i)
        players.emplace_back (play, std::ref (tracks[(size_t)i]), std::cref (done), i + 1);

    juce::Random random (99);
    juce::MemoryBlock state;
    int replaced = 0, restored = 0;
    bool loaded = true;
    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * seconds;
    while (loaded && juce::Time::getMillisecondCounterHiRes() < end)
    {
        auto& track = tracks[(size_t)random.nextInt (numTracks)];
        if (random.nextInt (4) == 0)
        {
            auto& source = tracks[(size_t)random.nextInt (numTracks)];
            {
                const std::scoped_lock hold (source.pause);
                source.plugin->getStateInformation (state);
            }
            const std::scoped_lock hold (track.pause);
            if (track.plugin != nullptr)
                track.plugin->setStateInformation (state.getData(), (int)state.getSize());
            ++restored;
        }
        else
        {
            const std::scoped_lock hold (track.pause);
            track.plugin.reset();
            track.plugin = load();
            loaded = track.plugin != nullptr;
            ++replaced;
        }
        if ((replaced + restored) % 16 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    done = true;
    for (auto& player : players)
        player.join();
    ASSERT_TRUE (loaded) << error;
    for (const auto& track : tracks)
        EXPECT_FALSE (track.bad.load());
    EXPECT_GT (replaced, 10);
    EXPECT_GT (restored, 10);
    std::cout << replaced << " instances replaced, " << restored << " states restored\n";
}
