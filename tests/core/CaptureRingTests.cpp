#include "core/CaptureRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>

namespace
{
// A ramp that starts again every rampPeriod samples, so its values stay exact in a float. The
// period does not divide the ring's size, so an entry rewritten a ringful later holds another value.
constexpr int rampPeriod = (1 << 16) + 1;

void pushRamp (wispel::CaptureRing& ring, int& next, int count)
{
    std::vector<float> values ((size_t)count);
    for (int i = 0; i < count; ++i)
        values[(size_t)i] = (float)((next + i) % rampPeriod);
    ring.push (values.data(), count);
    next += count;
}

bool isRamp (const std::vector<float>& values, float first)
{
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != (float)(((long)first + (long)i) % rampPeriod))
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

    // Bursts that rewrite the ring faster than a reader copies it, with pauses between them: a read
    // during a burst races entries being overwritten, one in a pause finds the ring still.
    std::thread writer (
        [&]
        {
            std::vector<float> period ((size_t)rampPeriod);
            std::iota (period.begin(), period.end(), 0.0f);
            while (!stop.load())
            {
                const auto burstEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds (3);
                while (std::chrono::steady_clock::now() < burstEnd)
                    ring.push (period.data(), rampPeriod);
                std::this_thread::sleep_for (std::chrono::milliseconds (3));
            }
        });

    wispel::CaptureRing::Snapshot snap;
    int succeeded = 0, failed = 0;
    bool wholeAndOrdered = true;
    // At least 300 ms, longer (up to 5 s) on a busy machine until both outcomes have been seen.
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    while (elapsed() < std::chrono::milliseconds (300) ||
           ((succeeded == 0 || failed == 0) && elapsed() < std::chrono::seconds (5)))
    {
        if (!ring.read (snap))
        {
            ++failed;
            continue;
        }
        ++succeeded;
        if (!snap.samples.empty())
            wholeAndOrdered = wholeAndOrdered && isRamp (snap.samples, snap.samples.front());
    }
    stop = true;
    writer.join();

    EXPECT_TRUE (wholeAndOrdered);
    EXPECT_GT (succeeded, 0);
    EXPECT_GT (failed, 0) << "the reads never raced the writer; the test proves nothing";
}
