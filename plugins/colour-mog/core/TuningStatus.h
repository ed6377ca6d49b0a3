#pragma once

// Side of the noise band on which a measurement lies.
enum CompareStatus { NOISE_BELOW = 0, NOISE_ABOVE = 1 };

// Answer of one parameter tuner.
enum AlgoTuningStatus { ALGO_STOP = 1, ALGO_READY = 2, ALGO_NOT_READY = 3 };

// Answer and state of a block tuner.
enum TuningStatus {
    TUNING_EXHAUSTED_HIGH = 0, // every parameter moved for a noise above the band
    TUNING_EXHAUSTED_LOW = 1,  // every parameter moved for a noise below the band
    TUNING_STABLE = 2,
    TUNING_COLLECTING = 3,
    TUNING_WORKING = 4
};
