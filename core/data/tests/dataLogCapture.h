#pragma once

#include "LogCapture.h"

#include <QString>

// Collects the log entries written while it lives, at the logger level it
// is given (restored afterwards), and counts the slicing warnings of the
// data objects' copies.
class DataLogCapture : public vyrTest::LogCapture
{
public:
    explicit DataLogCapture(int level = 0) : LogCapture(level) {}

    int slicingWarnings() const
    {
        return count(17, QStringLiteral("Other is not of same type than this, slicing is occuring."));
    }
};
