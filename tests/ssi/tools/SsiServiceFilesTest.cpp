// The simulator's system status service, driven by the native client: system files with their
// data versions and identifiers, locks between sessions, file events to every watching session,
// and names and images from a client that the service refuses.
#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfGenericPdu.h"
#include "SsiSimFixture.h"
#include "ZerER/TriStart.h"
#include "qmsim/services/ssi/CSimSysFiles.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace SsiSim;

namespace {

const std::string Note = "file note; version 1; license 0; dataversion 0; minreadgroup 0; "
                         "minwritegroup 0; { string text = \"first\"; }";

uint32_t DataVersionOf(CSsiClient& Client, const char* NameP)
{
    TQmfRef<CQmfCfgFile> FileP;
    const uint32_t Result = Client.SysFile_Get(NameP, false, &FileP);
    return Result == 0 ? FileP->GetDataVersion() : 0xFFFFFFFF;
}

std::vector<std::string> FileEvents(const CRecordingClient& Client)
{
    std::vector<std::string> Out;
    for (const SsiSim::Event& E : Client.Of(SsiSim::Event::File))
        Out.push_back(E.Name + " a" + std::to_string(E.Action) + " v" + std::to_string(E.Version));
    return Out;
}

using SsiServiceFiles = SsiSimTest;

TEST_F(SsiServiceFiles, FilesAreKeptWithRisingDataVersionsAndStableIdentifiers)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);

    // The simulator describes itself in "system", as module directories read it.
    TQmfRef<CQmfCfgFile> SystemP;
    ASSERT_EQ(ClientP->SysFile_Get("system", false, &SystemP), 0u);
    EXPECT_STREQ(SystemP->GetNameP(), "system");
    CQmfCfgNode* ComputerP = SystemP->Root()->GetChild("computers")->GetChild("computer", 1);
    ASSERT_NE(ComputerP, nullptr);
    const char* HostP = nullptr;
    ASSERT_EQ(ComputerP->GetValue("Name")->Get(&HostP), 0u);
    EXPECT_EQ(HostP, m_HostP->Address());
    EXPECT_EQ(SystemP->Root()->GetChild("modules")->ChildCount(), 13u);

    // A new file gets the version it carries plus one; each put of the current file one more.
    TQmfRef<CQmfCfgFile> NoteP = CfgFromText(Note);
    ASSERT_EQ(ClientP->SysFile_Put(NoteP, false), 0u);
    EXPECT_EQ(DataVersionOf(*ClientP, "note"), 1u);
    TQmfRef<CQmfCfgFile> CopyP;
    ASSERT_EQ(ClientP->SysFile_Get("note", false, &CopyP), 0u);
    *CopyP->Root()->AddValue("text") = "second";
    ASSERT_EQ(ClientP->SysFile_Put(CopyP, false), 0u);
    TQmfRef<CQmfCfgFile> ReadP;
    ASSERT_EQ(ClientP->SysFile_Get("note", false, &ReadP), 0u);
    EXPECT_EQ(ReadP->GetDataVersion(), 2u);
    EXPECT_EQ(RootString(*ReadP, "text"), "second");
    // An edit of a version that is no longer current is refused, and changes nothing.
    *NoteP->Root()->AddValue("text") = "stale";
    EXPECT_EQ(ClientP->SysFile_Put(NoteP, false), SsiRc::InterlockFail);
    ASSERT_EQ(ClientP->SysFile_Get("note", false, &ReadP), 0u);
    EXPECT_EQ(RootString(*ReadP, "text"), "second");

    // The identifier names the file, also as its path; a file made again gets a new one.
    uint32_t Uid = 0, Again = 0, SystemUid = 0;
    ASSERT_EQ(ClientP->SysFile_Uid("note", &Uid), 0u);
    ASSERT_EQ(ClientP->SysFile_Uid("note", &Again), 0u);
    ASSERT_EQ(ClientP->SysFile_Uid("system", &SystemUid), 0u);
    EXPECT_EQ(Uid, Again);
    EXPECT_NE(Uid, SystemUid);
    EXPECT_NE(Uid, 0u);
    char Path[SsiUidNameSize];
    ASSERT_EQ(ClientP->SysFile_Get(Ssi_UidName(Path, Uid, sizeof Path), false, &ReadP), 0u);
    EXPECT_EQ(RootString(*ReadP, "text"), "second");
    ASSERT_EQ(ClientP->SysFile_Del("note"), 0u);
    EXPECT_EQ(ClientP->SysFile_Get("note", false, &ReadP), SsiRc::FileNotFound);
    EXPECT_EQ(ClientP->SysFile_Get(Path, false, &ReadP), SsiRc::FileNotFound);
    EXPECT_EQ(ClientP->SysFile_Uid("note", &Again), SsiRc::FileNotFound);
    EXPECT_EQ(ClientP->SysFile_Del("note"), SsiRc::FileNotFound);
    ASSERT_EQ(ClientP->SysFile_Put(CfgFromText(Note), false), 0u);
    ASSERT_EQ(ClientP->SysFile_Uid("note", &Again), 0u);
    EXPECT_GT(Again, Uid);

    // Identifiers survive a restart of the simulator.
    Restart();
    auto LaterP = Connect();
    ASSERT_TRUE(LaterP);
    uint32_t Later = 0;
    ASSERT_EQ(LaterP->SysFile_Uid("note", &Later), 0u);
    EXPECT_EQ(Later, Again);
    EXPECT_EQ(DataVersionOf(*LaterP, "note"), 1u);
}

TEST_F(SsiServiceFiles, ALockBelongsToOneSessionUntilReleasedOrTheSessionEnds)
{
    auto HolderP = Connect();
    auto OtherP = Connect();
    ASSERT_TRUE(HolderP && OtherP);
    ASSERT_EQ(OtherP->SysFile_Monitor(true), 0u);
    TQmfRef<CQmfCfgFile> FileP;
    ASSERT_EQ(HolderP->SysFile_Get("computers", true, &FileP), 0u);
    EXPECT_EQ(HolderP->SysFile_Lok("computers"), 0u) << "locking again";

    TQmfRef<CQmfCfgFile> ReadP;
    EXPECT_EQ(OtherP->SysFile_Lok("computers"), SsiRc::FileLocked);
    EXPECT_EQ(OtherP->SysFile_Get("computers", true, &ReadP), SsiRc::FileLocked);
    EXPECT_EQ(OtherP->SysFile_Put(FileP, false), SsiRc::FileLocked);
    EXPECT_EQ(OtherP->SysFile_Rel("computers"), SsiRc::FileLocked);
    EXPECT_EQ(OtherP->SysFile_Del("computers"), SsiRc::FileLocked);
    EXPECT_EQ(OtherP->SysFile_Get("computers", false, &ReadP), 0u) << "reading is free";

    // The holder writes and keeps the lock, then writes and releases it.
    ASSERT_EQ(HolderP->SysFile_Put(FileP, false), 0u);
    EXPECT_EQ(OtherP->SysFile_Lok("computers"), SsiRc::FileLocked);
    ASSERT_EQ(HolderP->SysFile_Get("computers", false, &FileP), 0u);
    ASSERT_EQ(HolderP->SysFile_Put(FileP, true), 0u);
    EXPECT_EQ(HolderP->SysFile_Rel("computers"), SsiRc::FileNotLocked);
    ASSERT_EQ(OtherP->SysFile_Lok("computers"), 0u);
    ASSERT_EQ(OtherP->SysFile_Rel("computers"), 0u);

    // A session that ends gives its locks back, and the watchers are told.
    ASSERT_EQ(HolderP->SysFile_Lok("system"), 0u);
    EXPECT_EQ(OtherP->SysFile_Lok("system"), SsiRc::FileLocked);
    OtherP->ClearEvents();
    HolderP->Disconnect();
    ASSERT_TRUE(OtherP->WaitEvents(SsiSim::Event::File, 1));
    EXPECT_EQ(FileEvents(*OtherP), std::vector<std::string>{"system a3 v1"});
    EXPECT_EQ(OtherP->SysFile_Lok("system"), 0u);
}

TEST_F(SsiServiceFiles, EveryWatchingSessionGetsTheEventsOfEveryChange)
{
    auto FirstP = Connect();
    auto SecondP = Connect("agent", AgentPw);
    auto WriterP = Connect();
    ASSERT_TRUE(FirstP && SecondP && WriterP);
    // Watching starts with the files as they are.
    ASSERT_EQ(FirstP->SysFile_Monitor(true), 0u);
    ASSERT_TRUE(FirstP->WaitEvents(SsiSim::Event::File, 3));
    EXPECT_EQ(FileEvents(*FirstP),
              (std::vector<std::string>{"computers a5 v1", "status a5 v1", "system a5 v1"}));
    ASSERT_EQ(SecondP->SysFile_Monitor(true), 0u);
    ASSERT_TRUE(SecondP->WaitEvents(SsiSim::Event::File, 3));
    FirstP->ClearEvents();
    SecondP->ClearEvents();

    ASSERT_EQ(WriterP->SysFile_Put(CfgFromText(Note), false), 0u);
    ASSERT_EQ(WriterP->SysFile_Lok("note"), 0u);
    TQmfRef<CQmfCfgFile> FileP;
    ASSERT_EQ(WriterP->SysFile_Get("note", false, &FileP), 0u);
    ASSERT_EQ(WriterP->SysFile_Put(FileP, true), 0u);
    ASSERT_EQ(WriterP->SysFile_Del("note"), 0u);
    const std::vector<std::string> Expected = {"note a1 v1", "note a2 v1", "note a4 v2",
                                               "note a3 v2", "note a0 v2"};
    for (CRecordingClient* WatcherP : {FirstP.Get(), SecondP.Get()}) {
        ASSERT_TRUE(WatcherP->WaitEvents(SsiSim::Event::File, Expected.size()));
        EXPECT_EQ(FileEvents(*WatcherP), Expected);
    }
    EXPECT_TRUE(WriterP->Events().empty()) << "the writer does not watch";

    // A session that stops watching hears nothing more; the other one does.
    ASSERT_EQ(SecondP->SysFile_Monitor(false), 0u);
    SecondP->ClearEvents();
    FirstP->ClearEvents();
    ASSERT_EQ(WriterP->SysFile_Put(CfgFromText(Note), false), 0u);
    ASSERT_TRUE(FirstP->WaitEvents(SsiSim::Event::File, 1));
    // Whatever was sent to the second session came before the answer to this request.
    ASSERT_EQ(SecondP->SysFile_Lok("note"), 0u);
    ASSERT_TRUE(FirstP->WaitEvents(SsiSim::Event::File, 2));
    EXPECT_TRUE(SecondP->Events().empty());
}

TEST_F(SsiServiceFiles, UserGroupsBelowAFilesGroupsMayNotReadOrWriteIt)
{
    auto OpsP = Connect();
    auto AgentP = Connect("agent", AgentPw);
    ASSERT_TRUE(OpsP && AgentP);
    ASSERT_EQ(OpsP->SysFile_Put(CfgFromText("file guarded; version 1; license 0; dataversion 0; "
                                            "minreadgroup 2; minwritegroup 9; { }"),
                                false),
              0u);
    ASSERT_EQ(OpsP->SysFile_Put(CfgFromText("file secret; version 1; license 0; dataversion 0; "
                                            "minreadgroup 9; minwritegroup 9; { }"),
                                false),
              0u);
    TQmfRef<CQmfCfgFile> FileP;
    ASSERT_EQ(AgentP->SysFile_Get("guarded", false, &FileP), 0u);
    EXPECT_EQ(AgentP->SysFile_Put(FileP, false), SsiRc::AccessDenied);
    EXPECT_EQ(AgentP->SysFile_Lok("guarded"), SsiRc::AccessDenied);
    EXPECT_EQ(AgentP->SysFile_Get("guarded", true, &FileP), SsiRc::AccessDenied);
    EXPECT_EQ(AgentP->SysFile_Del("guarded"), SsiRc::AccessDenied);
    EXPECT_EQ(AgentP->SysFile_Get("secret", false, &FileP), SsiRc::AccessDenied);
    EXPECT_EQ(OpsP->SysFile_Del("guarded"), 0u);
}

TEST_F(SsiServiceFiles, NamesAndImagesThatAreNoSystemFileAreRefused)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    TQmfRef<CQmfCfgFile> FileP;
    struct Case
    {
        const char* Name;
        uint32_t Code;
    };
    const std::string Longest(62, 'n');
    for (const Case& C :
         {Case{"", SsiRc::InvalidName}, Case{"../accounts", SsiRc::InvalidName},
          Case{"/etc/passwd", SsiRc::InvalidName}, Case{"a b", SsiRc::InvalidName},
          Case{"sysfiles/uids", SsiRc::InvalidName}, Case{"uids.cfg", SsiRc::InvalidName},
          Case{"qmsim.log", SsiRc::InvalidName}, Case{"\x01\x7f", SsiRc::InvalidName},
          Case{"/quillmor/sysfile/file_7FFFFFFF", SsiRc::FileNotFound},
          Case{"/quillmor/sysfile/file_xyz", SsiRc::InvalidName},
          Case{Longest.c_str(), SsiRc::FileNotFound}}) {
        EXPECT_EQ(ClientP->SysFile_Get(C.Name, false, &FileP), C.Code) << C.Name;
        EXPECT_EQ(ClientP->SysFile_Lok(C.Name), C.Code) << C.Name;
        EXPECT_EQ(ClientP->SysFile_Del(C.Name), C.Code) << C.Name;
    }
    // The status file is the system's own.
    ASSERT_EQ(ClientP->SysFile_Get("status", false, &FileP), 0u);
    EXPECT_EQ(ClientP->SysFile_Put(FileP, false), SsiRc::AccessDenied);
    EXPECT_EQ(ClientP->SysFile_Lok("status"), SsiRc::AccessDenied);
    EXPECT_EQ(ClientP->SysFile_Del("status"), SsiRc::AccessDenied);

    // Images: garbage, a file without a name or with one that cannot be a system file's.
    EXPECT_EQ(PutImage(*ClientP, {1, 2, 3, 4, 5, 6, 7, 8}, false), SsiRc::SysFileInvalid);
    TQmfRef<CQmfCfgFile> NamelessP(new CQmfCfgFile(nullptr, 0, 1, 0));
    EXPECT_EQ(ClientP->SysFile_Put(NamelessP, false), SsiRc::InvalidName);
    TQmfRef<CQmfCfgFile> LongP(new CQmfCfgFile(std::string(63, 'x').c_str(), 0, 1, 0));
    EXPECT_EQ(ClientP->SysFile_Put(LongP, false), SsiRc::InvalidName);
    TQmfRef<CQmfProcBuf> ImageP;
    CfgFromText(Note)->Encode(&ImageP);
    std::vector<uint8_t> Cut(ImageP->DataP(), ImageP->DataP() + ImageP->Used() - 3);
    EXPECT_EQ(PutImage(*ClientP, Cut, false), SsiRc::SysFileInvalid);

    // An image larger than a system file may be.
    TQmfRef<CQmfCfgFile> HugeP(new CQmfCfgFile("huge", 0, 1, 0));
    const std::vector<uint8_t> Bulk(CSimSysFiles::MaxImageSize, 0x5A);
    HugeP->Root()->AddValue("bulk")->Set(Bulk.data(), uint32_t(Bulk.size()));
    EXPECT_EQ(ClientP->SysFile_Put(HugeP, false), SsiRc::OutOfBuffers);
    EXPECT_EQ(ClientP->SysFile_Get("huge", false, &FileP), SsiRc::FileNotFound);

    // A file placed in the directory under another file's name is not served as that file.
    std::ofstream(DataDir() + "/sysfiles/other.img", std::ios::binary)
        .write(reinterpret_cast<const char*>(ImageP->DataP()), ImageP->Used());
    EXPECT_EQ(ClientP->SysFile_Get("other", false, &FileP), SsiRc::FileNameSkew);
}

TEST_F(SsiServiceFiles, RequestsThatAreNoSystemStatusRequestsAreAnsweredAndTheSessionGoesOn)
{
    auto ClientP = Connect();
    ASSERT_TRUE(ClientP);
    struct Case
    {
        TQmfRef<CTriPdu> Request;
        uint32_t Code;
    };
    const uint32_t Due = Tri_CurrentTime() + 30;
    std::vector<Case> Cases;
    // An identifier the interface does not have; a known one with a body of the wrong size; an
    // answer's identifier sent as a request.
    Cases.push_back({new CQmfPdu_2Value(0x0030, Due, 1, 2), SsiRc::UnrecognizedPdu});
    Cases.push_back({new CQmfPdu_2Value(0x0000, Due, 1, 2), SsiRc::UnrecognizedPdu});
    Cases.push_back({new CQmfPdu_1Value(0x0082, Due, 0, DummyArg{}), SsiRc::UnexpectedRequest});
    for (Case& C : Cases) {
        uint32_t Result = 0xFFFFFFFF;
        TQmfRef<CTriPdu> AnswerP = ClientP->XactReq(C.Request, &Result, "Probe");
        ASSERT_EQ(Result, 0u);
        ASSERT_TRUE(AnswerP);
        ASSERT_EQ(AnswerP->PduID(), CSsiPdu_Rsp_General::ID);
        EXPECT_EQ(static_cast<CSsiPdu_Rsp_General*>(AnswerP.Get())->Value(), C.Code);
    }
    uint32_t Index = 0;
    EXPECT_EQ(ClientP->GetCompIndex(&Index), 0u);
    EXPECT_EQ(ClientP->State(), TriClientState_Connected);
}

} // namespace
