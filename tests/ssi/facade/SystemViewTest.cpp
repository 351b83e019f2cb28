// SystemView: an image published from the system, computers and message files, its look-ups,
// the 128-entry limit, the user fields, a subscriber in another process that sees the
// publisher's changes, the owner-only section, views of missing or malformed sections, and
// disposal.
#include "Tavrin/SystemView.h"
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgNode.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/CfgFile.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"
#include "facade/ssi/SystemViewImage.h"
#include "support/FacadeRaised.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>

using namespace Tavrin::QuillmorDotNet;

namespace {

// A view name of this test run's own, so that parallel runs do not meet.
std::string ViewName(const std::string& Base)
{
    // The process id keeps parallel test programs apart and the generator, seeded once per
    // process, keeps apart two calls with the same Base. Each call therefore gives a new name, so
    // a test that opens its view a second time has to keep the string.
    static std::mt19937 Gen(std::random_device{}());
    return Base + "-" + std::to_string(::getpid()) + "-" + std::to_string(Gen());
}

// One computer of the system file, which can yield up to two host entries. {1, true, 10, 11} gives
// a primary entry with ESN 10 and a redundant one with ESN 11, while {2, false, 20, -1} gives a
// primary entry only.
struct ComputerSpec
{
    uint32_t Index;
    bool Master;
    int PrimaryEsn;   // -1: no primary node
    int RedundantEsn; // -1: no redundant node
};

std::unique_ptr<CfgFile> SystemFile(const std::vector<ComputerSpec>& Computers)
{
    auto FileP = std::make_unique<CfgFile>("system");
    CQmfCfgNode* NodeP = FileP->NativeP()->Root()->AddChild("Computers");
    *NodeP->AddChild("printer", 1)->AddValue("Master") = true; // not a computer
    for (const ComputerSpec& C : Computers) {
        // Odd indexes are written as "Computer" and even ones as "computer". The tests expect
        // entries from both, so the view has to match node names without regard to case.
        CQmfCfgNode* ComputerP = NodeP->AddChild(C.Index % 2 ? "Computer" : "computer", C.Index);
        // The value is left out, not set to false, for other computers, so the view must read a
        // missing "Master" as not master.
        if (C.Master) *ComputerP->AddValue("Master") = true;
        if (C.PrimaryEsn >= 0)
            *ComputerP->AddChild("Primary")->AddValue("Esn") = uint32_t(C.PrimaryEsn);
        if (C.RedundantEsn >= 0)
            *ComputerP->AddChild("Redundant")->AddValue("Esn") = uint32_t(C.RedundantEsn);
    }
    return FileP;
}

// The mask is three times the ESN, so an entry's mask shows which node its data was joined from:
// ESN 10 gives 30, 11 gives 33 and 20 gives 60.
std::unique_ptr<CfgFile> ComputersFile(const std::vector<std::pair<uint32_t, std::string>>& Urls)
{
    auto FileP = std::make_unique<CfgFile>("computers");
    for (const auto& [Esn, Url] : Urls) {
        CQmfCfgNode* NodeP = FileP->NativeP()->Root()->AddChild("Computer", Esn);
        *NodeP->AddValue("Url") = Url.c_str();
        *NodeP->AddValue("ModuleMask") = Esn * 3;
    }
    return FileP;
}

// The codes sit on both sides of the signed 32-bit range, to pin down sorting and look-up. Both
// spellings of "Message" count, "Note" must be skipped, and the 200-character text is longer than
// a message record can hold. Code 7 stands under Alarms alone, so that a look-up in the wrong
// group shows.
std::unique_ptr<CfgFile> MessageFile()
{
    auto FileP = std::make_unique<CfgFile>("messages");
    CQmfCfgNode* EnglishP = FileP->NativeP()->Root()->AddChild("English");
    CQmfCfgNode* ErrorsP = EnglishP->AddChild("Errors");
    *ErrorsP->AddValue("Message", 5) = "five";
    *ErrorsP->AddValue("message", 0xFFFFFFFF) = "minus one";
    *ErrorsP->AddValue("Message", 0x80000000) = "lowest";
    *ErrorsP->AddValue("Message", 0x7FFFFFFF) = "highest";
    *ErrorsP->AddValue("Note", 3) = "not a message";
    *ErrorsP->AddValue("Message", 9) = std::string(200, 'x').c_str();
    *EnglishP->AddChild("Alarms")->AddValue("Message", 7) = "seven";
    return FileP;
}

// The three files are destroyed on return while the view lives on, so whatever the tests read
// afterwards was taken over during construction.
std::unique_ptr<SystemView_Pub> Publish(const std::string& Name,
                                        const std::vector<ComputerSpec>& Computers)
{
    auto SystemP = SystemFile(Computers);
    auto ComputersP = ComputersFile(
        {{10, "http://a.example"}, {11, "HTTP://B.example"}, {20, "http://c.example"}});
    auto MessagesP = MessageFile();
    return std::make_unique<SystemView_Pub>(Name, SystemP.get(), ComputersP.get(), MessagesP.get());
}

// Two computers but three host entries, in this order: computer 1 primary (ESN 10), computer 1
// redundant (ESN 11), computer 2 primary (ESN 20).
const std::vector<ComputerSpec> ThreeEntries = {{1, true, 10, 11}, {2, false, 20, -1}};

// Puts all fields of an entry into one string, so that a single comparison checks the whole entry.
// A look-up that finds nothing returns null and reads as "none".
std::string Entry(SystemView::ComputerNode* NodeP)
{
    if (!NodeP) return "none";
    return std::to_string(NodeP->Index()) + " " + std::to_string(NodeP->Esn()) + " " +
           NodeP->Url() + " " + std::to_string(NodeP->ModuleMask()) +
           (NodeP->Primary() ? " primary" : " redundant") + (NodeP->Master() ? " master" : "");
}

TEST(SystemView, PublishedImageAnswersEveryLookUp)
{
    auto ViewP = Publish(ViewName("lookups"), ThreeEntries);
    SystemView& View = *ViewP;
    ASSERT_EQ(View.HostCount(), 3);
    EXPECT_EQ(Entry(View.Host(0).get()), "1 10 http://a.example 30 primary master");
    EXPECT_EQ(Entry(View.Host(1).get()), "1 11 HTTP://B.example 33 redundant master");
    EXPECT_EQ(Entry(View.Host(2).get()), "2 20 http://c.example 60 primary");
    // Index 3 is one past the last entry and -1 lies before the first; both give no entry instead
    // of raising.
    EXPECT_EQ(Entry(View.Host(3).get()), "none");
    EXPECT_EQ(Entry(View.Host(-1).get()), "none");
    EXPECT_EQ(Entry(View.HostByEsn(20).get()), "2 20 http://c.example 60 primary");
    EXPECT_EQ(Entry(View.HostByEsn(12).get()), "none");
    // The URL is compared without regard to case, but the entry returns it in the spelling of the
    // computers file.
    EXPECT_EQ(Entry(View.HostByUrl("http://b.EXAMPLE").get()),
              "1 11 HTTP://B.example 33 redundant master");
    // The argument starts with a stored URL and goes on for 200 more characters, so a comparison
    // that stopped at the stored length would wrongly match.
    EXPECT_EQ(Entry(View.HostByUrl("http://b.example" + std::string(200, 'z')).get()), "none");
    EXPECT_EQ(Entry(View.HostByCompIndex(1, false).get()),
              "1 11 HTTP://B.example 33 redundant master");
    // Computer 2 has no redundant node, and the look-up must not fall back to its primary one.
    EXPECT_EQ(Entry(View.HostByCompIndex(2, false).get()), "none");
    EXPECT_EQ(Entry(View.MasterHost(true).get()), "1 10 http://a.example 30 primary master");
    EXPECT_EQ(Entry(View.MasterHost(false).get()), "1 11 HTTP://B.example 33 redundant master");
    EXPECT_THROW(View.HostByUrl(nullptr), ArgumentNullException);

    // Codes compare as signed 32-bit numbers; the argument is cut to 32 bits.
    EXPECT_EQ(View.ErrorMessage(5), "five");
    EXPECT_EQ(View.ErrorMessage(-1), "minus one");
    EXPECT_EQ(View.ErrorMessage(0xFFFFFFFF), "minus one");
    EXPECT_EQ(View.ErrorMessage(0x80000000), "lowest");
    EXPECT_EQ(View.ErrorMessage(0x7FFFFFFF), "highest");
    // A message record has 128 bytes: 4 for the code and 124 for the text. One of these stays for
    // the terminator, so 123 of the 200 characters are kept.
    EXPECT_EQ(View.ErrorMessage(9), std::string(123, 'x'));
    // Code 3 belongs to "Note" and code 7 to an alarm, so neither is an error message.
    EXPECT_EQ(View.ErrorMessage(3), "Unknown Error");
    EXPECT_EQ(View.ErrorMessage(7), "Unknown Error");
    EXPECT_EQ(View.AlarmMessage(7), "seven");
    EXPECT_EQ(View.AlarmMessage(5), "Unknown Alarm");
}

// Reads the section through plain byte offsets instead of the image's structs. A changed field,
// order or padding then fails here, even if publisher and subscriber still agree with each other.
TEST(SystemView, ImageLayoutIsTheSharedOne)
{
    const std::string Name = ViewName("layout");
    auto ViewP = Publish(Name, ThreeEntries);
    ViewP->SetUserID("ops");
    ViewP->SetUserLevel(SsiUserGroupLevel::UserGroup_Technician2);
    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Open(SystemView::SectionName(Name).c_str());
    ASSERT_TRUE(BufP);
    // Head, 128 host entries, then the six values of the two message groups.
    EXPECT_EQ(BufP->Size(), 16464u + 128u * 7u);
    // The head is 80 bytes and the hosts take 128 * 128, so the messages start at 80 + 16384 =
    // 16464. There is room for seven records, one for each value in the two groups including
    // "Note", while the two counts below add up to six.
    const uint8_t* P = BufP->DataP();
    auto Word = [P](size_t Off) {
        uint32_t V;
        std::memcpy(&V, P + Off, 4);
        return V;
    };
    EXPECT_STREQ(reinterpret_cast<const char*>(P), "ops");
    // The level follows the two user fields of 32 bytes each, hence offset 64.
    EXPECT_EQ(Word(64), 7u);
    // The head holds the alarm count before the error count, although the records themselves come
    // in the opposite order, errors first.
    EXPECT_EQ(Word(68), 1u); // alarm messages
    EXPECT_EQ(Word(72), 5u); // error messages
    EXPECT_EQ(Word(76), 3u);
    // Host entry 2: index, ESN, mask, master, primary, URL.
    EXPECT_EQ(Word(80 + 256), 2u);
    EXPECT_EQ(Word(80 + 256 + 4), 20u);
    EXPECT_EQ(Word(80 + 256 + 8), 60u);
    // The two flags take one byte each, and the URL follows at offset 14 without padding, which
    // leaves it 114 of the entry's 128 bytes.
    EXPECT_EQ(P[80 + 256 + 12], 0);
    EXPECT_EQ(P[80 + 256 + 13], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(P + 80 + 256 + 14), "http://c.example");
    // The errors, highest code first, then the alarm.
    const uint32_t Codes[] = {0x7FFFFFFF, 9, 5, 0xFFFFFFFF, 0x80000000, 7};
    // The order is that of signed numbers: 0xFFFFFFFF is -1 and comes after 5, and 0x80000000 is
    // the lowest of all. An unsigned order would put 0xFFFFFFFF first.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Word(16464 + 128 * i), Codes[i]) << i;
    EXPECT_STREQ(reinterpret_cast<const char*>(P + 16464 + 128 * 5 + 4), "seven");
}

TEST(SystemView, NoMoreThan128HostEntries)
{
    // 1 + 2 * 63 entries, then the primary of the 65th computer is the 128th; its redundant
    // node gets no entry, and no later computer does.
    std::vector<ComputerSpec> Computers = {{0, false, 10, -1}};
    // Computer 0 has only a primary node, which makes the count odd and lets the limit fall
    // between the two nodes of computer 64. The repeated ESNs 20 and 11 are not merged; each node
    // gets an entry of its own.
    for (uint32_t i = 1; i < 100; ++i)
        Computers.push_back({i, false, 20, 11});
    auto ViewP = Publish(ViewName("limit"), Computers);
    ASSERT_EQ(ViewP->HostCount(), 128);
    EXPECT_EQ(Entry(ViewP->Host(126).get()), "63 11 HTTP://B.example 33 redundant");
    EXPECT_EQ(Entry(ViewP->Host(127).get()), "64 20 http://c.example 60 primary");
    EXPECT_EQ(Entry(ViewP->HostByCompIndex(64, false).get()), "none");
}

TEST(SystemView, UserFieldsKeep31Characters)
{
    // With no computers given, the file still holds the "printer" node, so the host count of 0
    // below also shows that this node is passed over.
    auto ViewP = Publish(ViewName("user"), {});
    EXPECT_EQ(ViewP->UserID(), "");
    ViewP->SetUserID(std::string(40, 'u'));
    ViewP->SetUserPW("pw");
    ViewP->SetUserLevel(SsiUserGroupLevel::UserGroup_Root);
    EXPECT_EQ(ViewP->UserID(), std::string(31, 'u'));
    EXPECT_EQ(ViewP->UserPW(), "pw");
    EXPECT_EQ(ViewP->UserLevel(), SsiUserGroupLevel::UserGroup_Root);
    // A shorter value after a longer one must end at its own length and not show the rest of the
    // 31 earlier characters.
    ViewP->SetUserID("short");
    EXPECT_EQ(ViewP->UserID(), "short");
    EXPECT_THROW(ViewP->SetUserPW(nullptr), ArgumentNullException);
    EXPECT_EQ(ViewP->HostCount(), 0);
}

// Reads a line from Fd (the child's answers).
std::string ReadLine(int Fd)
{
    // Ends at a newline, at end of file or on an error. A child that dies early therefore gives a
    // short or empty line that fails the comparison.
    std::string Line;
    char c;
    while (::read(Fd, &c, 1) == 1 && c != '\n')
        Line += c;
    return Line;
}

// A short or failed write is reported as a test failure here, in the parent. The child consumes
// one byte only, so the rest of the line does not matter to it.
void WriteLine(int Fd, const std::string& Line)
{
    const std::string Out = Line + "\n";
    EXPECT_EQ(::write(Fd, Out.data(), Out.size()), ssize_t(Out.size()));
}

// In the child: what a subscriber of Name reads, once now and once more after the parent says.
[[noreturn]] void Subscriber(const std::string& Name, int ToParent, int FromParent)
{
    // Holds either the second reading or the text of an exception, and both go out through the
    // same write at the end. If the view cannot be opened, the parent finds the error text where
    // it expects the first reading.
    std::string Line;
    try {
        SystemView_Sub View(Name);
        // The result of HostByEsn is used without a null check, so the published image must
        // contain ESN 20.
        auto Read = [&] {
            return View.UserID() + "|" + View.UserPW() + "|" + std::to_string(View.HostCount()) +
                   "|" + View.HostByEsn(20)->Url() + "|" + View.ErrorMessage(-1) + "|" +
                   View.AlarmMessage(7);
        };
        const std::string First = Read();
        const std::string FirstOut = First + "\n";
        // The child leaves through _exit on every path, so it runs no destructors or exit handlers
        // of the state copied from the parent. The status tells where it stopped: 3 for the first
        // write, 4 for the wait, 5 for the last write.
        if (::write(ToParent, FirstOut.data(), FirstOut.size()) < 0) ::_exit(3);
        char Go;
        // Blocks until the parent has changed the user, so the second reading cannot come too
        // early. It uses the same View, which shows that changes arrive without opening the
        // section again.
        if (::read(FromParent, &Go, 1) != 1) ::_exit(4);
        Line = Read();
    } catch (const std::exception& E) {
        Line = std::string("error: ") + E.what();
    }
    Line += "\n";
    const bool Sent = ::write(ToParent, Line.data(), Line.size()) == ssize_t(Line.size());
    ::_exit(Sent ? 0 : 5);
}

TEST(SystemView, ASubscriberInAnotherProcessReadsThePublishersImageLive)
{
    const std::string Name = ViewName("shared");
    auto ViewP = Publish(Name, ThreeEntries);
    ViewP->SetUserID("first");
    ViewP->SetUserPW("secret-1");

    // Up carries the child's answers to the parent and Down the parent's signal to the child.
    int Up[2], Down[2];
    ASSERT_EQ(::pipe(Up), 0);
    ASSERT_EQ(::pipe(Down), 0);
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        ::close(Up[0]);
        ::close(Down[1]);
        // Does not return, which keeps the child from running on into the parent's part of the
        // test and from destroying its copy of ViewP, the publisher.
        Subscriber(Name, Up[1], Down[0]);
    }
    ::close(Up[1]);
    ::close(Down[0]);
    // The parent has closed its own copy of the write end, so if the child dies this read meets
    // end of file instead of blocking forever.
    EXPECT_EQ(ReadLine(Up[0]), "first|secret-1|3|http://c.example|minus one|seven");
    // Must come before the signal, since the child reads again as soon as it gets a byte.
    ViewP->SetUserID("second");
    WriteLine(Down[1], "go");
    EXPECT_EQ(ReadLine(Up[0]), "second|secret-1|3|http://c.example|minus one|seven");
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
    ::close(Up[0]);
    ::close(Down[1]);
}

TEST(SystemView, TheSectionIsTheOwnersOnlyAndOutlivesItsPublisherForItsReaders)
{
    const std::string Name = ViewName("owner");
    auto PubP = Publish(Name, ThreeEntries);
    struct stat St;
    // On Linux a named shared memory section appears as a file under /dev/shm, so its permissions
    // can be read with stat. Mode 0600 gives access to the owner alone.
    ASSERT_EQ(::stat(("/dev/shm/" + SystemView::SectionName(Name)).c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0600u);

    SystemView_Sub Sub(Name);
    // Both the view and this entry are taken while the publisher still exists; after the reset no
    // new view can be opened under the name.
    auto NodeP = Sub.Host(2);
    PubP.reset();
    // The name is gone with its publisher; the open view and its entry still read.
    EXPECT_EQ(QmTest::FailCodeOf([&] { SystemView_Sub Late(Name); }), int64_t{QmfRc::FileNotFound});
    EXPECT_EQ(Sub.HostCount(), 3);
    EXPECT_EQ(NodeP->Url(), "http://c.example");
}

TEST(SystemView, APublishedNameCannotBePublishedTwice)
{
    const std::string Name = ViewName("twice");
    auto FirstP = Publish(Name, ThreeEntries);
    // The second publisher asks for an empty image. The count of 3 afterwards shows that the
    // refused attempt left the first image as it was.
    EXPECT_EQ(QmTest::FailCodeOf([&] { Publish(Name, {}); }), int64_t{QmfRc::BufNameInUse});
    EXPECT_EQ(SystemView_Sub(Name).HostCount(), 3);
}

TEST(SystemView, MissingOrTooSmallSectionsAreRefused)
{
    EXPECT_EQ(QmTest::FailCodeOf([] { SystemView_Sub View(ViewName("missing")); }),
              int64_t{QmfRc::FileNotFound});
    const std::string Name = ViewName("small");
    // Sixteen bytes cannot hold the head, so the section exists under the right name but is
    // refused for its format, not as missing.
    TQmfRef<CQmfProcBuf> SmallP = CQmfProcBuf::Create(SystemView::SectionName(Name).c_str(), 16);
    ASSERT_TRUE(SmallP);
    EXPECT_EQ(QmTest::FailCodeOf([&] { SystemView_Sub View(Name); }),
              int64_t{QmfRc::InvalidFormat});
}

TEST(SystemView, CountsAndTextsOfAHostileImageAreBoundedByTheSection)
{
    const std::string Name = ViewName("hostile");
    TQmfRef<CQmfProcBuf> BufP =
        CQmfProcBuf::Create(SystemView::SectionName(Name).c_str(), sizeof(SystemViewHead) + 128);
    ASSERT_TRUE(BufP);
    auto& Head = *reinterpret_cast<SystemViewHead*>(BufP->DataP());
    // Must come before the fields below are set, because it overwrites the whole section. It
    // leaves every text without a terminator, so that only the field sizes can end a read.
    std::memset(BufP->DataP(), 'A', BufP->Size());
    Head.HostCount = 100000;
    Head.ErrorCount = 0xFFFFFFFF;
    Head.AlarmCount = 0xFFFFFFFF;
    // The last entry borders directly on the message record, so a URL read beyond its field would
    // run into the message.
    Head.Hosts[127].Esn = 99;
    auto& Message = *reinterpret_cast<SystemViewMessage*>(BufP->DataP() + sizeof Head);
    Message.Code = 4;

    SystemView_Sub View(Name);
    // The stored count of 100000 is cut to the 128 entries the head has room for.
    EXPECT_EQ(View.HostCount(), 128);
    // Each text ends with its field: 32 bytes for the user, 128 - 14 = 114 for the URL and 128 - 4
    // = 124 for the message.
    EXPECT_EQ(View.UserID(), std::string(32, 'A'));
    EXPECT_EQ(View.HostByEsn(99)->Url(), std::string(114, 'A'));
    EXPECT_EQ(View.ErrorMessage(4), std::string(124, 'A'));
    // The section has room for one message record and the errors, which come first, take it.
    // Nothing is left for alarms, whatever their count says.
    EXPECT_EQ(View.AlarmMessage(4), "Unknown Alarm");
}

TEST(SystemView, DisposedViewsAndEntriesRaiseObjectDisposed)
{
    auto ViewP = Publish(ViewName("dispose"), ThreeEntries);
    auto NodeP = ViewP->Host(0);
    ViewP->Dispose();
    // A second Dispose must do nothing.
    ViewP->Dispose();
    const std::vector<std::function<void()>> Calls = {
        [&] { ViewP->UserID(); },         [&] { ViewP->HostCount(); },
        [&] { ViewP->Host(0); },          [&] { ViewP->HostByUrl("x"); },
        [&] { ViewP->MasterHost(true); }, [&] { ViewP->ErrorMessage(5); },
        [&] { ViewP->SetUserID("x"); },   [&] { ViewP->SetUserLevel({}); },
    };
    for (size_t i = 0; i < Calls.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        // The exception names the publishing class even for calls that a subscriber has too, such
        // as HostCount.
        EXPECT_EQ(QmTest::Raised<ObjectDisposedException>(Calls[i]).ObjectName(),
                  "Tavrin.QuillmorDotNet.SystemView_Pub");
    }
    // The entry holds the section of its own.
    EXPECT_EQ(NodeP->Esn(), 10);
    NodeP->Dispose();
    EXPECT_EQ(QmTest::Raised<ObjectDisposedException>([&] { NodeP->Url(); }).ObjectName(),
              "Tavrin.QuillmorDotNet.SystemView.ComputerNode");
}

// Each case has exactly one null argument, so the error can come from that one alone, and both the
// parameter name and the message built from it are checked.
TEST(SystemView, PublisherRefusesNullArguments)
{
    auto SystemP = SystemFile({});
    auto ComputersP = ComputersFile({});
    auto MessagesP = MessageFile();
    struct Case
    {
        const char* Name;
        CfgFile* System;
        CfgFile* Computers;
        CfgFile* Messages;
        const char* Param;
    };
    for (const Case& C : {Case{nullptr, SystemP.get(), ComputersP.get(), MessagesP.get(), "Name"},
                          Case{"n", nullptr, ComputersP.get(), MessagesP.get(), "SystemFile"},
                          Case{"n", SystemP.get(), nullptr, MessagesP.get(), "ComputersFile"},
                          Case{"n", SystemP.get(), ComputersP.get(), nullptr, "MessageFile"}}) {
        QmTest::ExpectArgumentError(
            [&] { SystemView_Pub View(C.Name, C.System, C.Computers, C.Messages); }, false, C.Param,
            std::string(C.Param) + " cannot be null.");
    }
    EXPECT_THROW(SystemView_Sub View(nullptr), ArgumentNullException);
}

} // namespace
