/*
 * Lets a test run an operator by keyword and inspect both its result and its console output. run()
 * goes through find() to the table that operators() fills on first use, so tests in one process
 * share the same operator objects. The builders make fresh values, which withHistory() then
 * changes in place.
 */
#ifndef OPERATORTESTSUPPORT_H
#define OPERATORTESTSUPPORT_H

// Helpers of the operator tests: the operators of the built plug-in folder,
// loaded once per test process, values to feed them, and a call that
// captures what an operator writes.

#include "CSAllTypes.h"
#include "CSOperatorInterfaceAbstract.h"
#include "CSOperatorLoader.h"
#include "ConsoleOutput.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OperatorTest
{
using Value = CSSharedPtr<CSBasicType>;
using Values = std::vector<Value>;

inline CSOperatorLoader::Operators const& operators()
{
    // A function-local static is initialised on the first call only, so the plug-in folder is not
    // loaded again by later calls.
    static CSOperatorLoader::Operators const loaded = [] {
        CSOperatorLoader::Operators table;
        CSOperatorLoader::loadOperators(VYR_OPERATOR_DIR, table, false);
        return table;
    }();
    return loaded;
}

// Returns null for an unknown keyword. The pointer is the shared table's own entry, so callers
// must not delete it.
inline CSOperatorInterfaceAbstract* find(std::string const& keyword)
{
    auto found = operators().find(keyword);
    return found == operators().end() ? nullptr : found->second;
}

// What one compute() call gave and wrote.
struct Outcome
{
    Value value;
    std::string out;
    std::string err;
};

inline Outcome run(std::string const& keyword, Values arguments)
{
    Outcome outcome;
    CSOperatorInterfaceAbstract* op = find(keyword);
    if (!op) {
        // ADD_FAILURE does not stop the test, so the caller goes on with an Outcome that holds no
        // value and empty texts.
        ADD_FAILURE() << "operator " << keyword << " is not loaded";
        return outcome;
    }
    // arguments is moved into compute(), so the lambda can do its work only once.
    const vyrTest::ConsoleOutput printed =
        vyrTest::ConsoleOutput::of([&] { outcome.value = op->compute(std::move(arguments)); });
    outcome.out = printed.out;
    outcome.err = printed.err;
    return outcome;
}

inline Value intValue(int v) { return std::make_shared<CSInt>(v); }
inline Value doubleValue(double v) { return std::make_shared<CSDouble>(v); }
inline Value boolValue(bool v, double confidence = 1.0) { return std::make_shared<CSBool>(v, confidence); }
inline Value stringValue(std::string v) { return std::make_shared<CSString>(std::move(v)); }
inline Value point(double x, double y, double z = 0.0) { return std::make_shared<CS3DDPoint>(x, y, z); }

// Builds a polygon at z = 0 whose vertices are added in the order given.
inline Value zone(std::initializer_list<std::pair<double, double>> vertices)
{
    auto polygon = std::make_shared<CS3DDPoints>();
    for (auto const& v : vertices)
        polygon->addPoint(CS3DDPoint(v.first, v.second, 0.0));
    return polygon;
}

inline CSSharedPtr<CSTimeStamp> stamp(double seconds, double milliseconds = 0.0)
{
    return std::make_shared<CSTimeStamp>(0, seconds, milliseconds);
}

inline Value interval(CSSharedPtr<CSTimeStamp> start, CSSharedPtr<CSTimeStamp> end)
{
    return std::make_shared<CSInterval>(start, end);
}

// An interval given in whole seconds.
inline Value interval(double startSeconds, double endSeconds)
{
    return interval(stamp(startSeconds), stamp(endSeconds));
}

// Gives value the history (oldest first) under frames 1, 2, ...
inline Value withHistory(Value value, Values const& history)
{
    // Frames rise in list order, so the last element gets the highest key and counts as the
    // previous value.
    int frame = 1;
    for (Value const& entry : history)
        value->h_value[frame++] = entry;
    return value;
}

// intWithHistory(2, {1, 2}) stores 1 under frame 1 and 2 under frame 2, with 2 as the current
// value.
inline Value intWithHistory(int v, std::vector<int> const& history)
{
    Values entries;
    for (int h : history)
        entries.push_back(intValue(h));
    return withHistory(intValue(v), entries);
}

// Also demands full confidence, so a false value with a lower one does not pass. Null and other
// kinds give false before the cast is reached.
inline bool isFalseBool(Value const& value)
{
    return value && value->m_type == "BOOL" && !static_cast<CSBool&>(*value).m_value
           && value->m_confidence == 1.0;
}
} // namespace OperatorTest

#endif
