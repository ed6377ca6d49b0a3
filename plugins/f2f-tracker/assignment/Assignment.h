#pragma once

#include "assignment/Edge.h"

#include <cstdint>
#include <fstream>
#include <vector>

// Problem matrices of the assignment-problem console tool, as rows of Edge
// of which only the weight is set: made at random, read from an assignment
// file, shown on the console.
class Assignment
{
public:
    using Matrix = std::vector<std::vector<Edge>>;

    std::uint32_t seed = 0;
    std::uint64_t numRows = 0;
    std::uint64_t numCols = 0;

    // Weights rand() % maxValue - 1, raised to 0 (0 ... maxValue - 2); the
    // generator is seeded with `seed`, or with the object's seed when that
    // is 0. maxValue must be at least 1.
    Matrix RandomGenerate(std::uint64_t rows, std::uint64_t cols, int maxValue, std::uint32_t seed);
    // Reads an assignment file to its end and closes the stream: one row per
    // line that gives a number, words up to a word starting with "#", each
    // word read as by strtod. A stream that is not open, or a row with
    // another count of numbers than the first, ends the process with
    // status -1.
    Matrix ImportAssignment(std::ifstream& in);
    // The matrix on standard output; one whose first row has more than 30
    // entries is not shown.
    void DisplayMatrix(const Matrix& matrix) const;
};
