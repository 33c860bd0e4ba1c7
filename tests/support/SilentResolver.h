#pragma once

namespace testing_support
{
// In a test binary that uses these, name lookups of silentHost get no answer for silenceMs, as
// with a name server that never replies: the network library's resolver thread waits, and so does
// any cleanup of the request that has to wait for it. No packet leaves the machine; lookups of any
// other name go on as usual.
inline constexpr const char* silentHost = "updates.silent.test";
inline constexpr int silenceMs = 20000;

// Lookups of silentHost begun and ended so far in this process.
int silentLookupsBegun();
int silentLookupsEnded();

// Waits until `count` lookups of silentHost have begun; false after `timeoutMs`.
bool waitForSilentLookups (int count, int timeoutMs);
} // namespace testing_support
