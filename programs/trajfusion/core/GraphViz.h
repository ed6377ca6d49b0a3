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

    static void graphvizInit(std::ofstream& file);
    // The graph the program draws: frames from the latest down.
    static void graphvizColorDisplayAll2(std::map<unsigned int, SpTPOList>& history,
                                         std::ofstream& file, int c);
    // The tracker's hypothesis links, frames from the earliest up.
    static void graphvizColorDisplayAll1(std::map<unsigned int, SpTPOList>& history,
                                         std::ofstream& file, int c);
    // Ends and closes the file, then renders both cameras' graph files into
    // rootPath + "/results/". False when the file could not be written or a
    // rendering failed (each failure is reported; both renderings are tried).
    static bool graphvizClose(std::ofstream& file, std::string& rootPath);

    static const char* colour(unsigned int identifier);
};
