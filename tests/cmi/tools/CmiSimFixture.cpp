// The recording messaging client, the short schedule and the control socket's client.
#include "CmiSimFixture.h"

#include "Qmf/CQmfInterfaceMsg.h"
#include "cmi/interface/CmiTestData.h"
#include "qmsim/CSimControl.h"
#include "qmsim/SimFiles.h"
#include "support/WaitFor.h"

namespace CmiSim {

using CmiTest::Hex;
using CmiTest::Str;

namespace {

// Unpacks the payload as an interface message and shows sender and contents, as in "from bob: Will
// do". A missing payload or one that cannot be unpacked gives a fixed text instead, so the test
// fails on a readable line.
std::string Decoded(const TQmfRef<CTriOda>& PayloadP)
{
    if (!PayloadP) return "none";
    TQmfRef<CQmfInterfaceMsg> MsgP(new CQmfInterfaceMsg(nullptr));
    if (MsgP->CopyOda(PayloadP.Get()) != 0) return "not an interface message";
    const uint8_t* ContentsP = MsgP->GetContents();
    // Built from pointer and length, so the contents need no terminating zero.
    return std::string("from ") + MsgP->GetSenderStr() + ": " +
           std::string(reinterpret_cast<const char*>(ContentsP), MsgP->GetContentLen());
}

// Writes both numbers, then both texts around a bar: "1:2 Dispatch|Call me back". Without a canned
// address the first text is empty, as in "0:1 |Busy".
std::string Canned(const CmiCannedMsgInfo& Info)
{
    return std::to_string(Info.Addr) + ":" + std::to_string(Info.Msg) + " " +
           std::string(Info.AddrView()) + "|" + std::string(Info.MsgView());
}

} // namespace

// The form in which the tests write their keys, such as "1001.1"; Submit returns it and the
// recorded lines contain it.
std::string KeyText(const CmiMessageKey& Key)
{
    return std::to_string(Key.DeviceId) + "." + std::to_string(Key.Msn);
}

// Every notification ends here. The line is stored first and the answer given after, so by the
// time the server hears back, the test can already see the line.
void CRecordingClient::Note(const std::string& Line, CCmiRspTx_General* RspP)
{
    {
        // The inner block releases the lock before Respond is called, so no foreign code runs
        // while it is held.
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_Lines.push_back(Line);
    }
    // Without a response object there is nothing to answer, and the line is recorded all the same.
    if (RspP) RspP->Respond(0);
}

// The payload is left unnamed and is not recorded; the tests compare the key and the data word.
void CRecordingClient::Notify_MiscDataMsg(const CmiMessageKey& Key, uint16_t Data, TQmfRef<CTriOda>,
                                          CCmiRspTx_General* RspP)
{
    Note("misc msg " + KeyText(Key) + " " + std::to_string(Data), RspP);
}

void CRecordingClient::Notify_MiscDataRsp(const CmiMessageKey& Key, uint16_t Data, TQmfRef<CTriOda>,
                                          CCmiRspTx_General* RspP)
{
    Note("misc rsp " + KeyText(Key) + " " + std::to_string(Data), RspP);
}

void CRecordingClient::Notify_LongMsg(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                                      CCmiRspTx_General* RspP)
{
    Note("long msg " + KeyText(Key) + " " + Str(PayloadP), RspP);
}

void CRecordingClient::Notify_LongRsp(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                                      CCmiRspTx_General* RspP)
{
    Note("long rsp " + KeyText(Key) + " " + Str(PayloadP), RspP);
}

// The payload is a whole interface message here, so it goes through Decoded, where Notify_LongMsg
// prints its payload with Str.
void CRecordingClient::Notify_DecodedLongMsg(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                                             CCmiRspTx_General* RspP)
{
    Note("decoded msg " + KeyText(Key) + " " + Decoded(PayloadP), RspP);
}

void CRecordingClient::Notify_DecodedLongRsp(const CmiMessageKey& Key, TQmfRef<CTriOda> PayloadP,
                                             CCmiRspTx_General* RspP)
{
    Note("decoded rsp " + KeyText(Key) + " " + Decoded(PayloadP), RspP);
}

void CRecordingClient::Notify_CanMsg(const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                                     CCmiRspTx_General* RspP)
{
    Note("can msg " + KeyText(Key) + " " + Canned(Info), RspP);
}

void CRecordingClient::Notify_CanRsp(const CmiMessageKey& Key, const CmiCannedMsgInfo& Info,
                                     CCmiRspTx_General* RspP)
{
    Note("can rsp " + KeyText(Key) + " " + Canned(Info), RspP);
}

// The result is in hex to match the codes in the tests: 00000000 for a delivery, 41700005 for a
// failed one.
void CRecordingClient::Notify_MsgDelivered(const CmiMessageKey& Key, uint32_t Result,
                                           CCmiRspTx_General* RspP)
{
    Note("delivered " + KeyText(Key) + " " + Hex(Result), RspP);
}

// The status stays decimal; an injected read report, for example, arrives as 0.
void CRecordingClient::Notify_MsgXStatus(const CmiMessageKey& Key, uint32_t StatusCode,
                                         CCmiRspTx_General* RspP)
{
    Note("status " + KeyText(Key) + " " + std::to_string(StatusCode), RspP);
}

// Number and text of the choice, as in "mcr 1001.1 2 Decline".
void CRecordingClient::Notify_MCR(const CmiMessageKey& Key, const CmiMCRInfo& Info,
                                  CCmiRspTx_General* RspP)
{
    Note("mcr " + KeyText(Key) + " " + std::to_string(Info.MCR) + " " + std::string(Info.View()),
         RspP);
}

// Concerns a device and not a message, so it has an address but no key. "service level 1001 1 3 7
// 44 1" reads as level 1, zone 3, spid 7, region 44, state 1.
void CRecordingClient::Notify_ServiceLevel(const CmiServiceLevel& L, CCmiRspTx_General* RspP)
{
    Note("service level " + std::to_string(L.PAddr) + " " + std::to_string(L.ServiceLevel) + " " +
             std::to_string(L.Zone) + " " + std::to_string(L.Spid) + " " +
             std::to_string(L.Region) + " " + std::to_string(L.State),
         RspP);
}

// The text comes last and may be empty, which leaves the trailing space that the tests expect for
// member 1003.
void CRecordingClient::Notify_GroupRsp(const CmiMessageKey& Key, const CmiGrpRspInfo& Info,
                                       CCmiRspTx_General* RspP)
{
    Note("group rsp " + KeyText(Key) + " " + std::to_string(Info.DeviceId) + " mcr " +
             std::to_string(Info.MCR) + " read " + std::to_string(Info.ReadRcpt) + " delivered " +
             std::to_string(Info.DeliveryRcpt) + " " + std::string(Info.View()),
         RspP);
}

void CRecordingClient::Notify_ForwardMsg(const CmiMessageKey& Key, const CmiFwdMsgInfo& Info,
                                         CCmiRspTx_General* RspP)
{
    Note("forward " + KeyText(Key) + " " + std::to_string(Info.PAddr) + " " +
             std::to_string(Info.AddrType),
         RspP);
}

void CRecordingClient::Nofity_AliasChanged(uint32_t PAddr, CCmiRspTx_General* RspP)
{
    Note("alias changed " + std::to_string(PAddr), RspP);
}

void CRecordingClient::Nofity_AdditionalDataChanged(uint32_t PAddr, uint32_t DataIndex,
                                                    CCmiRspTx_General* RspP)
{
    Note("data changed " + std::to_string(PAddr) + " " + std::to_string(DataIndex), RspP);
}

// Returns a copy made under the lock, so callers can go through it while notifications keep
// arriving.
std::vector<std::string> CRecordingClient::Lines() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Lines;
}

// Count is the total since the client was made, not the number of new lines. A false result means
// the lines did not come in the time WaitFor allows.
bool CRecordingClient::WaitLines(size_t Count) const
{
    return WaitFor([&] { return Lines().size() >= Count; });
}

// Matches at the start of a line, so "delivered" does not pick up group responses, which have that
// word further in.
std::vector<std::string> CRecordingClient::LinesOf(const std::string& Prefix) const
{
    std::vector<std::string> Out;
    for (const std::string& Line : Lines())
        if (Line.compare(0, Prefix.size(), Prefix) == 0) Out.push_back(Line);
    return Out;
}

// Needs a connected client. Returns the key as text, or the result code in hex if the message was
// refused, so a caller can compare either with one string.
std::string Submit(CCmiClient& Client, char Kind, uint32_t PAddr, uint16_t Flags,
                   const std::string& Payload, uint32_t DeliverBefore)
{
    // The order follows the fields of CmiMsgInfo: the deadline is first and the flags fifth; the
    // rest are fixed for all tests.
    CmiMsgInfo Info{DeliverBefore, 77, 3, 1, Flags, 0, 0};
    const CmiMsgHead Head = CmiMsgHead::Make(PAddr, &Info);
    CmiMessageKey Key{};
    const TQmfRef<CTriOda> PayloadP = CmiTest::Segment(Payload);
    const uint32_t Result = Kind == 'g'   ? Client.QGMsg(Head, PayloadP, &Key)
                            : Kind == 'i' ? Client.QIMsg(Head, PayloadP, &Key)
                                          : Client.QPMsg(Head, PayloadP, &Key);
    // Key is read only when the call succeeded.
    return Result ? Hex(Result) : KeyText(Key);
}

// Gives every kind a share of 100 percent and its own delay, in steps of 10 ms from 10 for
// delivered to 100 for datachanged. These steps fix the order of lines the tests expect. Rows come
// last, so that a test can add a kind or restate one.
std::string CmiSimTest::ShortSchedule(const std::string& Rows)
{
    std::string Text = "file schedule; version 1; license 0; dataversion 0; minreadgroup 0; "
                       "minwritegroup 0;\n{\n";
    uint32_t Ms = 0;
    for (const char* NameP : {"delivered", "read", "status", "mcr", "longrsp", "cannedrsp",
                              "grouprsp", "servicelevel", "aliaschanged", "datachanged"})
        Text += std::string("    node ") + NameP +
                " { u32 percent=100; u32 ms=" + std::to_string(Ms += 10) + "; }\n";
    return Text + Rows + "}\n";
}

void CmiSimTest::WriteSchedule(const std::string& Text) const
{
    // The directory is made first because SetUp writes the schedule before the base fixture has
    // run.
    SimMakeDirectory(DataDir() + "/cmi");
    // A failed assertion leaves this function but not its caller, so the test itself goes on after
    // recording the failure.
    ASSERT_TRUE(SimWriteFile(DataDir() + "/cmi/schedule.cfg", Text.data(), Text.size()));
}

void CmiSimTest::SetUp()
{
    // The schedule has to be in place before the base SetUp, so that the simulator finds it from
    // the start.
    WriteSchedule(ShortSchedule());
    TSimTest::SetUp();
}

// Sends all commands as one request, each on its own line as node cmi[1], cmi[2] and so on. Error
// answers refer to these lines, so changing the layout of the header shifts the numbers the tests
// expect.
std::string CmiSimTest::Control(const std::vector<std::string>& Commands) const
{
    std::string Request = "file control; version 1; license 0; dataversion 0; minreadgroup 0; "
                          "minwritegroup 0;\n{\n";
    for (size_t i = 0; i < Commands.size(); ++i)
        Request += "node cmi[" + std::to_string(i + 1) + "] { " + Commands[i] + " }\n";
    Request += "}\n";
    try {
        return CSimControl::Send(m_HostP->ControlPath(), Request);
    } catch (const std::runtime_error& E) {
        // A failed exchange becomes the returned text, which then shows up in the caller's
        // comparison.
        return E.what();
    }
}

// Waits until the device's queue file shows that the message has come and gone. For 1001.1 that
// means a nextmsn of at least 2 and no node message[1]. Without the first condition, a file
// written before the message was taken would pass as well.
bool CmiSimTest::Finished(const CmiMessageKey& Key) const
{
    const std::string Path = DataDir() + "/cmi/queues/" + std::to_string(Key.DeviceId) + ".cfg";
    // The closing bracket keeps message[1] from matching message[10].
    const std::string Node = "node message[" + std::to_string(Key.Msn) + "]";
    // Written after the message was taken (its next number is beyond it), without it.
    return WaitFor([&] {
        std::string Text;
        // The file may not exist yet, so a failed read means trying again and not giving up.
        if (SimReadFile(Path, 1u << 24, &Text) != SimRead::Ok) return false;
        const size_t Next = Text.find("nextmsn=");
        // Skips the eight characters of "nextmsn="; stoul stops at the first character that is not
        // a digit.
        return Next != std::string::npos && std::stoul(Text.substr(Next + 8)) > Key.Msn &&
               Text.find(Node) == std::string::npos;
    });
}

} // namespace CmiSim
