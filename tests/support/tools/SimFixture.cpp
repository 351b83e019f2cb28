// The in-process simulator fixture: the framework, the simulator and its lines.
#include "support/tools/SimFixture.h"

#include "Tavrin/QuillmorFramework.h"

using namespace Tavrin::QuillmorDotNet;

namespace QmTest {

// Brings the framework up before the simulator host and takes them down in the reverse order, so
// the host is gone before the framework stops. Restart replaces the host alone; the lines printed
// before and after it gather in one list under m_Lock.
void SimTestBase::SetUp()
{
    QmfStartAce(0, 0, false);
    ASSERT_EQ(QuillmorFramework::StartFramework(), 0);
    StartHost();
}

void SimTestBase::StartHost()
{
    SimHostSettings Settings;
    Settings.Address = "auto";
    Settings.DataDir = DataDir();
    Settings.Accounts.Add("ops", OpsPw);
    Settings.Accounts.Add("agent", AgentPw, 2);
    Settings.Accounts.Add("pw", PwPw);
    Settings.Print = [this](const std::string& Line) {
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_Lines.push_back(Line);
    };
    m_HostP = std::make_unique<CSimHost>(std::move(Settings));
}

void SimTestBase::TearDown()
{
    m_HostP.reset();
    EXPECT_EQ(QuillmorFramework::StopFramework(), 0);
    QmfStopAce();
}

void SimTestBase::Restart()
{
    // The old host goes first: StartHost builds the new one before assigning it, so both would
    // otherwise exist on one data directory.
    m_HostP.reset();
    StartHost();
}

std::vector<std::string> SimTestBase::Lines() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Lines;
}

} // namespace QmTest
