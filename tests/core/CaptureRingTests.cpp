#include "core/CaptureRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>

namespace
{
void pushRamp (wispel::CaptureRing& ring, int& next, int count)
{
    std::vector<float> values ((size_t)count);
    std::iota (values.begin(), values.end(), (float)next);
    ring.push (values.data(), count);
    next += count;
}

bool isRamp (const std::vector<float>& values, float first)
{
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != first + (float)i)
            return false;
    return true;
}
} // namespace

TEST (CaptureRing, ReadReturnsWhatWasPublishedSinceTheLastPrepare)
{
    wispel::CaptureRing ring;
    wispel::CaptureRing::Snapshot snap;
    int next = 0;

    ring.prepare (44100.0);
    ASSERT_TRUE (ring.read (snap));
    EXPECT_TRUE (snap.samples.empty()); // nothing since prepare
    EXPECT_EQ (snap.sampleRate, 44100.0);

    pushRamp (ring, next, 1000);
    ASSERT_TRUE (ring.read (snap));
    EXPECT_EQ (snap.samples.size(), 1000u);
    EXPECT_EQ (snap.publishedSinceBase, 1000u);
    EXPECT_TRUE (isRamp (snap.samples, 0.0f));

    // A new preparation hides older audio even though the entries stay.
    ring.prepare (96000.0);
    pushRamp (ring, next, 10);
    ASSERT_TRUE (ring.read (snap));
    EXPECT_EQ (snap.sampleRate, 96000.0);
    EXPECT_EQ (snap.samples.size(), 10u);
    EXPECT_TRUE (isRamp (snap.samples, 1000.0f));
}

TEST (CaptureRing, KeepsOnlyTheNewestRingfulAfterWrapping)
{
    wispel::CaptureRing ring;
    wispel::CaptureRing::Snapshot snap;
    int next = 0;
    ring.prepare (48000.0);
    for (int i = 0; i < 300; ++i)
        pushRamp (ring, next, 1000);

    ASSERT_TRUE (ring.read (snap));
    ASSERT_EQ (snap.samples.size(), (size_t)wispel::CaptureRing::size);
    EXPECT_TRUE (isRamp (snap.samples, (float)(next - wispel::CaptureRing::size)));
    // How much was published since the prepare is still told, beyond what the ring holds.
    EXPECT_EQ (snap.publishedSinceBase, 300000u);
}

TEST (CaptureRing, ConcurrentReadsAreWholeOrFailed)
{
    wispel::CaptureRing ring;
    ring.prepare (48000.0);
    std::atomic<bool> stop{false};

    // A writer at several times real-time speed, wrapping the ring while the reader copies it.
    std::thread writer (
        [&]
        {
            int next = 0;
            while (!stop.load())
            {
                pushRamp (ring, next, 64);
                std::this_thread::sleep_for (std::chrono::microseconds (50));
            }
        });

    wispel::CaptureRing::Snapshot snap;
    int succeeded = 0;
    bool wholeAndOrdered = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (500);
    while (std::chrono::steady_clock::now() < end)
    {
        if (!ring.read (snap))
            continue;
        ++succeeded;
        if (!snap.samples.empty())
            wholeAndOrdered = wholeAndOrdered && isRamp (snap.samples, snap.samples.front());
    }
    stop = true;
    writer.join();

    EXPECT_TRUE (wholeAndOrdered);
    EXPECT_GT (succeeded, 0);
}
