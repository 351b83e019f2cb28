// QmModuleDir over the system file the server kit hands out: the hosts of each module type, and
// every kind of incomplete file with its message, the lists kept as they were.
#include "Tavrin/QmModuleDir.h"
#include "Qmf/QmfResultCodes.h"
#include "SsiFacadeFixture.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

using namespace SsiFacadeTest;
using namespace Tavrin::QuillmorDotNet;

namespace {

// The result the server answers with in the "Refused" case, which the exception must carry as its
// fail code.
constexpr uint32_t FileNotFound = 0x41200001;

// Wraps nodes in the header lines of a system file and its outer braces. Body has to end its own
// last line, because the closing brace follows directly.
std::string SystemText(const std::string& Body)
{
    return "file system;\nversion 1;\nminreadgroup 0;\nminwritegroup 0;\ndataversion 1;\n"
           "license 0;\n{\n" +
           Body + "}\n";
}

// A module's "computer" value is the index in brackets here, not a position: 1 is alpha and 2 is
// beta.
const std::string Computers = "node computers {\n"
                              "  node computer[1] { string Name=\"alpha\"; }\n"
                              "  node computer[2] { string Name=\"beta\"; }\n"
                              "}\n";

using Lists = std::vector<std::vector<std::string>>;

// Puts the ten lists in a fixed order, which the expected values rely on: RZone is at 0, Bsm at 1,
// Core at 2, netSC at 3 and Monitor at 9.
Lists AllLists(const QmModuleDir& Dir)
{
    return {Dir.RZoneHosts(),   Dir.BsmHosts(),        Dir.CoreHosts(),  Dir.netSCHosts(),
            Dir.WebIHosts(),    Dir.EnterpriseHosts(), Dir.BillXHosts(), Dir.EncoderHosts(),
            Dir.GatewayHosts(), Dir.MonitorHosts()};
}

TEST_F(SsiFacade, ModuleDirListsTheHostOfEachModuleByItsType)
{
    // The answer is set up before GetModules asks for it. Of the entries, m[0] puts alpha and zz
    // puts beta in the Core list; had m[2] with its small "core" counted, beta would stand there
    // twice. The monitor goes by "Monitor" in this file, not by the name ModuleTypeConversion
    // gives it.
    Answer(AnswerFile(CfgFromText(
        SystemText(Computers + "node modules {\n"
                               "  node m[0] { string type=\"Core\"; u32 computer=1; }\n"
                               "  node m[1] { string type=\"netSC\"; u32 computer=2; }\n"
                               "  node m[2] { string type=\"core\"; u32 computer=2; }\n"
                               "  node m[3] { string type=\"Monitor\"; u32 computer=1; }\n"
                               "  node m[4] { string type=\"SMTP\"; u32 computer=2; }\n"
                               "  node zz { string type=\"Core\"; u32 computer=2; }\n"
                               "  node m[5] { string type=\"RZone\"; u32 computer=2; }\n"
                               "}\n"))));
    QmModuleDir Dir;
    // Lists(10) is ten empty lists, the state before the first load.
    EXPECT_EQ(AllLists(Dir), Lists(10));
    Dir.GetModules(m_ClientP.get());
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].Fields, "00 system f0");
    // In the node's order (name, then index); "core" is not "Core", SMTP has no list.
    EXPECT_EQ(AllLists(Dir),
              (Lists{{"beta"}, {}, {"alpha", "beta"}, {"beta"}, {}, {}, {}, {}, {}, {"alpha"}}));
}

// A file that cannot be used, with the message and the code of the exception it must raise.
struct BrokenCase
{
    const char* Name;
    // Empty stands for a server that refuses the request, not for a file without content.
    std::string Body;
    const char* Message;
    // Zero where a node or value is simply absent; otherwise the result of the call that failed,
    // such as IncompatibleType for a value of the wrong type.
    int64_t FailCode;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of
    // the raw bytes of the structure.
    friend void PrintTo(const BrokenCase& C, std::ostream* OutP) { *OutP << C.Name; }
};

class ModuleDirBroken : public SsiFacade, public testing::WithParamInterface<BrokenCase>
{
};

// One successful load, then a failing one on the same object: the exception must carry its message
// and code, and the lists must still show the first load.
TEST_P(ModuleDirBroken, RaisesItsMessageAndKeepsTheLists)
{
    const BrokenCase& C = GetParam();
    QmModuleDir Dir;
    // Fills the Bsm list first. Without an entry, lists that were kept could not be told from
    // lists that were emptied.
    Answer(AnswerFile(CfgFromText(SystemText(
        Computers + "node modules { node m { string type=\"Bsm\"; u32 computer=2; } }\n"))));
    Dir.GetModules(m_ClientP.get());
    ASSERT_EQ(Dir.BsmHosts(), std::vector<std::string>{"beta"});

    Answer(C.Body.empty() ? AnswerGeneral(FileNotFound) : AnswerFile(CfgFromText(C.Body)));
    const auto E = QmTest::Raised<GeneralException>([&] { Dir.GetModules(m_ClientP.get()); });
    EXPECT_EQ(E.Message(), C.Message);
    EXPECT_EQ(E.FailCode(), C.FailCode);
    // Beta alone remains: clearing the lists at the start of a load, before the file proved
    // complete, would leave ten empty ones here.
    EXPECT_EQ(AllLists(Dir), (Lists{{}, {"beta"}, {}, {}, {}, {}, {}, {}, {}, {}}));
}

// Each case breaks one thing and leaves what is read before it whole, so the message shows how far
// the load came. In "UnknownComputer", for example, the type and the number read well, but there
// is no computer[7]. The function at the end makes Name part of the test's name, so it must be
// unique and hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleDirBroken,
    testing::Values(
        BrokenCase{"Refused", "", "Cannot acquire root node.", FileNotFound},
        BrokenCase{"NoComputers", SystemText("node modules { }\n"),
                   "Cannot acquire 'computers' node.", 0},
        BrokenCase{"NoModules", SystemText(Computers), "Cannot acquire 'modules' node.", 0},
        BrokenCase{"NoType",
                   SystemText(Computers + "node modules { node m { u32 computer=1; } }\n"),
                   "Cannot acquire 'type' value.", 0},
        BrokenCase{"NoComputerValue",
                   SystemText(Computers + "node modules { node m { string type=\"Core\"; } }\n"),
                   "Cannot acquire 'computer' value.", 0},
        BrokenCase{"ComputerNotANumber",
                   SystemText(Computers + "node modules { node m { string type=\"Core\"; "
                                          "string computer=\"one\"; } }\n"),
                   "Error getting computer value contents. (Error calling ValueNode::get_Int())",
                   QmfRc::IncompatibleType},
        BrokenCase{"UnknownComputer",
                   SystemText(Computers + "node modules { node m { string type=\"Core\"; "
                                          "u32 computer=7; } }\n"),
                   "Cannot acquire 'computer' node.", 0},
        BrokenCase{
            "NoName",
            SystemText("node computers { node computer[1] { u32 Esn=4; } }\n"
                       "node modules { node m { string type=\"Core\"; u32 computer=1; } }\n"),
            "Error getting value 'Name' value from 'computer' node.", 0},
        BrokenCase{
            "NameNotAString",
            SystemText("node computers { node computer[1] { u32 Name=4; } }\n"
                       "node modules { node m { string type=\"Core\"; u32 computer=1; } }\n"),
            "Error getting 'Name' value contents.", QmfRc::IncompatibleType}),
    [](const testing::TestParamInfo<BrokenCase>& I) { return std::string(I.param.Name); });

// Needs neither the fixture nor an answer, because the null client is refused before any request
// is made.
TEST(QmModuleDir, RefusesANullClient)
{
    QmModuleDir Dir;
    QmTest::ExpectArgumentError([&] { Dir.GetModules(nullptr); }, false, "client",
                                "client cannot be null.");
}

} // namespace
