#ifndef CSOPERATORFRAME_H
#define CSOPERATORFRAME_H

// What every operator plug-in's compute() shares: reading operands by
// position and kind, the wrong-kind message and the result values.
//
// An operand that is missing from the vector, or an empty pointer, has the
// kind "none": it never matches a kind keyword, so an operator that tests
// kinds reports it like any other wrong operand and never reads beyond the
// vector.

#include "CSAllTypes.h"

#include <cstddef>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace CSOperatorFrame
{
using Operands = std::vector<CSSharedPtr<CSBasicType>>;

// The operand at position index, or an empty pointer when there is none.
inline CSSharedPtr<CSBasicType> operand(Operands const& operands, std::size_t index)
{
    return index < operands.size() ? operands[index] : CSSharedPtr<CSBasicType>();
}

// The kind keyword of the operand at position index ("none" when missing).
inline std::string kindOf(Operands const& operands, std::size_t index)
{
    CSSharedPtr<CSBasicType> value = operand(operands, index);
    return value ? value->m_type : std::string("none");
}

inline bool isKind(Operands const& operands, std::size_t index, char const* kind)
{
    CSSharedPtr<CSBasicType> value = operand(operands, index);
    return value && value->m_type == kind;
}

// The operand at position index as its concrete class; only after isKind.
template <class T>
T const& as(Operands const& operands, std::size_t index)
{
    return static_cast<T const&>(*operands[index]);
}

inline CSSharedPtr<CSBasicType> makeBool(bool value, double confidence = 1.0)
{
    return std::make_shared<CSBool>(value, confidence);
}

inline CSSharedPtr<CSBasicType> makeInt(int value)
{
    return std::make_shared<CSInt>(value);
}

inline CSSharedPtr<CSBasicType> makeDouble(double value)
{
    return std::make_shared<CSDouble>(value);
}

// Writes prefix and the first operand's kind on the standard error stream
// and returns the false "BOOL" that answers a wrong operand.
inline CSSharedPtr<CSBasicType> wrongKind(char const* prefix, std::string const& kind)
{
    std::cerr << prefix << kind << std::endl;
    return makeBool(false);
}

// The same for two-operand operators: both kinds, joined by separator.
inline CSSharedPtr<CSBasicType> wrongKinds(char const* prefix, Operands const& operands,
                                           char const* separator = " ")
{
    std::cerr << prefix << kindOf(operands, 0) << separator << kindOf(operands, 1) << std::endl;
    return makeBool(false);
}

// The ordering operators ("<", "<=", ">=", ">"): "INT" and "DOUBLE" operands
// in any mix, an "INT" converted to double when the other is a "DOUBLE".
template <class Relation>
CSSharedPtr<CSBasicType> compareNumbers(Operands const& operands, char const* prefix,
                                        Relation relation)
{
    bool const firstInt = isKind(operands, 0, "INT");
    bool const firstDouble = isKind(operands, 0, "DOUBLE");
    bool const secondInt = isKind(operands, 1, "INT");
    bool const secondDouble = isKind(operands, 1, "DOUBLE");
    if (firstInt && secondInt)
        return makeBool(relation(as<CSInt>(operands, 0).m_value, as<CSInt>(operands, 1).m_value));
    if (firstInt && secondDouble)
        return makeBool(relation(static_cast<double>(as<CSInt>(operands, 0).m_value),
                                 as<CSDouble>(operands, 1).m_value));
    if (firstDouble && secondDouble)
        return makeBool(relation(as<CSDouble>(operands, 0).m_value, as<CSDouble>(operands, 1).m_value));
    if (firstDouble && secondInt)
        return makeBool(relation(as<CSDouble>(operands, 0).m_value,
                                 static_cast<double>(as<CSInt>(operands, 1).m_value)));
    return wrongKinds(prefix, operands);
}

// The equality operators ("=", "!="): values of one kind are compared by
// equal() or diff(); an "INT" with a "DOUBLE" (either order) as numbers.
inline CSSharedPtr<CSBasicType> compareValues(Operands const& operands, char const* prefix,
                                              bool equality)
{
    CSSharedPtr<CSBasicType> a = operand(operands, 0);
    CSSharedPtr<CSBasicType> b = operand(operands, 1);
    if (a && b && a->m_type == b->m_type)
        return makeBool(equality ? equal(a, b) : diff(a, b));

    double x = 0.0;
    double y = 0.0;
    if (isKind(operands, 0, "INT") && isKind(operands, 1, "DOUBLE")) {
        x = as<CSInt>(operands, 0).m_value;
        y = as<CSDouble>(operands, 1).m_value;
    } else if (isKind(operands, 0, "DOUBLE") && isKind(operands, 1, "INT")) {
        x = as<CSDouble>(operands, 0).m_value;
        y = as<CSInt>(operands, 1).m_value;
    } else {
        return wrongKinds(prefix, operands);
    }
    return makeBool(equality ? x == y : x != y);
}

// Whether the operand at position index is an "INTERVAL" with both stamps.
inline bool isInterval(Operands const& operands, std::size_t index)
{
    if (!isKind(operands, index, "INTERVAL"))
        return false;
    CSInterval const& interval = as<CSInterval>(operands, index);
    return interval.m_start && interval.m_end;
}

// The temporal relations over two intervals A and B: both operands must be
// intervals with both stamps, else the wrong-kind message of prefix.
template <class Relation>
CSSharedPtr<CSBasicType> relateIntervals(Operands const& operands, char const* prefix,
                                         Relation relation)
{
    if (!isInterval(operands, 0) || !isInterval(operands, 1))
        return wrongKinds(prefix, operands);
    return makeBool(relation(as<CSInterval>(operands, 0), as<CSInterval>(operands, 1)));
}

// The kind that stops an "INT" operand and its history from being read as
// integers: empty when the operand and every history entry are "INT" values,
// else the offending kind ("none" for a missing operand or entry).
inline std::string nonIntegerKind(Operands const& operands)
{
    if (!isKind(operands, 0, "INT"))
        return kindOf(operands, 0);
    for (auto const& entry : operands[0]->h_value) {
        if (!entry.second)
            return "none";
        if (entry.second->m_type != "INT")
            return entry.second->m_type;
    }
    return std::string();
}

// The held values of an "INT" operand's history, oldest first; only after
// nonIntegerKind() found nothing to object to.
inline std::vector<int> integerHistory(CSBasicType const& value)
{
    std::vector<int> history;
    history.reserve(value.h_value.size());
    for (auto const& entry : value.h_value)
        history.push_back(static_cast<CSInt const&>(*entry.second).m_value);
    return history;
}
} // namespace CSOperatorFrame

#endif
