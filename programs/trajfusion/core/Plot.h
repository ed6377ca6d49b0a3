#pragma once

#include "TrajFusionTypes.h"

#include <QObject>

#include <string>
#include <utility>
#include <vector>

class Tracklet;

// gnuplot output of the matching: time-warping pictures (one PostScript
// page per compared pair, one panel per aligned segment) and trajectory
// plots (data files and a script drawing them in time and image space).
// gnuplot runs from an argument vector; a root or name holding a quote or
// backquote is refused, as it could not be written safely into a script.
// Every operation returns false when something could not be written or
// gnuplot failed, after saying so on the warning channel.
class Plot : public QObject
{
    Q_OBJECT
public:
    using Entries = std::vector<std::pair<int, int>>;

    // Time-warping pictures.
    static bool gnuPlotDTWInit(std::string& root, std::string name);
    static bool gnuSaveDTW(std::string& root, std::vector<std::pair<int, int>>& path, int part);
    static bool gnuSaveDTWIdealPath(std::string& root, int lastFrame, int firstFrame, int part);
    static bool gnuPlotDTW(std::string& root, int part, std::string name, int firstId,
                           int secondId);
    static bool gnuPlotDTWClose(std::string& root, std::string name);

    // Trajectory plots. Only element 1 of syncB (the reference camera's
    // frame numbers) is read; points of frames it does not hold are left out.
    static bool gnuSaveTrajectory(std::string& root, multiSync (&syncA)[2], multiSync (&syncB)[2],
                                  Tracklet& tracklet, int camera, int id, bool merged);
    static bool gnuPlotTrajectories(std::string& root, int firstId, int secondId);
    // entries: (camera number, identifier), the fused one (-1, fusion id) last.
    static bool gnuPlotMultiTrajectories(std::string& root, Entries entries);

    static std::string trajectoryScriptPath(const std::string& root);

private:
    static bool runGnuplot(const std::string& script);
};
