/*
 * Checks how detector events are published through a ring of 64 slots to a reader that may be on
 * another thread. A reader takes the current epoch and head from readHeader, then asks read for an
 * event by epoch and index; read refuses an event that is not yet published, already overwritten
 * or from another epoch. writeNumbered and isWhole form a pair: one fills an event from its
 * number, the other recomputes the same values to recognise a copy mixed from two events.
 */
#include "core/EventTelemetry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using wispel::engine::DetectorEvent;
using wispel::engine::EventCapture;
using wispel::engine::EventTelemetry;
using wispel::engine::PublishedEvent;

namespace
{
// Every field of event n derives from n, so a reader can tell a torn copy from a whole one.
void writeNumbered (EventTelemetry& telemetry, std::uint64_t n)
{
    // The remainder keeps these values small enough for float to hold them exactly, so isWhole can
    // compare with == however far n has run.
    const auto v = (float)(n % 100000);
    DetectorEvent event;
    event.start = (double)n;
    event.end = (double)n + 0.5;
    event.activeSeconds = (double)n * 0.25;
    event.peakConfidence = v;
    event.peakReductionDb = v + 1.0f;
    event.centroidHz = v + 2.0f;
    event.centroidSpreadHz = v + 3.0f;

    EventCapture capture;
    capture.binHz = v;
    capture.spectrumKind = 1;
    capture.hasSpectra = true;
    for (size_t k = 0; k < capture.inputDb.size(); ++k)
    {
        capture.inputDb[k] = v + (float)k;
        capture.outputDb[k] = -v - (float)k;
    }
    telemetry.write (n, event, capture, true);
}

bool isWhole (const PublishedEvent& e, std::uint64_t n)
{
    const auto v = (float)(n % 100000);
    bool ok = e.index == n && e.number == n && e.event.start == (double)n && e.event.end == (double)n + 0.5 &&
              e.event.activeSeconds == (double)n * 0.25 && e.event.peakConfidence == v &&
              e.event.peakReductionDb == v + 1.0f && e.event.centroidHz == v + 2.0f &&
              e.event.centroidSpreadHz == v + 3.0f && e.binHz == v && e.spectrumKind == 1 && e.hasSpectra;
    // The loop stops at the first mismatch. Input and output bins have opposite signs, so swapped
    // arrays would fail too.
    for (size_t k = 0; ok && k < e.inputDb.size(); ++k)
        ok = e.inputDb[k] == v + (float)k && e.outputDb[k] == -v - (float)k;
    return ok;
}
} // namespace

TEST (EventTelemetry, NothingIsReadableBeforeTheFirstEpoch)
{
    EventTelemetry telemetry;
    EventTelemetry::Header header;
    PublishedEvent out;
    EXPECT_FALSE (telemetry.readHeader (header));
    EXPECT_FALSE (telemetry.read (0, 0, out));
}

TEST (EventTelemetry, EventsExpireWhenTheirSlotIsReusedOrTheEpochEnds)
{
    EventTelemetry telemetry;
    telemetry.startEpoch();
    EventTelemetry::Header header;
    ASSERT_TRUE (telemetry.readHeader (header));
    const auto epoch = header.epoch;
    EXPECT_EQ (header.head, 0u);

    // 65 writes are one more than the ring holds: event 64 lands in slot 64 % 64 = 0 and replaces
    // event 0. head counts the events published and is also the next index, here 65.
    for (std::uint64_t n = 0; n < 65; ++n)
        writeNumbered (telemetry, n);
    ASSERT_TRUE (telemetry.readHeader (header));
    EXPECT_EQ (header.head, 65u);

    struct Case
    {
        std::uint64_t epoch, index;
        bool readable;
    };
    const Case cases[] = {
        {epoch, 0, false},      // overwritten by event 64
        {epoch, 1, true},       // the oldest still held
        {epoch, 64, true},      // the newest
        {epoch, 65, false},     // not yet published
        {epoch + 1, 64, false}, // no such epoch
    };
    for (const auto& c : cases)
    {
        PublishedEvent out;
        const auto readable = telemetry.read (c.epoch, c.index, out);
        EXPECT_EQ (readable, c.readable) << "epoch " << c.epoch << " index " << c.index;
        if (readable)
        {
            EXPECT_TRUE (isWhole (out, c.index));
            EXPECT_EQ (out.epoch, epoch);
        }
    }

    // A new epoch retires every number handed out before, although the slots keep their bytes.
    telemetry.startEpoch();
    PublishedEvent out;
    EXPECT_FALSE (telemetry.read (epoch, 64, out));
    ASSERT_TRUE (telemetry.readHeader (header));
    EXPECT_EQ (header.epoch, epoch + 1);
    EXPECT_EQ (header.head, 0u);
    // Slot 0 still holds the bytes of the old epoch's event 64, and they must not pass for event 0
    // of the new one.
    EXPECT_FALSE (telemetry.read (epoch + 1, 0, out));

    writeNumbered (telemetry, 0);
    ASSERT_TRUE (telemetry.read (epoch + 1, 0, out));
    EXPECT_TRUE (isWhole (out, 0));
}

TEST (EventTelemetry, ReaderOnAnotherThreadNeverSeesATornEvent)
{
    EventTelemetry telemetry;
    telemetry.startEpoch();
    EventTelemetry::Header header;
    ASSERT_TRUE (telemetry.readHeader (header));
    const auto epoch = header.epoch;

    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> written{0};
    std::thread writer (
        [&]
        {
            // Publishes as fast as it can, so reads race whole slots being rewritten.
            for (std::uint64_t n = 0; !stop.load (std::memory_order_relaxed); ++n)
            {
                // Numbers rise without a gap from 0, so head - back names an event whose contents
                // the reader can work out for itself.
                writeNumbered (telemetry, n);
                written.store (n + 1, std::memory_order_relaxed);
            }
        });

    long whole = 0, torn = 0, failed = 0;
    // At least 300 ms, longer (up to 5 s) on a busy machine until both outcomes have been seen.
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    // The clock alone ends this loop, so a header that cannot be read or a still empty ring only
    // costs another turn.
    while (elapsed() < std::chrono::milliseconds (300) ||
           ((whole == 0 || failed == 0) && elapsed() < std::chrono::seconds (5)))
    {
        if (!telemetry.readHeader (header) || header.head == 0)
            continue;
        // The oldest held event's slot is the one the writer rewrites next.
        for (const std::uint64_t back : {64, 63, 1})
        {
            // Index arithmetic is unsigned: with head at 10, going back 64 would wrap to a huge
            // number.
            if (back > header.head)
                continue;
            PublishedEvent out;
            const auto index = header.head - back;
            // A refused read is a correct outcome, since the writer may have reused the slot after
            // the header was read. Only an accepted read with mixed contents counts as torn.
            if (!telemetry.read (epoch, index, out))
                ++failed;
            else if (isWhole (out, index))
                ++whole;
            else
                ++torn;
        }
    }
    stop = true;
    writer.join();

    EXPECT_EQ (torn, 0);
    EXPECT_GT (whole, 0);
    EXPECT_GT (failed, 0) << "the reads never raced the writer; the test proves nothing";
    EXPECT_GT (written.load(), 1000u);
}
