// The messaging service's own files: a device table or a schedule that is not sound is refused
// with its line and the reason, before the simulator serves.
#include "qmsim/services/cmi/CSimCmiDeviceFile.h"
#include "qmsim/services/cmi/CSimCmiSchedule.h"
#include "support/FacadeRaised.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::string Write(const TempDir& Dir, const std::string& Name, const std::string& Body)
{
    const std::string Path = Dir.File(Name);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the path is returned.
    std::ofstream(Path) << "file x; version 1; license 0; dataversion 0; minreadgroup 0; "
                           "minwritegroup 0;\n{\n"
                        << Body << "\n}\n";
    return Path;
}

// One unsound file: the lines between its braces, and the refusal expected after the file's path.
struct Case
{
    std::string Body;
    std::string Message;
};

TEST(CmiServiceFiles, ADeviceTableThatIsNotSoundIsRefusedWithItsLineAndReason)
{
    const std::string Alice = "node device[1] { u32 address=1001; string alias[1]=\"alice\"; }\n";
    // Each body breaks one rule, mostly just past its limit: 64 bytes of alias where 63 fit, 16 of
    // mcr where 15 fit, 65536 for sif. "ALICE" clashes with "alice", so aliases are compared
    // without regard to case, and across devices and services alike. The last body is not even
    // valid syntax, and its refusal has the same form.
    for (const Case& C : std::vector<Case>{
             {"node device[1] { string alias[1]=\"a\"; }", ":3: device needs a u32 address"},
             {"node device[1] { u32 address=0; }", ":3: address is at least 1"},
             {Alice + "node group[1] { u32 address=1001; }",
              ":4: address 1001 is in the file already"},
             {Alice + "node service[1] { u32 address=2; string alias[1]=\"ALICE\"; }",
              ":4: alias 'ALICE' is in the file already"},
             {"node device[1] { u32 address=1; string alias[2]=\"b\"; }",
              ":3: alias[2]: the list counts from 1 without gaps"},
             {"node device[1] { u32 address=1; string alias[1]=\"" + std::string(64, 'a') + "\"; }",
              ":3: alias has at most 63 bytes"},
             {"node device[1] { u32 address=1; string type=\"robot\"; }",
              ":3: type is \"twoway\" or \"pager\""},
             {"node device[1] { u32 address=1; double latitude=1; }",
              ":3: a location has both latitude and longitude"},
             {"node device[1] { u32 address=1; double latitude=91; double longitude=0; }",
              ":3: latitude is -90 to 90, longitude -180 to 180"},
             {"node device[1] { u32 address=1; u32 sif=65536; }", ":3: sif is 0 to 65535"},
             {"node device[1] { u32 address=1; string mcr[1]=\"sixteen bytes!!!\"; }",
              ":3: mcr has at most 15 bytes"},
             {"node device[1] { u32 address=1; node servicelevel { u32 zone=70000; } }",
              ":3: zone is 0 to 65535"},
             {"node device[1] { u32 address=1; string colour=\"red\"; }",
              ":3: a device has no value 'colour'"},
             {"node service[1] { u32 address=2; string type=\"pager\"; }",
              ":3: a service has no value 'type'"},
             {"node group[1] { u32 address=5; u32 member[1]=6; }",
              ":3: member 6 is no device of the file"},
             {"node gadget[1] { u32 address=5; }", ":3: the file has no node 'gadget'"},
             {"node device[1] { u32 address 5; }", ":3: Expected '='"},
         }) {
        // A new directory for each case, so no file of an earlier one can be read by mistake.
        TempDir Dir;
        const std::string Path = Write(Dir, "devices.cfg", C.Body);
        std::vector<std::string> Notes;
        // The constructor itself must throw, so an unsound file never yields a table. The message
        // is copied into a string before the exception is gone.
        const std::string Text =
            QmTest::Raised<std::runtime_error>([&] { CSimCmiDeviceFile(Path, &Notes); }).what();
        // The whole text is compared, so path, line and reason must all be right.
        EXPECT_EQ(Text, Path + C.Message) << C.Body;
    }
}

TEST(CmiServiceFiles, AScheduleThatIsNotSoundIsRefusedWithItsLineAndReason)
{
    // The limits are tried one past the end: 101 percent, and 86400001 ms, where 86400000 is one
    // day. "longmsg" is refused just as the made-up "lunch" is, and "code" is refused for a read
    // because each kind has its own set of values.
    for (const Case& C : std::vector<Case>{
             {"node lunch { u32 percent=1; }", ":3: no scheduled kind 'lunch'"},
             {"node longmsg { u32 percent=1; }", ":3: no scheduled kind 'longmsg'"},
             {"node read { u32 percent=101; }", ":3: percent is 0 to 100"},
             {"node read { u32 ms=86400001; }", ":3: ms is 0 to 86400000"},
             {"node read { string status=\"Sleepy\"; }",
              ":3: status is a u32 or one of Read, ReadPrivate, RetranReq, WrongPW, "
              "InvalidOpCode, InvalidParam, InvalidReq, NoOtap"},
             {"node read { u32 code=1; }", ":3: a read has no value 'code'"},
             {"u32 percent=5;", ":3: the schedule's rows are nodes"},
         }) {
        TempDir Dir;
        const std::string Path = Write(Dir, "schedule.cfg", C.Body);
        std::vector<std::string> Notes;
        // As with the device table, the refusal comes from the constructor, before there is a
        // schedule to use.
        const std::string Text =
            QmTest::Raised<std::runtime_error>([&] { CSimCmiSchedule(Path, &Notes); }).what();
        EXPECT_EQ(Text, Path + C.Message) << C.Body;
    }
}

} // namespace
