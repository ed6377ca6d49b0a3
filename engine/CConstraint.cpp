/*
 * Parses constraint texts into trees of operator nodes and leaves, prepares the trees and
 * evaluates them on the agents bound to roles. Keywords are looked up in the shared operator table
 * while the text is parsed, so the operators have to be loaded before read is called. Number
 * leaves get their values from fillConstraintsConstants, which has to run before
 * rewriteAgentOperator and check, as both depend on the number flag. Evaluation goes from the
 * leaves up: a node computes its operands and hands the results to its operator. Operand nodes
 * belong to the node that created them, and the operand list holds plain pointers to them.
 */
#include "CConstraint.h"

#include "CSAllTypes.h"
#include "CParserTool.h"

#include <algorithm>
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
    // Stopping before the end of the text means that something follows the number: "2.5" is
    // accepted, "2.5 m" is not. The caller's value stays unchanged on failure.
    if (in.fail() || !in.eof())
        return false;
    value = number;
    return true;
}

// Positions in a constraint text: the helpers below work on the range
// [begin, end) of one text, so that reading never copies or cuts it.
using Pos = std::size_t;
constexpr Pos npos = std::string::npos;

Pos skipBlanks(std::string const& text, Pos begin, Pos end)
{
    while (begin < end && text[begin] == ' ')
        ++begin;
    return begin;
}

Pos findIn(std::string const& text, char c, Pos begin, Pos end)
{
    for (Pos i = begin; i < end; ++i)
        if (text[i] == c)
            return i;
    return npos;
}

bool holdsArrow(std::string const& text, Pos begin, Pos end)
{
    // The bound i + 1 < end keeps the second character of the pair inside the range.
    for (Pos i = begin; i + 1 < end; ++i)
        if (text[i] == '-' && text[i + 1] == '>')
            return true;
    return false;
}

// Position of the ")" that closes a "(" standing just before begin, npos
// when it is never closed.
Pos matchingClose(std::string const& text, Pos begin, Pos end)
{
    // The depth starts at 1 for the parenthesis already passed. In "a(b) c)" it rises to 2, falls
    // to 1 at position 3 and reaches 0 at position 6, which is returned.
    int depth = 1;
    for (Pos i = begin; i < end; ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return i;
    }
    return npos;
}

} // namespace

CConstraint::CConstraint()
    : m_operator(nullptr),
      m_constantValue(0.0),
      m_isNumber(false),
      m_isTemporal(false),
      m_nestingTooDeep(false)
{
}

CConstraint::~CConstraint() = default;

CConstraint* CConstraint::newOperand()
{
    // The shared pointer owns the node, while m_subConstraints only refers to it. Taking an
    // operand off the list therefore does not destroy it.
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
    // The first arrow splits the text: "p->Position" has it at 1, so the term is "p" and the
    // attribute, from 3 on, is "Position".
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
    // The pointer is null for a keyword without a loaded operator, which is why the methods that
    // use m_operator test it first.
    m_operator = m_allOperators[keyword];
}

// Parsing adds operands without removing earlier ones, so each text needs a new node.
bool CConstraint::read(std::string text)
{
    blanksForTabs(text);
    m_nestingTooDeep = !parse(text, 0, text.size(), 0);
    if (m_nestingTooDeep) {
        // Nothing of a refused text is kept.
        m_subConstraints.clear();
        m_ownedOperands.clear();
        m_operator = nullptr;
        m_operatorName.clear();
        m_term.clear();
        m_accessorAttribute.clear();
    }
    return !m_nestingTooDeep;
}

// Chooses the form by the first "(": none means a leaf or an infix expression, one after a head
// means a call or an operator with a parenthesised side, one at the start means a group. There is
// no operator precedence: "(a) and (b) or (c)" becomes a and (b or c), because all that follows
// the first operator is its right operand.
bool CConstraint::parse(std::string const& text, std::size_t begin, std::size_t end, int depth)
{
    // The limit also bounds the recursion: depth 100 is still read, depth 101 is refused, and the
    // false result passes up through all callers.
    if (depth > kMaxNesting)
        return false;
    auto piece = [&text](Pos from, Pos to) { return text.substr(from, to - from); };

    begin = skipBlanks(text, begin, end);
    Pos const open = findIn(text, '(', begin, end);

    if (open == npos) {
        Pos const blank = findIn(text, ' ', begin, end);
        if (blank == npos) {
            std::string const whole = piece(begin, end);
            if (!holdsArrow(text, begin, end)) {
                makeLeaf(whole);
            } else {
                // A lone accessor: keyword and both operands at once; no
                // operator bears such a keyword, so checking rejects it.
                setOperator(whole);
                newLeaf(whole);
                newLeaf(whole);
            }
            return true;
        }
        // Infix form: left operand, operator, right operand; both leaves.
        Pos const rest = skipBlanks(text, blank + 1, end);
        // In "p->Position in z->Vertices" the blank is at 11, the keyword covers 12 and 13, and
        // the right operand starts at 15 and runs to the end. With only two words, the second
        // serves as both keyword and right operand.
        Pos keywordEnd = end;
        Pos right = rest;
        Pos const next = findIn(text, ' ', rest, end);
        if (next != npos) {
            keywordEnd = next;
            right = skipBlanks(text, next + 1, end);
        }
        setOperator(piece(rest, keywordEnd));
        newLeaf(piece(begin, blank));
        newLeaf(piece(right, end));
        return true;
    }

    if (open > begin) {
        // The head runs from begin to the "(", the tail from after it.
        Pos const tail = skipBlanks(text, open + 1, end);
        Pos const headBlank = findIn(text, ' ', begin, open);
        if (headBlank == npos) {
            Pos const close = matchingClose(text, tail, end);
            if (close == npos || close + 1 == end) {
                // Call form w(arguments); an unclosed list runs to the end.
                std::string const head = piece(begin, open);
                setOperator(head);
                Pos const arguments = skipBlanks(text, tail, end);
                Pos const argumentsEnd = close == npos ? end : close;
                // The argument of "!" is parsed as a constraint of its own, so "!(p->Posture = 2)"
                // gets one "=" node as operand. Other calls get plain leaves split at commas.
                if (head == "!")
                    return newOperand()->parse(text, arguments, std::max(arguments, argumentsEnd), depth + 1);
                readAttributes(piece(arguments, std::max(arguments, argumentsEnd)));
                return true;
            }
            // w(...) followed by an operator and a right operand.
            Pos const rest = skipBlanks(text, close + 1, end);
            // In "duration(c1) > 10" the list closes at 11, the operator is at 13 and the right
            // operand starts at 15. The left operand is the range up to 12, which then parses as a
            // plain call.
            Pos const blank = findIn(text, ' ', rest, end);
            setOperator(piece(rest, blank == npos ? end : blank));
            Pos const right = blank == npos ? rest : blank + 1;
            return newOperand()->parse(text, begin, close + 1, depth + 1) &&
                   newOperand()->parse(text, right, end, depth + 1);
        }
        // The head holds a blank: left word, operator word, then the rest of
        // the head and the parenthesised tail as the right operand.
        Pos const afterLeft = headBlank + 1;
        // For "a and (b or c)" the keyword ends at 5 and the right operand starts at the "(" at 6.
        // When the keyword touches the parenthesis, as in "a and(b)", it ends there.
        Pos const keywordEnd = findIn(text, ' ', afterLeft, open);
        setOperator(piece(afterLeft, keywordEnd == npos ? open : keywordEnd));
        Pos const right = keywordEnd == npos ? open : keywordEnd + 1;
        return newOperand()->parse(text, begin, headBlank, depth + 1) &&
               newOperand()->parse(text, right, end, depth + 1);
    }

    // Starts with "(": the group runs to the matching ")", so that a group
    // may be followed by an operator and another group.
    Pos const groupBegin = begin + 1;
    Pos const past = pastClosingParenthesis(text, groupBegin, end);
    Pos groupEnd = past;
    // Steps back to the last ")" before past, so that it stays out of the group. In "(a = b) and
    // c", with past at 7, the group is the range from 1 to 6. If no ")" is found, the group ends
    // at past.
    for (Pos i = past; i > groupBegin; --i)
        if (text[i - 1] == ')') {
            groupEnd = i - 1;
            break;
        }
    Pos const rest = skipBlanks(text, past, end);
    // Parentheses around the whole text add no node: the content is read into this same node,
    // though it counts as one more level.
    if (rest == end)
        return parse(text, groupBegin, groupEnd, depth + 1);
    Pos const blank = findIn(text, ' ', rest, end);
    setOperator(piece(rest, blank == npos ? end : blank));
    Pos const right = blank == npos ? end : skipBlanks(text, blank + 1, end);
    return newOperand()->parse(text, groupBegin, groupEnd, depth + 1) &&
           newOperand()->parse(text, right, end, depth + 1);
}

// An empty item still makes a leaf, so an empty list gives one operand with an empty term and "a,"
// gives two.
void CConstraint::readAttributes(std::string list)
{
    Pos from = 0;
    while (true) {
        Pos const comma = list.find(',', from);
        std::string item = list.substr(from, comma == npos ? npos : comma - from);
        removeAllSpaces(item);
        newLeaf(item);
        if (comma == npos)
            break;
        from = comma + 1;
    }
}

void CConstraint::fillConstraintsConstants(std::map<std::string, double> const& constants)
{
    if (!isNameLeaf()) {
        for (CConstraint* operand : m_subConstraints)
            operand->fillConstraintsConstants(constants);
        return;
    }
    // Named constants come first, so a name in the map wins over reading the term as a number.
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
        // Resetting the flag lets the tree be filled again with another map that no longer holds
        // the name.
        m_isNumber = false;
    }
}

void CConstraint::classifyConstraints()
{
    // Only this node is classified; the flags of its operands are left alone.
    m_isTemporal = m_operator != nullptr && m_operator->m_temporal;
}

bool CConstraint::checkOperator(Operators const& operators)
{
    // This test comes first because a refused text leaves an empty operator name, which would
    // otherwise be looked up as a keyword.
    if (m_nestingTooDeep) {
        std::cerr << "Warning: constraint nested deeper than " << kMaxNesting << " levels!" << std::endl;
        return false;
    }
    // Leaves carry the marker words "NULL" and "->" in place of a keyword, so they are not looked
    // up.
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

// A node has its own operands replaced only if all of them are name leaves without a number value.
// Their terms are collected by position from 0 and compared with the operator's signatures in
// order.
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

    // Each signature position maps a formal name to a class, and only the first pair of that map
    // is used.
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
            // A name missing from roleClass counts as having an empty class, so it does not match
            // a position that names one.
            std::string const cls = known == roleClass.end() ? std::string() : known->second;
            if (position == signature.end() || firstClass(position->second) != cls) {
                matches = false;
                break;
            }
        }
        if (!matches)
            continue;

        // The old leaves leave the operand list but stay owned by this node. Their terms were
        // copied into names, which the replacements are built from.
        m_subConstraints.clear();
        if (d < m_operator->m_rewritings.size()) {
            for (CSAccessorAgent const* accessor : m_operator->m_rewritings[d]) {
                if (accessor == nullptr)
                    continue;
                // The accessor's formal agent is translated into the actual name at the same
                // position: with formals a and z, names p1 and z1, and an accessor z->Vertices,
                // the new leaf is z1->Vertices. A formal found at no position falls back to the
                // first name.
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
        // The first matching signature ends the search; later ones are not tried.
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
        // An unbound role and a role bound to an empty pointer are treated alike.
        if (role == roles.end() || !role->second)
            return CSSharedPtr<CSBasicType>();
        return role->second->get(m_accessorAttribute);
    }
    // All operands are evaluated from left to right before the operator sees them, so there is no
    // short circuit. Empty results are passed on as well, to keep the positions.
    std::vector<CSSharedPtr<CSBasicType>> operands;
    for (CConstraint* operand : m_subConstraints)
        operands.push_back(operand->check(roles));
    if (m_operator == nullptr) {
        // A missing operator is reported and counts as false, so evaluation goes on in the nodes
        // above.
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
    // The tree is written from the top down, each operator before its operands, with no
    // indentation to show the depth.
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
