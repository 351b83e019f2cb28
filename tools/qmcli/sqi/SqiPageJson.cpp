// Queue statistics pages as JSON and as a table.
#include "qmcli/sqi/SqiPageJson.h"

#include "Interface/SqiHourKey.h"
#include "Interface/SqiPageRecord.h"
#include "Qmf/QmfEnumTable.h"
#include "Tavrin/SqiTallies.h"

#include <cctype>
#include <iomanip>
#include <string>

using namespace Tavrin::QuillmorDotNet;

namespace {

// "MsgCnt" as "msgCnt".
std::string Member(const char* NameP)
{
    std::string Name = NameP;
    // tolower is undefined for a negative char, so the letter goes through unsigned char first.
    Name[0] = char(std::tolower(static_cast<unsigned char>(Name[0])));
    return Name;
}

// Adds the tally's counts that are not zero to Into[Key], when there are any.
template <typename Fill> void AddNonZero(nlohmann::json& Into, const std::string& Key, Fill F)
{
    // F writes to a fresh object rather than to Into, so an empty object afterwards means that no
    // count was kept. Since RchTally calls this again for its slots, the same rule holds one level
    // down.
    nlohmann::json Counts = nlohmann::json::object();
    F(Counts);
    if (!Counts.empty()) Into[Key] = std::move(Counts);
}

// Works on the J and T of the function it expands in. The accessor's name is also the JSON key:
// MsgCnt becomes if (T.MsgCnt() != 0) J["msgCnt"] = T.MsgCnt(). SqiPrintPages looks such keys up
// as plain strings with 0 as the default, so a renamed accessor would show as zeros there, not as
// an error.
#define QM_SQI_JSON_COUNT(Name)                                                                    \
    if (T.Name() != 0) J[Member(#Name)] = T.Name();

void MsgTally(nlohmann::json& J, const SqiMsgTally& T)
{
    SQI_MSG_TALLY_FIELDS(QM_SQI_JSON_COUNT)
}
void FchTally(nlohmann::json& J, const SqiFchTally& T)
{
    SQI_FCH_TALLY_FIELDS(QM_SQI_JSON_COUNT)
}
void SlotTally(nlohmann::json& J, const SqiRchSlotTally& T)
{
    SQI_RCH_SLOT_FIELDS(QM_SQI_JSON_COUNT)
}
void HoldTime(nlohmann::json& J, const SqiHoldTime& T)
{
    // "total", since "time" is a time everywhere in qmcli's JSON.
    if (T.Time() != 0) J["total"] = T.Time();
    if (T.MsgCnt() != 0) J["msgCnt"] = T.MsgCnt();
}
#define QM_SQI_JSON_SLOT(Name)                                                                     \
    AddNonZero(J, Member(#Name), [&](nlohmann::json& S) { SlotTally(S, T.Name()); });
// Slot objects and plain counts land in the same J, so a slot and a count must not share a name;
// the count, written later, would replace the slot.
void RchTally(nlohmann::json& J, const SqiRchTally& T)
{
    SQI_RCH_SLOTS(QM_SQI_JSON_SLOT)
    SQI_RCH_TALLY_FIELDS(QM_SQI_JSON_COUNT)
}
#undef QM_SQI_JSON_SLOT
#undef QM_SQI_JSON_COUNT

} // namespace

nlohmann::json SqiPageJson(const SqiPage& Page)
{
    nlohmann::json J = nlohmann::json::object();
    nlohmann::json Messages = nlohmann::json::object();
    // Kind.NameP is used as the key unchanged, without the lowered first letter that counts get
    // from Member.
    for (const auto& Kind : SqiMsgTallyTypeNames)
        AddNonZero(Messages, Kind.NameP,
                   [&](nlohmann::json& T) { MsgTally(T, Page.SqiMsgTally(Kind.Value)); });
    if (!Messages.empty()) J["messages"] = std::move(Messages);
    nlohmann::json Forward = nlohmann::json::object();
    nlohmann::json Reverse = nlohmann::json::object();
    const std::vector<SqiFchTally> Fch = Page.SqiFchTally();
    const std::vector<SqiRchTally> Rch = Page.SqiRchTally();
    // The key is the channel's index as text, and channels without counts are skipped: with only 0
    // and 3 in use the keys are "0" and "3". Objects rather than arrays let SqiAddPage match
    // channels by key. They are ordered as strings, so "10" comes before "2".
    for (size_t C = 0; C < Fch.size(); ++C)
        AddNonZero(Forward, std::to_string(C), [&](nlohmann::json& T) { FchTally(T, Fch[C]); });
    for (size_t C = 0; C < Rch.size(); ++C)
        AddNonZero(Reverse, std::to_string(C), [&](nlohmann::json& T) { RchTally(T, Rch[C]); });
    if (!Forward.empty()) J["forward"] = std::move(Forward);
    if (!Reverse.empty()) J["reverse"] = std::move(Reverse);
    AddNonZero(J, "queueTime", [&](nlohmann::json& T) { HoldTime(T, Page.QueueTime()); });
    AddNonZero(J, "procTime", [&](nlohmann::json& T) { HoldTime(T, Page.ProcTime()); });
    return J;
}

void SqiAddPage(nlohmann::json& Sum, const nlohmann::json& Page)
{
    // A key that Sum lacks is copied whole, an object is added member by member, and a number is
    // summed. {"queueTime": {"total": 5}} plus {"queueTime": {"total": 7, "msgCnt": 2}} gives a
    // total of 12 and a msgCnt of 2. Sum may start as an empty object, but a key in both must hold
    // the same kind of value, or the conversion to int64_t throws.
    for (const auto& [Key, Value] : Page.items()) {
        if (!Sum.contains(Key))
            Sum[Key] = Value;
        else if (Value.is_object())
            SqiAddPage(Sum[Key], Value);
        else
            Sum[Key] = Sum[Key].get<int64_t>() + Value.get<int64_t>();
    }
}

nlohmann::json SqiHourJson(uint32_t Key)
{
    return {{"key", Key}, {"week", SqiKeyWeek(Key)}, {"hourOfWeek", SqiKeyHour(Key)}};
}

void SqiPrintPages(std::ostream& Out, const nlohmann::json& Doc)
{
    Out << std::left << std::setw(12) << "hour" << std::setw(8) << "subzone" << std::setw(18)
        << "kind" << std::right << std::setw(9) << "messages" << std::setw(10) << "bits"
        << std::setw(11) << "codewords" << std::setw(7) << "slots" << '\n';
    // Each entry must have "subzone" and "page", since looking up a missing key in const JSON is
    // undefined; only "hour" is tested for.
    for (const nlohmann::json& P : Doc["pages"]) {
        // Week 12 and hour 5 give "12:5", without padding.
        const std::string Hour = P.contains("hour")
                                     ? std::to_string(P["hour"]["week"].get<int>()) + ":" +
                                           std::to_string(P["hour"]["hourOfWeek"].get<int>())
                                     : "-";
        const nlohmann::json& Page = P["page"];
        if (!Page.contains("messages")) continue;
        // Counts of zero were left out of the JSON, so value() puts the 0 back.
        for (const auto& [Kind, T] : Page["messages"].items())
            Out << std::left << std::setw(12) << Hour << std::setw(8) << P["subzone"].get<int>()
                << std::setw(18) << Kind << std::right << std::setw(9) << T.value("msgCnt", 0)
                << std::setw(10) << T.value("fcPayloadBitCnt", 0) << std::setw(11)
                << T.value("fcGrossCwCnt", 0) << std::setw(7) << T.value("rcGrossSlotCount", 0)
                << '\n';
        for (const char* HoldP : {"queueTime", "procTime"})
            if (Page.contains(HoldP))
                Out << std::left << std::setw(12) << Hour << std::setw(8) << P["subzone"].get<int>()
                    << HoldP << ": " << Page[HoldP].value("total", 0) << " over "
                    << Page[HoldP].value("msgCnt", 0) << " messages\n";
    }
}
