#include "CConstraint.h"

#include "CSAllTypes.h"
#include "CParserTool.h"

#include <iostream>
#include <locale>
#include <sstream>

CConstraint::Operators CConstraint::m_allOperators;

namespace {

// Reads text as one whole decimal number (leading white space skipped),
// independently of the process's locale.
bool readWholeNumber(std::string const& text, double& value)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double number = 0.0;
    in >> number;
    if (in.fail() || !in.eof())
        return false;
    value = number;
    return true;
}

// Position of the ")" that closes a "(" standing just before text, npos when
// it is never closed.
std::size_t matchingClose(std::string const& text)
{
    int depth = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return i;
    }
    return std::string::npos;
}

std::string firstWord(std::string const& text)
{
    return text.substr(0, text.find(' '));
}

std::string afterFirstBlank(std::string const& text)
{
    std::size_t const blank = text.find(' ');
    return blank == std::string::npos ? std::string() : text.substr(blank + 1);
}

} // namespace

CConstraint::CConstraint()
    : m_operator(nullptr), m_constantValue(0.0), m_isNumber(false), m_isTemporal(false)
{
}

CConstraint::~CConstraint() = default;

CConstraint* CConstraint::newOperand()
{
    m_ownedOperands.push_back(std::make_shared<CConstraint>());
    CConstraint* operand = m_ownedOperands.back().get();
    m_subConstraints.push_back(operand);
    return operand;
}

CConstraint* CConstraint::newLeaf(std::string const& text)
{
    CConstraint* leaf = newOperand();
    leaf->makeLeaf(text);
    return leaf;
}

void CConstraint::makeLeaf(std::string const& text)
{
    std::size_t const arrow = text.find("->");
    if (arrow != std::string::npos) {
        m_operatorName = "->";
        m_term = text.substr(0, arrow);
        m_accessorAttribute = text.substr(arrow + 2);
    } else {
        m_operatorName = "NULL";
        m_term = text;
    }
}

void CConstraint::setOperator(std::string const& keyword)
{
    m_operatorName = keyword;
    m_operator = m_allOperators[keyword];
}

void CConstraint::read(std::string text)
{
    blanksForTabs(text);
    removeBeginSpaces(text);
    std::size_t const open = text.find('(');

    if (open == std::string::npos) {
        std::size_t const blank = text.find(' ');
        if (blank == std::string::npos) {
            if (text.find("->") == std::string::npos) {
                makeLeaf(text);
            } else {
                // A lone accessor: keyword and both operands at once; no
                // operator bears such a keyword, so checking rejects it.
                setOperator(text);
                newLeaf(text);
                newLeaf(text);
            }
            return;
        }
        // Infix form: left operand, operator, right operand; both leaves.
        std::string const left = text.substr(0, blank);
        std::string rest = text.substr(blank + 1);
        removeBeginSpaces(rest);
        std::string keyword = rest;
        std::string right = rest;
        std::size_t const next = rest.find(' ');
        if (next != std::string::npos) {
            keyword = rest.substr(0, next);
            right = rest.substr(next + 1);
            removeBeginSpaces(right);
        }
        setOperator(keyword);
        newLeaf(left);
        newLeaf(right);
        return;
    }

    if (open > 0) {
        std::string head = text.substr(0, open);
        std::string tail = text.substr(open + 1);
        removeBeginSpaces(head);
        removeBeginSpaces(tail);
        if (head.find(' ') == std::string::npos) {
            std::size_t const close = matchingClose(tail);
            if (close == std::string::npos || close + 1 == tail.size()) {
                // Call form w(arguments); an unclosed list runs to the end.
                setOperator(head);
                std::string arguments = close == std::string::npos ? tail : tail.substr(0, close);
                removeBeginSpaces(arguments);
                if (head == "!")
                    newOperand()->read(arguments);
                else
                    readAttributes(arguments);
                return;
            }
            // w(...) followed by an operator and a right operand.
            std::string const left = head + "(" + tail.substr(0, close + 1);
            std::string rest = tail.substr(close + 1);
            removeBeginSpaces(rest);
            std::size_t const blank = rest.find(' ');
            setOperator(rest.substr(0, blank));
            std::string const right = blank == std::string::npos ? rest : rest.substr(blank + 1);
            newOperand()->read(left);
            newOperand()->read(right);
            return;
        }
        // The head holds a blank: left word, operator word, then the rest of
        // the head and the parenthesised tail as the right operand.
        std::string const left = firstWord(head);
        std::string const afterLeft = afterFirstBlank(head);
        setOperator(firstWord(afterLeft));
        std::string const right = afterFirstBlank(afterLeft) + "(" + tail;
        newOperand()->read(left);
        newOperand()->read(right);
        return;
    }

    // Starts with "(": the group runs to the matching ")", so that a group
    // may be followed by an operator and another group.
    text.erase(0, 1);
    std::string group = getBetweenParentheses(text);
    removeBeginSpaces(text);
    if (text.empty()) {
        read(group);
        return;
    }
    setOperator(firstWord(text));
    std::string right = afterFirstBlank(text);
    removeBeginSpaces(right);
    newOperand()->read(group);
    newOperand()->read(right);
}

void CConstraint::readAttributes(std::string list)
{
    while (true) {
        std::size_t const comma = list.find(',');
        std::string item = comma == std::string::npos ? list : list.substr(0, comma);
        removeAllSpaces(item);
        newLeaf(item);
        if (comma == std::string::npos)
            break;
        list.erase(0, comma + 1);
    }
}

void CConstraint::fillConstraintsConstants(std::map<std::string, double> const& constants)
{
    if (!isNameLeaf()) {
        for (CConstraint* operand : m_subConstraints)
            operand->fillConstraintsConstants(constants);
        return;
    }
    auto named = constants.find(m_term);
    if (named != constants.end()) {
        m_isNumber = true;
        m_constantValue = named->second;
        return;
    }
    double value = 0.0;
    if (readWholeNumber(m_term, value)) {
        m_isNumber = true;
        m_constantValue = value;
        std::cout << value << std::endl;
    } else {
        m_isNumber = false;
    }
}

void CConstraint::classifyConstraints()
{
    m_isTemporal = m_operator != nullptr && m_operator->m_temporal;
}

bool CConstraint::checkOperator(Operators const& operators)
{
    if (isNameLeaf() || isAccessorLeaf())
        return true;
    if (operators.find(m_operatorName) == operators.end()) {
        std::cerr << "Warning: Operator " << m_operatorName << " is unknown!" << std::endl;
        return false;
    }
    for (CConstraint* operand : m_subConstraints)
        if (!operand->checkOperator(operators))
            return false;
    return true;
}

void CConstraint::rewriteAgentOperator(std::map<std::string, std::string> const& roleClass)
{
    if (isNameLeaf() || isAccessorLeaf())
        return;

    std::map<int, std::string> names;
    for (CConstraint* operand : m_subConstraints) {
        if (operand->isNameLeaf()) {
            if (operand->m_isNumber)
                return;
            names[static_cast<int>(names.size())] = operand->m_term;
            continue;
        }
        operand->rewriteAgentOperator(roleClass);
        return;
    }
    if (m_operator == nullptr || names.empty())
        return;

    auto firstClass = [](std::map<std::string, std::string> const& pair) {
        return pair.empty() ? std::string() : pair.begin()->second;
    };
    auto firstFormal = [](std::map<std::string, std::string> const& pair) {
        return pair.empty() ? std::string() : pair.begin()->first;
    };

    std::vector<std::map<int, std::map<std::string, std::string>>> const& signatures = m_operator->m_signatures;
    for (std::size_t d = 0; d < signatures.size(); ++d) {
        auto const& signature = signatures[d];
        if (signature.size() != names.size())
            continue;
        bool matches = true;
        for (auto const& name : names) {
            auto position = signature.find(name.first);
            auto known = roleClass.find(name.second);
            std::string const cls = known == roleClass.end() ? std::string() : known->second;
            if (position == signature.end() || firstClass(position->second) != cls) {
                matches = false;
                break;
            }
        }
        if (!matches)
            continue;

        m_subConstraints.clear();
        if (d < m_operator->m_rewritings.size()) {
            for (CSAccessorAgent const* accessor : m_operator->m_rewritings[d]) {
                if (accessor == nullptr)
                    continue;
                std::string agent = names.begin()->second;
                for (auto const& position : signature) {
                    if (firstFormal(position.second) == accessor->m_agent) {
                        auto name = names.find(position.first);
                        if (name != names.end())
                            agent = name->second;
                        break;
                    }
                }
                CConstraint* leaf = newOperand();
                leaf->m_operatorName = "->";
                leaf->m_term = agent;
                leaf->m_accessorAttribute = accessor->m_attribute;
            }
        }
        return;
    }
}

CSSharedPtr<CSBasicType> CConstraint::check(Roles const& roles)
{
    if (isNameLeaf()) {
        if (m_isNumber)
            return std::make_shared<CSDouble>(m_constantValue);
        return std::make_shared<CSString>(m_term);
    }
    if (isAccessorLeaf()) {
        auto role = roles.find(m_term);
        if (role == roles.end() || !role->second)
            return CSSharedPtr<CSBasicType>();
        return role->second->get(m_accessorAttribute);
    }
    std::vector<CSSharedPtr<CSBasicType>> operands;
    for (CConstraint* operand : m_subConstraints)
        operands.push_back(operand->check(roles));
    if (m_operator == nullptr) {
        std::cerr << "Error: Operator " << m_operatorName << " is not loaded" << std::endl;
        return std::make_shared<CSBool>(false);
    }
    return m_operator->compute(operands);
}

CSSharedPtr<CSBasicType> CConstraint::verify(Roles const& roles)
{
    return check(roles);
}

void CConstraint::print()
{
    std::cout << "Operator: " << m_operatorName << "\n";
    if (isNameLeaf()) {
        std::cout << "Value: ";
        if (m_isNumber)
            std::cout << m_constantValue;
        else
            std::cout << m_term;
        std::cout << "\n";
    } else if (isAccessorLeaf()) {
        std::cout << "Value: " << m_term << " -> " << m_accessorAttribute << "\n";
    } else {
        for (CConstraint* operand : m_subConstraints)
            operand->print();
    }
    std::cout.flush();
}
