// Object descriptions: the class-block reader and the class tables that the
// agents keep.

#include "CAllClasses.h"
#include "CSAgent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::string fixture(const char* name)
{
    return std::string(VYR_TESTDATA_DIR) + "/engine/" + name;
}

// The stream is a temporary, closed at the end of its statement, so the text is written out before
// the path is returned. A file of the same name is overwritten, so tests that may run at the same
// time need different names.
std::string writeTemp(const std::string& name, const std::string& text)
{
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("kiv_classes_" + name);
    std::ofstream(path) << text;
    return path.string();
}

using Names = std::vector<std::string>;

// Turns the reader's list into a vector, so that it can be compared with a braced list of names.
Names names(std::list<std::string> const& list)
{
    return Names(list.begin(), list.end());
}

// The three tables are static members of CSAgent and outlive a test. Clearing them before and
// after keeps the classes of one test out of the next and out of other suites in the process.
class ClassTables : public testing::Test
{
protected:
    void SetUp() override
    {
        CSAgent::m_constantObjects.clear();
        CSAgent::m_allAttributes.clear();
        CSAgent::m_allObjectTypes.clear();
    }
    void TearDown() override { SetUp(); }
};

} // namespace

TEST(ClassBlock, DeclarationsConstancyAndAttributes)
{
    struct Case {
        const char* block;
        std::string name;
        std::string parent;
        bool constant;
        // Attributes and types run in parallel: the type at an index belongs to the name at the
        // same index.
        Names attributes;
        Names types;
    };
    // The second word of the first entry decides constancy, whatever the first word is: constant,
    // c and x all serve. A class with no recognised parent gets Agent.
    std::vector<Case> cases = {
        {"class Person:Mobile {    constant false;    CSInt Posture;    CS3DDPoint Position;}", "Person",
         "Mobile", false, {"Posture", "Position"}, {"CSInt", "CS3DDPoint"}},
        {"class Zone { constant true; CS3DDPoints Vertices;}", "Zone", "Agent", true, {"Vertices"},
         {"CS3DDPoints"}},
        // The parent is recognised only when written right after a colon.
        {"class Person : Mobile { c false;}", "Person", "Agent", false, {}, {}},
        {"class Door:Equipment{ x true;}", "Door", "Equipment", true, {}, {}},
        // Two blanks after the keyword: the declaration is empty.
        {"class  Person { c false;}", "", "Agent", false, {}, {}},
        // Only the exact value true counts.
        {"class A { c True;}", "A", "Agent", false, {}, {}},
        {"class A { c true ;}", "A", "Agent", false, {}, {}},
        // Two blanks after the word and a blank before ";" stay in the name.
        {"class A { c false; CSInt  Posture ;}", "A", "Agent", false, {"Posture "}, {"CSInt"}},
        // Without constancy entry the first attribute is taken as the value.
        {"class A { CSInt Posture; CSDouble Speed;}", "A", "Agent", false, {"Speed"}, {"CSDouble"}},
        // Lines joined without indentation still cut at ";" and "{".
        {"class A{c false;CSInt X;}", "A", "Agent", false, {"X"}, {"CSInt"}},
        // Tab-indented lines: tabs separate words like blanks.
        {"class A {\tc true;\tCSInt\tX;}", "A", "Agent", true, {"X"}, {"CSInt"}},
        // Text after the closing brace ends nothing: the block ends at "}".
        {"class A { c false; CSInt X;} // end", "A", "Agent", false, {"X"}, {"CSInt"}},
        {"class A { c false; CSInt X;};", "A", "Agent", false, {"X"}, {"CSInt"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.block);
        CClass record;
        record.read(c.block);
        EXPECT_EQ(record.m_className, c.name);
        EXPECT_EQ(record.m_parentName, c.parent);
        EXPECT_EQ(record.m_constantObject, c.constant);
        EXPECT_EQ(names(record.m_attributeNames), c.attributes);
        EXPECT_EQ(names(record.m_attributeTypes), c.types);
    }
}

TEST(ClassFile, BlocksInFileOrder)
{
    CAllClasses reader;
    EXPECT_TRUE(reader.read(fixture("objects_room.txt")));
    // Asserted, not just expected: the iterator below steps through four entries without checking
    // for the end.
    ASSERT_EQ(reader.m_classes.size(), 4u);
    auto it = reader.m_classes.begin();
    EXPECT_EQ(it->m_className, "Person");
    EXPECT_EQ(names(it->m_attributeNames), (Names{"Posture", "Position"}));
    ++it;
    EXPECT_EQ(it->m_className, "Mobile");
    EXPECT_EQ(names(it->m_attributeNames), (Names{"Position", "Speed"})) << "no attributes of the block before";
    ++it;
    EXPECT_EQ(it->m_className, "Zone");
    EXPECT_TRUE(it->m_constantObject);
    ++it;
    EXPECT_EQ(it->m_className, "Equipment");
    EXPECT_EQ(it->m_parentName, "Zone");
    EXPECT_EQ(names(it->m_attributeNames), (Names{"Name"}));
}

TEST(ClassFile, CommentHoldingClassStartsABlock)
{
    // The first line holds the word class, so the block runs from it to the first closing brace.
    // Its second word, "the", becomes the name, as Person does in "class Person". Class B must
    // still come out as a block of its own.
    std::string path = writeTemp("comment.txt", "// the class list\n c false; CSInt X;\n}\nclass B {\n c true;\n}\n");
    CAllClasses reader;
    EXPECT_TRUE(reader.read(path));
    ASSERT_EQ(reader.m_classes.size(), 2u);
    EXPECT_EQ(reader.m_classes.front().m_className, "the");
    EXPECT_EQ(reader.m_classes.back().m_className, "B");
}

TEST(ClassFile, MissingAndUnclosedFiles)
{
    // A file that cannot be opened counts as an empty description: true, no message, no classes.
    CAllClasses missing;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(missing.read(fixture("no_such_file.txt")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(missing.m_classes.empty());

    // The reader stops at the end of the file instead of waiting for "}".
    CAllClasses unclosed;
    // gtest allows one stderr capture at a time, so the earlier one had to be ended by
    // GetCapturedStderr before this starts.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(unclosed.read(fixture("objects_unclosed.txt")));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error reading file: "), std::string::npos) << err;
    EXPECT_NE(err.find("objects_unclosed.txt"), std::string::npos) << err;
    EXPECT_TRUE(unclosed.m_classes.empty());
}

TEST_F(ClassTables, TablesFromRoomDescription)
{
    // Set to true first, so that the check below shows the reading itself writing false for
    // Component.
    CSAgent::m_constantObjects["Component"] = true;
    EXPECT_TRUE(CSAgent::readAllObjects(fixture("objects_room.txt")));

    EXPECT_FALSE(CSAgent::m_constantObjects["Person"]);
    EXPECT_TRUE(CSAgent::m_constantObjects["Zone"]);
    EXPECT_TRUE(CSAgent::m_constantObjects["Equipment"]);
    // Unlike the index operator, at does not insert a missing key, so the false seen here is a
    // stored one.
    EXPECT_FALSE(CSAgent::m_constantObjects.at("Component"));

    EXPECT_EQ(CSAgent::m_allAttributes["Person"],
              (std::map<std::string, std::string>{{"Posture", "CSInt"}, {"Position", "CS3DDPoint"}}));
    // A list holds the class itself and its descendants in file order, so Person, declared before
    // its parent Mobile, comes first.
    EXPECT_EQ(CSAgent::m_allObjectTypes["Mobile"], (Names{"Person", "Mobile"}));
    EXPECT_EQ(CSAgent::m_allObjectTypes["Zone"], (Names{"Zone", "Equipment"}));
    EXPECT_EQ(CSAgent::m_allObjectTypes["Person"], (Names{"Person"}));
    // Agent, the parent given to classes that name none, gets no list. The index operator would
    // create one, hence count.
    EXPECT_EQ(CSAgent::m_allObjectTypes.count("Agent"), 0u);
}

TEST_F(ClassTables, AncestryWhateverTheDeclarationOrder)
{
    EXPECT_TRUE(CSAgent::readAllObjects(fixture("objects_order.txt")));
    // B derives from A and C from B, so the list of A takes in its grandchild while C has only
    // itself.
    EXPECT_EQ(CSAgent::m_allObjectTypes["A"], (Names{"B", "A", "C"}));
    EXPECT_EQ(CSAgent::m_allObjectTypes["B"], (Names{"B", "C"}));
    EXPECT_EQ(CSAgent::m_allObjectTypes["C"], (Names{"C"}));
    EXPECT_EQ(CSAgent::m_allAttributes.count("A"), 0u) << "a class without attributes has no entry";

    // A second reading (a second event-recognition process) lists no class
    // twice, which would bind its agents twice.
    EXPECT_TRUE(CSAgent::readAllObjects(fixture("objects_order.txt")));
    EXPECT_EQ(CSAgent::m_allObjectTypes["A"], (Names{"B", "A", "C"}));
    EXPECT_EQ(CSAgent::m_allObjectTypes["C"], (Names{"C"}));
}

TEST_F(ClassTables, CycleIsReportedNotFollowed)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CSAgent::readAllObjects(fixture("objects_cycle.txt")));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the class hierarchy of A has a cycle through A"), std::string::npos) << err;
    EXPECT_NE(err.find("the class hierarchy of C has a cycle through A"), std::string::npos) << err;
    // A and B derive from each other, so each lists both. C hangs below the cycle without being
    // part of it: it is in their lists, but its own holds just itself. The tables are filled
    // although the reading returns false.
    EXPECT_EQ(CSAgent::m_allObjectTypes["A"], (Names{"A", "B", "C"}));
    EXPECT_EQ(CSAgent::m_allObjectTypes["B"], (Names{"A", "B", "C"}));
    EXPECT_EQ(CSAgent::m_allObjectTypes["C"], (Names{"C"}));
}

TEST_F(ClassTables, UndeclaredParentEndsTheChain)
{
    std::string path = writeTemp("undeclared.txt", "class Person:Mobile {\n c false;\n}\n");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(CSAgent::readAllObjects(path));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Mobile"), std::string::npos) << err;
    // Only declared classes enter a list, so Mobile, known just as a parent, has one that holds
    // Person but not Mobile itself. The undeclared name is reported on stderr and does not make
    // the reading fail.
    EXPECT_EQ(CSAgent::m_allObjectTypes["Mobile"], (Names{"Person"}));
}

TEST_F(ClassTables, PrintAllObjects)
{
    std::string path = writeTemp("person.txt",
                                 "class Person {\n constant false;\n INT Posture;\n 3DDPOINT Position;\n}\n"
                                 "class Room {\n constant true;\n STRING Name;\n}\n");
    // Read before the capture starts, so that the captured text is the printout alone.
    CSAgent::readAllObjects(path);
    testing::internal::CaptureStdout();
    CSAgent::printAllObjects();
    // Attributes come out sorted by name, since their table is a map: Position before Posture,
    // against the order in the block. Type words are printed as written, and Children includes the
    // class itself.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Person\n\tMobile Object\n\tAttributes\n\t\t3DDPOINT Position\n\t\tINT Posture\n"
              "\tChildren\n\t\tPerson\n"
              "Room\n\tConstant Object\n\tAttributes\n\t\tSTRING Name\n\tChildren\n\t\tRoom\n");
}
