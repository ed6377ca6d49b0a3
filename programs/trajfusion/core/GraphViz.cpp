/*
 * Writes a camera's actor history as DOT text and has dot render it. A graph is built in a fixed
 * order: graphvizInit opens the brace, one of the two display methods adds nodes and edges, and
 * graphvizEnd closes the brace and the file. Rendering reads the files from disk by name, so it
 * has to follow the closing. Node names are linked-object ids, while colours follow the actor's
 * identifier, so one actor keeps its colour across differing nodes.
 */
#include "GraphViz.h"

#include "ExternalCommand.h"
#include "vyrDataActor.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataLinkedPhysicalObjectLink.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>

#include <iostream>

namespace {

// The two lookups below use 14 as a literal divisor, so a change in the number of colours must be
// made there too.
const char* const colours[14] = {"green", "blue",   "yellow", "cyan",  "red",    "magenta", "white",
                                 "navy",  "lightgreen", "maroon", "teal", "olive", "purple", "gray"};

// Node name of an actor: the id of its first linked object. Actors without
// one have no node.
bool nodeName(const vyrDataActor& actor, int& name)
{
    const auto objects = actor.getLinkedPhysicalObjectList();
    if (objects.empty() || !objects.front())
        return false;
    name = objects.front()->id;
    return true;
}

// Steps back from the given frame, which is itself left out, to the nearest earlier frame holding
// the identifier. Gaps are crossed: an actor seen in frames 5 and 8 is found in 5 when asked from
// 8. Returns null when there is none.
QSharedPointer<vyrDataActor> previousAppearance(std::map<unsigned int, SpTPOList>& history,
                                                unsigned int frame, unsigned int identifier)
{
    auto it = history.find(frame);
    while (it != history.begin()) {
        --it;
        for (const auto& actor : it->second)
            if (actor && actor->getIdent() == identifier)
                return actor;
    }
    return {};
}

bool render(const std::string& rootPath, int camera)
{
    const std::string n = std::to_string(camera);
    const std::string input = GraphViz::graphFile(rootPath, camera);
    const std::string output = rootPath + "/results/graph" + n + "_" + fusionStamp() + ".ps";
    QString error;
    // Blocks until dot ends. With its input closed, dot runs under the time limit even when the
    // program was started from a terminal.
    if (ExternalCommand::run(QStringLiteral("dot"),
                             {QStringLiteral("-Tps"), QString::fromStdString(input),
                              QStringLiteral("-o"), QString::fromStdString(output)},
                             error, ExternalCommand::Input::Closed))
        return true;
    qWarning().noquote() << "ERROR: cannot render graph" << QString::fromStdString(input) << ":"
                         << error;
    return false;
}

} // namespace

GraphViz::GraphViz(QObject* parent) : QObject(parent) {}

std::string GraphViz::graphFile(const std::string& rootPath, int camera)
{
    const std::string n = std::to_string(camera);
    return rootPath + "/initVideo" + n + "/graph" + n + ".dot";
}

const char* GraphViz::colour(unsigned int identifier)
{
    // Identifiers 1 and 15 both give green. The subtraction is unsigned, so identifier 0 wraps
    // round to 4294967295, whose remainder is 3 (cyan), and the index stays within the table.
    return colours[(identifier - 1u) % 14u];
}

void GraphViz::graphvizInit(std::ofstream& file)
{
    // The brace opened here stays open for the display methods; graphvizEnd writes its partner.
    file << " digraph G{" << std::endl;
    file << "  graph [rankdir = \"LR\"]" << std::endl;
}

void GraphViz::graphvizColorDisplayAll2(std::map<unsigned int, SpTPOList>& history,
                                        std::ofstream& file, int c)
{
    // Zero stands for no frame yet. Frames run downwards here, so a frame numbered 0 can only come
    // last and never has to start an edge.
    unsigned int previous = 0;
    for (auto frame = history.rbegin(); frame != history.rend(); ++frame) {
        const unsigned int f = frame->first;
        file << "f" << c << "_" << f << " [color=\"orange\", shape=\"box\"]" << std::endl;
        if (previous != 0)
            file << "f" << c << "_" << previous << " -> f" << c << "_" << f << std::endl;
        previous = f;
        for (const auto& actor : frame->second) {
            int a = 0;
            if (!actor || !nodeName(*actor, a))
                continue;
            const char* C = colour(actor->getIdent());
            // Searched from each actor's own frame, so an actor missing for some frames is still
            // joined to where it was last seen.
            const auto before = previousAppearance(history, f, actor->getIdent());
            int b = 0;
            // An actor that keeps the same linked object has equal ids, and an edge would loop
            // onto its own node. With node 12 now and node 7 before, the edge is 12 -> 7, from
            // later to earlier like the frame chain.
            if (before && nodeName(*before, b) && b != a) {
                file << a << " [color=\"" << C << "\", fontcolor=\"black\"]" << b << " [color=\""
                     << C << "\", fontcolor=\"black\"]" << std::endl;
                file << a << " -> " << b << " [color=\"" << C << "\", fontcolor=\"black\"]"
                     << std::endl;
            } else {
                file << a << " [" << " color=\"" << C << "\", fontcolor=\"black\"]" << std::endl;
            }
            file << "rank=same {f" << c << "_" << f << " " << a << "}" << std::endl;
        }
    }
}

void GraphViz::graphvizColorDisplayAll1(std::map<unsigned int, SpTPOList>& history,
                                        std::ofstream& file, int c)
{
    std::cout << "Computing the whole Colored Graph" << std::endl;
    unsigned int previous = 0;
    for (auto& frame : history) {
        const unsigned int f = frame.first;
        file << "f" << c << "_" << f << " [color=orange, shape=box];" << std::endl;
        if (previous != 0)
            file << "f" << c << "_" << previous << " -> f" << c << "_" << f << std::endl;
        previous = f;
        for (const auto& actor : frame.second) {
            // A null actor yields an empty list, so the test below covers both cases.
            const auto objects = actor ? actor->getLinkedPhysicalObjectList()
                                       : std::list<QSharedPointer<vyrDataLinkedPhysicalObject>>();
            if (objects.empty() || !objects.front())
                continue;
            const auto& object = objects.front();
            const int64_t signedIdent = static_cast<int64_t>(actor->getIdent());
            // In C++ the remainder takes the sign of the dividend, so 14 is added and the
            // remainder taken again. Identifier 0 gives -1, then 13 (gray); identifier 1 gives 0
            // (green).
            const char* C = colours[((signedIdent - 1) % 14 + 14) % 14];
            const unsigned int a = static_cast<unsigned int>(object->id);
            file << a << " [ color = " << C << " ];" << std::endl;
            // Draws each link from father to son, labelled with its reliability. DOT creates a
            // node on first mention, so the father need not have been declared before.
            for (const auto& link : object->getFatherLinks()) {
                if (!link || !link->getFather())
                    continue;
                // A link without a son is drawn to the object that holds it.
                file << static_cast<unsigned int>(link->getFather()->id) << " -> "
                     << static_cast<unsigned int>(link->getSon() ? link->getSon()->id : object->id)
                     << " [label=\"" << link->getReliability()
                     << "\", color=\"black\", fontcolor=\"black\"]" << std::endl;
            }
            file << "rank=same {f" << c << "_" << f << " " << a << "}" << std::endl;
        }
    }
}

bool GraphViz::graphvizEnd(std::ofstream& file)
{
    if (!file.is_open())
        return false;
    file << "}" << std::endl;
    file.close();
    // The fail state persists, so this one test after closing catches earlier failed writes as
    // well as a failed final flush.
    if (file.fail()) {
        qWarning().noquote() << "ERROR: the graph file could not be written";
        return false;
    }
    return true;
}

bool GraphViz::renderGraphs(const std::string& rootPath)
{
    bool rendered = true;
    // render() stands left of && so that a failure for camera 1 does not skip camera 2. With
    // neither file present nothing is rendered and the result is true.
    for (int camera = 1; camera <= 2; ++camera)
        if (QFileInfo::exists(QString::fromStdString(graphFile(rootPath, camera))))
            rendered = render(rootPath, camera) && rendered;
    if (!rendered)
        return false;
    std::cout << std::string(104, '+') << "Graph saved: "
              << QDateTime::currentDateTime().toString(Qt::TextDate).toStdString() << std::endl;
    return true;
}

bool GraphViz::graphvizClose(std::ofstream& file, std::string& rootPath)
{
    // Closing comes first, since dot must find the complete text on disk. Rendering is attempted
    // even when closing failed, as the other camera's graph may be good.
    const bool written = graphvizEnd(file);
    return renderGraphs(rootPath) && written;
}
