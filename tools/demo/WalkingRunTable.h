#pragma once

#include <QString>

#include <map>
#include <string>

// The row a walking-test run writes to its run table
// ("walkingInfo_<run stamp>.csv": the column names separated by ", ", then
// the run stamp and the values separated by ","), by column name.
class WalkingRunTable
{
public:
    // False when the file has no header line and row.
    bool read(const QString& path);
    // The value of a column; not a number when the column is missing or its
    // cell empty.
    double value(const std::string& column) const;

    // The run table in a configuration's DescriptionBasedEventRecognition
    // folder whose name sorts last (the latest run); empty when there is none.
    static QString latest(const QString& recognitionFolder);

private:
    std::map<std::string, double> m_values;
};
