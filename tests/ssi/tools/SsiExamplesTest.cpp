// The example programs ssi-watch and ssi-edit against the simulator in the test's process, run
// as a user runs them: the watcher prints the alarm and file events another client causes, the
// editor stores a value that a later fetch finds, and refusals end with their exit codes.
#if defined(SSI_WATCH_PATH) && defined(SSI_EDIT_PATH)

#include "SsiSimFixture.h"
#include "Tavrin/CfgFile.h"
#include "Tavrin/CfgNode.h"
#include "Tavrin/CfgValue.h"
#include "Tavrin/SsiClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace SsiSim;
using namespace Tavrin::QuillmorDotNet;

namespace {

// A running example: its output (standard output and error) read line by line, its exit code
// at the end.
class CExample
{
public:
    CExample(const char* PathP, std::vector<std::string> Args, const char* PasswordP)
    {
        Args.insert(Args.begin(), PathP);
        std::vector<char*> Argv;
        for (std::string& A : Args)
            Argv.push_back(A.data());
        Argv.push_back(nullptr);
        std::string Password = std::string("QUILLMOR_PASSWORD=") + PasswordP;
        std::vector<char*> Envp{Password.data()};
        for (char** E = environ; *E; ++E)
            if (std::strncmp(*E, "QUILLMOR_", 9) != 0) Envp.push_back(*E);
        Envp.push_back(nullptr);
        int Fds[2];
        if (::pipe2(Fds, O_CLOEXEC) != 0) return;
        m_Pid = ::fork();
        if (m_Pid == 0) {
            ::dup2(Fds[1], 1);
            ::dup2(Fds[1], 2);
            ::execve(PathP, Argv.data(), Envp.data());
            ::_exit(127);
        }
        ::close(Fds[1]);
        m_PipeP = ::fdopen(Fds[0], "r");
    }
    ~CExample()
    {
        Signal(SIGTERM);
        Finish();
    }

    // Lines until one that starts with Start (true) or the end of the output (false).
    bool ReadUntil(const std::string& Start)
    {
        char Buf[512];
        while (m_PipeP && std::fgets(Buf, sizeof Buf, m_PipeP)) {
            m_Output += Buf;
            if (std::string(Buf).compare(0, Start.size(), Start) == 0) return true;
        }
        return false;
    }
    void Signal(int Number)
    {
        if (m_Pid > 0 && m_Exit == -2) ::kill(m_Pid, Number);
    }
    // The exit code once the program has ended (-1 when it did not exit normally).
    int Finish()
    {
        if (m_Exit != -2) return m_Exit;
        ReadUntil("\x01");
        if (m_PipeP) std::fclose(m_PipeP);
        m_PipeP = nullptr;
        int Status = 0;
        m_Exit = m_Pid > 0 && ::waitpid(m_Pid, &Status, 0) == m_Pid && WIFEXITED(Status)
                     ? WEXITSTATUS(Status)
                     : -1;
        return m_Exit;
    }
    const std::string& Output() const { return m_Output; }

private:
    pid_t m_Pid = -1;
    FILE* m_PipeP = nullptr;
    std::string m_Output;
    int m_Exit = -2; // still running
};

class SsiExamples : public SsiSimTest
{
protected:
    std::unique_ptr<SsiClient> Other()
    {
        auto ClientP = std::make_unique<SsiClient>(m_HostP->Address(), "ops", OpsPw,
                                                   ModuleType::System, TransportType::Tcp);
        ClientP->ConnectAndWait(20000);
        return ClientP;
    }
};

TEST_F(SsiExamples, TheWatcherPrintsTheEventsAnotherClientCauses)
{
    CExample Watch(SSI_WATCH_PATH, {"-w", "60", "-s", "1", m_HostP->Address(), "ops"}, OpsPw);
    ASSERT_TRUE(Watch.ReadUntil("watching")) << Watch.Output();
    // The client's figures come every second, from the first second of the watch.
    ASSERT_TRUE(Watch.ReadUntil("statistics {\"State\":\"connected\",\"Connects\":1,"))
        << Watch.Output();
    const auto OtherP = Other();
    OtherP->SetTestAlarm(SsiAlarmLevel::Minor);
    OtherP->LockFile("system");
    OtherP->ReleaseFile("system");
    ASSERT_TRUE(Watch.ReadUntil("file system Released")) << Watch.Output();
    // Ctrl-C ends the watch in order.
    Watch.Signal(SIGINT);
    EXPECT_EQ(Watch.Finish(), 0) << Watch.Output();
    const std::string& Out = Watch.Output();
    EXPECT_NE(Out.find("alarm 0x"), std::string::npos) << Out;
    EXPECT_NE(Out.find(" Minor count 1\n"), std::string::npos) << Out;
    EXPECT_NE(Out.find("file system Locked (data version "), std::string::npos) << Out;
    EXPECT_NE(Out.find("file system Released (data version "), std::string::npos) << Out;
}

TEST_F(SsiExamples, TheEditorStoresAValueAndGivesTheLockBack)
{
    CExample Edit(SSI_EDIT_PATH,
                  {m_HostP->Address(), "ops", "system", "motd", "edited by ssi-edit"}, OpsPw);
    EXPECT_EQ(Edit.Finish(), 0) << Edit.Output();
    EXPECT_NE(Edit.Output().find("stored system with motd=\"edited by ssi-edit\", released"),
              std::string::npos)
        << Edit.Output();
    const auto OtherP = Other();
    const std::unique_ptr<CfgFile> FileP = OtherP->GetFile("system", true); // not locked
    EXPECT_EQ(FileP->Root()->GetValue("motd")->String(), "edited by ssi-edit");
}

TEST_F(SsiExamples, RefusalsEndWithTheirExitCodes)
{
    struct Case
    {
        const char* PathP;
        std::vector<std::string> Arguments;
        const char* PasswordP;
        int Exit;
        std::string Part;
    };
    const std::string Address = m_HostP->Address();
    const auto LockerP = Other();
    LockerP->LockFile("system");
    for (const Case& C : {
             // Locked by another session; a file that does not exist.
             Case{SSI_EDIT_PATH, {Address, "ops", "system", "motd", "x"}, OpsPw, 1, "ssi-edit: "},
             Case{SSI_EDIT_PATH, {Address, "ops", "nosuch", "motd", "x"}, OpsPw, 1, "ssi-edit: "},
             Case{SSI_EDIT_PATH, {Address, "ops", "system", "motd"}, OpsPw, 2, "usage: ssi-edit"},
             Case{SSI_WATCH_PATH,
                  {Address, "ops"},
                  "wrong-Password",
                  3,
                  "login refused by the server"},
             Case{SSI_WATCH_PATH, {"-n", "0", Address, "ops"}, OpsPw, 2, "usage: ssi-watch"},
         }) {
        CExample Run(C.PathP, C.Arguments, C.PasswordP);
        EXPECT_EQ(Run.Finish(), C.Exit) << C.Arguments.back() << "\n" << Run.Output();
        EXPECT_NE(Run.Output().find(C.Part), std::string::npos) << Run.Output();
    }
}

} // namespace

#endif
