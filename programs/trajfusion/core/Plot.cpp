/*
 * Builds gnuplot scripts and the data files they read, then hands each finished script to gnuplot.
 * A time-warping picture needs a fixed order of calls: gnuPlotDTWInit starts the script, the two
 * DTW save functions and gnuPlotDTW supply one panel per part, and gnuPlotDTWClose ends the script
 * and runs it. For trajectories, gnuSaveTrajectory writes the points first, then one of the two
 * plot functions writes a whole script and runs it. Nothing is kept in memory between calls: the
 * files under root, found again by their names, carry the state.
 */
#include "Plot.h"

#include "ExternalCommand.h"
#include "Tracklet.h"

#include <QDebug>
#include <QString>

#include <fstream>

namespace {

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// True means the caller must stop. The data paths in a script are built from the same root plus
// fixed text and numbers, so checking the script path covers them too.
bool refuseUnsafe(const char* operation, const std::string& path)
{
    if (ExternalCommand::isSafePath(path))
        return false;
    qWarning().noquote() << operation << "refused: the path" << text(path)
                         << "holds a quote, a backquote or a line break";
    return true;
}

bool finish(std::ofstream& file, const char* operation, const std::string& path)
{
    // Buffered text may reach the disk only on close, so the state is tested afterwards. A file
    // that never opened also ends up here, because a failed open sets the same fail state and
    // later writes do nothing.
    file.close();
    if (file.fail()) {
        qWarning().noquote() << operation << "ERROR: cannot write" << text(path);
        return false;
    }
    return true;
}

// Must give the same path as gnuPlotDTWInit builds, since gnuPlotDTW and gnuPlotDTWClose append to
// that file.
std::string dtwScript(const std::string& root, const std::string& name)
{
    return root + "/results/" + name + ".gp";
}

// No separator is added after root, so root has to end with one: "/data/run/" and part 3 give
// "/data/run/dtw3.dat". The picture's name is not in the path, so a second picture under the same
// root overwrites these files. Close one picture before saving parts for the next.
std::string dtwData(const std::string& root, int part)
{
    return root + "dtw" + std::to_string(part) + ".dat";
}

std::string dtwIdealData(const std::string& root, int part)
{
    return root + "dtw_ideal" + std::to_string(part) + ".dat";
}

std::string trajectoryData(const std::string& root, int camera, int id)
{
    return root + "initVideo" + std::to_string(camera) + "/trajectory" + std::to_string(id) +
           ".dat";
}

std::string mergedData(const std::string& root, int id)
{
    return root + "mergedTrajectory" + std::to_string(id) + ".dat";
}

// Matches the column order of gnuSaveTrajectory: frame number, image x, image y. Image y is
// therefore drawn on gnuplot's z axis.
const char* const axes = "set xlabel 'Time'\n"
                         "set yrange [0:1000]\n"
                         "set ylabel 'x'\n"
                         "set zrange [0:1000]\n"
                         "set zlabel 'y'\n";

} // namespace

bool Plot::runGnuplot(const std::string& script)
{
    QString error;
    if (ExternalCommand::run(QStringLiteral("gnuplot"), {text(script)}, error))
        return true;
    qWarning().noquote() << "ERROR: gnuplot" << text(script) << ":" << error;
    return false;
}

// Truncates any earlier script of this name, so it has to come before the first gnuPlotDTW. The
// results folder must already exist, because opening a file does not create folders.
bool Plot::gnuPlotDTWInit(std::string& root, std::string name)
{
    const std::string base = root + "/results/" + name;
    if (refuseUnsafe(Q_FUNC_INFO, base))
        return false;
    const std::string script = base + ".gp";
    std::ofstream file(script, std::ios::out | std::ios::trunc);
    // The picture is written next to the script, with the ending .ps instead of .gp. The 4,4
    // layout gives 16 panels, filled row by row, one for each later plot command.
    file << "reset\n"
         << "set terminal postscript eps size 3.5,2.62 enhanced color font 'Helvetica,4' "
            "linewidth 0.4\n"
         << "set output '" << base << ".ps'\n"
         << "set title 'Dynamic Time Warping Algorithm'\n"
         << "set autoscale\n"
         << "set grid\n"
         << "set tics scale 1\n"
         << "set macros \n"
         << "TMARGIN = 'set tmargin at screen 1.80; set bmargin at screen 1.10'\n"
         << "BMARGIN = 'set tmargin at screen 1.10; set bmargin at screen 0.40'\n"
         << "LMARGIN = 'set lmargin at screen 0.30; set rmargin at screen 1.10'\n"
         << "RMARGIN = 'set lmargin at screen 1.10; set rmargin at screen 1.90'\n"
         << "POS = 'at graph 0.92,0.9\n"
         << "set multiplot layout 4,4 rowsfirst\n"
         << "set key inside right bottom Right\n";
    if (!finish(file, Q_FUNC_INFO, script))
        return false;
    qDebug() << Q_FUNC_INFO << " DTW file opened";
    return true;
}

bool Plot::gnuSaveDTW(std::string& root, std::vector<std::pair<int, int>>& path, int part)
{
    const std::string data = dtwData(root, part);
    std::ofstream file(data, std::ios::out | std::ios::trunc);
    for (const auto& cell : path) {
        const double a = cell.first;
        const double b = cell.second;
        // Keeps cells whose two numbers both lie from 1 to 99999: (1, 1) is written, (0, 5) is
        // left out. If no cell passes, the file is empty and the call still succeeds.
        if (a > 0 && a < 99999.9 && b > 0 && b < 99999.9)
            file << cell.first << " " << cell.second << " \n";
    }
    if (!finish(file, Q_FUNC_INFO, data))
        return false;
    qDebug() << Q_FUNC_INFO << " DTW " << part << " saved ";
    return true;
}

// Writes the diagonal that a perfect match would follow. Both ends are included, so first 3 and
// last 5 give "3 3", "4 4" and "5 5"; a first frame after the last gives an empty file. Note that
// lastFrame comes before firstFrame in the arguments.
bool Plot::gnuSaveDTWIdealPath(std::string& root, int lastFrame, int firstFrame, int part)
{
    const std::string data = dtwIdealData(root, part);
    std::ofstream file(data, std::ios::out | std::ios::trunc);
    for (int k = firstFrame; k <= lastFrame; ++k)
        file << k << " " << k << " \n";
    if (!finish(file, Q_FUNC_INFO, data))
        return false;
    qDebug() << Q_FUNC_INFO << " DTW Ideal path " << part << " from " << firstFrame << " to "
             << lastFrame << " saved";
    return true;
}

bool Plot::gnuPlotDTW(std::string& root, int part, std::string name, int firstId, int secondId)
{
    const std::string script = dtwScript(root, name);
    if (refuseUnsafe(Q_FUNC_INFO, script))
        return false;
    // Appends, so the header and the panels written before stay in place. Panels appear in the
    // order of these calls.
    std::ofstream file(script, std::ios::out | std::ios::app);
    file << "set xlabel 'Camera 1 Trajectory " << firstId << " tracklet " << part << "'\n"
         << "set ylabel 'Camera 2 Trajectory " << secondId << " tracklet " << part << "'\n"
         << "set label 1 '" << part << "' @POS\n"
         << "plot '" << dtwData(root, part)
         << "' with linespoints pt 6 ps 0.3 title 'trajectories difference', '"
         << dtwIdealData(root, part) << "'with linespoints pt 7 ps 0.2 title 'ideal match'\n";
    if (!finish(file, Q_FUNC_INFO, script))
        return false;
    qDebug() << Q_FUNC_INFO << " DTW " << firstId << " " << secondId << " part " << part
             << " ploted";
    return true;
}

// Call once, after the last panel. The result is false both when the closing line cannot be
// written and when gnuplot fails.
bool Plot::gnuPlotDTWClose(std::string& root, std::string name)
{
    const std::string script = dtwScript(root, name);
    if (refuseUnsafe(Q_FUNC_INFO, script))
        return false;
    std::ofstream file(script, std::ios::out | std::ios::app);
    file << "unset multiplot\n";
    if (!finish(file, Q_FUNC_INFO, script))
        return false;
    const bool ran = runGnuplot(script);
    qDebug() << Q_FUNC_INFO << " DTW file closed";
    return ran;
}

bool Plot::gnuSaveTrajectory(std::string& root, multiSync (&)[2], multiSync (&syncB)[2],
                             Tracklet& tracklet, int camera, int id, bool merged)
{
    // A merged trajectory goes directly under root and its path ignores camera; otherwise the file
    // goes into that camera's initVideo folder. Neither folder is created here.
    const std::string data = merged ? mergedData(root, id) : trajectoryData(root, camera, id);
    std::ofstream file(data, std::ios::out | std::ios::trunc);
    if (!tracklet.frames.empty()) {
        for (auto& entry : tracklet.timeSpace) {
            // The point's key is looked up among the reference stamps, and the stamp's own frame
            // number is what gets written. The range test also drops (0, 0), the mark for a
            // missing position.
            const auto stamp = syncB[1].find(entry.first);
            if (stamp == syncB[1].end() || !tracklet.isInRange(entry.second))
                continue;
            file << stamp->second.getFrameNumber() << " " << entry.second.first << " "
                 << entry.second.second << " \n";
        }
    }
    if (!finish(file, Q_FUNC_INFO, data))
        return false;
    qDebug() << Q_FUNC_INFO << " trajectory " << id << " of camera " << camera << " saved";
    return true;
}

// Both trajectory plots use this one path and truncate it, so the script on disk belongs to the
// latest call.
std::string Plot::trajectoryScriptPath(const std::string& root)
{
    return root + "/trajectories.gp";
}

bool Plot::gnuPlotTrajectories(std::string& root, int firstId, int secondId)
{
    const std::string script = trajectoryScriptPath(root);
    if (refuseUnsafe(Q_FUNC_INFO, script))
        return false;
    const std::string left = trajectoryData(root, 1, firstId);
    const std::string right = trajectoryData(root, 2, secondId);
    std::ofstream file(script, std::ios::out | std::ios::trunc);
    file << "set parametric\n"
         << "set title 'Trajectory " << firstId << " of camera 1 vs. " << " Trajectory "
         << secondId << " of camera 2 '\n"
         << axes << "splot '" << left << "' with lines title 'left projected view', '" << left
         << "' title 'left projected view', '" << right << "' with lines title 'right view', '"
         << right << "' title 'right view'\n"
         << "pause -1 \n"
         << "exit\n";
    if (!finish(file, Q_FUNC_INFO, script))
        return false;
    const bool ran = runGnuplot(script);
    qDebug() << Q_FUNC_INFO << " Trajectories already ploted";
    return ran;
}

bool Plot::gnuPlotMultiTrajectories(std::string& root, Entries entries)
{
    // The fused trajectory's piece ends the plot line: a list without it
    // would leave the script unfinished.
    if (entries.empty() || entries.back().first == 1 || entries.back().first == 2) {
        qWarning().noquote() << Q_FUNC_INFO << "refused: the fused trajectory must come last";
        return false;
    }
    const std::string script = trajectoryScriptPath(root);
    if (refuseUnsafe(Q_FUNC_INFO, script))
        return false;
    std::ofstream file(script, std::ios::out | std::ios::trunc);
    file << "set parametric\n"
         << "set title '";
    // Covers all entries but the last. Entries (1,4), (2,7), (-1,2) name trajectory 4 of camera 1
    // and trajectory 7 of camera 2 here, and the next statement adds merged trajectory 2.
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        file << "Trayectory " << entries[i].second << " of Camera " << entries[i].first << " vs. ";
    file << " Merged Trayectory " << entries.back().second << " " << "'\n" << axes << "splot '";
    // A camera piece ends by opening the quote for the next file name, while a fused piece ends
    // the line. Hence a fused entry may stand in the last place only.
    for (const auto& entry : entries) {
        if (entry.first == 1 || entry.first == 2) {
            const std::string t = trajectoryData(root, entry.first, entry.second);
            const char* title = entry.first == 1 ? "left projected view" : "right view";
            file << t << "' with lines title '" << title << "', '" << t << "' title '" << title
                 << "', '";
        } else {
            const std::string m = mergedData(root, entry.second);
            file << m << "' with lines title 'merged trajectory', '" << m
                 << "' title 'merged trajectory'\n";
        }
    }
    file << "pause -1 \n"
         << "exit\n";
    if (!finish(file, Q_FUNC_INFO, script))
        return false;
    const bool ran = runGnuplot(script);
    qDebug() << Q_FUNC_INFO << " Multi Trajectories already ploted";
    return ran;
}
