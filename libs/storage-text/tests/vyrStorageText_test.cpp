/*
 * Runs refusal over two tables of short texts held in memory: one whose rows must give an empty
 * reason, and one whose rows must give an exact reason. No file is opened and OpenCV's reader is
 * never called, so texts that would hang it can be listed here.
 */
#include "vyrStorageText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace std::string_literals;

TEST(StorageText, SoundFilesOfEveryFormPass)
{
    const struct
    {
        // Printed with a failed expectation, to tell which row of the table it came from.
        const char* what;
        std::string text;
    } cases[] = {
        {"XML storage", "<?xml version=\"1.0\"?>\n<opencv_storage>\n<a>1</a>\n<m type_id=\"opencv-matrix\">"
                        "<rows>1</rows><cols>1</cols><dt>d</dt><data>2.</data></m>\n</opencv_storage>\n"},
        {"YAML storage with comments", "%YAML:1.0\n# settings\n---\na: 1\nm: !!opencv-matrix\n   rows: 1\n"
                                       "   cols: 1\n   dt: d\n   data: [ 2. ]\n   # note\nlist:\n   - 1\n   - 2\n"},
        {"YAML without directive", "a: 1\nb: \"x\"\n"},
        {"two YAML documents", "%YAML:1.0\n---\na: 1\n...\n---\nb: 2\n"},
        {"JSON storage", "{\n  \"a\": 1,\n  \"b\": [1, 2]\n}\n"},
        {"empty", ""},
        {"blank", " \n\t\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vyrStorageText::refusal(c.text), "") << c.what;
}

// Texts on which OpenCV's storage reader crashes or never returns.
TEST(StorageText, TextsTheStorageReaderCannotTakeAreRefused)
{
    const struct
    {
        const char* what;
        // The rows with a NUL need the s suffix: it passes the literal's full length. Without it
        // the string would end at the first NUL, and "# a\0b" would be tested as a sound comment
        // "# a".
        std::string text;
        // Compared as a whole string, so a reason reworded in refusal has to be reworded here too.
        const char* reason;
    } cases[] = {
        {"NUL inside a YAML comment", "%YAML:1.0\n# a\0b\na: 1\n"s, "it holds a NUL byte"},
        {"NUL in an XML value", "<?xml version=\"1.0\"?>\n<opencv_storage><a>1\0</a></opencv_storage>\n"s,
         "it holds a NUL byte"},
        {"NUL in JSON", "{ \"a\": \0 }"s, "it holds a NUL byte"},
        {"XML cut after an attribute's \"=\"", "<?xml version=\"1.0\"?>\n<opencv_storage>\n<a b=",
         "not a well-formed XML document"},
        {"XML cut inside an element", "<?xml version=\"1.0\"?>\n<opencv_storage>\n<a>1",
         "not a well-formed XML document"},
        {"first node indented", "%YAML:1.0\n -a\n-x -\n", "a YAML document starts indented"},
        {"content on the \"---\" line", "%YAML:1.0\n--- a: 1\n", "a YAML document starts indented"},
        {"second document indented", "%YAML:1.0\na: 1\n---\n  b: 2\n", "a YAML document starts indented"},
    };
    // EXPECT_EQ goes on after a mismatch, so one bad row does not hide the rows below it.
    for (const auto& c : cases)
        EXPECT_EQ(vyrStorageText::refusal(c.text), c.reason) << c.what;
}

} // namespace
