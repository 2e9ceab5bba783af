// The desktop program's solver commands, run as a player or a script would run them.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/solver/position.h"
#include "game/solver/solver.h"

namespace rs::game::solver {
namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

// Runs the program with `args` (no shell word splitting beyond the plain words given).
Outcome run(const std::string& args) {
    Outcome r;
    const std::string command = std::string(ROWSHIFT_BINARY) + " " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rowshift-solver-XXXXXX");
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The printed moves solve deal `deal`, and the last line counts them.
void expectSolvesDeal(const std::string& args, int deal) {
    const Outcome r = run(args);
    ASSERT_EQ(r.status, 0);
    const std::vector<std::string> text = lines(r.out);
    ASSERT_GE(text.size(), 2u);
    std::vector<Move> moves;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const std::optional<Move> m = Move::parse(text[i]);
        ASSERT_TRUE(m.has_value()) << "line " << i + 1 << ": " << text[i];
        moves.push_back(*m);
    }
    const Position start = Position::fromDeal(firstDeals(deal).back());
    const std::optional<Position> end = replay(start, moves);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->solved());
    int slides = 0;
    for (const Move& m : moves) slides += m.kind == Move::Kind::Slide ? 1 : 0;
    const int shifts = static_cast<int>(moves.size()) - slides;
    EXPECT_EQ(text.back(), "slides " + std::to_string(slides) + " shifts " +
                               std::to_string(shifts) + " bound " +
                               std::to_string(lowerBound(start)));
}

TEST(SolveCommandTest, PrintedSolutionReplaysToASolve) {
    expectSolvesDeal("--solve", 1);  // without a number: the first deal
}

TEST(SolveCommandTest, NthDealsSolutionReplaysToASolve) {
    expectSolvesDeal("--solve=3", 3);
}

// A budget of effort (states a slide) or of time (seconds), in both spellings.
TEST(SolveCommandTest, BudgetedSolutionsReplayToASolve) {
    expectSolvesDeal("--solve 2 --budget 64", 2);
    // The least effort accepted still solves.
    expectSolvesDeal("--solve --budget 16", 1);
    expectSolvesDeal("--solve --budget=0.2s", 1);
}

TEST(SolveCommandTest, RefusesABadDealOrCompany) {
    for (const char* args :
         {"--solve 0", "--solve x", "--solve 1000001", "--solve 2 3", "--headless --solve",
          "--solve --frames 3", "--budget 64", "--solve --budget", "--solve 1 --budget 0",
          "--solve 1 --budget x", "--solve 1 --budget 64 --budget 32", "--solve 1 --budget 0s",
          "--solve 1 --budget -2s", "--solve 1 --budget s", "--solve 1 --budget 5000s",
          "--solve 1 --budget 2000000", "--solve 1 --budget 1", "--solve 1 --budget 16385",
          "--solve 1 --budget=1.5"}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}

// The script's `hint` prints a move during a game, and "none" when no game is being played;
// asking changes no count.
TEST(HintCommandTest, PrintsTheNextMoveOnlyDuringAGame) {
    TempFolder data;
    std::ofstream(data.file("run.txt")) << "frames 120\n"
                                           "hint\n"
                                           "down 135 292\nframes 1\nup 135 292\nframes 60\n"
                                           "down 135 240\nframes 1\nup 135 240\nframes 10\n"
                                           "hint\nstate\n";
    // A small surface: 270 x 480 pixels show the 576 x 1024 points of a 9:16 screen.
    const Outcome r = run("--headless --size 270x480 --data-dir " + data.path() + " --script " +
                          data.file("run.txt"));
    ASSERT_EQ(r.status, 0);
    const std::vector<std::string> text = lines(r.out);
    ASSERT_EQ(text.size(), 3u) << r.out;
    EXPECT_EQ(text[0], "none");
    // A move the first deal allows (the screen tests check it is the solution's first).
    const std::optional<Move> hint = Move::parse(text[1]);
    ASSERT_TRUE(hint.has_value()) << text[1];
    Position p = Position::fromDeal(firstDeals(1)[0]);
    EXPECT_TRUE(apply(p, *hint)) << text[1];
    EXPECT_NE(text[2].find("\"Move_Count\":0"), std::string::npos) << text[2];
    EXPECT_NE(text[2].find("\"Game_State\":1,"), std::string::npos) << text[2];
}

TEST(DemoTest, PlaysToTheResultPanelAndLeavesTheStoredValuesAlone) {
    TempFolder data;
    const std::string stored = "LEVEL_HSCORE_KEY=150\nLOOP_HS_KEY=0\n";
    std::ofstream(data.file("settings.txt")) << stored;
    std::ofstream(data.file("run.txt")) << "frames 4500\nstate\n";
    const Outcome r = run("--demo --headless --size 135x240 --data-dir " + data.path() +
                          " --script " + data.file("run.txt"));
    ASSERT_EQ(r.status, 0);
    // The demo did solve (a best value below the stored one would have been kept by a game).
    EXPECT_NE(r.out.find("\"Game_State\":1000"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"result_panel\":true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"LOOP_HS\":1"), std::string::npos) << r.out;
    EXPECT_EQ(readFile(data.file("settings.txt")), stored);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(data.path())) {
        names.push_back(e.path().filename().string());
    }
    EXPECT_EQ(names.size(), 2u) << "the demo left a file behind";
}

}  // namespace
}  // namespace rs::game::solver
