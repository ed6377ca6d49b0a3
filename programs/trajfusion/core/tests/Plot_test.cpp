/*
 * Tests the plot writer end to end: static functions write data files and gnuplot scripts below a
 * temporary root folder, and the tests read those files back and compare their text exactly. The
 * fixture rebuilds the folder tree before each test, so one test's files cannot satisfy another's
 * checks. For the time warping picture the order is init, data files, plot, close, and the close
 * call is where a gnuplot failure shows. Gnuplot itself has to be runnable, because the expected
 * successes include scripts that are really executed.
 */
#include "Plot.h"
#include "Tracklet.h"

#include "ConsoleOutput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <fstream>
#include <sstream>

namespace {

// Returns an empty string both for an empty file and for one that cannot be opened. Checks against
// "" therefore come after an assertion that the write succeeded.
std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A closing newline adds no extra entry, so "a\nb\n" gives two lines and the sizes checked below
// are true line counts. Empty lines in the middle are kept.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

class PlotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The trailing slash matters: file names such as "dtw0.dat" are appended to the root
        // directly.
        const QString folder = QString::fromStdString(::testing::TempDir()) + "/plots/";
        QDir(folder).removeRecursively();
        // "results" takes the time warping script and its picture; the other two take the
        // trajectory data of camera 1 and camera 2.
        for (const char* sub : {"results", "initVideo1", "initVideo2"})
            QDir().mkpath(folder + sub);
        root = folder.toStdString();
    }

    std::string root;
};

TEST_F(PlotTest, TimeWarpingPictureIsRenderedByGnuplot)
{
    // The dot and the underscore show that the name is kept whole and that ".2_x" is not cut off
    // as a file extension.
    const std::string name = "Trajectory1.2_x";
    ASSERT_TRUE(Plot::gnuPlotDTWInit(root, name));
    // Pairs holding frame 0 or a frame of 100000 are left out.
    std::vector<std::pair<int, int>> path = {{0, 4}, {5, 5}, {6, 7}, {100000, 8}, {7, 8}};
    ASSERT_TRUE(Plot::gnuSaveDTW(root, path, 0));
    // The last frame comes before the first one in the argument list: 7, 5 writes the diagonal 5,
    // 6, 7.
    ASSERT_TRUE(Plot::gnuSaveDTWIdealPath(root, 7, 5, 0));
    ASSERT_TRUE(Plot::gnuPlotDTW(root, 0, name, 1, 2));
    ASSERT_TRUE(Plot::gnuPlotDTWClose(root, name));

    EXPECT_EQ(readAll(root + "dtw0.dat"), "5 5 \n6 7 \n7 8 \n");
    EXPECT_EQ(readAll(root + "dtw_ideal0.dat"), "5 5 \n6 6 \n7 7 \n");
    // The root already ends in a slash, so this path holds a double slash. It names the same file,
    // but the text in the script has to match it literally.
    const auto script = lines(readAll(root + "/results/" + name + ".gp"));
    ASSERT_EQ(script.size(), 20u);
    EXPECT_EQ(script[2], "set output '" + root + "/results/" + name + ".ps'");
    EXPECT_EQ(script[7], "set macros ");
    EXPECT_EQ(script[12], "POS = 'at graph 0.92,0.9");
    EXPECT_EQ(script[15], "set xlabel 'Camera 1 Trajectory 1 tracklet 0'");
    EXPECT_EQ(script[16], "set ylabel 'Camera 2 Trajectory 2 tracklet 0'");
    // Gnuplot replaces @POS by the content of a string variable, so POS must be set on an earlier
    // script line.
    EXPECT_EQ(script[17], "set label 1 '0' @POS");
    EXPECT_EQ(script[18], "plot '" + root + "dtw0.dat' with linespoints pt 6 ps 0.3 title "
                          "'trajectories difference', '" + root +
                          "dtw_ideal0.dat'with linespoints pt 7 ps 0.2 title 'ideal match'");
    EXPECT_EQ(script[19], "unset multiplot");
    const QFileInfo picture(QString::fromStdString(root + "/results/" + name + ".ps"));
    // A picture with only a header would be small; the size bound shows that something was drawn.
    EXPECT_GT(picture.size(), 1000);
    EXPECT_TRUE(readAll(picture.filePath().toStdString()).rfind("%!PS", 0) == 0);
}

TEST_F(PlotTest, IdealPathBounds)
{
    // Both ends are inclusive, and a last frame below the first gives an empty file. All cases
    // write the same file, so the match also shows that each call replaces the earlier content.
    const struct
    {
        int last;
        int first;
        const char* text;
    } cases[] = {{3, 5, ""}, {5, 5, "5 5 \n"}, {6, 5, "5 5 \n6 6 \n"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Plot::gnuSaveDTWIdealPath(root, c.last, c.first, 2));
        EXPECT_EQ(readAll(root + "dtw_ideal2.dat"), c.text) << c.last << " " << c.first;
    }
}

TEST_F(PlotTest, FailuresAreReported)
{
    // A missing data file makes gnuplot fail; its status is not ignored.
    ASSERT_TRUE(Plot::gnuPlotDTWInit(root, "T"));
    // No dtw3.dat was saved, yet this step succeeds; the missing file only matters once gnuplot
    // runs in the close call.
    ASSERT_TRUE(Plot::gnuPlotDTW(root, 3, "T", 1, 2));
    EXPECT_FALSE(Plot::gnuPlotDTWClose(root, "T"));

    // No results folder: nothing can be written.
    std::string bare = root + "initVideo1/";
    EXPECT_FALSE(Plot::gnuPlotDTWInit(bare, "T"));

    // Names that cannot be quoted in a script are refused before anything
    // is written or run.
    for (const std::string& bad : {root + "it's/", root + "back`tick`/", root + "a\"b/"}) {
        std::string unsafe = bad;
        // The results folder is created first, so the refusal below cannot be put down to a
        // missing folder.
        QDir().mkpath(QString::fromStdString(unsafe + "results"));
        EXPECT_FALSE(Plot::gnuPlotDTWInit(unsafe, "T")) << bad;
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(unsafe + "/results/T.gp")));
        EXPECT_FALSE(Plot::gnuPlotTrajectories(unsafe, 1, 2)) << bad;
    }
    // The root is valid here, so the refusal can only come from the name, whose quote would end
    // the quoted file name in the script early.
    std::string ok = root;
    EXPECT_FALSE(Plot::gnuPlotDTWInit(ok, "x'; system 'touch pwned"));
}

TEST_F(PlotTest, TrajectoryDataFile)
{
    // Only syncB[1] gets entries, yet the saves for camera 1 and for camera 2 both find their
    // frame numbers there.
    multiSync syncA[2];
    multiSync syncB[2];
    // Reference frames 1 .. 7 carry frame numbers 101 .. 107; frame 8 was
    // never filed.
    for (int f = 1; f <= 7; ++f) {
        CSynchronizer s;
        s.setFrameNumber(static_cast<unsigned int>(100 + f));
        syncB[1][f] = s;
    }
    Tracklet t;
    t.camera = 1;
    t.id = 4;
    // Three of the seven frames are written. Frame 3 fails at x = 1280, frame 4 at y = 480, frame
    // 5 at (0, 0), and frame 8 has no stamp. Frame 7 has a stamp but is not in the tracklet.
    t.frames = {1, 2, 3, 4, 5, 6, 8};
    t.timeSpace = {{1, {320, 240}},   {2, {123.4567, 10}}, {3, {1280, 10}}, {4, {10, 480}},
                   {5, {0, 0}},       {6, {0.01, 0.01}},   {8, {50, 50}}};
    ASSERT_TRUE(Plot::gnuSaveTrajectory(root, syncA, syncB, t, 1, 4, false));
    // 123.4567 appears as 123.457 because a stream prints six significant digits by default.
    EXPECT_EQ(readAll(root + "initVideo1/trajectory4.dat"),
              "101 320 240 \n102 123.457 10 \n106 0.01 0.01 \n");
    // Looking up the unfiled frame 8 must not insert it; operator[] on the map would raise the
    // size to 8.
    EXPECT_EQ(syncB[1].size(), 7u);

    // With the last argument true the file is named after the number 9 alone, outside the camera
    // folders.
    ASSERT_TRUE(Plot::gnuSaveTrajectory(root, syncA, syncB, t, 2, 9, true));
    EXPECT_EQ(readAll(root + "mergedTrajectory9.dat"),
              "101 320 240 \n102 123.457 10 \n106 0.01 0.01 \n");

    // The positions stay in timeSpace, so the empty file shows that the frame list decides what is
    // written.
    t.frames.clear();
    ASSERT_TRUE(Plot::gnuSaveTrajectory(root, syncA, syncB, t, 2, 4, false));
    EXPECT_EQ(readAll(root + "initVideo2/trajectory4.dat"), "");

    std::string bare = root + "results/";
    EXPECT_FALSE(Plot::gnuSaveTrajectory(bare, syncA, syncB, t, 1, 4, false));
}

TEST_F(PlotTest, TrajectoryScriptsRunThroughGnuplot)
{
    // These files must exist, since the scripts are run and not only compared.
    for (const char* data : {"initVideo1/trajectory3.dat", "initVideo2/trajectory5.dat",
                             "mergedTrajectory2.dat", "mergedTrajectory7.dat"})
        std::ofstream(root + data) << "1 100 200 \n2 110 210 \n";
    const std::string l = root + "initVideo1/trajectory3.dat";
    const std::string r = root + "initVideo2/trajectory5.dat";
    const std::string m = root + "mergedTrajectory2.dat";

    ASSERT_TRUE(Plot::gnuPlotTrajectories(root, 3, 5));
    auto script = lines(readAll(Plot::trajectoryScriptPath(root)));
    ASSERT_EQ(script.size(), 10u);
    EXPECT_EQ(script[1], "set title 'Trajectory 3 of camera 1 vs.  Trajectory 5 of camera 2 '");
    // Each data file is drawn twice, once as a line and once in the default style.
    EXPECT_EQ(script[7], "splot '" + l + "' with lines title 'left projected view', '" + l +
                             "' title 'left projected view', '" + r +
                             "' with lines title 'right view', '" + r + "' title 'right view'");
    EXPECT_EQ(script[8], "pause -1 ");
    EXPECT_EQ(script[9], "exit");

    // Each pair is a camera and a trajectory number; camera -1 marks the fused trajectory.
    ASSERT_TRUE(Plot::gnuPlotMultiTrajectories(root, {{1, 3}, {2, 5}, {-1, 2}}));
    script = lines(readAll(Plot::trajectoryScriptPath(root)));
    ASSERT_EQ(script.size(), 10u);
    EXPECT_EQ(script[1], "set title 'Trayectory 3 of Camera 1 vs. Trayectory 5 of Camera 2 vs.  "
                         "Merged Trayectory 2 '");
    EXPECT_EQ(script[7], "splot '" + l + "' with lines title 'left projected view', '" + l +
                             "' title 'left projected view', '" + r +
                             "' with lines title 'right view', '" + r + "' title 'right view', '" +
                             m + "' with lines title 'merged trajectory', '" + m +
                             "' title 'merged trajectory'");

    ASSERT_TRUE(Plot::gnuPlotMultiTrajectories(root, {{-1, 7}}));
    script = lines(readAll(Plot::trajectoryScriptPath(root)));
    EXPECT_EQ(script[1], "set title ' Merged Trayectory 7 '");

    // A list that does not end with the fused trajectory would leave the
    // plot line unfinished.
    EXPECT_FALSE(Plot::gnuPlotMultiTrajectories(root, {{-1, 7}, {1, 3}}));
    EXPECT_FALSE(Plot::gnuPlotMultiTrajectories(root, {}));
    // Data files that are missing make gnuplot fail.
    EXPECT_FALSE(Plot::gnuPlotTrajectories(root, 8, 9));
}

} // namespace
