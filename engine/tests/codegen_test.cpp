// The accessor code generator: typed agent classes, the dispatching
// accessors with the table of object types, and the conversion template,
// written from the records of an object description.

#include "CAllClasses.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Returns the whole file as one string. A file that can't be opened gives an empty string and no
// error, so a missing output shows up as a failed comparison or search. A check that some text is
// absent therefore needs another check beside it that expected text is present.
std::string slurp(const std::string& path)
{
    std::ifstream file(path.c_str());
    std::ostringstream out;
    out << file.rdbuf();
    return out.str();
}

// The generator's records of a description text, and a folder to write into.
class CodeGenerator : public testing::Test
{
protected:
    // Writes the description to objects.txt in the temporary folder and has the generator read it
    // back. It also sets dir, so it must run before file() and before dir is passed to a write
    // call. The ASSERT macros need a function that returns void; a failure marks the test as
    // failed but leaves just this helper, not the test that called it.
    void read(const std::string& description)
    {
        ASSERT_TRUE(folder.isValid());
        dir = folder.path().toStdString();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before classes.read() opens it.
        std::ofstream(dir + "/objects.txt") << description;
        ASSERT_TRUE(classes.read(dir + "/objects.txt"));
    }
    std::string file(const std::string& name) const { return slurp(dir + "/" + name); }

    // Removes the folder and its contents when the fixture is destroyed. GoogleTest builds a new
    // fixture for each test, so files written by one test are not there for the next.
    QTemporaryDir folder;
    std::string dir;
    CAllClasses classes;
};

// Description shared by three tests, chosen to cover the cases the generator treats differently: a
// root with two derived classes, a derived class with two attributes and one with none, both
// values of constant, and a name without the CS prefix. The expected texts follow the order of the
// classes here, so moving, adding or renaming a class changes the dispatch chain and the type
// table they spell out.
const char* const Room = "class CSMobile {\n"
                         "    constant false;\n"
                         "    CS3DDPoint Position;\n"
                         "}\n"
                         "class CSPerson:CSMobile {\n"
                         "    constant false;\n"
                         "    CSInt Posture;\n"
                         "    CSDouble Height;\n"
                         "}\n"
                         "class CSGroup:CSMobile {\n"
                         "    constant false;\n"
                         "}\n"
                         "class CSZone {\n"
                         "    constant true;\n"
                         "    CS3DDPoints Vertices;\n"
                         "}\n"
                         "class Door {\n"
                         "    constant true;\n"
                         "    CSString Name;\n"
                         "}\n";

} // namespace

// Compares both outputs character by character, so a change of a tab or line break in the
// generator fails here. The class has no parent, which makes CSAgent its base and gives its
// accessors an error branch for unknown attributes.
TEST_F(CodeGenerator, ClassWithoutParentGivesTheWholeDeclarationAndSource)
{
    // Two attributes are the least that show both forms of a branch: the first attribute opens
    // with "if", the second continues with "else if".
    read("class CSZone {\n    constant true;\n    CS3DDPoints Vertices;\n    CSString Name;\n}\n");
    classes.write(dir);
    // The declaration goes to CSObject.h, whatever the class is called, while the source file
    // takes the class name. The include guard is the class name in upper case plus _H. Each
    // attribute gives two members: a pointer to the current value and a map from position to
    // earlier values, named with h_ in front.
    EXPECT_EQ(file("CSObject.h"), "#ifndef CSZONE_H\n"
                                  "#define CSZONE_H\n"
                                  "\n"
                                  "#include \"CSAgent.h\"\n"
                                  "#include \"CSBasicType.h\"\n"
                                  "#include \"CSAllTypes.h\"\n"
                                  "#include <map>\n"
                                  "\n"
                                  "class CSZone : public CSAgent {\n"
                                  "public:\n"
                                  "\tCSZone();\n"
                                  "\tvirtual ~CSZone();\n"
                                  "\tCSBasicType* getValue(std::string i_attribute);\n"
                                  "\tvoid setValue(std::string i_attribute, CSBasicType* i_value);\n"
                                  "\tCSBasicType* getHValue(std::string i_attribute, int i_pos);\n"
                                  "\tvoid setHValue(std::string i_attribute, CSBasicType* i_value, int i_pos);\n"
                                  "\tstd::map<int,CSBasicType*> getHAllValue(std::string i_attribute);\n"
                                  "public:\n"
                                  "\tCS3DDPoints* Vertices;\n"
                                  "\tstd::map<int, CS3DDPoints*> h_Vertices;\n"
                                  "\tCSString* Name;\n"
                                  "\tstd::map<int, CSString*> h_Name;\n"
                                  "};\n"
                                  "#endif\n"
                                  "\n");
    // The type string is the class name without CS, so CSZone becomes "Zone". For an unknown
    // attribute getValue returns a new CSInt(-1), getHValue returns NULL and getHAllValue an empty
    // map. setHValue makes room before it stores: with a history size of 3 and positions 1, 2, 3
    // held, storing position 4 first erases 1, the lowest key of the ordered map, and leaves 2, 3,
    // 4. getHAllValue copies entry by entry because a map of CS3DDPoints pointers does not convert
    // to a map of CSBasicType pointers.
    EXPECT_EQ(file("CSZone.cpp"),
              "#include \"CSObject.h\"\n"
              "#include <iostream>\n"
              "\n"
              "CSZone::CSZone()\n{\n\tm_constant = true;\n\tType = \"Zone\";\n}\n\n"
              "CSZone::~CSZone()\n{\n}\n\n"
              "CSBasicType* CSZone::getValue(std::string i_attribute)\n{\n"
              "\tif (i_attribute == \"Vertices\") {\n\t\treturn Vertices;\n\t}\n"
              "\telse if (i_attribute == \"Name\") {\n\t\treturn Name;\n\t}\n"
              "\telse {\n"
              "\t\tstd::cerr << \"The attribute \" << i_attribute << \" does not exist in class CSZone\" << std::endl;\n"
              "\t\treturn new CSInt(-1);\n"
              "\t}\n}\n\n"
              "void CSZone::setValue(std::string i_attribute, CSBasicType* i_value)\n{\n"
              "\tif (i_attribute == \"Vertices\") {\n\t\tVertices = (CS3DDPoints*) i_value;\n\t}\n"
              "\telse if (i_attribute == \"Name\") {\n\t\tName = (CSString*) i_value;\n\t}\n"
              "\telse {\n"
              "\t\tstd::cerr << \"The attribute\" << i_attribute << \" does not exist in class CSZone\" << std::endl;\n"
              "\t}\n}\n\n"
              "CSBasicType* CSZone::getHValue(std::string i_attribute, int i_pos)\n{\n"
              "\tif (i_attribute == \"Vertices\") {\n\t\treturn h_Vertices[i_pos];\n\t}\n"
              "\telse if (i_attribute == \"Name\") {\n\t\treturn h_Name[i_pos];\n\t}\n"
              "\telse {\n"
              "\t\tstd::cerr << \"The attribute \" << i_attribute << \" does not exist in class CSZone\" << std::endl;\n"
              "\t\treturn NULL;\n"
              "\t}\n}\n\n"
              "void CSZone::setHValue(std::string i_attribute, CSBasicType* i_value, int i_pos)\n{\n"
              "\tif (i_attribute == \"Vertices\") {\n"
              "\t\tif (!h_Vertices.empty() && (int) h_Vertices.size() >= CSAgent::m_historySize)\n"
              "\t\t\th_Vertices.erase(h_Vertices.begin());\n"
              "\t\th_Vertices[i_pos] = (CS3DDPoints*) i_value;\n\t}\n"
              "\telse if (i_attribute == \"Name\") {\n"
              "\t\tif (!h_Name.empty() && (int) h_Name.size() >= CSAgent::m_historySize)\n"
              "\t\t\th_Name.erase(h_Name.begin());\n"
              "\t\th_Name[i_pos] = (CSString*) i_value;\n\t}\n"
              "\telse {\n"
              "\t\tstd::cerr << \"The attribute\" << i_attribute << \" does not exist in class CSZone\" << std::endl;\n"
              "\t}\n}\n\n"
              "std::map<int,CSBasicType*> CSZone::getHAllValue(std::string i_attribute)\n{\n"
              "\tstd::map<int,CSBasicType*> l_res;\n"
              "\tif (i_attribute == \"Vertices\") {\n"
              "\t\tfor (std::map<int, CS3DDPoints*>::iterator it = h_Vertices.begin(); it != h_Vertices.end(); ++it)\n"
              "\t\t\tl_res[it->first] = it->second;\n"
              "\t\treturn l_res;\n\t}\n"
              "\telse if (i_attribute == \"Name\") {\n"
              "\t\tfor (std::map<int, CSString*>::iterator it = h_Name.begin(); it != h_Name.end(); ++it)\n"
              "\t\t\tl_res[it->first] = it->second;\n"
              "\t\treturn l_res;\n\t}\n"
              "\telse {\n"
              "\t\tstd::cerr << \"The attribute \" << i_attribute << \" does not exist in class CSZone\" << std::endl;\n"
              "\t\treturn l_res;\n"
              "\t}\n}\n\n");
}

// Covers what changes when a class has a parent, and that the one header shared by all classes
// comes out right after repeated runs.
TEST_F(CodeGenerator, DerivedClassesDelegateToTheirParent)
{
    read(Room);
    // An old header is put in place first. If write() just appended its declarations to what it
    // finds, this word would survive and the search below would see it.
    std::ofstream(dir + "/CSObject.h") << "stale\n";
    classes.write(dir);
    classes.write(dir); // the header is emptied first, so a second run gives the same

    const std::string header = file("CSObject.h");
    EXPECT_EQ(header.find("stale"), std::string::npos);
    // One declaration per class, in file order.
    std::vector<std::size_t> at;
    // Looks for the full opening of each declaration, base class included, so a class derived from
    // the wrong parent is not found either.
    for (const char* c : {"class CSMobile : public CSAgent {", "class CSPerson : public CSMobile {",
                          "class CSGroup : public CSMobile {", "class CSZone : public CSAgent {",
                          "class Door : public CSAgent {"}) {
        at.push_back(header.find(c));
        EXPECT_NE(at.back(), std::string::npos) << c;
        // Searches again from one character past the first hit. A second hit would mean that the
        // second write() added to the header instead of replacing it.
        EXPECT_EQ(header.find(c, at.back() + 1), std::string::npos) << c;
    }
    // Rising offsets mean the declarations stand in the order of the description. The order
    // matters to the compiler as well: CSMobile must be fully declared before CSPerson and CSGroup
    // can derive from it.
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    EXPECT_NE(header.find("#ifndef DOOR_H\n#define DOOR_H\n"), std::string::npos);

    const std::string person = file("CSPerson.cpp");
    EXPECT_NE(person.find("\tm_constant = false;\n\tType = \"Person\";\n"), std::string::npos);
    // In a derived class the last branch of each of the five operations passes the request to the
    // same operation of the parent. Asking a CSPerson for Position thus fails on Posture and
    // Height and is answered by CSMobile.
    for (const char* call : {"\t\treturn CSMobile::getValue(i_attribute);\n", "\t\tCSMobile::setValue(i_attribute, i_value);\n",
                             "\t\treturn CSMobile::getHValue(i_attribute, i_pos);\n",
                             "\t\tCSMobile::setHValue(i_attribute, i_value, i_pos);\n",
                             "\t\treturn CSMobile::getHAllValue(i_attribute);\n"})
        EXPECT_NE(person.find(call), std::string::npos) << call;
    // The error message belongs to classes without a parent. An unknown attribute climbs to
    // CSMobile, and the report is made there.
    EXPECT_EQ(person.find("does not exist"), std::string::npos);
    // A class without attributes still has its five operations.
    EXPECT_NE(file("CSGroup.cpp").find("CSBasicType* CSGroup::getValue(std::string i_attribute)\n{\n\t{\n"
                                       "\t\treturn CSMobile::getValue(i_attribute);\n"),
              std::string::npos);
    // A name without the prefix is its own type string.
    EXPECT_NE(file("Door.cpp").find("\tm_constant = true;\n\tType = \"Door\";\n"), std::string::npos);
}

// Checks the free functions that take a plain CSAgent pointer and choose the class by its Type
// string, and the table that lists the types belonging to each type.
TEST_F(CodeGenerator, AccessorsDispatchOnTheTypeAndListTheObjectTypes)
{
    read(Room);
    classes.writeAccessor(dir);
    const std::string header = file("CSAccessor.h");
    // rfind with start position 0 can match at the very beginning only, so this tests that the
    // header starts with its guard.
    EXPECT_EQ(header.rfind("#ifndef CSACCESSOR_H\n#define CSACCESSOR_H\n", 0), 0u);
    for (const char* d : {"void set(CSAgent* io_agent, std::string i_attribute, CSBasicType* i_value);\n",
                          "CSBasicType* get(CSAgent* io_agent, std::string i_attribute);\n",
                          "void setH(CSAgent* io_agent, std::string i_attribute, CSBasicType* i_value, int i_pos);\n",
                          "CSBasicType* getH(CSAgent* io_agent, std::string i_attribute, int i_pos);\n",
                          "std::map<int,CSBasicType*> getHAll(CSAgent* io_agent, std::string i_attribute);\n",
                          "std::map<std::string, std::vector<std::string> > getAllObjectTypes();\n",
                          "#include \"CSComponent.h\"\n", "#include \"CSObject.h\"\n"})
        EXPECT_NE(header.find(d), std::string::npos) << d;

    const std::string source = file("CSAccessor.cpp");
    // The comparison uses the type string and the cast uses the class name: "Person" goes with
    // CSPerson, while Door is the same in both. Component has a branch although the description
    // has no such class, and an agent of any other type falls through to its own getValue.
    EXPECT_NE(source.find("CSBasicType* get(CSAgent* io_agent, std::string i_attribute)\n{\n"
                          "\tif (io_agent->Type == \"Mobile\")\n\t\treturn ((CSMobile*) io_agent)->getValue(i_attribute);\n"
                          "\telse if (io_agent->Type == \"Person\")\n\t\treturn ((CSPerson*) io_agent)->getValue(i_attribute);\n"
                          "\telse if (io_agent->Type == \"Group\")\n\t\treturn ((CSGroup*) io_agent)->getValue(i_attribute);\n"
                          "\telse if (io_agent->Type == \"Zone\")\n\t\treturn ((CSZone*) io_agent)->getValue(i_attribute);\n"
                          "\telse if (io_agent->Type == \"Door\")\n\t\treturn ((Door*) io_agent)->getValue(i_attribute);\n"
                          "\telse if (io_agent->Type == \"Component\")\n"
                          "\t\treturn ((CSComponent*) io_agent)->getValue(i_attribute);\n"
                          "\telse\n\t\treturn io_agent->getValue(i_attribute);\n}\n"),
              std::string::npos)
        << source;
    // Each type with itself and the types derived from it; no entry for the root.
    const std::size_t table = source.find("getAllObjectTypes()");
    // Must stop the test here: substr() with npos as its start would throw instead of giving a
    // readable failure.
    ASSERT_NE(table, std::string::npos);
    // The comparison runs to the end of the file, so the table has to be the last function
    // written. For each class in file order the generator adds its type to its own row and then to
    // the row of each ancestor. CSPerson therefore gives two lines, Person under Person and Person
    // under Mobile, and CSZone gives one.
    EXPECT_EQ(source.substr(table), "getAllObjectTypes()\n{\n"
                                    "\tstd::map<std::string, std::vector<std::string> > l_res;\n"
                                    "\tl_res[\"Mobile\"].push_back(\"Mobile\");\n"
                                    "\tl_res[\"Person\"].push_back(\"Person\");\n"
                                    "\tl_res[\"Mobile\"].push_back(\"Person\");\n"
                                    "\tl_res[\"Group\"].push_back(\"Group\");\n"
                                    "\tl_res[\"Mobile\"].push_back(\"Group\");\n"
                                    "\tl_res[\"Zone\"].push_back(\"Zone\");\n"
                                    "\tl_res[\"Door\"].push_back(\"Door\");\n"
                                    "\treturn l_res;\n}\n");
}

// Building the type table means following parents upwards, which has to end even when the
// description gives no root to arrive at.
TEST_F(CodeGenerator, AncestryWalkEndsOnACycleOrAnUndescribedParent)
{
    // CSA and CSB name each other as parent, and CSC names a parent that has no record of its own.
    read("class CSA:CSB {\n constant false;\n}\nclass CSB:CSA {\n constant false;\n}\n"
         "class CSC:CSOther {\n constant false;\n}\n");
    classes.writeAccessor(dir);
    const std::string source = file("CSAccessor.cpp");
    const std::size_t table = source.find("getAllObjectTypes()");
    ASSERT_NE(table, std::string::npos);
    // From CSA the walk adds A to its own row, then to the row of B, and stops because the parent
    // of CSB is CSA again. CSC is added to the row of Other, where the walk ends for want of a
    // record. Other gets no line listing itself, since lines are started from described classes.
    EXPECT_EQ(source.substr(table), "getAllObjectTypes()\n{\n"
                                    "\tstd::map<std::string, std::vector<std::string> > l_res;\n"
                                    "\tl_res[\"A\"].push_back(\"A\");\n"
                                    "\tl_res[\"B\"].push_back(\"A\");\n"
                                    "\tl_res[\"B\"].push_back(\"B\");\n"
                                    "\tl_res[\"A\"].push_back(\"B\");\n"
                                    "\tl_res[\"C\"].push_back(\"C\");\n"
                                    "\tl_res[\"Other\"].push_back(\"C\");\n"
                                    "\treturn l_res;\n}\n");
}

// Checks the skeleton that a user completes to turn objects of their own type into agents, with
// one add method per class.
TEST_F(CodeGenerator, ConversionTemplateFillsEachClassThroughItsParent)
{
    read(Room);
    classes.writeConversionClass(dir);
    const std::string header = file("CSObjectConversion.h");
    // YOUROBJECTTYPE is written literally, as an include and as a parameter type, for the user to
    // replace. The add methods carry the full class name, so CSPerson gives addCSPerson and Door
    // gives addDoor.
    for (const char* d : {"#include \"YOUROBJECTTYPE.h\"\n", "class CSObjectConversion {\n",
                          "\tvoid addCSPerson(YOUROBJECTTYPE i_object, CSPerson* io_agent);\n",
                          "\tvoid addDoor(YOUROBJECTTYPE i_object, Door* io_agent);\n",
                          "\tstd::map <std::string, std::vector<CSAgent*> > m_allAgents;\n",
                          "\tstd::map <std::string, std::vector<CSAgent*> > m_allConstAgents;\n"})
        EXPECT_NE(header.find(d), std::string::npos) << d;

    const std::string source = file("CSObjectConversion.cpp");
    // The parent's method is called first with the same agent, so inherited attributes such as
    // Position are filled there and this method creates just Posture and Height. The "All your
    // stuff" lines are not C++, so the result does not compile until they are replaced. The agent
    // is filed under the full class name "CSPerson", not under the type string "Person" used by
    // the accessors.
    EXPECT_NE(source.find("void CSObjectConversion::addCSPerson(YOUROBJECTTYPE i_object, CSPerson* io_agent)\n{\n"
                          "\taddCSMobile(i_object, io_agent);\n"
                          "\tCSInt* l_obj0 = new CSInt();\n"
                          "\tAll your stuff to create the object l_obj0 from YOUROBJECTTYPE i_object\n"
                          "\tio_agent->Posture = l_obj0;\n"
                          "\tCSDouble* l_obj1 = new CSDouble();\n"
                          "\tAll your stuff to create the object l_obj1 from YOUROBJECTTYPE i_object\n"
                          "\tio_agent->Height = l_obj1;\n"
                          "\tm_allAgents[\"CSPerson\"].push_back(io_agent);\n}\n"),
              std::string::npos)
        << source;
    // No parent, so no call comes before the first object, and the numbering of the l_obj
    // variables starts again at 0 in each method.
    EXPECT_NE(source.find("void CSObjectConversion::addCSZone(YOUROBJECTTYPE i_object, CSZone* io_agent)\n{\n"
                          "\tCS3DDPoints* l_obj0 = new CS3DDPoints();\n"),
              std::string::npos);
    // The constant flag picks the map: CSZone is described as constant true and goes to
    // m_allConstAgents, CSPerson with constant false goes to m_allAgents.
    EXPECT_NE(source.find("\tm_allConstAgents[\"CSZone\"].push_back(io_agent);\n"), std::string::npos);
}

// A class name becomes part of a file path, so a name that is not a plain file name is refused
// with a message, while the other classes are still written.
TEST_F(CodeGenerator, NamesLeadingOutOfTheFolderAndUnwritableFilesAreReported)
{
    read("class ../Escape {\n    constant false;\n    CSInt Posture;\n}\n"
         "class CSZone {\n    constant true;\n}\n");
    // Writing goes one level below the temporary folder, so that "../Escape" would end up at
    // dir/Escape.cpp, a place the test can look at and that is still cleaned up.
    ASSERT_TRUE(QDir(QString::fromStdString(dir)).mkdir("out"));

    testing::internal::CaptureStderr();
    classes.write(dir + "/out");
    // Exactly one message is expected, so the valid class after the refused one must be written
    // without complaint.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error writing the class ../Escape: its name is not a file name\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/Escape.cpp")));
    EXPECT_NE(file("out/CSZone.cpp").find("CSZone::CSZone()"), std::string::npos);
    EXPECT_NE(file("out/CSObject.h").find("class CSZone : public CSAgent {"), std::string::npos);

    // This folder is not created, and opening a file for writing does not create missing folders,
    // so each open fails.
    const std::string missing = dir + "/missing";
    testing::internal::CaptureStderr();
    classes.writeAccessor(missing);
    classes.writeConversionClass(missing);
    classes.write(missing);
    // The messages come in the order of the calls. writeAccessor and writeConversionClass each try
    // both of their files and report both. write() reports the header alone, with no line for
    // CSZone.cpp or the refused name, so it gives up once the header can't be opened.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error writing file: " + missing + "/CSAccessor.h\n" + "Error writing file: " + missing +
                  "/CSAccessor.cpp\n" + "Error writing file: " + missing + "/CSObjectConversion.h\n" +
                  "Error writing file: " + missing + "/CSObjectConversion.cpp\n" + "Error writing file: " + missing +
                  "/CSObject.h\n");
}
