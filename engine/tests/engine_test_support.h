#ifndef ENGINE_TEST_SUPPORT_H
#define ENGINE_TEST_SUPPORT_H

// Small operators and helpers shared by the constraint, model and instance
// tests.

#include "CConstraint.h"
#include "CSAllTypes.h"
#include "CSOperatorInterfaceAbstract.h"

#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace kivtest {

using Values = std::vector<CSSharedPtr<CSBasicType>>;

// An operator whose result is given by a function of its operands.
class FunctionOperator : public CSOperatorInterfaceAbstract
{
public:
    FunctionOperator(std::string name, bool temporal,
                     std::function<CSSharedPtr<CSBasicType>(Values const&)> fn)
        : m_fn(std::move(fn))
    {
        m_name = std::move(name);
        m_temporal = temporal;
    }
    CSSharedPtr<CSBasicType> compute(Values operands) override
    {
        ++m_calls;
        return m_fn(operands);
    }
    int m_calls = 0;

private:
    std::function<CSSharedPtr<CSBasicType>(Values const&)> m_fn;
};

// A number from an INT or DOUBLE value.
inline bool numberOf(CSSharedPtr<CSBasicType> const& value, double& number)
{
    if (value && value->m_type == "INT") {
        number = static_cast<CSInt*>(value.get())->m_value;
        return true;
    }
    if (value && value->m_type == "DOUBLE") {
        number = static_cast<CSDouble*>(value.get())->m_value;
        return true;
    }
    return false;
}

// ">" on numbers; other operand kinds are reported and give false.
inline CSSharedPtr<CSBasicType> greater(Values const& operands)
{
    double a = 0, b = 0;
    if (operands.size() != 2 || !numberOf(operands[0], a) || !numberOf(operands[1], b)) {
        std::cerr << "Error in operator >, wrong operand types" << std::endl;
        return std::make_shared<CSBool>(false);
    }
    return std::make_shared<CSBool>(a > b);
}

// "=" on numbers (INT and DOUBLE mix), else on values of one keyword.
inline CSSharedPtr<CSBasicType> equalTo(Values const& operands)
{
    double a = 0, b = 0;
    if (operands.size() == 2 && numberOf(operands[0], a) && numberOf(operands[1], b))
        return std::make_shared<CSBool>(a == b);
    return std::make_shared<CSBool>(operands.size() == 2 && equal(operands[0], operands[1]));
}

inline CSSharedPtr<CSBasicType> negation(Values const& operands)
{
    if (operands.size() != 1 || !operands[0] || operands[0]->m_type != "BOOL") {
        std::cerr << "Error in operator !, wrong operand types" << std::endl;
        return std::make_shared<CSBool>(false);
    }
    auto const* value = static_cast<CSBool*>(operands[0].get());
    return std::make_shared<CSBool>(!value->m_value, value->m_confidence);
}

// A compact form of a tree: leaves in braces, operators as keyword(operands).
inline std::string dump(CConstraint const& node)
{
    if (node.m_operatorName == "NULL")
        return "{" + node.m_term + "}";
    if (node.m_operatorName == "->")
        return "{" + node.m_term + "->" + node.m_accessorAttribute + "}";
    std::string text = node.m_operatorName + "(";
    bool first = true;
    for (CConstraint const* operand : node.m_subConstraints) {
        text += (first ? "" : ",") + dump(*operand);
        first = false;
    }
    return text + ")";
}

} // namespace kivtest

#endif
