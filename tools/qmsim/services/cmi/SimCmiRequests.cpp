// Making each request of the simulated infrastructure: its record from the device table, the
// message and the values given.
#include "qmsim/services/cmi/SimCmiRequests.h"

#include "Interface/CmiPdu.h"
#include "Qmf/CQmfInterfaceMsg.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfAddressType.h"
#include "ZerER/TriStart.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// The n-th of a list (from 1), empty beyond it.
std::string Nth(const std::vector<std::string>& List, uint32_t N)
{
    // The test for N >= 1 comes first, so that 0, which stands for no entry, does not wrap in N -
    // 1.
    return N >= 1 && N <= List.size() ? List[N - 1] : std::string();
}

// The entry of a list of Count that a message takes, by its sequence number: 1, 2, ... again.
uint32_t Rotated(const CmiMessageKey& Key, size_t Count)
{
    // With three entries, sequence numbers 1, 2, 3, 4 take entries 1, 2, 3, 1. An empty list gives
    // 0, which avoids a division by zero and which Nth turns into empty text.
    return Count == 0 ? 0 : uint32_t((Key.Msn - 1) % Count) + 1;
}

// A payload of the text; as an interface message from the device when Decoded.
TQmfRef<CTriOda> Payload(const std::string& Text, const SimCmiAbout& About, CQmfPool* PoolP)
{
    if (!About.Decoded) {
        // The raw payload is exactly the text's bytes, with no terminator, so its length alone
        // marks the end.
        TQmfRef<CTriOda> OdaP(QmfPoolNew<CQmfSegOda>(PoolP, uint32_t(Text.size()), PoolP));
        if (!Text.empty()) std::memcpy(OdaP->DataP(), Text.data(), Text.size());
        return OdaP;
    }
    TQmfRef<CQmfInterfaceMsg> MsgP(QmfPoolNew<CQmfInterfaceMsg>(PoolP, PoolP));
    const SimCmiEntry& Device = About.Entry;
    // The first alias names the sender; a device at address 3001 without aliases sends as "3001".
    const std::string Sender =
        Device.Aliases.empty() ? std::to_string(Device.Address) : Device.Aliases[0];
    MsgP->SetSender(Sender.c_str(), QmfAddr_Pager);
    MsgP->SetContents(Text.data(), uint32_t(Text.size()));
    return TQmfRef<CTriOda>(MsgP->GetOda().Get());
}

// A canned number that is given wins over the rotation, but the text still comes from the device's
// list. A number beyond that list therefore goes out with empty text.
CmiCannedMsgInfo Canned(const SimCmiAbout& About, const SimCmiValues& Values)
{
    const SimCmiEntry& Device = About.Entry;
    CmiCannedMsgInfo Info{};
    Info.Msg = uint8_t(Values.Canned.value_or(Rotated(About.Key, Device.Canned.size())));
    CmiSetFieldText(Info.MsgText, sizeof Info.MsgText, Nth(Device.Canned, Info.Msg).c_str());
    // Of the device's canned addresses just the first is used, with number 1; without one, both
    // fields keep the zeros of the initialisation.
    if (!Device.CannedAddrs.empty()) {
        Info.Addr = 1;
        CmiSetFieldText(Info.AddrText, sizeof Info.AddrText, Device.CannedAddrs[0].c_str());
    }
    return Info;
}

// Number and text are overridden independently: a given text replaces the list's entry while the
// number may still come from the rotation, and a given number picks its own entry when no text is
// given.
CmiMCRInfo Mcr(const SimCmiAbout& About, const SimCmiValues& Values)
{
    const SimCmiEntry& Device = About.Entry;
    CmiMCRInfo Info{};
    Info.MCR = uint8_t(Values.Mcr.value_or(Rotated(About.Key, Device.Mcrs.size())));
    const std::string Text = Values.Text.value_or(Nth(Device.Mcrs, Info.MCR));
    CmiSetFieldText(Info.Text, sizeof Info.Text, Text.c_str());
    return Info;
}

// A member's answer to a group message: delivered, read and chosen as the message asks and the
// member can.
CmiGrpRspInfo GroupAnswer(const SimCmiAbout& About, const SimCmiValues& Values)
{
    // The caller must have checked that there is a member. About.Entry is the group here, so the
    // address, choices and reply all come from the member.
    const SimCmiEntry& Member = *About.Member;
    // Without a queued message there are no flags, so the answer has no read receipt and makes no
    // choice of its own.
    const uint16_t Flags = About.MessageP ? About.MessageP->Info.Flags : 0;
    CmiGrpRspInfo Info{};
    Info.DeviceId = Member.Address;
    Info.DeliveryRcpt = 1;
    Info.ReadRcpt = Member.TwoWay && (Flags & SimCmiFlag_NotifyUponRead) ? 1 : 0;
    const bool Chooses = Member.TwoWay && (Flags & SimCmiFlag_MultipleChoice);
    // A given number applies even when the message offers no choice. Otherwise a two-way member
    // with choices "Yes" and "No" answers message 4 of a multiple-choice group with (4 - 1) % 2 +
    // 1 = 2, so "No".
    Info.MCR = uint8_t(Values.Mcr.value_or(Chooses ? Rotated(About.Key, Member.Mcrs.size()) : 0));
    // Text falls back in order: the given one, the chosen entry, a two-way member's reply, then
    // nothing for a one-way member.
    const std::string Text = Values.Text.value_or(Info.MCR != 0   ? Nth(Member.Mcrs, Info.MCR)
                                                  : Member.TwoWay ? Member.Reply
                                                                  : "");
    CmiSetFieldText(Info.Text, sizeof Info.Text, Text.c_str());
    return Info;
}

// Every request that Make builds passes through here, so each is stamped with the time of its
// making; the fields must be in the order of the PDU's constructor.
template <typename PduT, typename... Fields>
TQmfRef<CTriPdu> New(CQmfPool* PoolP, const Fields&... F)
{
    return TQmfRef<CTriPdu>(QmfPoolNew<PduT>(PoolP, F..., DummyArg{}, Tri_CurrentTime()));
}

// The PDU exists before its payload. If making the payload throws, the reference held here
// releases the PDU, and SimCmiRequest catches the failure.
template <typename PduT>
TQmfRef<CTriPdu> WithPayload(const std::string& Text, const SimCmiAbout& About, CQmfPool* PoolP)
{
    TQmfRef<CTriPdu> PduP = New<PduT>(PoolP, About.Key);
    PduP->Attach(Payload(Text, About, PoolP), false);
    return PduP;
}

TQmfRef<CTriPdu> Make(SimCmiKind Kind, const SimCmiAbout& About, const SimCmiValues& Values,
                      CQmfPool* PoolP)
{
    const SimCmiEntry& Device = About.Entry;
    const SimCmiKindInfo& Info = SimCmiKindOf(Kind);
    // This default serves the long messages and responses; Mcr and GroupAnswer work out their own
    // text from Values.
    const std::string Text = Values.Text.value_or(Device.Reply);
    switch (Kind) {
    case SimCmiKind::Delivered:
    case SimCmiKind::Failed:
        // Both kinds make the same request and differ in the default result alone: 0 for
        // Delivered, DeliveryFailed for Failed. A result in About.Code wins for either, so a
        // Failed kind with code 0 reports a success.
        return New<CCmiPdu_MsgDelivered>(PoolP, About.Key,
                                         SimCmiDeliveryCode(Kind, About.Code, Values));
    case SimCmiKind::Read:
    case SimCmiKind::Status:
        return New<CCmiPdu_MsgStatus>(PoolP, About.Key, Values.Status.value_or(Info.Code));
    case SimCmiKind::Mcr:
        return New<CCmiPdu_MCR>(PoolP, About.Key, Mcr(About, Values));
    case SimCmiKind::LongRsp:
        return About.Decoded ? WithPayload<CCmiPdu_DecodedLongRsp>(Text, About, PoolP)
                             : WithPayload<CCmiPdu_LongRsp>(Text, About, PoolP);
    case SimCmiKind::LongMsg:
        return About.Decoded ? WithPayload<CCmiPdu_DecodedLongMsg>(Text, About, PoolP)
                             : WithPayload<CCmiPdu_LongMsg>(Text, About, PoolP);
    case SimCmiKind::CannedRsp:
        return New<CCmiPdu_CanRsp>(PoolP, About.Key, Canned(About, Values));
    case SimCmiKind::CannedMsg:
        return New<CCmiPdu_CanMsg>(PoolP, About.Key, Canned(About, Values));
    case SimCmiKind::GroupRsp:
        // GroupAnswer dereferences the member, so this test has to come before the call.
        return About.Member ? New<CCmiPdu_GroupRsp>(PoolP, About.Key, GroupAnswer(About, Values))
                            : TQmfRef<CTriPdu>();
    case SimCmiKind::ServiceLevel:
        return Device.ServiceLevel ? New<CCmiPdu_ServiceLevel>(PoolP, *Device.ServiceLevel)
                                   : TQmfRef<CTriPdu>();
    case SimCmiKind::AliasChanged:
        // A change about a device carries the device's address rather than a message key.
        return New<CCmiPdu_AliasChanged>(PoolP, Device.Address);
    case SimCmiKind::DataChanged:
        return New<CCmiPdu_DeviceDataChanged>(PoolP, Device.Address, Values.Index.value_or(0));
    case SimCmiKind::MiscMsg:
        return New<CCmiPdu_MiscDataMsg>(PoolP, About.Key, uint16_t(Values.Data.value_or(0)));
    case SimCmiKind::MiscRsp:
        return New<CCmiPdu_MiscDataRsp>(PoolP, About.Key, uint16_t(Values.Data.value_or(0)));
    case SimCmiKind::Forward: {
        CmiFwdMsgInfo Fwd{};
        // Without a given address the message is reported as forwarded to the device's own.
        Fwd.PAddr = Values.To.value_or(Device.Address);
        Fwd.AddrType = uint8_t(Values.AddrType.value_or(QmfAddr_Pager));
        return New<CCmiPdu_ForwardMsg>(PoolP, About.Key, Fwd);
    }
    }
    // Each enumerator returns above; a value outside them ends here as null.
    return TQmfRef<CTriPdu>();
}

} // namespace

// Callers must test the result: null covers both a device with nothing to send and an allocation
// that failed.
TQmfRef<CTriPdu> SimCmiRequest(SimCmiKind Kind, const SimCmiAbout& About,
                               const SimCmiValues& Values, CQmfPool* PoolP)
{
    try {
        TQmfRef<CTriPdu> PduP = Make(Kind, About, Values, PoolP);
        // The entry that ByID finds is used without a test, so the PDU of each kind, the decoded
        // ones included, has to be in the CmiPdus table.
        if (PduP)
            PduP->LogMsg("%s (%u.%u)", CmiPdus().ByID(PduP->PduID())->NameP, About.Key.DeviceId,
                         About.Key.Msn);
        return PduP;
    } catch (const std::bad_alloc&) {
        return TQmfRef<CTriPdu>();
    }
}
