#ifndef CCONSTRAINT_H
#define CCONSTRAINT_H

#include "CSAgent.h"
#include "CSBasicType.h"
#include "CSOperatorInterfaceAbstract.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One node of a scenario constraint: an operator applied to operand nodes,
// or a leaf. Leaves are names or numbers (operator word "NULL") and
// attribute accessors role->attribute (operator word "->").
//
// Examples of constraint texts: "p->Position in z->Vertices",
// "in(p->Position, z->Vertices)", "!(p->Posture = 2)", "duration(c1) > 10",
// "(a = b) and c". Words are separated by white space.
class CConstraint
{
public:
    using Roles = std::map<std::string, CSSharedPtr<CSAgent>>;
    using Operators = std::map<std::string, CSOperatorInterfaceAbstract*>;

    CConstraint();
    virtual ~CConstraint();

    // Parses the text into this node and new operand nodes. A text nested
    // deeper than kMaxNesting levels (parenthesised groups, or operands
    // within operands) is refused: nothing of it is kept, read returns
    // false and checkOperator reports it.
    bool read(std::string text);

    static constexpr int kMaxNesting = 100;

    // Appends one leaf operand per comma-separated item (first word of each).
    void readAttributes(std::string list);

    // Gives every number leaf of the tree its value: a named constant of the
    // map, or the leaf's text read as a whole number (written to the standard
    // output stream).
    void fillConstraintsConstants(std::map<std::string, double> const& constants);

    // Takes the temporal flag of the node's operator.
    void classifyConstraints();

    // Whether every operator keyword of the tree is a key of operators; the
    // first unknown keyword, or a text refused as too deeply nested, is
    // reported on the standard error stream.
    bool checkOperator(Operators const& operators);

    // Rewrites name operands into accessors after the first signature of the
    // operator that matches the classes of the names (roleClass: role or
    // component code -> class).
    void rewriteAgentOperator(std::map<std::string, std::string> const& roleClass);

    // Evaluates the tree on the agents bound to the roles. A name leaf gives a
    // new STRING value, a number leaf a new DOUBLE value, an accessor the
    // agent's current value itself (empty when the role is unbound or the
    // attribute missing), an operator node its operator's result.
    CSSharedPtr<CSBasicType> check(Roles const& roles);

    // Evaluates a top-level constraint: the value check gives.
    CSSharedPtr<CSBasicType> verify(Roles const& roles);

    // Writes the tree to the standard output stream.
    void print();

    bool isNameLeaf() const { return m_operatorName == "NULL"; }
    bool isAccessorLeaf() const { return m_operatorName == "->"; }

    CSOperatorInterfaceAbstract* m_operator;
    std::string m_operatorName;
    std::string m_term;
    double m_constantValue;
    bool m_isNumber;
    bool m_isTemporal;
    std::string m_accessorAttribute;
    std::list<CConstraint*> m_subConstraints;

    // Loaded operators by keyword; read looks keywords up here.
    static Operators m_allOperators;

private:
    CConstraint* newOperand();
    CConstraint* newLeaf(std::string const& text);
    void setOperator(std::string const& keyword);
    void makeLeaf(std::string const& text);
    // Reads text[begin, end) into this node, depth levels below the root;
    // false when the text nests deeper than kMaxNesting.
    bool parse(std::string const& text, std::size_t begin, std::size_t end, int depth);

    // The text read was refused for its nesting.
    bool m_nestingTooDeep;

    // Keeps the nodes this node created alive as long as it lives; the
    // operand list refers to them.
    std::vector<std::shared_ptr<CConstraint>> m_ownedOperands;
};

#endif
