// qmcli's command line: usage errors and their exit code, the usage of qmcli alone, help, global
// options, and version.
#include "Qmf/QmfLibVersion.h"
#include "ZerER/TriStart.h"
#include "support/TempDir.h"
#include "support/tools/QmcliRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

// Runs qmcli as a child process and checks its exit code and what it writes to each stream. Usage
// errors come from a table that pairs an argument list with text standard error must contain, and
// a parameterised test takes the rows one at a time. The remaining tests cover the usage text,
// help, global options and version, the last against the numbers the linked libraries report.
// Tests share no state, since each run builds its own runner.
struct UsageCase
{
    // The arguments after the program name; the runner puts the path of qmcli in front.
    std::vector<std::string> Args;
    std::string ErrContains;

    // GoogleTest finds this by argument-dependent lookup, so a failing row is reported as a
    // command line such as "qmcli cfg lint x".
    friend void PrintTo(const UsageCase& C, std::ostream* OutP)
    {
        *OutP << "qmcli";
        for (const std::string& A : C.Args)
            *OutP << ' ' << A;
    }
};

class QmcliUsage : public testing::TestWithParam<UsageCase>
{
};

TEST_P(QmcliUsage, IsRefusedWithExitCode2)
{
    const UsageCase& C = GetParam();
    const QmcliResult R = QmcliRun()(C.Args);
    EXPECT_EQ(R.ExitCode, 2) << R.Err;
    EXPECT_NE(R.Err.find(C.ErrContains), std::string::npos) << R.Err;
    // Whatever the specific complaint, a refusal must also point the user to the help.
    EXPECT_NE(R.Err.find("qmcli --help"), std::string::npos) << R.Err;
    EXPECT_EQ(R.Out, "");
}

// The expected text is matched as a substring, so "--module: one of System, Core, " checks only
// the start of the list. The "excludes" rows name paths that exist, so that a missing path cannot
// be what gets refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, QmcliUsage,
    testing::Values(
        UsageCase{{"cfg"}, "subcommand"}, UsageCase{{"frobnicate"}, "unknown command 'frobnicate'"},
        UsageCase{{"cfg", "lint", "x"}, "unknown command 'lint'"},
        UsageCase{{"--password", "secret", "version"}, "--password"},
        UsageCase{{"-m", "Nowhere", "version"}, "--module: one of System, Core, "},
        UsageCase{{"-t", "udp", "version"}, "one of tcp, ssl, tls, not 'udp'"},
        UsageCase{{"--ca-file", "/nonexistent/ca.pem", "version"}, "ca-file"},
        UsageCase{{"--ca-dir", "/nonexistent", "version"}, "ca-dir"},
        UsageCase{{"--ca-file", "/proc/self/exe", "--no-verify", "version"}, "excludes"},
        UsageCase{{"--ca-dir", "/tmp", "--no-verify", "version"}, "excludes"},
        UsageCase{{"--timeout", "0", "version"}, "--timeout: from 0.001 to 86400, not '0'"},
        UsageCase{{"log"}, "FILE"},
        UsageCase{{"log", "x", "-n", "0"}, "--count: from 1 to 4294967295, not '0'"},
        UsageCase{{"log", "x", "-s", "-3"}, "--start"},
        UsageCase{{"cfg", "convert", "a", "b", "--to", "xml"}, "--to: one of text, image"},
        UsageCase{{"--json", "cfg", "convert", "a", "-"}, "OUT: - writes the file to standard"},
        UsageCase{{"cfg", "head"}, "IMAGE"}, UsageCase{{"run"}, "FILE"}));

TEST(Qmcli, AloneItPrintsTheUsageAndExits2)
{
    const QmcliResult R = QmcliRun()({});
    EXPECT_EQ(R.ExitCode, 2);
    EXPECT_EQ(R.Out, "");
    EXPECT_NE(R.Err.find("Usage: qmcli [OPTIONS] SUBCOMMAND"), std::string::npos) << R.Err;
    // The usage on standard error must equal, byte for byte, what --help writes to standard
    // output.
    EXPECT_EQ(R.Err, QmcliRun()({"--help"}).Out);
}

TEST(Qmcli, HelpListsCommandsAndSaysWhereThePasswordComesFrom)
{
    const QmcliResult R = QmcliRun()({"--help"});
    EXPECT_EQ(R.ExitCode, 0);
    for (const char* Text :
         {"cfg", "log", "version", "run", "shell", "--host", "--module", "--transport", "--user",
          "--ca-file", "--ca-dir", "--no-verify", "--timeout", "--json", "--log-file", "--version",
          "QUILLMOR_PASSWORD", "3 no connection could be made"})
        EXPECT_NE(R.Out.find(Text), std::string::npos) << Text;
    const QmcliResult Cfg = QmcliRun()({"cfg", "--help"});
    EXPECT_EQ(Cfg.ExitCode, 0);
    for (const char* Text : {"convert", "head", "validate"})
        EXPECT_NE(Cfg.Out.find(Text), std::string::npos) << Text;
}

TEST(Qmcli, GlobalOptionsAreAcceptedByEveryCommand)
{
    // Module and transport names are case-insensitive; a module without a port is only refused
    // when a command connects.
    TempDir Dir;
    // The file holds only the opening line of a certificate. The version command must still
    // succeed, so a command that makes no connection must not fail on the contents.
    std::ofstream(Dir.File("ca.pem")) << "-----BEGIN CERTIFICATE-----\n";
    // The vector type is spelled out because nested braces alone give the range-for nothing to
    // deduce an element type from.
    for (const std::vector<std::string>& Args :
         {std::vector<std::string>{"-H", "127.0.0.2", "-m", "netsc", "-t", "SSL", "-u", "op",
                                   "--ca-file", Dir.File("ca.pem"), "--ca-dir", Dir.Path(),
                                   "version"},
          std::vector<std::string>{"--module", "SMTP", "--transport", "tcp", "--no-verify",
                                   "--timeout", "2.5", "version"},
          std::vector<std::string>{"-t", "TLS", "version"}}) {
        const QmcliResult R = QmcliRun()(Args);
        EXPECT_EQ(R.ExitCode, 0) << R.Err;
        EXPECT_EQ(R.Err, "");
    }
}

TEST(Qmcli, VersionInTextAndJson)
{
    const QmcliResult Text = QmcliRun()({"version"});
    ASSERT_EQ(Text.ExitCode, 0) << Text.Err;
    EXPECT_TRUE(std::regex_search(Text.Out, std::regex("^Quillmor [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << Text.Out;
    EXPECT_NE(Text.Out.find("framework library version " + std::to_string(QmfLibVersion())),
              std::string::npos);
    EXPECT_NE(Text.Out.find("transport library version " + std::to_string(TriLibVersion())),
              std::string::npos);
    EXPECT_NE(Text.Out.find("compatibility number 2\n"), std::string::npos);
    // The program's own version note carries the same version, revision 0.
    const std::string Version = Text.Out.substr(9, Text.Out.find('\n') - 9);
    // Version skips the nine characters of "Quillmor ". With a first line of "Quillmor 1.2.3" the
    // newline is at 14, and 14 - 9 = 5 characters give "1.2.3".
    EXPECT_NE(Text.Out.find("program version v" + Version + " Build 0\n"), std::string::npos)
        << Text.Out;

    const QmcliResult Flag = QmcliRun()({"--version"});
    EXPECT_EQ(Flag.ExitCode, 0);
    EXPECT_EQ(Flag.Out, "qmcli " + Version + "\n");

    const QmcliResult Json = QmcliRun()({"--json", "version"});
    ASSERT_EQ(Json.ExitCode, 0);
    const nlohmann::json Doc = Json.Json();
    EXPECT_EQ(Doc["compatibility"], 2);
    EXPECT_EQ(Doc["framework"], QmfLibVersion());
    EXPECT_EQ(Doc["transport"], TriLibVersion());
    EXPECT_EQ(Doc["program"], "v" + Doc["version"].get<std::string>() + " Build 0");
    // Ties the two formats together: the version in the document must also occur in the text
    // output.
    EXPECT_NE(Text.Out.find(Doc["version"].get<std::string>()), std::string::npos);
}

} // namespace
