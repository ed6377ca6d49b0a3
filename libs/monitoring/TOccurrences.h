#pragma once

// The summary figures of one event name for one actor.
struct TOccurrences
{
    int frequency = 0;    // events of this name counted
    double duration = 0.; // sum of their durations, seconds
    double latency = 0.;  // smallest of their latencies, seconds
};
