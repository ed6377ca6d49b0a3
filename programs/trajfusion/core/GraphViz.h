#pragma once

#include "TrajFusionTypes.h"

#include <QObject>

#include <fstream>
#include <map>
#include <string>

// Each camera's tracking history as a Graphviz DOT graph: one box per
// frame chained through time, one node per actor and frame, linked to the
// same actor at its previous appearance and coloured after its identifier;
// rendered to PostScript with dot (run from an argument vector).
class GraphViz : public QObject
{
    Q_OBJECT
public:
    explicit GraphViz(QObject* parent = nullptr);

    // The graph file of camera number 1 or 2 (camera index + 1).
    static std::string graphFile(const std::string& rootPath, int camera);

    static void graphvizInit(std::ofstream& file);
    // The graph the program draws: frames from the latest down.
    static void graphvizColorDisplayAll2(std::map<unsigned int, SpTPOList>& history,
                                         std::ofstream& file, int c);
    // The tracker's hypothesis links, frames from the earliest up.
    static void graphvizColorDisplayAll1(std::map<unsigned int, SpTPOList>& history,
                                         std::ofstream& file, int c);
    // Ends and closes the file, then renders the cameras' graph files that
    // exist (graphvizEnd, then renderGraphs).
    static bool graphvizClose(std::ofstream& file, std::string& rootPath);
    // Ends and closes the file; false when it could not be written.
    static bool graphvizEnd(std::ofstream& file);
    // Renders each camera's graph file into rootPath + "/results/", once it
    // exists: a graph not written yet is left for later, not an error.
    // False when a rendering failed (each failure is reported; every
    // rendering is tried).
    static bool renderGraphs(const std::string& rootPath);

    static const char* colour(unsigned int identifier);
};
