/*
 * Checks the sample ring that push fills and drain empties. The tests send a rising ramp through
 * it, so a lost, repeated or reordered sample shows up as a wrong number. They cover wrapping, a
 * reader that stalls, and a writer racing a reader. Samples that do not fit are dropped by push,
 * and drain returns how many it copied.
 */
#include "core/DisplayTap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

namespace
{
std::vector<float> ramp (int start, int count)
{
    std::vector<float> values ((size_t)count);
    std::iota (values.begin(), values.end(), (float)start);
    return values;
}
} // namespace

TEST (DisplayTap, DeliversSamplesInOrderAcrossTheWrap)
{
    wispel::DisplayTap tap;
    std::vector<float> out (4096);
    int next = 0, expected = 0;

    // Odd push and drain sizes walk the indices over the end of the ring several times.
    for (int round = 0; round < 40; ++round)
    {
        const auto in = ramp (next, 1500);
        tap.push (in.data(), (int)in.size());
        next += (int)in.size();

        // Draining one less than was pushed leaves one more sample behind per round, so the read
        // and write positions keep shifting against each other. After 40 rounds 40 samples wait
        // for the loop below.
        const auto got = tap.drain (out.data(), 1499);
        for (int i = 0; i < got; ++i)
            ASSERT_EQ (out[(size_t)i], (float)expected++);
    }
    while (const auto got = tap.drain (out.data(), (int)out.size()))
        for (int i = 0; i < got; ++i)
            ASSERT_EQ (out[(size_t)i], (float)expected++);

    EXPECT_EQ (expected, next);
    EXPECT_EQ (tap.getNumReady(), 0);
}

TEST (DisplayTap, StalledReaderLeavesRingFullAndLaterPushesAreDropped)
{
    wispel::DisplayTap tap;
    const auto in = ramp (0, 20000);
    tap.push (in.data(), (int)in.size());
    // A full ring holds capacity - 1 samples: the first ones pushed stay and the rest of the 20000
    // is dropped.
    EXPECT_EQ (tap.getNumReady(), wispel::DisplayTap::capacity - 1);

    const float late[] = {-1.0f, -2.0f};
    tap.push (late, 2);
    EXPECT_EQ (tap.getNumReady(), wispel::DisplayTap::capacity - 1);

    std::vector<float> out ((size_t)wispel::DisplayTap::capacity);
    ASSERT_EQ (tap.drain (out.data(), (int)out.size()), wispel::DisplayTap::capacity - 1);
    EXPECT_EQ (out.front(), 0.0f);
    EXPECT_EQ (out[wispel::DisplayTap::capacity - 2], (float)(wispel::DisplayTap::capacity - 2));

    // Drained, it takes samples again.
    tap.push (late, 2);
    ASSERT_EQ (tap.drain (out.data(), 8), 2);
    EXPECT_EQ (out[1], -2.0f);
}

TEST (DisplayTap, ReaderOnAnotherThreadSeesOnlyWholeSamplesInOrder)
{
    wispel::DisplayTap tap;
    constexpr int total = 4'000'000; // exact as floats
    std::atomic<bool> done{false};

    std::thread writer (
        [&]
        {
            std::vector<float> block (64);
            for (int start = 0; start < total; start += 64)
            {
                std::iota (block.begin(), block.end(), (float)start);
                tap.push (block.data(), 64);
            }
            done = true;
        });

    // Dropped samples leave gaps, but what arrives must be strictly increasing whole values.
    std::vector<float> out (2048);
    float last = -1.0f;
    long received = 0;
    bool ordered = true;
    for (;;)
    {
        // done has to be read before draining. Read afterwards, it could turn true just after an
        // empty drain, and the loop would leave the writer's last blocks unread.
        const auto finished = done.load();
        const auto got = tap.drain (out.data(), (int)out.size());
        for (int i = 0; i < got; ++i)
        {
            // The verdict is kept in a flag because a failing ASSERT would return while the writer
            // is still joinable, which ends the program.
            ordered = ordered && out[(size_t)i] > last && out[(size_t)i] == std::floor (out[(size_t)i]);
            last = out[(size_t)i];
        }
        received += got;
        if (finished && got == 0)
            break;
    }
    writer.join();

    EXPECT_TRUE (ordered);
    EXPECT_GT (received, 0);
    EXPECT_LE (received, (long)total);
}
