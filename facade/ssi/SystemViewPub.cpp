// SystemView_Pub: the system view image built from the system, computers and message files in
// a new named buffer, and its writable user fields.
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgNode.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/QmfResultCodes.h"
#include "Tavrin/CfgFile.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/SystemView.h"
#include "facade/FacadeText.h"
#include "facade/ssi/SystemViewImage.h"

#include <strings.h>

#include <algorithm>
#include <limits>

namespace Tavrin::QuillmorDotNet {

namespace {

// Builds the image that a SystemView reads: Publish() checks its arguments, sizes a new named
// buffer from the message groups, then writes errors, alarms and hosts into it. The alarms begin
// where the errors end, so the errors go first, and the hosts are appended through a count that
// starts at zero. Absent groups and values read as 0, false or empty text, so such gaps in the
// files do not stop publication. The setters later rewrite the user fields in place.
CQmfCfgNode* MessageGroup(CQmfCfgFile& MessageFile, const char* GroupP)
{
    CQmfCfgNode* EnglishP = MessageFile.Root()->GetChild("English");
    return EnglishP ? EnglishP->GetChild(GroupP) : nullptr;
}

// Counts all values, not just the "Message" ones, so it is an upper bound on what FillMessages()
// writes.
uint32_t ValueCount(CQmfCfgNode* NodeP)
{
    return NodeP ? static_cast<uint32_t>(NodeP->ValueCount()) : 0;
}

std::string StringOf(const CQmfCfgValue* ValueP)
{
    const char* TextP = nullptr;
    if (!ValueP || ValueP->Get(&TextP) != 0 || !TextP) return std::string();
    return TextP;
}

uint32_t NumberOf(const CQmfCfgValue* ValueP)
{
    uint32_t Number = 0;
    if (ValueP) ValueP->Get(&Number);
    return Number;
}

// A value that does not read as a flag is tried as a number, where anything but 0 means true; a
// missing value is false.
bool FlagOf(const CQmfCfgValue* ValueP)
{
    bool Flag = false;
    if (ValueP && ValueP->Get(&Flag) != 0) return NumberOf(ValueP) != 0;
    return Flag;
}

// Appends the group's "Message" values at AtP (room for every value of the group), highest code
// first; their number.
uint32_t FillMessages(CQmfCfgNode* GroupP, SystemViewMessage* AtP)
{
    if (!GroupP) return 0;
    uint32_t Count = 0;
    for (CQmfCfgValue* ValueP = GroupP->FirstValue(); ValueP; ValueP = GroupP->NextValue()) {
        const char* NameP = ValueP->NameP();
        if (!NameP || ::strcasecmp(NameP, "Message") != 0) continue;
        SystemViewMessage& Entry = AtP[Count++];
        Entry.Code = ValueP->Ndx();
        CSystemViewImage::SetText(Entry.Text, sizeof Entry.Text, StringOf(ValueP).c_str());
    }
    // Signed and falling, the order SystemViewFind() searches in; if the two disagreed, lookups
    // would miss entries. Codes 3, -2, 7 become 7, 3, -2.
    std::sort(AtP, AtP + Count, [](const SystemViewMessage& A, const SystemViewMessage& B) {
        return static_cast<int32_t>(A.Code) > static_cast<int32_t>(B.Code);
    });
    return Count;
}

// One entry for a computer's primary or redundant node, its address and modules from the
// computers file's entry of the node's ESN.
void AddHost(SystemViewHead& Head, CQmfCfgNode& Node, uint32_t CompIndex, bool Master, bool Primary,
             CQmfCfgFile& ComputersFile)
{
    // Takes the next slot without a check: the caller must make sure HostCount is below MaxHosts.
    SystemViewHost& Entry = Head.Hosts[Head.HostCount++];
    Entry.CompIndex = CompIndex;
    Entry.Master = Master ? 1 : 0;
    Entry.Primary = Primary ? 1 : 0;
    Entry.Esn = NumberOf(Node.GetValue("Esn"));
    // Entry.Esn must be set by now, as it is the key here. Without a matching computer the host
    // stays listed with an empty URL and a zero module mask.
    const CQmfCfgNode* ComputerP = ComputersFile.Root()->GetChild("Computer", Entry.Esn);
    CSystemViewImage::SetText(Entry.Url, sizeof Entry.Url,
                              ComputerP ? StringOf(ComputerP->GetValue("Url")).c_str() : "");
    Entry.ModuleMask = ComputerP ? NumberOf(ComputerP->GetValue("ModuleMask")) : 0;
}

void FillHosts(SystemViewHead& Head, CQmfCfgFile& SystemFile, CQmfCfgFile& ComputersFile)
{
    CQmfCfgNode* ComputersP = SystemFile.Root()->GetChild("Computers");
    if (!ComputersP) return;
    for (CQmfCfgNode* ChildP = ComputersP->FirstChild();
         ChildP && Head.HostCount < SystemViewHead::MaxHosts; ChildP = ComputersP->NextChild()) {
        const char* NameP = ChildP->NameP();
        if (!NameP || ::strcasecmp(NameP, "computer") != 0) continue;
        const bool Master = FlagOf(ChildP->GetValue("Master"));
        if (CQmfCfgNode* PrimaryP = ChildP->GetChild("Primary"))
            AddHost(Head, *PrimaryP, ChildP->Ndx(), Master, true, ComputersFile);
        CQmfCfgNode* RedundantP = ChildP->GetChild("Redundant");
        // Checked again because the primary may have taken the last slot: it raises HostCount from
        // 127 to 128, and the redundant node is left out.
        if (RedundantP && Head.HostCount < SystemViewHead::MaxHosts)
            AddHost(Head, *RedundantP, ChildP->Ndx(), Master, false, ComputersFile);
    }
}

CQmfCfgFile& RequireFile(CfgFile* FileP, const char* ParamNameP)
{
    return *RequireArg(FileP, ParamNameP).NativeP();
}

TQmfRef<CQmfProcBuf> Publish(StringArg Name, CfgFile* SystemFile, CfgFile* ComputersFile,
                             CfgFile* MessageFile)
{
    // The arguments are checked before the buffer is created, so a bad one leaves no section
    // behind.
    RequireText(Name, "Name");
    CQmfCfgFile& System = RequireFile(SystemFile, "SystemFile");
    CQmfCfgFile& Computers = RequireFile(ComputersFile, "ComputersFile");
    CQmfCfgFile& Messages = RequireFile(MessageFile, "MessageFile");

    CQmfCfgNode* AlarmsP = MessageGroup(Messages, "Alarms");
    CQmfCfgNode* ErrorsP = MessageGroup(Messages, "Errors");
    // Summed in 64 bits so that the size cannot wrap before the limit check. 10 alarms and 5
    // errors need 16464 + 15 * 128 = 18384 bytes.
    const uint64_t Entries = uint64_t{ValueCount(AlarmsP)} + ValueCount(ErrorsP);
    const uint64_t Size = sizeof(SystemViewHead) + sizeof(SystemViewMessage) * Entries;
    const std::string Section = SystemView::SectionName(Name.c_str());
    TQmfRef<CQmfProcBuf> BufP;
    if (Size <= std::numeric_limits<uint32_t>::max())
        BufP = CQmfProcBuf::Create(Section.c_str(), static_cast<uint32_t>(Size));
    if (!BufP) {
        // A null buffer does not tell why. If the name can be opened it is taken; otherwise, as
        // with a size above 32 bits, the failure counts as one of memory.
        if (CQmfProcBuf::Open(Section.c_str()))
            throw GeneralException(int64_t{QmfRc::BufNameInUse}, std::string("System view '") +
                                                                     Name.c_str() +
                                                                     "' is published already.");
        throw GeneralException(int64_t{QmfRc::MemAllocFail},
                               std::string("System view '") + Name.c_str() + "' cannot be made.");
    }

    // A new section reads as zeros.
    SystemViewHead& Head = *reinterpret_cast<SystemViewHead*>(BufP->DataP());
    auto* MessagesP = reinterpret_cast<SystemViewMessage*>(BufP->DataP() + sizeof Head);
    Head.ErrorCount = FillMessages(ErrorsP, MessagesP);
    // Starts behind the errors actually written, where CSystemViewImage::Alarms() looks. If 8 of
    // 10 error values are messages, the alarms start at entry 8 and the spare room ends up behind
    // them.
    Head.AlarmCount = FillMessages(AlarmsP, MessagesP + Head.ErrorCount);
    FillHosts(Head, System, Computers);
    return BufP;
}

} // namespace

SystemView_Pub::SystemView_Pub(StringArg Name, CfgFile* SystemFile, CfgFile* ComputersFile,
                               CfgFile* MessageFile)
    : SystemView("Tavrin.QuillmorDotNet.SystemView_Pub",
                 Publish(Name, SystemFile, ComputersFile, MessageFile))
{
}

SystemView_Pub::~SystemView_Pub() = default;

void SystemView_Pub::SetUserID(StringArg value)
{
    // Taken first, so a disposed view raises ObjectDisposedException whatever the value. The text
    // is then cut to 31 bytes and written straight into the buffer, where views of the same
    // section read it.
    const TQmfRef<CQmfProcBuf> BufP = Buf();
    const char* TextP = RequireText(value, "value");
    SystemViewHead& Head = CSystemViewImage(*BufP).Head();
    CSystemViewImage::SetText(Head.UserId, sizeof Head.UserId, TextP);
}

void SystemView_Pub::SetUserPW(StringArg value)
{
    const TQmfRef<CQmfProcBuf> BufP = Buf();
    const char* TextP = RequireText(value, "value");
    SystemViewHead& Head = CSystemViewImage(*BufP).Head();
    CSystemViewImage::SetText(Head.UserPw, sizeof Head.UserPw, TextP);
}

void SystemView_Pub::SetUserLevel(SsiUserGroupLevel value)
{
    const TQmfRef<CQmfProcBuf> BufP = Buf();
    CSystemViewImage(*BufP).Head().UserLevel = static_cast<uint32_t>(value);
}

} // namespace Tavrin::QuillmorDotNet
