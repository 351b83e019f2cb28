// qmsim's fault file: faults read by name or number, with their interface, action, count and
// chance, and every malformed fault refused with its file, line and reason.
#include "qmsim/SimFaults.h"
#include "support/FacadeRaised.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::string WriteFaults(const TempDir& Dir, const std::string& Faults)
{
    const std::string Path = Dir.File("faults.cfg");
    std::ofstream(Path) << "file faults; version 1; license 0; dataversion 0; minreadgroup 0; "
                           "minwritegroup 0;\n{\n"
                        << Faults << "}\n";
    return Path;
}

// The list has to keep the order of the file, as the checks go by position: Faults[0] is node
// fault[1].
TEST(SimFaults, FaultsAreReadByNameOrNumberInTheirOrder)
{
    TempDir Dir;
    const std::vector<KitFault> Faults = SimReadFaults(WriteFaults(
        Dir, " node fault[1] { string interface=\"ssi\"; string pdu=\"SysFile_Get\"; "
             "string action=\"answer\"; u32 code=0x41200000; u32 count=1; }\n"
             " node fault[2] { string pdu=\"0x0022\"; string action=\"delay\"; u32 ms=1500; }\n"
             " node fault[3] { string pdu=\"SystemPause\"; string action=\"cut\"; "
             "string when=\"mid-frame\"; }\n"
             " node fault[4] { string pdu=\"sysfile_put\"; string action=\"cut\"; "
             "string when=\"after\"; u32 count=2; }\n"
             " node fault[5] { string pdu=\"3\"; string action=\"drop\"; }\n"
             " node fault[6] { string pdu=\"7\"; string action=\"cut\"; u32 bytes=2; }\n"
             " node fault[7] { string pdu=\"Alarm_Get\"; string action=\"malformed\"; "
             "binary data=00 ff 41; }\n"
             " node fault[8] { string pdu=\"7\"; string action=\"cut\"; string when=\"mid-frame\"; "
             "string bytes=\"Random\"; u32 percent=5; }\n"
             " node fault[9] { string interface=\"cmi\"; string action=\"refuse\"; "
             "u32 code=0x41100203; u32 percent=2; }\n"));
    struct Expected
    {
        // An empty string stands for a fault that names no interface and whose PDU was given by
        // number.
        const char* Interface;
        uint32_t PduID;
        KitFaultAction Action;
        // KitFault::Always is expected wherever the fault gives no count.
        uint32_t Count;
    };
    // A PDU name also settles the interface: "SystemPause" gives ssi and 0x22, while the number
    // "0x0022" gives 0x22 and leaves the interface empty. Names match whatever their case, as
    // "sysfile_put" shows, and numbers may be decimal or hexadecimal. A cut without a when becomes
    // CutBefore. The refuse fault has no pdu and gets KitFault::Login in its place.
    const std::vector<Expected> Want = {
        {"ssi", 0x00, KitFaultAction::Answer, 1},
        {"", 0x22, KitFaultAction::Delay, KitFault::Always},
        {"ssi", 0x22, KitFaultAction::CutMidFrame, KitFault::Always},
        {"ssi", 0x01, KitFaultAction::CutAfter, 2},
        {"", 0x03, KitFaultAction::Drop, KitFault::Always},
        {"", 0x07, KitFaultAction::CutBefore, KitFault::Always},
        {"ssi", 0x0A, KitFaultAction::Malformed, KitFault::Always},
        {"", 0x07, KitFaultAction::CutMidFrame, KitFault::Always},
        {"cmi", KitFault::Login, KitFaultAction::Refuse, KitFault::Always},
    };
    // This has to be an ASSERT: the checks below index up to Faults[8] and would run past the end
    // of a shorter list.
    ASSERT_EQ(Faults.size(), Want.size());
    for (size_t i = 0; i < Want.size(); ++i) {
        EXPECT_EQ(Faults[i].Interface, Want[i].Interface) << i;
        EXPECT_EQ(Faults[i].PduID, Want[i].PduID) << i;
        EXPECT_EQ(Faults[i].Action, Want[i].Action) << i;
        EXPECT_EQ(Faults[i].Count, Want[i].Count) << i;
    }
    // From here on the values that belong to particular actions are checked, each on a fault that
    // sets it or leaves it to its default.
    EXPECT_EQ(Faults[0].Code, 0x41200000u);
    EXPECT_EQ(Faults[1].Ms, 1500u);
    // The mid-frame cut of fault[3] gives no bytes, so it gets the default.
    EXPECT_EQ(Faults[2].Bytes, KitFault::DefaultCutBytes);
    EXPECT_EQ(Faults[5].Bytes, 2u);
    // The spaces between the hex pairs are not part of the data: "00 ff 41" is three bytes, and
    // the leading zero byte is kept.
    EXPECT_EQ(Faults[6].Raw, (std::vector<uint8_t>{0x00, 0xFF, 0x41}));
    // A fault without a percent gets 100.
    EXPECT_EQ(Faults[6].Percent, 100u);
    // The text "Random" in place of a number gives AnyByte; the capital letter makes no
    // difference.
    EXPECT_EQ(Faults[7].Bytes, KitFault::AnyByte);
    EXPECT_EQ(Faults[7].Percent, 5u);
    EXPECT_EQ(Faults[8].Code, 0x41100203u);
    EXPECT_EQ(Faults[8].Percent, 2u);
}

TEST(SimFaults, AMalformedFaultIsRefusedWithItsLineAndReason)
{
    struct Case
    {
        std::string Fault;
        std::string Message;
    };
    // A drop is complete with just a pdu, so in the cases that use it the only thing wrong is the
    // part written around it. The trailing space lets another value follow directly.
    const std::string Drop = "string action=\"drop\"; ";
    // Limits are tried from just outside: percent 0 and 101 around the range 1 to 100, and pdu
    // 0x10000, one above the largest 16-bit number. "3x" isn't wholly a number, so it is looked up
    // as a name and reported as an unknown one. The delay case puts ms on a second line and
    // expects ":4:", which shows that a bad value is reported at its own line and not at the line
    // of its node. A misspelt value or node name is refused, not skipped.
    for (const Case& C : std::vector<Case>{
             {"node fault[1] { " + Drop + "}", ":3: a fault needs a string pdu"},
             {"node fault[1] { u32 pdu=3; " + Drop + "}", ":3: pdu is a string"},
             {"node fault[1] { string interface=\"xyz\"; string pdu=\"3\"; " + Drop + "}",
              ":3: no interface 'xyz' (served: bdi, cmi, dpi, sdi, sqi, ssi)"},
             {"node fault[1] { string pdu=\"Nope\"; " + Drop + "}",
              ":3: no PDU 'Nope' in the table of any interface"},
             {"node fault[1] { string interface=\"sqi\"; string pdu=\"SysFile_Get\"; " + Drop + "}",
              ":3: no PDU 'SysFile_Get' in the table of sqi"},
             {"node fault[1] { string pdu=\"0x10000\"; " + Drop + "}",
              ":3: pdu 0x10000 is not a PDU identifier"},
             {"node fault[1] { string pdu=\"3x\"; " + Drop + "}",
              ":3: no PDU '3x' in the table of any interface"},
             {"node fault[1] { string pdu=\"3\"; string action=\"explode\"; }",
              ":3: action is answer, drop, delay, cut, malformed or refuse"},
             {"node fault[1] { string pdu=\"3\"; string action=\"refuse\"; u32 code=1; }",
              ":3: refuse applies to logins, not to a pdu"},
             {"node fault[1] { string action=\"refuse\"; }", ":3: refuse needs a u32 code"},
             {"node fault[1] { string pdu=\"3\"; string action=\"cut\"; string bytes=\"half\"; }",
              ":3: bytes is a u32 or \"random\""},
             {"node fault[1] { string pdu=\"3\"; " + Drop + "u32 percent=0; }",
              ":3: percent is 1 to 100"},
             {"node fault[1] { string pdu=\"3\"; " + Drop + "u32 percent=101; }",
              ":3: percent is 1 to 100"},
             {"node fault[1] { string pdu=\"3\"; string action=\"answer\"; }",
              ":3: answer needs a u32 code"},
             {"node fault[1] { string pdu=\"3\"; string action=\"delay\";\n string ms=\"5\"; }",
              ":4: ms is a u32"},
             {"node fault[1] { string pdu=\"3\"; string action=\"cut\"; string when=\"side\"; }",
              ":3: when is before, after or mid-frame"},
             {"node fault[1] { string pdu=\"3\"; string action=\"cut\"; u32 bytes=0; }",
              ":3: bytes is at least 1"},
             {"node fault[1] { string pdu=\"3\"; string action=\"malformed\"; }",
              ":3: malformed needs a binary data of 1 to 256 bytes"},
             {"node fault[1] { string pdu=\"3\"; " + Drop + "u32 count=0; }",
              ":3: count is at least 1"},
             {"node fault[1] { string pdu=\"3\"; " + Drop + "u32 cnt=2; }",
              ":3: a fault has no value 'cnt'"},
             {"node fualt[1] { string pdu=\"3\"; " + Drop + "}",
              ":3: faults are nodes 'fault', not 'fualt'"},
             {"node fault[1] { string pdu \"3\"; }", ":3: Expected '='"}}) {
        // A new directory for each case keeps its file apart from those of the others.
        TempDir Dir;
        // The added newline puts the closing brace that WriteFaults appends on a line of its own.
        const std::string Path = WriteFaults(Dir, C.Fault + "\n");
        // The text is copied into a string within the same expression, because the pointer from
        // what() is good only as long as the exception object lives.
        const std::string Text =
            QmTest::Raised<std::runtime_error>([&] { SimReadFaults(Path); }).what();
        // The whole message is compared, so extra text before or after the reason fails the case
        // too.
        EXPECT_EQ(Text, Path + C.Message) << C.Fault;
    }
}

} // namespace
