// Loading operator plug-ins from a folder, and reading the operator
// description file.

#include "OperatorTestSupport.h"

#include "CConstraint.h"
#include "CSOperatorLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>

using namespace OperatorTest;

namespace {

QString testPlugin(char const* name)
{
    return QString(VYR_TEST_PLUGIN_DIR) + "/" + name;
}

// ASSERT leaves only this helper, so the calling test goes on after a failed copy with the failure
// recorded. The target name is free to choose, which is how the tests decide the order in which
// libraries are met.
void copyInto(QTemporaryDir const& dir, QString const& from, char const* to)
{
    ASSERT_TRUE(QFile::copy(from, dir.filePath(to))) << from.toStdString();
}

// The file is closed when the QFile goes out of scope, which also writes out buffered text. The
// loader therefore finds the whole content once this returns.
void writeInto(QTemporaryDir const& dir, char const* name, char const* text)
{
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// An operator that is not a plug-in, to stand in a table.
class CSFixedOperator : public CSOperatorInterfaceAbstract
{
public:
    // Sets the keyword only; signatures and rewritings start out empty, as the description tests
    // rely on.
    explicit CSFixedOperator(std::string keyword) { m_name = std::move(keyword); }
    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>>) override
    {
        return std::make_shared<CSBool>(true);
    }
};

// Calls the operator without operands and returns its INT, which tells the two test plug-ins with
// the same keyword apart: 1 or 2. Any other result records a failure and gives -1, a number
// neither of them returns.
int resultOf(CSOperatorInterfaceAbstract* op)
{
    CSSharedPtr<CSBasicType> value = op->compute({});
    EXPECT_TRUE(value && value->m_type == "INT");
    return value && value->m_type == "INT" ? static_cast<CSInt&>(*value).m_value : -1;
}

// What loading the operators of directory printed.
using Loaded = vyrTest::ConsoleOutput;

// Runs the loader on the directory while its console output is captured. The table is changed in
// place, so entries already in it take part in the result. With debug set, a line is printed for
// each operator taken.
Loaded load(QString const& directory, CSOperatorLoader::Operators& operators, bool debug)
{
    return Loaded::of(
        [&] { CSOperatorLoader::loadOperators(QFile::encodeName(directory).toStdString(), operators, debug); });
}

} // namespace

TEST(OperatorLoader, LaterFileByNameWinsAndStrayFilesAreSkippedWithoutRunning)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Created in the opposite order to their names.
    copyInto(dir, testPlugin("libkivOpTestSame2.so"), "libkivOpSameB.so");
    // This copy gets the earlier name but is created second. If the loader followed creation
    // order, the other library would be met first and the result checked below would be 1 and not
    // 2.
    copyInto(dir, testPlugin("libkivOpTestSame1.so"), "libkivOpSameA.so");
    writeInto(dir, "README.txt", "operators of the kitchen scenarios\n");
    copyInto(dir, testPlugin("libkivOpTestForeign.so"), "libkivOpForeign.so");
    copyInto(dir, testPlugin("libkivOpTestPlain.so"), "libkivOpPlain.so");
    writeInto(dir, "libkivOpBroken.so", "not a library at all");
    // A copy of a working plug-in, so only its leading dot keeps it out. If it were loaded, a
    // third "Operator loaded" line would appear in the output.
    copyInto(dir, testPlugin("libkivOpTestSame1.so"), ".libkivOpHidden.so");
    // A folder whose name fits the pattern of a library; it must be passed over without even a
    // message.
    ASSERT_TRUE(QDir(dir.path()).mkdir("libkivOpFolder.so"));

    // Stands for an operator present before loading. The table holds plain pointers and does not
    // own this object, so it is declared ahead of the table and outlives it.
    CSFixedOperator kept("kept");
    CSOperatorLoader::Operators operators{{"kept", &kept}};
    Loaded const loaded = load(dir.path(), operators, true);

    ASSERT_EQ(operators.size(), 2u);
    EXPECT_EQ(operators.at("kept"), &kept);
    ASSERT_TRUE(operators.count("same"));
    // libkivOpSameA.so holds the operator that gives 1 and libkivOpSameB.so the one that gives 2.
    // B comes later by name and replaces the first entry, hence 2.
    EXPECT_EQ(resultOf(operators.at("same")), 2);
    // One line per operator taken, in name order; the hidden file and the
    // folder are not looked at.
    EXPECT_EQ(loaded.out, "Operator loaded: same\nOperator loaded: same\n");

    // Each stray file needs its own line with its full path. The reason after "skipped: " is left
    // open, since it differs with the kind of file.
    for (char const* skipped : {"README.txt", "libkivOpForeign.so", "libkivOpPlain.so", "libkivOpBroken.so"}) {
        std::string const line = "Operator plug-in " + QFile::encodeName(dir.filePath(skipped)).toStdString()
                                 + " skipped: ";
        EXPECT_NE(loaded.err.find(line), std::string::npos) << skipped << "\n" << loaded.err;
    }
    EXPECT_EQ(loaded.err.find("Hidden"), std::string::npos);
    EXPECT_EQ(loaded.err.find("Folder"), std::string::npos);
    // These variables belong to the process environment, so the checks hold only if nothing else
    // in this run has set them. Null means unset: looking at a library must not execute code from
    // it.
    EXPECT_EQ(std::getenv("VYR_FOREIGN_PLUGIN_RAN"), nullptr);
    EXPECT_EQ(std::getenv("VYR_PLAIN_LIBRARY_RAN"), nullptr);
}

TEST(OperatorLoader, NameOrderAloneDecidesBetweenOneKeyword)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The contents are swapped against the test above: the operator that gives 1 now has the later
    // name and wins. Together the two tests show that the file name decides, not which library it
    // is.
    copyInto(dir, testPlugin("libkivOpTestSame1.so"), "libkivOpSameB.so");
    copyInto(dir, testPlugin("libkivOpTestSame2.so"), "libkivOpSameA.so");

    CSOperatorLoader::Operators operators;
    Loaded const loaded = load(dir.path(), operators, false);
    ASSERT_EQ(operators.size(), 1u);
    EXPECT_EQ(resultOf(operators.at("same")), 1);
    // Without debug, replacing one operator by another of the same keyword is silent.
    EXPECT_EQ(loaded.out, "");
    EXPECT_EQ(loaded.err, "");
}

TEST(OperatorLoader, EmptyOrMissingFolderLoadsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CSOperatorLoader::Operators operators;
    EXPECT_EQ(load(dir.path(), operators, true).out, "");
    EXPECT_TRUE(operators.empty());

    // A missing folder is told apart from an empty one: both leave the table as it was, but only
    // this one writes to the error stream.
    Loaded const missing = load(dir.filePath("nowhere"), operators, true);
    EXPECT_TRUE(operators.empty());
    EXPECT_NE(missing.err.find("does not exist"), std::string::npos);

    // No name is not the working directory, which may hold plug-ins.
    ASSERT_TRUE(QDir::setCurrent(VYR_OPERATOR_DIR));
    Loaded const unnamed = load(QString(), operators, true);
    EXPECT_TRUE(operators.empty());
    EXPECT_EQ(unnamed.out, "");
    EXPECT_NE(unnamed.err.find("No operator plug-in directory given"), std::string::npos);
}

TEST(OperatorLoader, TheBuiltFolderHoldsEveryOperator)
{
    CSOperatorLoader::Operators operators;
    Loaded const loaded = load(VYR_OPERATOR_DIR, operators, true);
    // Each keyword must be in the table and also be announced on a line of its own. An additional
    // operator in the folder does not fail this loop.
    for (char const* keyword :
         {"inProba", "inP", "<", "<=", ">=", ">", "=", "!=", "in", "displacement", "duration_between", "distance",
          "overlap", "justBefore", "farBefore", "before", "duration", "NumberTransfertPosture", "and", "meet",
          "DurationLastPosture", "!"}) {
        EXPECT_TRUE(operators.count(keyword)) << keyword;
        EXPECT_NE(loaded.out.find(std::string("Operator loaded: ") + keyword + "\n"), std::string::npos) << keyword;
    }
    // Nothing in the folder may be skipped, so a stray file among the built plug-ins fails the
    // test too.
    EXPECT_EQ(loaded.err, "");
}

TEST(OperatorDescription, SignaturesAndAccessorsAreAddedToLoadedOperators)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each description gives a keyword and, in braces, a list of typed arguments followed by a
    // list of accessors. The first is spread over lines and the second stands on one line with
    // uneven spaces, so the layout must not matter to the reader.
    writeInto(dir, "operators.txt",
              "operator before {\n"
              "  ( (i1 : INTERVAL) (i2 : INTERVAL) )\n"
              "  ( (c1, Interval) (c2, Interval) )\n"
              "}\n"
              "\n"
              "operator before { ( (p : PERSON) ) ( (p , Position ) ) }\n"
              "operator missing { ( (a : X) ) ( (a, Y) ) }\n");

    CSFixedOperator before("before");
    CSFixedOperator unused("unused");
    CSOperatorLoader::Operators operators{{"before", &before}, {"unused", &unused}};
    testing::internal::CaptureStderr();
    CSOperatorLoader::readOperatorAgent(QFile::encodeName(dir.filePath("operators.txt")).toStdString(), operators);
    // A description for an operator that is not loaded costs one warning and adds no entry to the
    // table, as the comparison at the end of the test confirms.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Operator missing is not loaded, you can't use it (in the rules file)\n");

    using Signature = std::map<int, std::map<std::string, std::string>>;
    // Two descriptions of one operator add up in file order and do not replace each other: index 0
    // is the pair of intervals, index 1 the person.
    ASSERT_EQ(before.m_signatures.size(), 2u);
    // The outer key is the position of the argument, counted from 0; the inner map leads from its
    // name to its type.
    EXPECT_EQ(before.m_signatures[0], (Signature{{0, {{"i1", "INTERVAL"}}}, {1, {{"i2", "INTERVAL"}}}}));
    EXPECT_EQ(before.m_signatures[1], (Signature{{0, {{"p", "PERSON"}}}}));
    // Rewritings run parallel to the signatures: index 0 belongs to the first description and
    // index 1 to the second.
    ASSERT_EQ(before.m_rewritings.size(), 2u);
    ASSERT_EQ(before.m_rewritings[0].size(), 2u);
    EXPECT_EQ(*before.m_rewritings[0][0], CSAccessorAgent("c1", "Interval"));
    EXPECT_EQ(*before.m_rewritings[0][1], CSAccessorAgent("c2", "Interval"));
    ASSERT_EQ(before.m_rewritings[1].size(), 1u);
    EXPECT_EQ(*before.m_rewritings[1][0], CSAccessorAgent("p", "Position"));
    EXPECT_TRUE(unused.m_signatures.empty());

    // Reading the description also publishes the table in this static member, so the effect
    // reaches beyond the table passed in.
    EXPECT_EQ(CConstraint::m_allOperators, operators);
}

TEST(OperatorDescription, MalformedOrMissingFilesAddNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three faults in a row: no keyword, no opening brace, and an end of file in the middle of an
    // argument. The reader has to get past the first two to reach the last.
    writeInto(dir, "broken.txt",
              "operator\n"
              "}\n"
              "operator before ( (a : X) ) }\n"
              "operator before { ( (a : X\n");
    CSFixedOperator before("before");
    CSOperatorLoader::Operators operators{{"before", &before}};

    CConstraint::m_allOperators.clear();
    testing::internal::CaptureStderr();
    CSOperatorLoader::readOperatorAgent(QFile::encodeName(dir.filePath("broken.txt")).toStdString(), operators);
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Warning: Operator description without a keyword is ignored"), std::string::npos) << err;
    // The unfinished last description still names its operator; its
    // argument is cut off.
    ASSERT_EQ(before.m_signatures.size(), 1u);
    EXPECT_TRUE(before.m_signatures[0].empty());

    // Emptied again so that the comparison at the end can only succeed through the next call. It
    // shows that the table is published even when the file is not there.
    CConstraint::m_allOperators.clear();
    CSOperatorLoader::readOperatorAgent(QFile::encodeName(dir.filePath("none.txt")).toStdString(), operators);
    EXPECT_EQ(before.m_signatures.size(), 1u);
    EXPECT_EQ(CConstraint::m_allOperators, operators);
}
