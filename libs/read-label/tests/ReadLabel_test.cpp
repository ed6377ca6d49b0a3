#include "ReadLabel.h"

#include "LiteralRegex.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using vyrTest::literalRegex;

namespace {

// A file in the test's temporary folder, removed again at the end.
class TempFile
{
public:
    TempFile(const std::string& name, const std::string& content)
        : m_path(::testing::TempDir() + "read_label_" + name)
    {
        std::ofstream out(m_path, std::ios::binary);
        out << content;
    }
    ~TempFile() { std::remove(m_path.c_str()); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Reads the labels in order, each followed by an int value, from a file of
// the given stream type.
template <typename Stream>
void readIntPairs(const std::string& path, const std::vector<const char*>& labels)
{
    Stream in(path.c_str(), std::ios::in);
    for (const char* label : labels) {
        ReadLabel(in, label);
        int value = 0;
        in >> value;
    }
}

} // namespace

TEST(ReadLabel, ReturnsBehindTheLabelSoTheCallerReadsTheValue)
{
    // One pair a line, blanks and tabs, Windows line ends, and white space
    // and a stray word after the last pair: none of it is an error.
    TempFile file("ok.txt", "serverAddress: 192.168.1.20\r\n\tserverPort:   8080  \r\n\r\n  \t\n");
    {
        std::ifstream in(file.path());
        std::string host;
        int port = 0;
        ReadLabel(in, "serverAddress:");
        in >> host;
        ReadLabel(in, "serverPort:");
        in >> port;
        EXPECT_EQ(host, "192.168.1.20");
        EXPECT_EQ(port, 8080);
    }
    {
        std::fstream in(file.path(), std::ios::in | std::ios::out);
        std::string host, port;
        ReadLabel(in, "serverAddress:");
        in >> host;
        ReadLabel(in, "serverPort:");
        in >> port;
        EXPECT_EQ(host, "192.168.1.20");
        EXPECT_EQ(port, "8080");
    }
}

TEST(ReadLabel, WordsAfterTheLastPairAreIgnored)
{
    TempFile file("extra.txt", "f2fThrld: 0.5 anything else here");
    std::ifstream in(file.path());
    double threshold = 0;
    ReadLabel(in, "f2fThrld:");
    in >> threshold;
    EXPECT_DOUBLE_EQ(threshold, 0.5);
}

TEST(ReadLabelDeathTest, WrongLabelPrintsTheWordAndEndsWithStatusOne)
{
    struct Case
    {
        const char* what;
        const char* content; // null: the file does not exist
        std::vector<const char*> labels;
        std::string word;     // the word that ReadLabel finds instead
        const char* expected; // the label it was looking for
    };
    const Case cases[] = {
        {"other word", "c: 1", {"a:"}, "c:", "a:"},
        {"letter case differs", "a: 1 b: 2", {"a:", "B:"}, "b:", "B:"},
        {"colon missing in file", "a: 1 b 2", {"a:", "b:"}, "b", "b:"},
        {"value glued to label", "a: 1 serverPort:8080", {"a:", "serverPort:"}, "serverPort:8080", "serverPort:"},
        {"end of input before label", "a: 1\n", {"a:", "b:"}, "", "b:"},
        {"empty file", "", {"a:"}, "", "a:"},
        {"missing file", nullptr, {"a:"}, "", "a:"},
        {"unparsable value fails the next label", "a: x b: 2", {"a:", "b:"}, "", "b:"},
        {"length counts bytes", "a: 1 \xc3\xa9t\xc3\xa9: 2", {"a:", "b:"}, "\xc3\xa9t\xc3\xa9:", "b:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("death_") + std::to_string(&c - cases) + ".txt";
        std::unique_ptr<TempFile> file;
        std::string path = ::testing::TempDir() + "read_label_no_such_file.txt";
        if (c.content) {
            file.reset(new TempFile(name, c.content));
            path = file->path();
        }
        // The message goes to standard output; the child sends it to standard
        // error, where the death test looks for it.
        const std::string message = literalRegex("\nError reading parameter: " + c.word + " : " + c.expected +
                                                 "\nstr size: " + std::to_string(c.word.size()));
        EXPECT_EXIT((::dup2(2, 1), readIntPairs<std::ifstream>(path, c.labels)), ::testing::ExitedWithCode(1),
                    "^" + message + "$");
        EXPECT_EXIT((::dup2(2, 1), readIntPairs<std::fstream>(path, c.labels)), ::testing::ExitedWithCode(1),
                    "^" + message + "$");
    }
}
