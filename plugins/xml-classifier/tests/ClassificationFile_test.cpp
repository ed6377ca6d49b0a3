// The description file: reading, writing back, and the check that refuses
// incomplete scoring functions.

#include "ClassifierScene.h"

#include "ClassificationReader.h"
#include "Classify.h"

#include "ConsoleOutput.h"
#include "LogCapture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <unistd.h>

using namespace classifierTest;

namespace
{

// Serialises a description to text. The namespace map stays empty because the format's elements
// belong to no namespace.
std::string written(const classification& c)
{
    xml_schema::namespace_infomap map;
    std::ostringstream out;
    classification_(out, c, map);
    return out.str();
}

const char* Header = "<?xml version=\"1.0\"?>\n";

// The check of a description file with 80 MB of address space left to the
// process: 0 when the file is refused, 2 when it is accepted.
int checkWithLittleMemory(const std::string& file)
{
    // The first number in statm is the total size of the process in pages. Multiplied by the page
    // size it gives the bytes already mapped, and 80 << 20 adds 83,886,080 bytes on top.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(80) << 20);
    // Both the soft and the hard limit are lowered, and for the whole process, so this function
    // belongs in a child process that ends afterwards.
    const rlimit space{limit, limit};
    setrlimit(RLIMIT_AS, &space);
    Classify classify;
    // Starts as accepted, so a refusal has to come from init.
    bool ok = true;
    vyrTest::ConsoleOutput::of([&] { ok = classify.init(file, schemaPath(), false, 50.0f); });
    return ok ? 2 : 0;
}

} // namespace

// Reads a description, adds to it in memory, writes it, reads it again and writes it once more.
// Equal texts show that a value survives both directions; the single checks afterwards make sure
// that the texts are not equally wrong.
TEST(ClassificationFile, WrittenDescriptionReadsBackTheSame)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.xml");
    const QString second = dir.filePath("second.xml");
    ASSERT_TRUE(writeFile(first, roomDescription()));

    std::unique_ptr<classification> read = ClassificationReader::read(first.toStdString(), schemaPath());
    // A node built in memory with every optional value, added to the one read.
    function f("gaussian");
    // The numbers are exact in binary, so they can be compared with EXPECT_EQ. 1234.125 has seven
    // significant digits, one more than a C++ stream prints by default, so a writer that rounds
    // would be noticed.
    f.mean(1234.125);
    f.sigma(0.5);
    f.min(-20);
    f.max(98765.5);
    // Name and weight are required and go through the constructor; the optional values of the
    // function above go through setters.
    attribute a("height", 0.25);
    // The node is put together from the inside out, so each part is complete before its parent
    // takes it.
    a.function().push_back(f);
    configuration c("SITTING");
    c.attribute().push_back(a);
    read->object()[0].configuration().push_back(c);

    const std::string text = written(*read);
    ASSERT_TRUE(writeFile(second, QByteArray::fromStdString(text)));
    std::unique_ptr<classification> again = ClassificationReader::read(second.toStdString(), schemaPath());
    // Compares text with text, which covers the whole tree without a comparison for each type.
    EXPECT_EQ(written(*again), text);

    ASSERT_EQ(again->object().size(), 2u);
    const object& person = again->object()[0];
    EXPECT_EQ(person.name(), "PERSON");
    // One configuration came from the file; the second is the SITTING one appended above.
    ASSERT_EQ(person.configuration().size(), 2u);
    const attribute& width = person.configuration()[0].attribute()[1];
    EXPECT_EQ(width.name(), "width");
    EXPECT_EQ(width.weight(), 0.5);
    ASSERT_EQ(width.function().size(), 2u);
    // A bound that was left out has to come back as absent, not as zero, because the check of
    // threshold functions depends on whether it is present.
    EXPECT_FALSE(width.function()[0].min());
    EXPECT_EQ(*width.function()[0].max(), 1000.0);
    // Follows the path of the added node: second configuration, its first attribute, that
    // attribute's first function.
    const function& back = person.configuration()[1].attribute()[0].function()[0];
    EXPECT_EQ(*back.mean(), 1234.125);
    EXPECT_EQ(*back.sigma(), 0.5);
    EXPECT_EQ(*back.min(), -20.0);
    EXPECT_EQ(*back.max(), 98765.5);
    EXPECT_EQ(person.configuration()[1].attribute()[0].weight(), 0.25);
    // The object after the changed one keeps its own configurations.
    EXPECT_EQ(again->object()[1].configuration()[1].name(), "CABINET");
}

// Each file either passes the check or is refused with one message at level
// 256; refused reads also print the parser's diagnostics on standard error.
TEST(ClassificationFile, CheckRefusesFaultyFiles)
{
    const QString threshold = "You should have at least the min or the max attribute for the threshold function.";
    const QString gaussian = "You need both mean and sigma attributes for the gaussian function.";
    const QString schemaError = "xml_schema::exception";
    struct Case
    {
        const char* what;
        std::string body; // between the header and the end of the file
        QString message;  // empty: the file passes
        std::string onStderr;
    };
    // Wraps function elements in the smallest complete description, so that whatever is wrong in a
    // case lies in the function itself.
    auto fn = [](const std::string& f) {
        return "<classification><object name=\"O\"><configuration name=\"C\"><attribute name=\"height\" "
               "weight=\"1\">" +
               f + "</attribute></configuration></object></classification>";
    };
    // The threshold after a good gaussian shows that the check goes on past the first function,
    // and that a mean does not count as a bound. "Gaussian" passes with no values because kinds
    // are compared with their case and the schema lets other kinds through. "1e3" is refused by
    // the schema, although it is a usual way to write 1000.
    const std::vector<Case> cases = {
        {"no object at all", "<classification/>", "", ""},
        {"threshold with min only", fn("<function kind=\"threshold\"><min>1</min></function>"), "", ""},
        {"threshold with max only", fn("<function kind=\"threshold\"><max>1</max></function>"), "", ""},
        {"threshold without bounds", fn("<function kind=\"threshold\"/>"), threshold, ""},
        {"threshold after a good gaussian",
         fn("<function kind=\"gaussian\"><mean>1</mean><sigma>2</sigma></function><function kind=\"threshold\">"
            "<mean>3</mean></function>"),
         threshold, ""},
        {"gaussian with mean only", fn("<function kind=\"gaussian\"><mean>1</mean></function>"), gaussian, ""},
        {"gaussian with sigma only", fn("<function kind=\"gaussian\"><sigma>1</sigma></function>"), gaussian, ""},
        {"kind differing by case only", fn("<function kind=\"Gaussian\"/>"), "", ""},
        {"attribute without weight",
         "<classification><object name=\"O\"><configuration name=\"C\"><attribute name=\"height\"/>"
         "</configuration></object></classification>",
         schemaError, "weight"},
        {"other document element", "<description/>", schemaError, "classification"},
        {"classification in a namespace", "<classification xmlns=\"urn:other\"/>", schemaError, "classification"},
        {"number with an exponent", fn("<function kind=\"threshold\"><min>1e3</min></function>"), schemaError,
         "error"},
        {"children of function out of order",
         fn("<function kind=\"gaussian\"><sigma>1</sigma><mean>1</mean></function>"), schemaError, "mean"},
        {"not well-formed", "<classification><object name=\"O\">", schemaError, "error"},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("classification.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, so the path stays the same and the content alone
        // differs.
        ASSERT_TRUE(writeFile(file, QByteArray(Header) + QByteArray::fromStdString(c.body)));
        Classify classify;
        // Capturing from level 1 also records the trace of the description; texts(256) below picks
        // out the failures.
        vyrTest::LogCapture log(1);
        bool ok = false;
        const auto printed = vyrTest::ConsoleOutput::of(
            [&] { ok = classify.init(file.toStdString(), schemaPath(), false, 50.0f); });
        EXPECT_EQ(ok, c.message.isEmpty());
        // Compares the whole list, so a second message for the same fault would fail the case too.
        EXPECT_EQ(log.texts(256), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_NE(printed.err.find(c.onStderr), std::string::npos) << printed.err;
        // A file that was read stays held, even when the check refuses it.
        EXPECT_EQ(classify.description() != nullptr, c.message != schemaError);
    }
}

// Covers input that cannot be opened or named. In contrast to a description refused by the
// function check, none of these leaves a description behind.
TEST(ClassificationFile, MissingFilesAndEmptySchemaPathAreRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("classification.xml");
    // This file is valid, so in the last two cases the schema path is the one thing wrong.
    ASSERT_TRUE(writeFile(file, roomDescription()));
    struct Case
    {
        const char* what;
        std::string xml, xsd;
        QString message;
    };
    const std::vector<Case> cases = {
        {"missing description", dir.filePath("none.xml").toStdString(), schemaPath(), "xml_schema::exception"},
        {"missing schema", file.toStdString(), dir.filePath("none.xsd").toStdString(), "xml_schema::exception"},
        {"empty schema path", file.toStdString(), "", "Invalid property argument (empty namespace or location)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Classify classify;
        vyrTest::LogCapture log(16);
        // Starts as true, so the expected false has to come from init.
        bool ok = true;
        vyrTest::ConsoleOutput::of([&] { ok = classify.init(c.xml, c.xsd, false, 50.0f); });
        EXPECT_FALSE(ok);
        // The empty path gives a message of its own rather than the general schema exception,
        // because it is refused as an argument.
        EXPECT_EQ(log.texts(256), QStringList{c.message});
        EXPECT_EQ(classify.description(), nullptr);
    }
}

// The parser reads nothing that the document points to outside itself.
TEST(ClassificationFile, ExternalDtdAndEntitiesAreNotRead)
{
    QTemporaryDir dir;
    // If this file were loaded, an object without a name would receive FROM_DTD and pass the
    // schema.
    ASSERT_TRUE(writeFile(dir.filePath("names.dtd"), "<!ATTLIST object name CDATA \"FROM_DTD\">\n"));
    ASSERT_TRUE(writeFile(dir.filePath("secret.txt"), "SECRET"));
    const QString withDtd = dir.filePath("dtd.xml");
    ASSERT_TRUE(writeFile(withDtd, QByteArray(Header) + "<!DOCTYPE classification SYSTEM \"names.dtd\">\n"
                                                        "<classification><object/></classification>\n"));
    // The second way in: the entity would put the content of secret.txt into the object's name.
    // Both targets lie beside the document, so a parser that did follow the references would find
    // them.
    const QString withEntity = dir.filePath("entity.xml");
    ASSERT_TRUE(writeFile(withEntity, QByteArray(Header) +
                                          "<!DOCTYPE classification [<!ENTITY secret SYSTEM \"secret.txt\">]>\n"
                                          "<classification><object name=\"&secret;\"/></classification>\n"));
    for (const QString& file : {withDtd, withEntity}) {
        SCOPED_TRACE(file.toStdString());
        std::unique_ptr<classification> read;
        // Refusing the file and reading it without the outside text are both acceptable here; what
        // must not happen is that the text turns up in a name.
        try {
            read = ClassificationReader::read(file.toStdString(), schemaPath());
        } catch (const xml_schema::exception&) {
        }
        if (read) {
            for (const object& o : read->object()) {
                EXPECT_EQ(o.name().find("FROM_DTD"), std::string::npos);
                EXPECT_EQ(o.name().find("SECRET"), std::string::npos);
            }
        }
    }
    // Without the DTD's default the object lacks its required name.
    EXPECT_THROW(ClassificationReader::read(withDtd.toStdString(), schemaPath()), xml_schema::exception);
}

// Files built to make the parser work without end: a document type (whose
// entities can multiply the text), nesting far deeper than the format, and
// thousands of faults. Each is refused at its first fault, with that one
// diagnostic.
TEST(ClassificationFile, DocumentTypesDeepNestingAndFaultAfterFaultStopAtTheFirstFault)
{
    QTemporaryDir dir;
    // One entity of 50,000 characters, used 900 times, would expand to 45,000,000 characters from
    // a file of about 53,000.
    QByteArray laughs = "<!DOCTYPE classification [<!ENTITY a \"" + QByteArray(50000, 'x') + "\">]>\n"
                        "<classification><object name=\"";
    laughs += QByteArray("&a;").repeated(900) + "\"/></classification>\n";
    // Opens 100,000 elements and closes none, far past the limit of 100 levels.
    const QByteArray nested = "<classification>" + QByteArray("<object name=\"o\">").repeated(100000) + "\n";
    // A fault at the start, 20,000 objects to read on, and another fault at
    // the end (the document is never closed).
    const QByteArray faults =
        "<classification><bogus/>" +
        QByteArray("<object name=\"o\"><configuration name=\"c\"><attribute name=\"a\" weight=\"1\"/>"
                   "</configuration></object>")
            .repeated(20000);
    // The one diagnostic: its text, or where it is (line and the column it
    // comes before).
    struct Case
    {
        const char* what;
        QByteArray body;
        std::string text;
        unsigned long line;
        unsigned long beforeColumn;
    };
    const Case cases[] = {
        {"an entity used 900 times", laughs, "", 2, 80},
        {"a plain document type", "<!DOCTYPE classification>\n<classification/>\n", "", 2, 80},
        {"100,000 nested elements", nested, "nested deeper than 100 levels", 0, 1},
        {"a fault, 20,000 objects and a fault", faults, "", 2, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath("c.xml");
        ASSERT_TRUE(writeFile(file, QByteArray(Header) + c.body));
        try {
            ClassificationReader::read(file.toStdString(), schemaPath());
            // Reached when read returns normally, which means that the file was accepted.
            ADD_FAILURE() << "read";
        } catch (const xml_schema::parsing& e) {
            // One diagnostic shows that parsing stopped there; the fault at the far end of the
            // last file would add another.
            EXPECT_EQ(e.diagnostics().size(), 1u);
            // The expectation above does not stop the test, so an empty list has to be skipped
            // before front() is called on it.
            if (e.diagnostics().empty())
                continue;
            const xml_schema::error& d = e.diagnostics().front();
            EXPECT_NE(d.message().find(c.text), std::string::npos) << d.message();
            EXPECT_EQ(d.line(), c.line) << d.message();
            EXPECT_LT(d.column(), c.beforeColumn) << d.message();
        }
    }
}

// A parser that runs out of memory refuses the file; the program using the
// classifier goes on.
TEST(ClassificationFile, ParserOutOfMemoryRefusesTheFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit does not work with the address sanitizer";
#endif
    QTemporaryDir dir;
    const QString file = dir.filePath("c.xml");
    // One value of 32 M characters, which the parser holds as 16-bit text.
    QByteArray body = "<classification><object name=\"";
    // 32 << 20 is 33,554,432 characters, so one copy as 16-bit text takes 64 MiB. That leaves 16
    // MiB of the allowance, too little for a second copy.
    body += QByteArray(32 << 20, 'x') + "\"/></classification>\n";
    ASSERT_TRUE(writeFile(file, QByteArray(Header) + body));
    // The text is on disk now, so its memory is given back before the limited parse begins.
    body.clear();
    body.squeeze();
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // In the threadsafe style the child starts the test program anew and runs this test up to
    // here, so the limit does not touch the parent. std::_Exit ends the child with the result as
    // its exit code and runs no destructors. Code 0 means refused; an accepted file (2) or a crash
    // fails the test.
    EXPECT_EXIT(std::_Exit(checkWithLittleMemory(file.toStdString())), ::testing::ExitedWithCode(0), "");
}

// Pins the exact wording and order of the trace: the settings come first, then the description
// from the outside in, with the values of a function below its kind.
TEST(ClassificationFile, CheckTracesTheDescription)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("c.xml");
    // Holds one function of each checked kind and one of kind "step", which has no values and
    // passes because the check asks nothing of it.
    ASSERT_TRUE(writeFile(file, QByteArray(Header) + "<classification><object name=\"PERSON\"><configuration "
                                                     "name=\"DEFAULT\"><attribute name=\"width\" weight=\"2\">"
                                                     "<function kind=\"threshold\"><min>10</min><max>20.5</max>"
                                                     "</function><function kind=\"gaussian\"><mean>15</mean>"
                                                     "<sigma>3</sigma></function><function kind=\"step\"/>"
                                                     "</attribute></configuration></object></classification>"));
    Classify classify;
    vyrTest::LogCapture log(1);
    ASSERT_TRUE(classify.init(file.toStdString(), schemaPath(), true, 50.0f));
    // The weight of 2 does not appear, and numbers are printed without trailing zeros: 10 and
    // 20.5.
    const QStringList expected = {
        "m_Xsd:  " + QString::fromStdString(schemaPath()),
        "m_Xml:  " + file,
        "m_ForceMerge :  true",
        "m_ForceMergeDistance :  50",
        "XML Object type name:  PERSON",
        "XML Configuration type name:  DEFAULT",
        "XML Attribute name:  width",
        "XML Function kind:  threshold",
        "\tXML Minimum:  10",
        "\tXML Maximum:  20.5",
        "XML Function kind:  gaussian",
        "\tXML Mean:  15",
        "\tXML Sigma:  3",
        "XML Function kind:  step",
    };
    // texts() without a level returns all captured messages, so an extra line fails the test as
    // well as a missing one.
    EXPECT_EQ(log.texts(), expected);
    // With the logger above level 1 nothing is traced and the result holds.
    vyrTest::LogCapture quiet(2);
    // Calls init a second time on the same object, which shows that it can be loaded again and
    // that the check does not depend on tracing.
    EXPECT_TRUE(classify.init(file.toStdString(), schemaPath(), true, 50.0f));
    EXPECT_TRUE(quiet.texts().isEmpty());
}
