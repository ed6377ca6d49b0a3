// Constraint trees: reading, operator checks, constants, rewriting and
// evaluation on hand-made agents.

#include "CConstraint.h"
#include "CSAgent.h"
#include "CSAllTypes.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>

using namespace kivtest;

namespace {

// Gives each test a known set of five operators. The operator table is a static member of
// CConstraint that read() both consults and extends, so the fixture swaps it before a test and
// puts the former one back afterwards.
class Constraints : public testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = CConstraint::m_allOperators;
        // The table holds pointers to members of this fixture, so these entries must not outlive
        // it.
        CConstraint::m_allOperators = {{">", &m_greater}, {"=", &m_equal}, {"!", &m_not},
                                       {"before", &m_before}, {"in", &m_in}};
        // A copy of the loaded operators as they are now. Parsing enters unknown keywords into the
        // static table, so checkOperator() is given this copy, which stays as it was.
        m_operators = CConstraint::m_allOperators;
    }
    // Drops the pointers to the fixture's operators before they dangle, together with the keywords
    // that parsing added.
    void TearDown() override { CConstraint::m_allOperators = m_saved; }

    // Ignores the result of read(), so tests that care about a refused text call read()
    // themselves.
    CConstraint parse(std::string const& text)
    {
        CConstraint node;
        node.read(text);
        return node;
    }

    FunctionOperator m_greater{">", false, greater};
    FunctionOperator m_equal{"=", false, equalTo};
    FunctionOperator m_not{"!", false, negation};
    // The second argument marks an operator as temporal, and this is the one operator here that
    // has it set. The function answers true whatever its operands, because the tests look at how
    // the constraint is read and classified, not at this result.
    FunctionOperator m_before{"before", true, [](Values const&) { return std::make_shared<CSBool>(true); }};
    FunctionOperator m_in{"in", false, [](Values const&) { return std::make_shared<CSBool>(true); }};
    CConstraint::Operators m_operators;
    CConstraint::Operators m_saved;
};

} // namespace

// Compares the tree as text: an operator is written as name(operand,operand) and a leaf as its
// term in braces, so stray blanks in a term become visible.
TEST_F(Constraints, ReadGivesTrees)
{
    struct Case {
        std::string text;
        std::string tree;
    };
    // Besides the usual forms, the list fixes how loose text is read. What follows an infix
    // keyword is one operand, so "x > y z" keeps "y z" together and "x > 10 " keeps its last
    // blank. A call needs its parenthesis directly after the name: in "duration (c1) > 10" the
    // name becomes a left operand under an operator with an empty name.
    std::vector<Case> cases = {
        {"a in b", "in({a},{b})"},
        {"p->Position in z->Vertices", "in({p->Position},{z->Vertices})"},
        {"in(p->Position, z->Vertices)", "in({p->Position},{z->Vertices})"},
        {"  in( p ,z )", "in({p},{z})"},
        {"!(p->Posture = 2)", "!(=({p->Posture},{2}))"},
        {"duration(c1) > 10", ">(duration({c1}),{10})"},
        {"(c1 before c2)", "before({c1},{c2})"},
        {"c1 before c2", "before({c1},{c2})"},
        {"(a = b) and c", "and(=({a},{b}),{c})"},
        {"x > y z", ">({x},{y z})"},
        {"x > 10 ", ">({x},{10 })"},
        {"x >", ">({x},{>})"},
        {"duration (c1) > 10", "({duration},>({c1},{10}))"},
        {"p->Height", "p->Height({p->Height},{p->Height})"},
        {"10", "{10}"},
        {"f()", "f({})"},
        // Groups and calls close at their matching parenthesis.
        {"(a near b) far (c nowhere d)", "far(near({a},{b}),nowhere({c},{d}))"},
        {"((a = b))", "=({a},{b})"},
        {"!(duration(c1) > 10)", "!(>(duration({c1}),{10}))"},
        {"!(in(p, z))", "!(in({p},{z}))"},
        // Tabs separate words like blanks.
        {"\tp->Posture\t=\t2", "=({p->Posture},{2})"},
        {"in(p->Position,\tz->Vertices)", "in({p->Position},{z->Vertices})"},
        // An argument list that is never closed ends with the text.
        {"f(a, b", "f({a},{b})"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(dump(parse(c.text)), c.tree) << "text [" << c.text << "]";

    CConstraint node = parse("p->Position in z->Vertices");
    // Reading already links the node to the operator object of the static table, and evaluation
    // goes through this pointer. An unknown keyword leaves it null.
    EXPECT_EQ(node.m_operator, &m_in);
    CConstraint unknown = parse("a near b");
    EXPECT_EQ(unknown.m_operator, nullptr);
    EXPECT_EQ(CConstraint::m_allOperators.count("near"), 1u) << "an unknown keyword is entered with no operator";
}

// Deep nesting is refused by read(), which returns false, and checkOperator() then reports it. The
// limit itself is still accepted.
TEST_F(Constraints, NestingBeyondTheLimitIsRefused)
{
    auto nested = [](int levels, std::string const& inner) {
        return std::string(levels, '(') + inner + std::string(levels, ')');
    };
    // Joins groups side by side with "and". The parentheses are never more than one deep, but the
    // text to the right of a keyword is an operand of its own, so the depth grows with the number
    // of groups.
    auto chained = [](int groups) {
        std::string text = "(a = b)";
        for (int i = 1; i < groups; ++i)
            text += " and (a = b)";
        return text;
    };
    int const limit = CConstraint::kMaxNesting;
    struct Case {
        std::string name;
        std::string text;
        bool kept;
    };
    std::vector<Case> cases = {
        {"groups up to the limit", nested(limit, "a = b"), true},
        {"groups beyond the limit", nested(limit + 1, "a = b"), false},
        {"thirty thousand groups", nested(30000, "a = b"), false},
        {"negations beyond the limit", [&] {
             std::string text = "a = b";
             // Counts from 0 up to and including the limit, which wraps the text in limit + 1
             // negations, one more than allowed.
             for (int i = 0; i <= limit; ++i)
                 text = "!(" + text + ")";
             return text;
         }(), false},
        {"a long chain of operands", chained(2 * limit), false},
        {"an unclosed deep group", std::string(30000, '(') + "a = b", false},
    };
    for (Case const& c : cases) {
        CConstraint node;
        EXPECT_EQ(node.read(c.text), c.kept) << c.name;
        testing::internal::CaptureStderr();
        EXPECT_EQ(node.checkOperator(m_operators), c.kept) << c.name;
        std::string const err = testing::internal::GetCapturedStderr();
        if (c.kept) {
            // Redundant parentheses add no nodes, so even the deepest accepted text gives the same
            // tree as "a = b".
            EXPECT_EQ(dump(node), "=({a},{b})") << c.name;
        } else {
            // The nesting message replaces the one for unknown operators: the chain uses "and",
            // which is not loaded here, and still gives this line alone.
            EXPECT_EQ(err, "Warning: constraint nested deeper than " + std::to_string(limit) + " levels!\n")
                << c.name;
            // A refused text leaves no partly built tree behind.
            EXPECT_TRUE(node.m_subConstraints.empty()) << c.name;
        }
    }
}

// The check looks at a node before its operands, goes from left to right and stops at the first
// failure, so a constraint gives at most one message.
TEST_F(Constraints, CheckOperatorReportsTheFirstUnknownKeyword)
{
    struct Case {
        std::string text;
        bool ok;
        std::string err;
    };
    // With three unknown keywords, "(a near b) far (c nowhere d)" names far, the root. In "(a = b)
    // > (c nowhere d)" the root and the left side pass, so nowhere is named. A lone "10" is a leaf
    // and has no operator to check.
    std::vector<Case> cases = {
        {"p->Position in z->Vertices", true, ""},
        {"10", true, ""},
        {"!(p->Posture = 2)", true, ""},
        {"!(p->Posture near 2)", false, "Warning: Operator near is unknown!\n"},
        {"(a near b) far (c nowhere d)", false, "Warning: Operator far is unknown!\n"},
        {"(a = b) and (c nowhere d)", false, "Warning: Operator and is unknown!\n"},
        {"(a = b) > (c nowhere d)", false, "Warning: Operator nowhere is unknown!\n"},
        {"p->Height", false, "Warning: Operator p->Height is unknown!\n"},
        {"duration (c1) > 10", false, "Warning: Operator  is unknown!\n"},
    };
    for (Case const& c : cases) {
        CConstraint node = parse(c.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(node.checkOperator(m_operators), c.ok) << c.text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.text;
    }
}

TEST_F(Constraints, ConstantsAndTemporalFlag)
{
    // "and" is not a loaded operator, but filling in constants walks the tree without needing one.
    CConstraint node = parse("(p->Speed > Fast) and (p->Height > 0.5)");
    testing::internal::CaptureStdout();
    // Fast is looked up in the given table, while 0.5 is converted from its text, and that
    // conversion is what prints the value.
    node.fillConstraintsConstants({{"Fast", 1.5}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0.5\n") << "named constants print nothing";

    CConstraint const* left = node.m_subConstraints.front();
    CConstraint const* right = node.m_subConstraints.back();
    EXPECT_TRUE(left->m_subConstraints.back()->m_isNumber);
    EXPECT_EQ(left->m_subConstraints.back()->m_constantValue, 1.5);
    EXPECT_EQ(right->m_subConstraints.back()->m_constantValue, 0.5);

    struct Case {
        std::string text;
        bool number;
        std::string out;
    };
    // The term must be a number to its very end: a leading blank is accepted, a trailing blank or
    // letter is not. "1e3" is read as 1000 and printed in that form.
    std::vector<Case> leaves = {{"10", true, "10\n"}, {"1e3", true, "1000\n"}, {" 10", true, "10\n"},
                                {"10 ", false, ""},  {"ten", false, ""},      {"10s", false, ""},
                                {"", false, ""}};
    for (Case const& c : leaves) {
        CConstraint leaf;
        // This operator name marks a leaf. Building the node by hand puts the exact text, blanks
        // included, into m_term without passing through read().
        leaf.m_operatorName = "NULL";
        leaf.m_term = c.text;
        testing::internal::CaptureStdout();
        leaf.fillConstraintsConstants({});
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << "[" << c.text << "]";
        EXPECT_EQ(leaf.m_isNumber, c.number) << "[" << c.text << "]";
    }

    CConstraint temporal = parse("c1 before c2");
    CConstraint plain = parse("a = b");
    CConstraint unloaded = parse("a near b");
    temporal.classifyConstraints();
    plain.classifyConstraints();
    unloaded.classifyConstraints();
    EXPECT_TRUE(temporal.m_isTemporal);
    EXPECT_FALSE(plain.m_isTemporal);
    // "near" has no operator object to ask, and such a node counts as not temporal.
    EXPECT_FALSE(unloaded.m_isTemporal);
}

// An operator can accept bare role names if a signature fits their classes; the names are then
// replaced by accessors to the attributes it works on.
TEST_F(Constraints, RewriteNamesIntoAccessorsAfterSignatures)
{
    CSAccessorAgent position("person", "Position");
    CSAccessorAgent vertices("zone", "Vertices");
    // A signature maps each operand position to a formal name and the class required there. The
    // entry of m_rewritings with the same index lists the accessors to put in place, each tied to
    // a position by its formal name.
    m_in.m_signatures = {
        {{0, {{"zone", "Zone"}}}, {1, {{"zone2", "Zone"}}}},
        {{0, {{"person", "Person"}}}, {1, {{"zone", "Zone"}}}},
    };
    m_in.m_rewritings = {{&vertices}, {&position, &vertices}};
    std::map<std::string, std::string> const roleClass = {{"p", "Person"}, {"z", "Zone"}, {"c1", "Component"}};

    struct Case {
        std::string text;
        std::string tree;
    };
    // For "in(p, z)" the classes are Person and Zone. Signature 0 wants two Zones and fails,
    // signature 1 fits. Its accessor for "person" belongs to position 0 and gives p->Position, the
    // one for "zone" belongs to position 1 and gives z->Vertices. Number and order of the classes
    // must both match, otherwise the operands stay as they are.
    std::vector<Case> cases = {
        {"in(p, z)", "in({p->Position},{z->Vertices})"},
        {"in(z, p)", "in({z},{p})"},                     // classes swapped: no signature
        {"in(p, z, z)", "in({p},{z},{z})"},              // three names, no three-place signature
        {"in(p, unbound)", "in({p},{unbound})"},         // a name without class
        {"!(in(p, z))", "!(in({p->Position},{z->Vertices}))"},
        {"p = z", "=({p},{z})"},                         // no signature for "="
        {"in(p->Position, z)", "in({p->Position},{z})"}, // accessor operand: not rewritten
        {"(in(p, z)) = 3", "=(in({p->Position},{z->Vertices}),{3})"},
    };
    for (Case const& c : cases) {
        CConstraint node = parse(c.text);
        node.rewriteAgentOperator(roleClass);
        EXPECT_EQ(dump(node), c.tree) << c.text;
    }

    // A number operand ends the operation before the operator node after it.
    CConstraint numbered = parse("3 = (in(p, z))");
    testing::internal::CaptureStdout();
    // Has to run before the rewriting, since it is what marks the 3 as a number.
    numbered.fillConstraintsConstants({});
    testing::internal::GetCapturedStdout();
    numbered.rewriteAgentOperator(roleClass);
    EXPECT_EQ(dump(numbered), "=({3},in({p},{z}))");

    // A formal name that no position carries takes the name at position 0.
    CSAccessorAgent stray("other", "Name");
    // Replaces the accessors of the signature that fits "in(p, z)". There is now one accessor for
    // two operands, and the rewritten node gets one operand per accessor, so z disappears from the
    // result.
    m_in.m_rewritings[1] = {&stray};
    CConstraint node = parse("in(p, z)");
    node.rewriteAgentOperator(roleClass);
    EXPECT_EQ(dump(node), "in({p->Name})");
}

// Evaluates whole constraints first, then checks what kinds of values the leaves hand to an
// operator.
TEST_F(Constraints, EvaluationOnAgents)
{
    auto person = std::make_shared<CSAgent>(7, false);
    person->set("Posture", std::make_shared<CSInt>(2), 1);
    person->set("Height", std::make_shared<CSDouble>(1.8), 1);
    person->set("Name", std::make_shared<CSString>("Ann"), 1);
    CConstraint::Roles const roles = {{"p", person}};

    struct Case {
        std::string text;
        bool value;
        std::string err;
    };
    // Posture is a CSInt and the 2 in the text becomes a DOUBLE, yet they compare as equal. Tall
    // is a named constant of 2.0, so 1.8 > 2.0 is plainly false with no message, whereas "tall"
    // differs in case, is not found and stays a name.
    std::vector<Case> cases = {
        {"p->Posture = 2", true, ""},
        {"p->Posture = 3", false, ""},
        {"!(p->Posture = 3)", true, ""},
        {"p->Height > 1.2", true, ""},
        {"p->Height > Tall", false, ""},
        // A name operand is a STRING: the operator reports the kinds.
        {"p->Height > tall", false, "Error in operator >, wrong operand types\n"},
        // An attribute the agent lacks, or a role that is not bound, gives no
        // value, which the operator reports.
        {"p->Speed > 1", false, "Error in operator >, wrong operand types\n"},
        {"q->Height > 1", false, "Error in operator >, wrong operand types\n"},
        {"!(3)", false, "Error in operator !, wrong operand types\n"},
        // An operator that is not loaded gives false.
        {"p->Height near 1", false, "Error: Operator near is not loaded\n"},
    };
    for (Case const& c : cases) {
        CConstraint node = parse(c.text);
        testing::internal::CaptureStdout();
        node.fillConstraintsConstants({{"Tall", 2.0}});
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStderr();
        CSSharedPtr<CSBasicType> result = node.verify(roles);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.text;
        // Even a failed evaluation must give a BOOL object, not null. Both checks are ASSERTs
        // because the cast below relies on them.
        ASSERT_TRUE(result) << c.text;
        ASSERT_EQ(result->m_type, "BOOL") << c.text;
        EXPECT_EQ(static_cast<CSBool*>(result.get())->m_value, c.value) << c.text;
    }

    // Leaves: numbers give DOUBLE values, names STRING values, accessors the
    // agent's own value with its history.
    person->set("Posture", std::make_shared<CSInt>(1), 2);
    CConstraint accessor;
    accessor.read("in(p->Posture, 4)");
    CConstraint::Roles seen;
    Values operands;
    FunctionOperator capture("in", false, [&](Values const& v) {
        operands = v;
        return std::make_shared<CSBool>(true);
    });
    // read() has linked the node to m_in, so the capturing operator is set afterwards to receive
    // the operands that check() evaluates.
    accessor.m_operator = &capture;
    testing::internal::CaptureStdout();
    accessor.fillConstraintsConstants({});
    testing::internal::GetCapturedStdout();
    accessor.check(roles);
    ASSERT_EQ(operands.size(), 2u);
    // Compares addresses: the operator gets the very object the agent holds, not a copy, and so
    // can reach its history.
    EXPECT_EQ(operands[0].get(), person->get("Posture").get());
    ASSERT_EQ(operands[0]->h_value.size(), 1u);
    EXPECT_EQ(static_cast<CSInt*>(operands[0]->h_value.begin()->second.get())->m_value, 2);
    EXPECT_EQ(operands[1]->m_type, "DOUBLE");

    CConstraint name;
    name.read("Ann");
    CSSharedPtr<CSBasicType> text = name.check(roles);
    ASSERT_EQ(text->m_type, "STRING");
    EXPECT_EQ(static_cast<CSString*>(text.get())->m_value, "Ann");
}

// A node is printed before its operands. An accessor leaf shows "->" as its operator, other leaves
// show NULL.
TEST_F(Constraints, PrintWritesOperatorsAndLeaves)
{
    CConstraint node = parse("!(p->Posture = Low)");
    testing::internal::CaptureStdout();
    // Low is replaced by its number, which is what print() shows. The capture already runs here,
    // so the expected text also confirms that a named constant prints nothing while being filled
    // in.
    node.fillConstraintsConstants({{"Low", 0.25}});
    node.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Operator: !\nOperator: =\nOperator: ->\nValue: p -> Posture\nOperator: NULL\nValue: 0.25\n");

    CConstraint leaf = parse("Kitchen");
    testing::internal::CaptureStdout();
    leaf.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Operator: NULL\nValue: Kitchen\n");
}
