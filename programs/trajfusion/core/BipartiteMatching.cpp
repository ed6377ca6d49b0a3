/*
 * Compares each trajectory of one camera with each of another, scores how well the two agree in
 * time and space, and turns the scores into a one-to-one assignment. buildGraph fills two shared
 * maps through matching: fusions, kept from call to call, and costMatrix, emptied at the start of
 * each call. assign reads costMatrix and leaves identifier pairs in the HungarianAlgorithm object,
 * which the report and remainingNodes then read, so they come after it. setReferenceScale has to
 * run before buildGraph for the distance test in matching to refuse a pair. remainingNodes handles
 * the trajectories that the assignment left without a partner.
 */
#include "BipartiteMatching.h"

#include "DynamicTimeWarping.h"
#include "Geometry.h"
#include "HungarianAlgorithm.h"
#include "Plot.h"
#include "vyrDataActor.h"

#include <QDebug>
#include <QString>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>

namespace {

const QString wideLine(174, QLatin1Char('_'));
const QString longLine(144, QLatin1Char('_'));

QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

// A mean over no segment is not a number; written the same on every platform.
struct Figure
{
    double value;
};

std::ostream& operator<<(std::ostream& out, Figure figure)
{
    if (std::isnan(figure.value))
        return out << "nan";
    return out << figure.value;
}

} // namespace

BipartiteMatching::BipartiteMatching(std::string root) : rootPath(std::move(root)) {}

// Failed plots and saves are counted here and do not stop the matching, so a caller learns of them
// from outputFailures and not from a return value.
void BipartiteMatching::noteOutput(bool written)
{
    if (!written)
        ++outputFailures;
}

// Returns the largest identifier that entered costMatrix in this call, or 0 when no pair did. If
// onPair asks to stop, the pairs handled so far keep their fusions and costs, and the return value
// covers just those.
int BipartiteMatching::buildGraph(std::vector<Tracklet>& setA, std::vector<Tracklet>& setB,
                                  multiSync (&syncByReferenceFrame)[2],
                                  multiSync (&syncByOwnFrame)[2])
{
    qDebug().noquote() << wideLine;
    qDebug().noquote() << spaces(43) + "BI-PARTITE GRAPH: Set A: " << setA.size() << " trajectories "
                       << " Set B: " << setB.size() << " trajectories" + spaces(55);
    costMatrix.clear();
    int largest = 0;
    // Counts pairs that are later skipped too, so the index given to onPair matches it: with 3 and
    // 4 trajectories, i = 1 and j = 2 give index 6 of 12.
    const int total = static_cast<int>(setA.size() * setB.size());
    bool stopped = false;
    for (size_t i = 0; i < setA.size() && !stopped; ++i) {
        for (size_t j = 0; j < setB.size(); ++j) {
            // An unset onPair means no progress reports and no way to stop. The break leaves just
            // the inner loop; the flag ends the outer one.
            if (onPair && !onPair(static_cast<int>(i * setB.size() + j), total)) {
                stopped = true;
                break;
            }
            const Key key(setA[i].id, setB[j].id);
            auto found = fusions.find(key);
            if (found != fusions.end()) {
                qDebug().noquote() << "Updating old fusion (edge): " << found->second.idA << " "
                                   << found->second.idB;
                matching(found->second, static_cast<int>(i), static_cast<int>(j), setA, setB,
                         largest, syncByReferenceFrame, syncByOwnFrame);
                continue;
            }
            // A new pair needs two frames on both sides. Otherwise it gets neither a fusion nor a
            // cost entry, and cost() reads it as 0. The check also keeps empty trajectories of new
            // pairs away from timeIntersection, which reads the first and last frame
            // unconditionally.
            if (setA[i].frames.size() < 2 || setB[j].frames.size() < 2) {
                qDebug().noquote() << "We supouse its noise, continue A[i] size: "
                                   << setA[i].frames.size() << " B[j] size: "
                                   << setB[j].frames.size();
                continue;
            }
            TrajectoryFusion fusion;
            fusion.fusionId = ++fusionCount;
            fusion.idA = setA[i].id;
            fusion.idB = setB[j].id;
            fusion.camA = setA[i].camera;
            fusion.camB = setB[j].camera;
            // Stored before it is matched, and taken by reference, so that matching writes its
            // segments and scores into the map's entry and not into the local copy.
            TrajectoryFusion& stored = fusions[key] = fusion;
            qDebug().noquote() << "Creating new fusion (edge): " << key.first << " " << key.second;
            matching(stored, static_cast<int>(i), static_cast<int>(j), setA, setB, largest,
                     syncByReferenceFrame, syncByOwnFrame);
        }
    }
    qDebug().noquote() << spaces(77) + "end Bi-Partite Graph" + spaces(77);
    qDebug().noquote() << wideLine;
    return largest;
}

// Brings both trajectories onto one time range, interpolates and smooths them, has
// findTrackletsInCommon cut them into segments, and lets the fusion compute its metrics from
// those. A pair that passes the time and distance tests gets an entry in costMatrix; one that
// fails keeps its fusion, which still appears in the report.
void BipartiteMatching::matching(TrajectoryFusion& fusion, int i, int j,
                                 std::vector<Tracklet>& setA, std::vector<Tracklet>& setB,
                                 int& largestIdentifier, multiSync (&syncByReferenceFrame)[2],
                                 multiSync (&syncByOwnFrame)[2])
{
    Tracklet& a = setA[static_cast<size_t>(i)];
    Tracklet& b = setB[static_cast<size_t>(j)];
    qDebug().noquote() << longLine;
    qDebug().noquote() << "ASSOCIATION" + spaces(31) + "Matching trajectories A(" << a.id << ")"
                       << "vs B(" << b.id << ")" + spaces(31);
    int start = 0;
    int end = 0;
    timeIntersection(a, b, start, end);
    qDebug().noquote() << longLine;
    qDebug().noquote() << "TIME INTERSECTION";
    qDebug().noquote() << "Trajectories (" << a.id << "," << b.id
                       << ") intersect in time interval [" << start << "," << end << "]";

    // Both copies are filled over the same start and end, so that one index stands for the same
    // frame in both. findTrackletsInCommon depends on this, as it compares the two position by
    // position.
    Tracklet zA;
    zA.camera = a.camera;
    zA.id = a.id;
    Tracklet zB;
    zB.camera = b.camera;
    zB.id = b.id;
    // The interval's last frame is one of the trajectories' own last
    // position: it is filled too.
    zA.fillWithZeros(a, zA, start, end + 1, false);
    zB.fillWithZeros(b, zB, start, end + 1, false);

    // Saved before interpolation, so this first plot shows the zero-filled data; the second one,
    // further down, shows the smoothed paths under the same identifiers.
    noteOutput(Plot::gnuSaveTrajectory(rootPath, syncByOwnFrame, syncByReferenceFrame, zA, 1, zA.id, false));
    noteOutput(Plot::gnuSaveTrajectory(rootPath, syncByOwnFrame, syncByReferenceFrame, zB, 2, zB.id, false));
    noteOutput(Plot::gnuPlotTrajectories(rootPath, zA.id, zB.id));

    zA.linearInterpolation(zA);
    zB.linearInterpolation(zB);
    Tracklet sA;
    Tracklet sB;
    zA.copy(zA, sA);
    zB.copy(zB, sB);
    zA.smoothingPath(zA, 0, 0, 1, sA);
    zB.smoothingPath(zB, 0, 0, 1, sB);

    noteOutput(Plot::gnuSaveTrajectory(rootPath, syncByOwnFrame, syncByReferenceFrame, sA, 1, sA.id, false));
    noteOutput(Plot::gnuSaveTrajectory(rootPath, syncByOwnFrame, syncByReferenceFrame, sB, 2, sB.id, false));
    noteOutput(Plot::gnuPlotTrajectories(rootPath, sA.id, sB.id));

    const std::string name =
        "Trajectory" + std::to_string(sA.id) + "." + std::to_string(sB.id) + "_" + fusionStamp();
    // The plot is opened here and closed after computeMetrics, because findTrackletsInCommon adds
    // one warping plot to it for each segment it warps.
    noteOutput(Plot::gnuPlotDTWInit(rootPath, name));
    fusion.setFrameCorrespondances(syncByReferenceFrame, syncByOwnFrame);
    findTrackletsInCommon(fusion, sA, sB, start, end, name, false);
    fusion.computeMetrics();
    noteOutput(Plot::gnuPlotDTWClose(rootPath, name));

    // The scores can be read only after computeMetrics. A time score of 0 or NaN fails both
    // branches, so such a pair is left out without a message.
    if (fusion.timeScore > 0 && !onePersonApart(fusion)) {
        std::cout << "Not paired, farther apart than one person: " << fusion.idA << "  "
                  << fusion.idB << std::endl;
    } else if (fusion.timeScore > 0) {
        std::cout << "Building Cost matrix index " << fusion.idA << "  " << fusion.idB
                  << std::endl;
        costMatrix[Key(fusion.idA, fusion.idB)] = pairCost(fusion);
        largestIdentifier = std::max({largestIdentifier, fusion.idA, fusion.idB});
    }
}

// Gives the range that covers both trajectories, not just their overlap: frames 10 to 50 and 30 to
// 80 give start 10 and end 80. Frames where one of them is absent are told apart later by their
// zero positions. Both need at least one frame, and the result is true in every case.
bool BipartiteMatching::timeIntersection(Tracklet& a, Tracklet& b, int& start, int& end)
{
    const int a0 = a.frames.front();
    const int a1 = a.frames.back();
    const int b0 = b.frames.front();
    const int b1 = b.frames.back();
    start = std::min(a0, b0);
    end = std::max(a1, b1);
    return true;
}

// Zero marks a position without data, so a point counts as present only if both coordinates differ
// from exactly 0. The position must lie within t.points.
bool BipartiteMatching::spaceIsNotZero(Tracklet& t, int position)
{
    const Tracklet::Point& p = t.points[static_cast<size_t>(position)];
    return p.first != 0.0 && p.second != 0.0;
}

// Walks both trajectories with one index and cuts them into maximal runs in which the same cameras
// have data. Runs are half-open: if A has points at 0 to 5 and B at 3 to 8, the result is A alone
// on [0,3), both on [3,6) and B alone on [6,9). Shared runs are scored and recorded once for each
// camera; the others are recorded once, without a score.
void BipartiteMatching::findTrackletsInCommon(TrajectoryFusion& fusion, Tracklet& a, Tracklet& b,
                                              int start, int end, std::string name, bool verbose)
{
    qDebug().noquote() << "Saving association statistics. Finding tracklets in common between "
                          "trajectories "
                       << a.id << " and " << b.id << " in time [" << start << "," << end << "] ";
    const int length = static_cast<int>(std::min(a.points.size(), b.points.size()));
    // Numbers the warped runs alone, so the plot files have consecutive indices even when short or
    // one-sided runs lie between them.
    int m = 0;
    int k = 0;
    while (k < length) {
        const bool inA = spaceIsNotZero(a, k);
        const bool inB = spaceIsNotZero(b, k);
        if (inA && inB) {
            if (verbose)
                qDebug().noquote() << " Merge ";
            // The test at k has just succeeded, so f ends at least one past k. That is what makes
            // the outer loop advance.
            int f = k;
            while (f < length && spaceIsNotZero(a, f) && spaceIsNotZero(b, f))
                ++f;
            Tracklet ta;
            ta.camera = a.camera;
            ta.id = a.id;
            Tracklet tb;
            tb.camera = b.camera;
            tb.id = b.id;
            ta.getContinuousTracklet(k, f, a, ta, verbose);
            tb.getContinuousTracklet(k, f, b, tb, verbose);
            if (ta.frames.size() < 3 || tb.frames.size() < 3) {
                qDebug().noquote() << "WARNING: have to merge trajectory with only 1 point in common";
                // Too short to be warped: scored by the distances it shows,
                // frame against frame, accumulated as along a warping path.
                std::vector<double> distances;
                double sum = 0.0;
                for (size_t p = 0; p < ta.points.size() && p < tb.points.size(); ++p) {
                    sum += Geometry::euclideanDistance(ta.points[p].first, ta.points[p].second,
                                                       tb.points[p].first, tb.points[p].second);
                    // The running sum is stored, not the single distance, because the scoring
                    // function takes the last element as the total. Distances 3 and 4 are stored
                    // as 3 and 7, which gives a mean of 3.5.
                    distances.push_back(sum);
                }
                double score = 0.0;
                computeEuclideanDistanceMeanNormalized(distances, score);
                // No warping path exists here to take matching frames from, so a fixed one-element
                // list is passed in place of the one computeShapeSimilarity builds.
                std::vector<int> frames{0};
                fusion.setTrackletSegmentInformation(fusion, ta, score, frames, 1, true);
                fusion.setTrackletSegmentInformation(fusion, tb, score, frames, 2, true);
            } else {
                DynamicTimeWarping dtw;
                std::vector<double> distances;
                std::vector<DynamicTimeWarping::Cell> pathInCoords;
                std::vector<DynamicTimeWarping::Cell> pathInFrames;
                dtw.performDynamicTimeWarping(ta, tb, distances, pathInCoords, pathInFrames,
                                              verbose);
                double score = 0.0;
                computeEuclideanDistanceMeanNormalized(distances, score);
                std::vector<int> frames;
                computeShapeSimilarity(ta, tb, pathInFrames, frames);
                fusion.setTrackletSegmentInformation(fusion, ta, score, frames, 1, true);
                fusion.setTrackletSegmentInformation(fusion, tb, score, frames, 2, true);
                noteOutput(Plot::gnuSaveDTW(rootPath, pathInFrames, m));
                noteOutput(Plot::gnuSaveDTWIdealPath(rootPath, ta.frames.back(), ta.frames.front(), m));
                noteOutput(Plot::gnuPlotDTW(rootPath, m, name, a.id, b.id));
                ++m;
            }
            k = f;
        } else if (inA || inB) {
            if (verbose)
                qDebug().noquote() << (inA ? " Only a " : " Only b ");
            Tracklet& source = inA ? a : b;
            int f = k;
            // Comparing with inA and inB ends the run as soon as the other trajectory appears or
            // this one disappears, so a one-sided run never reaches into a shared one.
            while (f < length && spaceIsNotZero(a, f) == inA && spaceIsNotZero(b, f) == inB)
                ++f;
            Tracklet t;
            t.camera = source.camera;
            t.id = source.id;
            t.getContinuousTracklet(k, f, source, t, verbose);
            std::vector<int> none;
            fusion.setTrackletSegmentInformation(fusion, t, noScore, none, inA ? 1 : 2, false);
            k = f;
        } else {
            // Neither trajectory has data here; the frame is passed over and belongs to no
            // segment.
            ++k;
        }
    }
}

// Expects accumulated distances, so the last element divided by the count is the mean distance in
// pixels. A mean of 0 scores 100, half of zeroScorePixels scores 50, and zeroScorePixels itself
// scores 0; larger means go below zero, as nothing is clamped. An empty list scores 0. meanPixels
// inverts this formula, so the two must change together.
void BipartiteMatching::computeEuclideanDistanceMeanNormalized(std::vector<double>& distances,
                                                               double& score)
{
    if (distances.empty()) {
        score = 0.0;
        return;
    }
    score = 100.0 - (distances.back() / static_cast<double>(distances.size())) * 100.0 / zeroScorePixels;
}

// Keeps the frames that the warping path pairs with themselves, that is, where the two
// trajectories are in step. The path (10,10), (11,10), (12,12) gives 10 and 12. Results are
// appended, so the caller passes an empty list.
void BipartiteMatching::computeShapeSimilarity(Tracklet&, Tracklet&,
                                               std::vector<std::pair<int, int>>& pathInFrames,
                                               std::vector<int>& frames)
{
    for (const auto& cell : pathInFrames)
        if (cell.first == cell.second)
            frames.push_back(cell.first);
}

// Despite the name, a higher value is a better pair. Both scores are percentages, and the division
// brings the product back to that scale: space 80 and time 50 give 40.
double BipartiteMatching::pairCost(const TrajectoryFusion& fusion)
{
    return fusion.spaceScore * fusion.timeScore / 100.0;
}

double BipartiteMatching::meanPixels(const TrajectoryFusion& fusion)
{
    // The inverse of computeEuclideanDistanceMeanNormalized.
    return (100.0 - fusion.spaceScore) * zeroScorePixels / 100.0;
}

// Refuses a pair only when there is evidence against it. Without a scale for the set B trajectory,
// or with a NaN space score, the answer is true and the pair stays in.
bool BipartiteMatching::onePersonApart(const TrajectoryFusion& fusion) const
{
    const auto scale = millimetresPerPixel.find(fusion.idB);
    if (scale == millimetresPerPixel.end() || std::isnan(fusion.spaceScore))
        return true;
    // Pixels are turned into millimetres across the line of sight at the
    // reference trajectory's depth; along the floor, away from the camera,
    // a pixel spans more, so this never overstates how far apart they are.
    return meanPixels(fusion) * scale->second <= samePersonMillimetres;
}

// Averages each reference actor's depth over the frames and divides it by the focal length, giving
// the millimetres one pixel spans at that depth. Depths of 2000 and 4000 with a focal length of
// 500 give 3000 / 500 = 6, so a mean of 50 pixels counts as 300 mm. The keys are looked up with
// fusion.idB, so the actors must carry the identifiers of set B.
void BipartiteMatching::setReferenceScale(const std::map<unsigned int, SpTPOList>& referenceActors,
                                          double focalLength)
{
    millimetresPerPixel.clear();
    // Written as a negation so that NaN is turned away along with zero and negative values. The
    // map is already empty by then, and onePersonApart accepts each pair.
    if (!(focalLength > 0.0))
        return;
    std::map<int, std::pair<double, int>> depths; // identifier -> (sum, count)
    for (const auto& frame : referenceActors)
        for (const auto& actor : frame.second) {
            const double z = actor->getCurrentPosition().z;
            // Positions without a positive depth are ignored. An actor gets an entry only together
            // with its first counted depth, so the division below never has a zero count.
            if (z > 0.0) {
                auto& depth = depths[static_cast<int>(actor->getIdent())];
                depth.first += z;
                ++depth.second;
            }
        }
    for (const auto& depth : depths)
        millimetresPerPixel[depth.first] = depth.second.first / depth.second.second / focalLength;
}

// A pair without an entry costs 0, the same value that assign uses to pad its matrix.
double BipartiteMatching::cost(int identifierA, int identifierB) const
{
    const auto found = costMatrix.find(Key(identifierA, identifierB));
    return found == costMatrix.end() ? 0.0 : found->second;
}

// Runs the assignment on a compact matrix and translates the result back to identifiers. Entries
// for (3,7), (3,12) and (9,7) make rows 3 and 9 into 0 and 1, and columns 7 and 12 into 0 and 1;
// the cell for (9,12) stays 0. The returned weight is the one hungarian reports.
int BipartiteMatching::assign(HungarianAlgorithm& h) const
{
    // Rows and columns of the identifiers that have an entry, in increasing
    // order, so that the assignment's size follows the trajectories, not
    // the identifiers' values.
    std::map<int, int> rows;
    std::map<int, int> columns;
    for (const auto& entry : costMatrix) {
        rows.emplace(entry.first.first, 0);
        columns.emplace(entry.first.second, 0);
    }
    std::vector<int> rowIdentifier;
    for (auto& row : rows) {
        row.second = static_cast<int>(rowIdentifier.size());
        rowIdentifier.push_back(row.first);
    }
    std::vector<int> columnIdentifier;
    for (auto& column : columns) {
        column.second = static_cast<int>(columnIdentifier.size());
        columnIdentifier.push_back(column.first);
    }
    // The matrix is made square by taking the larger side; the added rows or columns hold zeros.
    const size_t n = std::max(rowIdentifier.size(), columnIdentifier.size());
    HungarianAlgorithm::CostMatrix compact(n, std::vector<double>(n, 0.0));
    for (const auto& entry : costMatrix)
        compact[static_cast<size_t>(rows[entry.first.first])]
               [static_cast<size_t>(columns[entry.first.second])] = entry.second;

    // Pairs already in h.assignment are left as they are. Only those added by this call hold
    // compact indices and need translating; doing it twice would treat identifiers as indices.
    const size_t first = h.assignment.size();
    const int weight = h.hungarian(compact);
    for (size_t k = first; k < h.assignment.size(); ++k) {
        auto& pair = h.assignment[k];
        pair = {rowIdentifier[static_cast<size_t>(pair.first)],
                columnIdentifier[static_cast<size_t>(pair.second)]};
    }
    return weight;
}

bool BipartiteMatching::saveAssociationResults(HungarianAlgorithm& h, int pairs)
{
    const std::string path = rootPath + "results/results_" + fusionStamp() + ".txt";
    if (!writeAssociationResults(path, h, pairs)) {
        std::cout << "ERROR: cannot write the results to " << path << std::endl;
        return false;
    }
    std::cout << "Results saved: " << path << std::endl;
    return true;
}

// Writes each stored fusion with its segments and scores, then the cost matrix, then the assigned
// pairs. An existing file is replaced. The result is false if the file can't be opened or a write
// fails.
bool BipartiteMatching::writeAssociationResults(const std::string& path, HungarianAlgorithm& h,
                                                int pairs)
{
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file.is_open())
        return false;
    const std::string hyphens(88, '-');
    for (const auto& entry : fusions) {
        const TrajectoryFusion& fusion = entry.second;
        file << "\n" << hyphens << "\n";
        file << " " << std::string(11, '=') << "New trajectories comparision: " << fusion.idA << " "
             << fusion.idB << " There are " << fusion.segments.size() << " tracklets \n";
        for (size_t i = 0; i < fusion.segments.size(); ++i) {
            const Tracklet& segment = fusion.segments[i];
            const int first = segment.frames.empty() ? 0 : segment.frames.front();
            const int last = segment.frames.empty() ? 0 : segment.frames.back();
            // The percentages may be fewer than the segments, and a missing one is written as 0.
            // The durations, costs and shape frames are indexed directly, so they must have an
            // entry for each segment.
            const double percentage = i < fusion.percentages.size() ? fusion.percentages[i] : 0.0;
            file << "Tracklet " << i << " interval [" << first << "," << last
                 << "] Cam: " << segment.camera << " DeltaTime: " << fusion.durations[i]
                 << " \t\t\tProximity mean: " << fusion.costs[i]
                 << " \t\tPercentage of total: " << percentage << " of 100% (total time "
                 << fusion.totalTime << ")" << " Shape match rate: " << fusion.shapeFrames[i].size()
                 << " total points " << fusion.durations[i] << " \n";
        }
        file << hyphens << "\n";
        file << std::left << std::setw(50) << "TIME -Overlapping time:" << "\t " << Figure{fusion.timeScore}
             << "/100 \n";
        file << std::setw(50) << "SPACE-Euclidean mean along the warping path:" << "\t "
             << Figure{fusion.spaceScore} << "/100 \n";
        file << std::setw(50) << "SHAPE-Matching rate points along the warping path:" << "\t "
             << Figure{fusion.shapeScore} << "/100 \n";
    }
    file << "\n\nHungarian maximum matching result: \n\n";
    file << "\nCOST MATRIX \n";
    // Rows are camera-1 identifiers, columns camera-2 identifiers, from 0 to
    // the largest one entered.
    int size = reportedIdentifiers;
    // reportedIdentifiers is the minimum size; a larger identifier extends the table. With 12 as
    // the largest one entered, at least 13 rows and columns are written, so that row and column
    // numbers equal identifiers.
    for (const auto& entry : costMatrix)
        size = std::max({size, entry.first.first + 1, entry.first.second + 1});
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y)
            file << cost(x, y) << " ";
        file << "\n";
    }
    // The caller's pair count is capped by the assignment's length, so a count that is too high
    // can't read past the end.
    const int listed = std::min(pairs, static_cast<int>(h.assignment.size()));
    for (int k = 0; k < listed; ++k) {
        const auto& pair = h.assignment[static_cast<size_t>(k)];
        file << "(" << pair.first << " -> " << pair.second << ") cost "
             << cost(pair.first, pair.second) << "\n";
    }
    // Closing first flushes the buffer, so an error in the last write, such as a full disk, still
    // shows in fail().
    file.close();
    return !file.fail();
}

// Gives each trajectory that has no partner in the assignment a fusion of its own and appends the
// actor merged from it to fusedActors. Trajectories with fewer than two frames are dropped. The
// assignment must already hold identifiers, as assign leaves it. trajectories may be null;
// otherwise it receives the merged actors of each fusion handled here.
void BipartiteMatching::remainingNodes(std::vector<Tracklet>& tracklets, int camera, int pairs,
                                       multiSync (&syncByReferenceFrame)[2],
                                       multiSync (&syncByOwnFrame)[2], HungarianAlgorithm& h,
                                       SpTPOList& fusedActors, cv::Mat& homography,
                                       QVector<double> (&calibrationVectors)[2],
                                       std::vector<FusedTrajectory>* trajectories)
{
    const int listed = std::min(pairs, static_cast<int>(h.assignment.size()));
    for (Tracklet& t : tracklets) {
        bool associated = false;
        for (int k = 0; k < listed && !associated; ++k) {
            const auto& pair = h.assignment[static_cast<size_t>(k)];
            // Camera 1 supplies the first element of a pair, and any other camera number is
            // treated as the second.
            associated = (camera == 1 ? pair.first : pair.second) == t.id;
        }
        if (associated || t.frames.size() < 2)
            continue;
        // The absent side is given as -1, so the key differs from that of a real pair as long as
        // identifiers are not negative.
        const Key key = camera == 1 ? Key(t.id, -1) : Key(-1, t.id);
        QSharedPointer<vyrDataActor> actor;
        auto found = fusions.find(key);
        if (found != fusions.end()) {
            qDebug().noquote() << "Updating old fusion (edge): " << found->second.idA << " "
                               << found->second.idB;
            nonMatching(found->second, t, syncByReferenceFrame, syncByOwnFrame, false);
            actor = found->second.merge(h, calibrationVectors, homography, syncByReferenceFrame,
                                        syncByOwnFrame, rootPath, false);
            // plotWritten and mergedActors are read after merge has run on this fusion.
            noteOutput(found->second.plotWritten);
            if (trajectories)
                trajectories->push_back(found->second.mergedActors);
        } else {
            // This fusion lives for one pass of the loop and is not put into fusions, so the
            // results file does not list it. It still takes a number from fusionCount.
            TrajectoryFusion fusion;
            fusion.fusionId = ++fusionCount;
            fusion.idA = camera == 1 ? t.id : -1;
            fusion.idB = camera == 1 ? -1 : t.id;
            fusion.camA = camera == 1 ? t.camera : -1;
            fusion.camB = camera == 1 ? -1 : t.camera;
            qDebug().noquote() << "Creating new fusion (edge): " << fusion.idA << " " << fusion.idB;
            nonMatching(fusion, t, syncByReferenceFrame, syncByOwnFrame, false);
            actor = fusion.merge(h, calibrationVectors, homography, syncByReferenceFrame,
                                 syncByOwnFrame, rootPath, false);
            noteOutput(fusion.plotWritten);
            if (trajectories)
                trajectories->push_back(fusion.mergedActors);
        }
        // An empty pointer from merge is left out of fusedActors, though the fusion's mergedActors
        // have already been added to trajectories.
        if (actor)
            fusedActors.push_back(actor);
    }
}

// The one-camera counterpart of matching: it fills and interpolates the trajectory over its own
// range and records it as a single segment with noScore and no matching frames. It neither smooths
// nor warps, and adds nothing to costMatrix. The trajectory needs at least one frame, which the
// size check in remainingNodes ensures.
void BipartiteMatching::nonMatching(TrajectoryFusion& fusion, Tracklet& t,
                                    multiSync (&syncByReferenceFrame)[2],
                                    multiSync (&syncByOwnFrame)[2], bool verbose)
{
    qDebug().noquote() << longLine;
    qDebug().noquote() << "NON-ASSOCIATED TRAJECTORY" + spaces(31) + "Trajectory(" << t.id
                       << ") of Camera " << t.camera << spaces(29);
    fusion.setFrameCorrespondances(syncByReferenceFrame, syncByOwnFrame);
    Tracklet z;
    z.camera = t.camera;
    z.id = t.id;
    // Up to and with the trajectory's last position.
    z.fillWithZeros(t, z, t.frames.front(), t.frames.back() + 1, verbose);
    noteOutput(Plot::gnuSaveTrajectory(rootPath, syncByOwnFrame, syncByReferenceFrame, z, z.camera, z.id,
                            false));
    z.linearInterpolation(z);
    Tracklet c;
    c.camera = z.camera;
    c.id = z.id;
    // The range is half-open, as in findTrackletsInCommon, so passing the frame count takes in the
    // last position. Having been interpolated, the trajectory is taken whole and not cut at its
    // gaps.
    c.getContinuousTracklet(0, static_cast<int>(z.frames.size()), z, c, verbose);
    std::vector<int> none;
    fusion.setTrackletSegmentInformation(fusion, c, noScore, none, t.camera, false);
}
