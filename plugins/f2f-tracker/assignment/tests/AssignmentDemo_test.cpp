/*
 * Tests the matching demonstration, the option parser, the matrix reader and the finished console
 * program. The first groups call the code directly and compare captured output and state; the last
 * starts the program as a child process and searches what it printed. Optima are checked against a
 * search over all permutations, which shares no code with the solvers. The demonstration keeps its
 * state in globals, so its tests use a fixture that sets the switches and load a table before
 * solving.
 */
#include "assignment/Assignment.h"
#include "assignment/BipartiteGraph.h"
#include "assignment/CmdParser.h"
#include "assignment/Hungarian.h"
#include "assignment/MatchingDemo.h"

#include "ConsoleOutput.h"
#include "LiteralRegex.h"
#include "TerminalInput.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

using vyrTest::ConsoleOutput;
using vyrTest::literalRegex;

namespace {

using Table = std::vector<std::vector<int>>;

// Best total weight over every permutation.
long bruteForce(const Table& w)
{
    std::vector<int> perm(w.size());
    // next_permutation reaches every order only when it starts from the sorted one; it returns
    // false after the last. The cost is n! rounds, 5040 for the largest tables used here, 7 x 7.
    std::iota(perm.begin(), perm.end(), 0);
    // Starting from 0 would be wrong for tables whose best sum is negative, such as a single cell
    // of -5.
    long best = std::numeric_limits<long>::min();
    do {
        long sum = 0;
        for (std::size_t x = 0; x < w.size(); ++x)
            sum += w[x][perm[x]];
        best = std::max(best, sum);
    } while (std::next_permutation(perm.begin(), perm.end()));
    return best;
}

// Both bounds can occur as values. The generator is passed by reference, so successive calls go on
// in one sequence and a fixed seed repeats the same tables on every run.
Table randomTable(std::mt19937& random, int n, int low, int high)
{
    std::uniform_int_distribution<int> value(low, high);
    Table t(n, std::vector<int>(n));
    for (auto& row : t)
        for (int& v : row)
            v = value(random);
    return t;
}

// Loads a table into the demonstration, quiet and without drawing.
void load(const Table& t)
{
    // The table must be square and at most 55 x 55, the size of cost. Cells outside the first n x
    // n keep what an earlier test left there.
    matchingDemo::n = static_cast<int>(t.size());
    for (std::size_t x = 0; x < t.size(); ++x)
        for (std::size_t y = 0; y < t.size(); ++y)
            matchingDemo::cost[x][y] = t[x][y];
}

// The demonstration's state as each test finds it; standard input that is
// not a terminal, so a pause never waits.
class MatchingDemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        matchingDemo::verbose = 0;
        matchingDemo::graph = 0;
        matchingDemo::pauseMilliseconds = 0;
        // A copy of descriptor 0 is kept because dup2 below replaces it; TearDown puts it back so
        // that the next test has the real standard input again.
        m_stdin = ::dup(0);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::close(null);
    }
    void TearDown() override
    {
        ::dup2(m_stdin, 0);
        ::close(m_stdin);
        // These are fixed values, not ones saved by SetUp; a test may therefore change the
        // switches freely without restoring them.
        matchingDemo::verbose = 1;
        matchingDemo::graph = 1;
        matchingDemo::pauseMilliseconds = 200;
    }

private:
    int m_stdin = -1;
};

} // namespace

TEST_F(MatchingDemoTest, BuiltInExample)
{
    const std::string out = ConsoleOutput::of([] { EXPECT_EQ(matchingDemo::main(), 0); }).out;
    // The expected matching takes 10 + 9 + 39 = 58. The runner-up is the diagonal with 11 + 7 + 39
    // = 57, so the optimum is unique and xy can be compared entry by entry.
    EXPECT_EQ(matchingDemo::xy[0], 1);
    EXPECT_EQ(matchingDemo::xy[1], 0);
    EXPECT_EQ(matchingDemo::xy[2], 2);
    int total = 0;
    for (int x = 0; x < 3; ++x)
        total += matchingDemo::cost[x][matchingDemo::xy[x]];
    EXPECT_EQ(total, 58);
    // rfind with position 0 can match only at the start, so this demands that the output begins
    // with the table.
    EXPECT_EQ(out.rfind("11\t10\t2\t\n9\t7\t3\t\n30\t40\t39\t\n\n", 0), 0u) << out;
    // The matching rows with the y labels, then the slacks.
    EXPECT_NE(out.find("0\t1\t0\t| "), std::string::npos) << out;
    EXPECT_NE(out.find("\nSlack: "), std::string::npos);
    EXPECT_NE(out.find("\nSlackx: "), std::string::npos);
}

// The optimum equals the best of all permutations, also with negative
// weights and ties; the labels stay feasible and tight on the matching.
TEST_F(MatchingDemoTest, OptimumEqualsBruteForce)
{
    std::mt19937 random(42);
    for (int round = 0; round < 300; ++round) {
        // Sizes run from 1 to 7. As 7 and 3 have no common factor, each size meets both value
        // ranges: 0 to 3, which gives many ties, and -20 to 60, which brings in negative weights.
        const int n = 1 + round % 7;
        const Table t = round % 3 == 0 ? randomTable(random, n, 0, 3) : randomTable(random, n, -20, 60);
        load(t);
        const int weight = matchingDemo::hungarian();
        ASSERT_EQ(weight, bruteForce(t)) << "round " << round;
        // xy is copied before sorting, since the label checks below still need it in row order.
        // Sorted, it must read 0, 1, ... n - 1, meaning that each column is used exactly once.
        std::vector<int> rows(matchingDemo::xy, matchingDemo::xy + n);
        std::sort(rows.begin(), rows.end());
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(rows[k], k) << "not a permutation, round " << round;
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                // Labels that cover every cell bound the weight of any perfect matching by their
                // sum. Equality on the matched cells means that the bound is reached, which proves
                // the matching optimal independently of the brute force.
                ASSERT_GE(matchingDemo::lx[x] + matchingDemo::ly[y], t[x][y]);
                if (matchingDemo::xy[x] == y) {
                    ASSERT_EQ(matchingDemo::lx[x] + matchingDemo::ly[y], t[x][y]);
                }
            }
    }
}

// The trace changes nothing of the result and shows each step; a pause
// reads standard input only from a terminal.
TEST_F(MatchingDemoTest, TraceAndPause)
{
    // The row maxima 7, 8 and 9 lie in columns 0, 1 and 0, so x0 and x2 compete for y0. That
    // forces a failed search and a label update, and so the trace passes through all the messages
    // below. The optimum is 3 + 8 + 9 = 20.
    const Table t{{7, 4, 3}, {6, 8, 5}, {9, 4, 4}};
    load(t);
    matchingDemo::verbose = 1;
    int weight = 0;
    const std::string out = ConsoleOutput::of([&] { weight = matchingDemo::hungarian(); }).out;
    EXPECT_EQ(weight, bruteForce(t));
    for (const char* piece : {"Equality subgraph:\nx0: y0 \nx1: y1 \nx2: y0 \n\n", "\n\nAugment(.) call\n",
                              "Current matching is as follows:\n(Empty)\n", "Augmenting path found\n",
                              "Exposed vertex y0 (via x0)\n", "<< press enter >>\n", "Augmenting path not found\n",
                              "About to update labels\n", "min = ", "Updated labels (delta = ",
                              "Matching after is as follows:\nx0 <====> y0\n\n\n"})
        EXPECT_NE(out.find(piece), std::string::npos) << piece << "\n---\n" << out;

    matchingDemo::n = 2;
    std::string printed;
    EXPECT_TRUE(vyrTest::TerminalInput::finishes(
        [&] { printed = ConsoleOutput::of([] { matchingDemo::pause_for_user(); }).out; }, "\n"));
    EXPECT_EQ(printed, "<< press enter >>\n");
}

TEST_F(MatchingDemoTest, PrintsAndSwaps)
{
    load({{1, 2}, {3, 4}});
    // -1 marks a row without a partner. With all rows unmatched the printout is "(Empty)"; once
    // xy[1] is set, only x1 is listed and x0 is passed over.
    std::fill(matchingDemo::xy, matchingDemo::xy + matchingDemo::N, -1);
    EXPECT_EQ(ConsoleOutput::of([] { matchingDemo::print_matching(); }).out, "(Empty)\n");
    matchingDemo::xy[1] = 0;
    EXPECT_EQ(ConsoleOutput::of([] { matchingDemo::print_matching(); }).out, "x1 <====> y0\n\n");
    // With these labels a cell belongs to the equality subgraph when its cost equals lx + ly. Row
    // 0 needs 2 and row 1 needs 4, and both values stand in column 1, hence y1 twice.
    matchingDemo::lx[0] = 2;
    matchingDemo::lx[1] = 4;
    matchingDemo::ly[0] = matchingDemo::ly[1] = 0;
    EXPECT_EQ(ConsoleOutput::of([] { matchingDemo::print_labels(); }).out,
              "l[x0] = 2\tl[x1] = 4\t\nl[y0] = 0\tl[y1] = 0\t\n");
    EXPECT_EQ(ConsoleOutput::of([] { matchingDemo::print_equality_subgraph(); }).out,
              "Equality subgraph:\nx0: y1 \nx1: y1 \n\n");
    std::fill(matchingDemo::S, matchingDemo::S + matchingDemo::N, false);
    std::fill(matchingDemo::T, matchingDemo::T + matchingDemo::N, false);
    matchingDemo::S[1] = matchingDemo::T[0] = true;
    EXPECT_EQ(ConsoleOutput::of([] { matchingDemo::print_S_T_sets(); }).out, "S = { x1 }\nT = { y0 }\n");

    // The rows become 3 4 and 1 2; swapping the columns afterwards gives 4 3 and 2 1. The checks
    // after the second swap rely on the first one.
    matchingDemo::swap_row(matchingDemo::cost, 0, 1);
    EXPECT_EQ(matchingDemo::cost[0][0], 3);
    EXPECT_EQ(matchingDemo::cost[1][1], 2);
    matchingDemo::swap_col(matchingDemo::cost, 0, 1);
    EXPECT_EQ(matchingDemo::cost[0][0], 4);
    EXPECT_EQ(matchingDemo::cost[1][0], 2);
}

// --- command line -------------------------------------------------------

namespace {

// Parses a command line given as words.
CmdParser parse(std::vector<std::string> words)
{
    // The program name goes in before any pointer is taken, because inserting can move the
    // strings. The words are a copy of the caller's, so argv points to writable text as it would
    // in main.
    words.insert(words.begin(), "vyr-assignment-demo");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(&w[0]);
    // The closing null pointer is not counted in the size passed to ParseCmd, as with the argc and
    // argv of main.
    argv.push_back(nullptr);
    CmdParser cmd;
    cmd.ParseCmd(static_cast<int>(words.size()), argv.data());
    return cmd;
}

const std::string usage = "\nUsage:    vyr-assignment-demo \n"
                          "          -i   input an assignment file\n"
                          "          -r   random generator with seed: unsigned int\n"
                          "          -m   matrix size: size_t\n"
                          "          -p   plot level: 0, 1, 2\n"
                          "          -t   time period for slide show: size_t\n"
                          "          -v   verbose level: 0, 1, 2\n"
                          "More details can be found in README file\n\n";

} // namespace

TEST(CmdParser, OptionsAndWhatIsReported)
{
    struct Case
    {
        std::vector<std::string> words;
        std::string file;
        unsigned seed;
        std::uint64_t size;
        unsigned period, verbose;
        bool plot;
        std::string reported;
    };
    // The first case shows the defaults, a size of 3 and the rest zero or empty. Options that
    // repeat a default are not reported, and -p sets plot without a line of its own. In the last
    // case the value is joined to its option: "12x" is read as 12, and "abc" counts as 0, which
    // again is the default.
    const Case cases[] = {
        {{}, "", 0, 3, 0, 0, false, ""},
        {{"-m", "3", "-p", "0"}, "", 0, 3, 0, 0, false, ""},
        {{"-i", "a.txt", "-r", "17", "-m", "5", "-p", "2", "-t", "40", "-v", "1"}, "a.txt", 17, 5, 40, 1, true,
         "  Accept new input file: a.txt\n  Accept new seed: 17\n  Accept new assignment size: 5\n"
         "  Accept new period: 40\n  Accept new verbose level: 1\n"},
        {{"-r12x", "-v", "abc"}, "", 12, 3, 0, 0, false, "  Accept new seed: 12\n"},
    };
    for (const Case& c : cases) {
        const CmdParser cmd = parse(c.words);
        EXPECT_EQ(cmd.inputFileName, c.file);
        EXPECT_EQ(cmd.seed, c.seed);
        EXPECT_EQ(cmd.size, c.size);
        EXPECT_EQ(cmd.period, c.period);
        EXPECT_EQ(cmd.verbose, c.verbose);
        EXPECT_EQ(cmd.plot, c.plot);
        EXPECT_EQ(ConsoleOutput::of([&] { cmd.DisplayInput(); }).out, c.reported);
    }
}

TEST(CmdParserDeathTest, BadOptionsEndWithTheUsage)
{
    struct Case
    {
        std::vector<std::string> words;
        std::string line;
    };
    // -r without a value is reported as an unknown option, unlike -m and -i. A character that
    // cannot be printed is shown by its hexadecimal code.
    const Case cases[] = {
        {{"-h"}, ""},
        {{"-m"}, "Option -m requires an argument.\n"},
        {{"-i"}, "Option -i requires an argument.\n"},
        {{"-r"}, "Unknown option `-r'.\n"},
        {{"-x"}, "Unknown option `-x'.\n"},
        {{"-\x01"}, "Unknown option character `\\x1'.\n"},
    };
    // Each parse ends its process, so EXPECT_EXIT runs it in a child. The closing $ requires that
    // nothing follows the usage text on standard error.
    for (const Case& c : cases)
        EXPECT_EXIT(parse(c.words), ::testing::ExitedWithCode(255), literalRegex(c.line + usage) + "$")
            << c.line;
}

// --- problem matrices -----------------------------------------------------

namespace {

// Strips the edges down to their weights, so that whole matrices can be compared with ==. The
// other fields of an edge take no part in that comparison.
std::vector<std::vector<double>> weights(const Assignment::Matrix& m)
{
    std::vector<std::vector<double>> w;
    for (const auto& row : m) {
        w.emplace_back();
        for (const Edge& e : row)
            w.back().push_back(e.weight);
    }
    return w;
}

std::string writeFile(const std::string& name, const std::string& content)
{
    const std::string path = ::testing::TempDir() + name;
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the path is handed on. An existing file of that name is overwritten.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

Assignment::Matrix import(Assignment& a, const std::string& content)
{
    std::ifstream in(writeFile("assignment.txt", content));
    Assignment::Matrix m = a.ImportAssignment(in);
    // ImportAssignment is expected to close the stream it was given, even though the caller owns
    // it.
    EXPECT_FALSE(in.is_open());
    return m;
}

} // namespace

TEST(Assignment, ReadsAssignmentFiles)
{
    struct Case
    {
        std::string content;
        std::vector<std::vector<double>> weights;
    };
    // A # starts a comment anywhere in a line, and lines without numbers add no row. A word gives
    // its leading number, so "2x" is 2, "-1.5e1" is -15 and "abc" is 0. The last line may lack its
    // line break, and empty content gives a matrix of 0 x 0.
    const Case cases[] = {
        {"1 2 3\n4 5 6\n", {{1, 2, 3}, {4, 5, 6}}},
        {"# header\n1 2\n\n3 4 # note\n", {{1, 2}, {3, 4}}},
        {"  \t\n-1.5e1\t2x #\n abc   7\n", {{-15, 2}, {0, 7}}},
        {"5", {{5}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        Assignment a;
        const auto m = import(a, c.content);
        EXPECT_EQ(weights(m), c.weights) << c.content;
        EXPECT_EQ(a.numRows, c.weights.size());
        // An empty expectation has no first row to measure, so it is answered with 0 before
        // weights[0] is touched.
        EXPECT_EQ(a.numCols, c.weights.empty() ? 0 : c.weights[0].size());
        for (const auto& row : m)
            for (const Edge& e : row)
                EXPECT_TRUE(e.agent == 0 && e.task == 0 && !e.matched && !e.inEqualityGraph);
    }
}

TEST(AssignmentDeathTest, UnreadableOrMalformedFilesEndTheProcess)
{
    // The rows of the file have two and one entries, which is rejected. The second check passes a
    // stream that was never opened.
    Assignment a;
    EXPECT_EXIT(import(a, "1 2\n3\n"), ::testing::ExitedWithCode(255),
                "^\nPlease input a correct matrix format!\n\n$");
    std::ifstream closed;
    EXPECT_EXIT(a.ImportAssignment(closed), ::testing::ExitedWithCode(255),
                "^\nError: Unable to open file! Stopped.\n\n$");
}

TEST(Assignment, RandomMatrices)
{
    Assignment a;
    // The largest weight is the limit minus 2, so a limit of 2 leaves only 0. A limit of 1 must
    // also give 0 and not a negative weight.
    for (int maxValue : {1, 2})
        for (const auto& row : weights(a.RandomGenerate(4, 5, maxValue, 3)))
            for (double w : row)
                EXPECT_EQ(w, 0);
    EXPECT_EQ(a.numRows, 4u);
    EXPECT_EQ(a.numCols, 5u);

    // A limit of 10 allows whole weights from 0 to 8. The matrix is kept as the reference for the
    // seed checks: seed 9 must repeat it and seed 10 must not.
    const auto m = weights(a.RandomGenerate(20, 20, 10, 9));
    for (const auto& row : m)
        for (double w : row)
            EXPECT_TRUE(w >= 0 && w <= 8 && w == int(w));
    EXPECT_EQ(weights(a.RandomGenerate(20, 20, 10, 9)), m);
    a.seed = 9; // seed 0 takes the object's seed
    EXPECT_EQ(weights(a.RandomGenerate(20, 20, 10, 0)), m);
    EXPECT_NE(weights(a.RandomGenerate(20, 20, 10, 10)), m);
}

TEST(Assignment, DisplaysAtMostThirtyColumns)
{
    Assignment a;
    const std::string small = ConsoleOutput::of([&] { a.DisplayMatrix(import(a, "1 2.5\n3 4\n")); }).out;
    EXPECT_EQ(small, "\nThe assignment problem (matrix) you queried is:\n\n  1\t  2.5\t\n  3\t  4\t\n\n");
    // 30 columns are still shown and 31 are not, which pins the limit from both sides.
    const std::string thirty = ConsoleOutput::of([&] { a.DisplayMatrix(a.RandomGenerate(1, 30, 1, 1)); }).out;
    EXPECT_NE(thirty.find("you queried is:"), std::string::npos);
    EXPECT_EQ(ConsoleOutput::of([&] { a.DisplayMatrix(a.RandomGenerate(1, 31, 1, 1)); }).out,
              "\nQueried assignment matrix is big, not displaying.\n");
}

// --- the program -----------------------------------------------------------

namespace {

struct ProgramRun
{
    // Stays -1 when the program could not be started or did not exit normally, so it cannot be
    // mistaken for an exit status.
    int status = -1;
    std::string out;
};

// Runs the demonstration program with the arguments (no shell), standard
// input from /dev/null, both output streams into one file.
ProgramRun runDemo(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {})
{
    const std::string outPath = ::testing::TempDir() + "demo_output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Descriptor 1 must be opened first, as the actions run in order. Being a duplicate,
    // descriptor 2 shares its file position, so the two streams follow each other instead of
    // overwriting one another.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> words{VYR_ASSIGNMENT_DEMO};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    // The extra settings first: they hide the inherited ones of the same name.
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    // Pointers are collected only after env is complete; adding further strings could move the
    // earlier ones and leave the pointers dangling.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    ProgramRun run;
    pid_t pid = -1;
    // posix_spawn takes the path as it stands and does not search PATH. A test can therefore
    // replace PATH for the program without keeping the program itself from starting.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(outPath, std::ios::binary);
    run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// The number after `label` in the text; NaN when absent.
double numberAfter(const std::string& text, const std::string& label)
{
    // NaN is unequal to every number, so a missing label makes an EXPECT_EQ on the result fail.
    // strtod stops at the first character that does not belong to the number.
    const std::size_t at = text.find(label);
    return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + label.size(), nullptr);
}

} // namespace

// An assignment file written here is read back by the program; both of its
// solutions reach the brute-force optimum.
TEST(AssignmentProgram, OptimumOfFilesEqualsBruteForce)
{
    std::mt19937 random(7);
    // These tables are square with whole weights from 0 to 40, so they also fit the demonstration
    // and both result lines are printed.
    for (int n = 1; n <= 6; ++n) {
        const Table t = randomTable(random, n, 0, 40);
        std::ostringstream file;
        file << "# weights, " << n << " x " << n << "\n";
        for (const auto& row : t) {
            for (int v : row)
                file << v << " ";
            // The trailing comment and the blank line after each row make the reader skip both on
            // the way through the program.
            file << "# row\n\n";
        }
        const std::string path = writeFile("problem.txt", file.str());
        const ProgramRun run = runDemo({"-i", path});
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("  Accept new input file: " + path + "\n"), std::string::npos);
        EXPECT_NE(run.out.find("The assignment problem (matrix) you queried is:"), std::string::npos);
        EXPECT_EQ(numberAfter(run.out, "Optimal value = "), bruteForce(t)) << run.out;
        EXPECT_EQ(numberAfter(run.out, "Matching weight = "), bruteForce(t)) << run.out;
    }

    // A random problem: its shown matrix is read back from the output.
    const ProgramRun run = runDemo({"-m", "4", "-r", "5"});
    ASSERT_EQ(run.status, 0) << run.out;
    // 17 is the length of the searched text, 15 characters and two line breaks, so reading starts
    // at the first weight. The tabs and spaces between the weights are skipped by >>.
    std::istringstream shown(run.out.substr(run.out.find("you queried is:\n\n") + 17));
    Table t(4, std::vector<int>(4));
    for (auto& row : t)
        for (int& v : row)
            shown >> v;
    EXPECT_EQ(numberAfter(run.out, "Optimal value = "), bruteForce(t)) << run.out;
}

TEST(AssignmentProgram, ExampleErrorsAndDrawing)
{
    ProgramRun run = runDemo({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("11\t10\t2\t\n9\t7\t3\t\n30\t40\t39\t\n\n", 0), 0u) << run.out;

    run = runDemo({"-i", writeFile("bad.txt", "1 2\n3\n")});
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.out.find("Please input a correct matrix format!"), std::string::npos);
    run = runDemo({"-i", ::testing::TempDir() + "no_such_problem.txt"});
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.out.find("Error: Unable to open file! Stopped."), std::string::npos);
    // 0 and 1001 lie just outside the allowed range; -1 must end in the same message and not in a
    // huge allocation.
    for (const char* size : {"0", "-1", "1001"}) {
        run = runDemo({"-m", size});
        EXPECT_EQ(run.status, 1) << size;
        EXPECT_NE(run.out.find("Error: the matrix size must be 1 ... 1000."), std::string::npos) << run.out;
    }

    // Without gnuplot the drawing is left out, with the cause reported.
    const std::string plot = writeFile("plot.txt", "11 10 2\n9 7 3\n30 40 39\n");
    // PATH names only the temporary directory, so the program's own search for gnuplot fails. Both
    // handles are then null, and solving goes on to the same weight and exit status 0.
    run = runDemo({"-i", plot, "-p", "1"}, {"PATH=" + ::testing::TempDir()});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(numberAfter(run.out, "Matching weight = "), 58);
    EXPECT_NE(run.out.find("gnuplot_init: cannot start gnuplot: No such file or directory"), std::string::npos)
        << run.out;

    // gnuplot draws in text: the vertex names and labels of the final graph.
    run = runDemo({"-i", plot, "-p", "1", "-t", "1"}, {"GNUTERM=dumb"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(numberAfter(run.out, "Matching weight = "), 58);
    // The search starts at the weight line, which is flushed before the last draw_graph call, so
    // names in the trace ahead of it do not count. gnuplot_close waits for gnuplot to end, so its
    // output is complete when the program exits.
    for (const char* text : {"x0", "x2", "y1", "y2"})
        EXPECT_NE(run.out.find(text, run.out.find("Matching weight")), std::string::npos) << text << run.out;
}
