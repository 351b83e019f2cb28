// qmsim's statistics as a user reads them: qmsim --stats-interval writes the statistics line to
// its output and (in pieces) to its log on the interval, and qmcli sim stats prints the same
// JSON on demand.
#include "support/tools/QmcliRun.h"
#include "support/tools/QmsimChild.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

constexpr const char* StatsHead = "qmsim: stats ";

// The JSON of the first statistics line of Text, null when there is none.
nlohmann::json FirstStats(const std::string& Text)
{
    const size_t At = Text.find(StatsHead);
    if (At == std::string::npos) return nullptr;
    const size_t From = At + std::string(StatsHead).size();
    return nlohmann::json::parse(Text.substr(From, Text.find('\n', From) - From), nullptr, false);
}

// The first statistics line of a log as qmcli log shows it, put together from its pieces
// "qmsim: stats K/N PIECE".
nlohmann::json FirstLoggedStats(const std::string& Log)
{
    const size_t HeadLen = std::strlen(StatsHead);
    std::istringstream Lines(Log);
    std::string Json;
    for (std::string Line; std::getline(Lines, Line);) {
        const size_t At = Line.find(StatsHead);
        unsigned K = 0, N = 0;
        int Used = 0;
        if (At == std::string::npos ||
            std::sscanf(Line.c_str() + At + HeadLen, "%u/%u%n", &K, &N, &Used) != 2)
            continue;
        Json += Line.substr(At + HeadLen + size_t(Used) + 1);
        if (K == N) return nlohmann::json::parse(Json, nullptr, false);
    }
    return nullptr;
}

void ExpectStatsDocument(const nlohmann::json& Doc)
{
    ASSERT_TRUE(Doc.is_object()) << Doc;
    EXPECT_EQ(Doc["Task"]["Running"], true);
    EXPECT_GT(Doc["Task"]["Servers"], 0);
    EXPECT_TRUE(Doc["Pools"].is_array() && !Doc["Pools"].empty());
    EXPECT_GT(Doc["Descriptors"], 0);
    EXPECT_GT(Doc["RssBytes"], 0);
    EXPECT_EQ(Doc["Interfaces"]["cmi"]["Connections"], 0);
}

TEST(QmsimStats, WrittenOnTheIntervalAndPrintedOnDemand)
{
    TempDir Dir;
    const std::string Data = Dir.File("sim");
    std::unique_ptr<CChildProcess> SimP;
    ASSERT_FALSE(StartQmsim(Data, {"--stats-interval", "1"}, &SimP).empty());
    ASSERT_TRUE(SimP->WaitForLine(StatsHead)) << SimP->Out();
    ExpectStatsDocument(FirstStats(SimP->Out()));

    QmcliRun Run;
    Run.Env = SmallLogEnv;
    const QmcliResult Text = Run({"sim", "stats", "-d", Data});
    ASSERT_EQ(Text.ExitCode, 0) << Text.Err;
    ExpectStatsDocument(nlohmann::json::parse(Text.Out, nullptr, false));
    const QmcliResult Json = Run({"--json", "sim", "stats", "-d", Data});
    ASSERT_EQ(Json.ExitCode, 0) << Json.Err;
    ExpectStatsDocument(Json.Json());
    const QmcliResult NoSim = Run({"sim", "stats", "-d", Dir.File("nowhere")});
    EXPECT_EQ(NoSim.ExitCode, 3) << NoSim.Err;

    ASSERT_EQ(SimP->Stop(SIGTERM), 0) << SimP->Err();
    const QmcliResult Log = Run({"log", Data + "/qmsim.log"});
    ASSERT_EQ(Log.ExitCode, 0) << Log.Err;
    ExpectStatsDocument(FirstLoggedStats(Log.Out));
}

} // namespace
