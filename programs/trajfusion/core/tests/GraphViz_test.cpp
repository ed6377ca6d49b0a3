/*
 * Checks the dot text written for a history of actors keyed by frame number, the colour chosen for
 * an identifier, and the pictures that dot makes of finished graphs. Each test starts from an
 * empty folder tree and compares what lands on disk or on the console with literal text. The tests
 * of the body write it alone, while the others go through the full order: header, body, then the
 * close that ends the graph and has it rendered.
 */
#include "GraphViz.h"
#include "vyrDataActor.h"
#include "vyrDataLinkedPhysicalObject.h"

#include "ConsoleOutput.h"

#include <gtest/gtest.h>

#include <QDir>

#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened gives an empty string, so a missing output fails the comparison in
// the caller.
std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The linked object's id becomes the node name in the graph and ident selects the colour: actor(1,
// 10) is drawn as node 10 in green.
QSharedPointer<vyrDataActor> actor(unsigned int ident, int node)
{
    QSharedPointer<vyrDataActor> a(new vyrDataActor());
    a->setIdent(ident);
    QSharedPointer<vyrDataLinkedPhysicalObject> object(new vyrDataLinkedPhysicalObject());
    object->id = node;
    a->addLinkedPhysicalObject(object);
    return a;
}

class GraphVizTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The trailing slash matters, since the tests append file names directly to root.
        const QString folder = QString::fromStdString(::testing::TempDir()) + "/graphs/";
        // Pictures left by an earlier run would upset the exact counts of files in results.
        QDir(folder).removeRecursively();
        // An ofstream creates no folders, so these must exist before any graph is opened.
        for (const char* sub : {"results", "initVideo1", "initVideo2"})
            QDir().mkpath(folder + sub);
        root = folder.toStdString();
    }

    // The number c ends up in the frame names: 1 with frame 4 gives f1_4. Taking the map by value
    // lets a test pass a braced list.
    std::string graph(std::map<unsigned int, SpTPOList> history, int c)
    {
        const std::string path = root + "body.dot";
        {
            // The inner block destroys the stream, which flushes the text to disk before it is
            // read back.
            std::ofstream file(path);
            GraphViz::graphvizColorDisplayAll2(history, file, c);
        }
        return readAll(path);
    }

    std::string root;
};

TEST_F(GraphVizTest, ProgramGraphBody)
{
    const std::string box = " [color=\"orange\", shape=\"box\"]\n";
    // One frame: its box, no chain, a lone node per actor.
    EXPECT_EQ(graph({{4, {actor(1, 10), actor(2, 11)}}}, 1),
              "f1_4" + box +
                  "10 [ color=\"green\", fontcolor=\"black\"]\nrank=same {f1_4 10}\n"
                  "11 [ color=\"blue\", fontcolor=\"black\"]\nrank=same {f1_4 11}\n");

    // Actor 3 in frames 9 and 5 only: frame 9's node links back to frame
    // 5's; actor 2 keeps the same node and gets no edge. Frames run from
    // the latest down; an empty frame gets its box and chain only.
    std::map<unsigned int, SpTPOList> history = {{5, {actor(3, 20), actor(2, 21)}},
                                                 {6, {actor(2, 21)}},
                                                 {7, {}},
                                                 {9, {actor(3, 30)}}};
    // The linked nodes and their edge are written without a space after the bracket, unlike the
    // lone nodes, so the two forms need separate literals.
    const std::string yellow = "[color=\"yellow\", fontcolor=\"black\"]";
    // Node 20 is expected twice: beside its edge in frame 9, and as a lone node in frame 5, where
    // actor 3 has nothing earlier to link to.
    EXPECT_EQ(graph(history, 0),
              "f0_9" + box + "30 " + yellow + "20 " + yellow + "\n30 -> 20 " + yellow +
                  "\nrank=same {f0_9 30}\n"
                  "f0_7" + box + "f0_9 -> f0_7\n"
                  "f0_6" + box + "f0_7 -> f0_6\n"
                  "21 [ color=\"blue\", fontcolor=\"black\"]\nrank=same {f0_6 21}\n"
                  "f0_5" + box + "f0_6 -> f0_5\n"
                  "20 [ color=\"yellow\", fontcolor=\"black\"]\nrank=same {f0_5 20}\n"
                  "21 [ color=\"blue\", fontcolor=\"black\"]\nrank=same {f0_5 21}\n");
}

TEST_F(GraphVizTest, Colours)
{
    // Identifier 15 shares green with 1, so the colours repeat after 14, while 0 has cyan.
    const std::pair<unsigned int, const char*> cases[] = {
        {1, "green"}, {5, "red"}, {14, "gray"}, {15, "green"}, {0, "cyan"}};
    for (const auto& c : cases)
        EXPECT_STREQ(GraphViz::colour(c.first), c.second) << c.first;
}

TEST_F(GraphVizTest, GraphsAreRenderedByDot)
{
    std::map<unsigned int, SpTPOList> history[2] = {
        {{1, {actor(1, 1)}}, {2, {actor(1, 2)}}},
        {{1, {actor(4, 7)}}}};

    // First camera alone: graph 2 does not exist yet and is left for
    // later; graph 1 is rendered.
    std::ofstream first(root + "initVideo1/graph1.dot");
    GraphViz::graphvizInit(first);
    GraphViz::graphvizColorDisplayAll2(history[0], first, 0);
    bool rendered = false;
    // The close writes the final brace before rendering, so header and body must already be in the
    // stream.
    auto printed = vyrTest::ConsoleOutput::of([&] { rendered = GraphViz::graphvizClose(first, root); });
    EXPECT_TRUE(rendered);
    EXPECT_EQ(printed.err.find("ERROR"), std::string::npos) << printed.err;
    const QDir results(QString::fromStdString(root + "results"));
    EXPECT_EQ(results.entryList({"graph1_*M.ps"}).size(), 1);
    EXPECT_EQ(results.entryList({"graph2_*M.ps"}).size(), 0);
    const std::string text = readAll(root + "initVideo1/graph1.dot");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. Frame 2 comes first because frames run from the latest down.
    EXPECT_EQ(text.rfind(" digraph G{\n  graph [rankdir = \"LR\"]\nf0_2", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 2), "}\n");

    std::ofstream second(root + "initVideo2/graph2.dot");
    GraphViz::graphvizInit(second);
    GraphViz::graphvizColorDisplayAll2(history[1], second, 1);
    printed = vyrTest::ConsoleOutput::of([&] { rendered = GraphViz::graphvizClose(second, root); });
    EXPECT_TRUE(rendered);
    EXPECT_EQ(printed.out.rfind(std::string(104, '+') + "Graph saved: ", 0), 0u);
    const QStringList pictures = results.entryList({"graph*_*M.ps"});
    // Without this check the loop below would pass on an empty list. Asking for at least two
    // leaves room for graph 1 being rendered again.
    ASSERT_GE(pictures.size(), 2);
    for (const QString& picture : pictures)
        EXPECT_EQ(readAll(root + "results/" + picture.toStdString()).rfind("%!PS", 0), 0u);

    // A graph dot cannot read is reported, and nothing claims the graphs
    // were saved.
    std::ofstream(root + "initVideo2/graph2.dot") << "not a graph {";
    printed = vyrTest::ConsoleOutput::of([&] { rendered = GraphViz::renderGraphs(root); });
    EXPECT_FALSE(rendered);
    // The double slash in the expected path is real: root already ends in one.
    EXPECT_NE(printed.err.find("ERROR: cannot render graph " + root + "/initVideo2/graph2.dot"), std::string::npos)
        << printed.err;
    EXPECT_EQ(printed.out.find("Graph saved"), std::string::npos);
}

TEST_F(GraphVizTest, EmptyHistory)
{
    // This file lies outside initVideo1 and initVideo2, which are empty here, so only its text is
    // checked and not the result of the rendering.
    const std::string path = root + "empty.dot";
    std::ofstream file(path);
    GraphViz::graphvizInit(file);
    std::map<unsigned int, SpTPOList> none;
    GraphViz::graphvizColorDisplayAll2(none, file, 0);
    vyrTest::ConsoleOutput::of([&] { GraphViz::graphvizClose(file, root); });
    EXPECT_EQ(readAll(path), " digraph G{\n  graph [rankdir = \"LR\"]\n}\n");
}

} // namespace
