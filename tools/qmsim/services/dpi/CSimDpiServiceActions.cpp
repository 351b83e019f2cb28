// The provisioning operations' actions: reads, changes and the sessions' device cursors.
#include "qmsim/services/dpi/CSimDpiService.h"

#include "Interface/TDpiCltn.h"
#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/QmfXdr.h"

#include <algorithm>
#include <cstring>

namespace {

// Carries out decoded provisioning requests against m_Store and leaves an Outcome: a result code,
// or row images with their number. Read answers counts, lists, key lists and lookups; Change adds,
// puts, deletes, swaps and resets; Page steps through the devices from the positions kept in
// Cursors. The helpers turn a request into SQL arguments, which an operation's condition text or
// its table's key match then takes by position. Uploaded records are brought into host order on
// the way in, while images read from the store go out in wire order.
uint32_t ValueOf(const CTriPdu& Request)
{
    if (auto* P = dynamic_cast<const CQmfPdu_1Value*>(&Request)) return P->Value();
    if (auto* P = dynamic_cast<const CQmfPdu_2Value*>(&Request)) return P->Value1();
    return 0;
}

uint32_t SecondOf(const CTriPdu& Request)
{
    auto* P = dynamic_cast<const CQmfPdu_2Value*>(&Request);
    return P ? P->Value2() : 0;
}

// The request's argument: its text, or its value.
SimDpiValue ArgOf(const CTriPdu& Request)
{
    // The length is capped at QmfPduShortString, so a text that fills its field without a
    // terminator is not read any further.
    if (auto* P = dynamic_cast<const CQmfPdu_String*>(&Request))
        return std::string(P->StringP(), strnlen(P->StringP(), QmfPduShortString));
    return int64_t(ValueOf(Request));
}

// The arguments a condition takes: the request's, when it names one.
std::vector<SimDpiValue> ArgsFor(const char* WhereP, const CTriPdu& Request)
{
    // The number of arguments must fit the condition, because Select numbers its LIMIT after them:
    // "Type = 0" takes none and LIMIT becomes ?1, "Type = 0 AND IdKey = ?1" takes one and LIMIT
    // becomes ?2.
    if (!WhereP || !std::strstr(WhereP, "?1")) return {};
    return {ArgOf(Request)};
}

// The device address of a device image.
int64_t AddressOf(const uint8_t* ImageP)
{
    uint32_t PAddr = 0;
    QmfFromXdr(ImageP + DpiDevice::Layout.Field("DeviceId")->Offset, &PAddr);
    return PAddr;
}

} // namespace

// Copies the collection sent with Request: a count word at the start, then the records from
// CltnHead on. False when the data is absent, shorter than its head or too short for its count,
// which Change answers with OdaCorrupt. A count of 0 is accepted and gives no rows.
bool CSimDpiService::RowsOf(const CTriPdu& Request, const DpiRecordInfo& Record, SimDpiRows* RowsP)
{
    const CTriOda* DataP = Request.OdaP();
    if (!DataP || DataP->Used() < CltnHead) return false;
    uint32_t Count = 0;
    QmfFromXdr(DataP->DataP(), &Count);
    // Dividing the bytes present, rather than multiplying Count, cannot overflow. With 100 bytes
    // after the head and records of 40, a count of 2 passes and 3 is refused.
    if (Count > (DataP->Used() - CltnHead) / Record.Size) return false;
    RowsP->assign(DataP->DataP() + CltnHead,
                  DataP->DataP() + CltnHead + size_t(Count) * Record.Size);
    for (size_t At = 0; At < RowsP->size(); At += Record.Size)
        DpiReorder(Record, RowsP->data() + At);
    return true;
}

// Makes one key record from each image, in the same order. The row's first key must be a number:
// std::get throws for a text key, so a table keyed by text cannot serve a key list.
std::vector<uint8_t> CSimDpiService::AsKeys(const SimDpiTable& Table, const DpiRecordInfo& Keys,
                                            const std::vector<uint8_t>& Images)
{
    const DpiRecordInfo& Record = *Table.RecordP;
    const DpiFieldInfo* NameP = Record.Field("Name");
    const DpiFieldInfo* KeyNameP = Keys.Field("Name");
    std::vector<uint8_t> Out(Images.size() / Record.Size * Keys.Size);
    std::vector<uint8_t> Row(Record.Size);
    for (size_t i = 0; i * Record.Size < Images.size(); ++i) {
        std::memcpy(Row.data(), Images.data() + i * Record.Size, Record.Size);
        // Field values are read in host order, so a scratch copy is converted and Images keeps its
        // wire order.
        DpiReorder(Record, Row.data());
        uint8_t* KeyP = Out.data() + i * Keys.Size;
        QmfToXdr(KeyP, uint32_t(std::get<int64_t>(SimDpiFieldValue(*Table.Keys[0], Row.data()))));
        // One byte less than the narrower field is copied. As Out starts zeroed, the name keeps a
        // terminator: from a field of 32 into one of 16, at most 15 characters go over.
        if (NameP && KeyNameP)
            std::memcpy(KeyP + KeyNameP->Offset, Row.data() + NameP->Offset,
                        std::min(NameP->Width, KeyNameP->Width) - 1);
    }
    return Out;
}

CSimDpiService::Outcome CSimDpiService::Read(const SimDpiOperation& Op, CTriPdu& Request)
{
    const SimDpiTable& Table = *Op.TableP;
    Outcome Out;
    // The count itself travels in Result, so here a non-zero Result is no refusal.
    if (Op.Action == SimDpiAction::Count) {
        Out.Result = m_Store.Count(Table, Op.WhereP, ArgsFor(Op.WhereP, Request));
        return Out;
    }
    // A GetOne without a condition looks its row up by the table's key; one with a condition, such
    // as GetAlias, uses that instead.
    const bool ByKey = Op.Action == SimDpiAction::GetOne && !Op.WhereP;
    const std::string& KeyMatch = Table.KeyMatch();
    const char* WhereP = ByKey ? KeyMatch.c_str() : Op.WhereP;
    const uint32_t Limit = Op.Action == SimDpiAction::GetOne ? 1 : RowLimit(*Table.RecordP);
    Out.Rows = m_Store.Select(Table, WhereP, ArgsFor(WhereP, Request), Limit, false, &Out.Images);
    // A text search may return several rows, up to RowLimit, but finding none is RowNotFound as
    // for GetOne. A list without rows is a good answer with an empty collection.
    const bool NeedsRow = Op.Action == SimDpiAction::GetOne || Op.Action == SimDpiAction::FindText;
    if (NeedsRow && Out.Rows == 0) {
        Out.Result = QmfRc::RowNotFound;
        return Out;
    }
    if (Op.Action == SimDpiAction::Keys) Out.Images = AsKeys(Table, *Op.OutP, Out.Images);
    Out.HasRows = true;
    return Out;
}

CSimDpiService::Outcome CSimDpiService::Change(const SimDpiOperation& Op, CTriPdu& Request)
{
    const SimDpiTable& Table = *Op.TableP;
    Outcome Out;
    switch (Op.Action) {
    case SimDpiAction::Add:
    case SimDpiAction::Put: {
        SimDpiRows Rows;
        if (!RowsOf(Request, *Table.RecordP, &Rows))
            Out.Result = TriRc::OdaCorrupt;
        else
            Out.Result = Op.Action == SimDpiAction::Add ? m_Store.Add(Table, Rows)
                                                        : m_Store.Put(Table, Rows);
        break;
    }
    case SimDpiAction::Del:
        Out.Result = m_Store.Del(Table, {ArgOf(Request)});
        break;
    case SimDpiAction::DelMember:
        // Both values are bound by position, so they must come in the order of the table's keys.
        Out.Result = m_Store.Del(Table, {int64_t(ValueOf(Request)), int64_t(SecondOf(Request))});
        break;
    case SimDpiAction::Swap:
        Out.Result = m_Store.Swap(ValueOf(Request), SecondOf(Request));
        break;
    default:
        Out.Result = m_Store.ResetDevice(ValueOf(Request));
    }
    return Out;
}

// A cursor stands between two addresses: Next reads above it, Prev at or below it. With devices
// 10, 20, 30 and a limit of 2, Next from -1 gives 10 and 20 and leaves 20; Prev then gives 10 and
// 20 again and leaves 9.
CSimDpiService::Outcome CSimDpiService::Page(const SimDpiOperation& Op, CTriPdu& Request,
                                             Cursors& C)
{
    const SimDpiTable& Table = *Op.TableP;
    Outcome Out;
    switch (Op.Action) {
    case SimDpiAction::ResetCursor:
        // -1 lies below every address, 0 included, so the following Next starts at the first
        // device.
        C.Device = -1;
        return Out;
    case SimDpiAction::ResetAcctCursor: {
        const uint32_t Account = ValueOf(Request);
        const SimDpiTable& Accounts = *SimDpiTableNamed("Account");
        // An unknown account is refused before C is touched, so the earlier account and its
        // position stay in force.
        if (!m_Store.Count(Accounts, Accounts.KeyMatch().c_str(), {int64_t(Account)})) {
            Out.Result = QmfRc::RowNotFound;
            return Out;
        }
        C.Account = Account;
        C.ForAcct = -1;
        return Out;
    }
    default:
        break;
    }
    const bool ForAcct =
        Op.Action == SimDpiAction::NextForAcct || Op.Action == SimDpiAction::PrevForAcct;
    const bool Next = Op.Action == SimDpiAction::Next || Op.Action == SimDpiAction::NextForAcct;
    // Paging by account needs a ResetAcctCursor that succeeded first.
    if (ForAcct && !C.Account) {
        Out.Result = QmfRc::RowNotFound;
        return Out;
    }
    int64_t& Pos = ForAcct ? C.ForAcct : C.Device;
    std::vector<SimDpiValue> Args{Pos};
    if (ForAcct) Args.push_back(int64_t(*C.Account));
    const char* WhereP = Next ? (ForAcct ? "DeviceId > ?1 AND AcctKey = ?2" : "DeviceId > ?1")
                              : (ForAcct ? "DeviceId <= ?1 AND AcctKey = ?2" : "DeviceId <= ?1");
    // A request for 0 rows gets an empty page and leaves the cursor where it was.
    const uint32_t Limit = std::min(ValueOf(Request), RowLimit(*Table.RecordP));
    Out.Rows = m_Store.Select(Table, WhereP, Args, Limit, !Next, &Out.Images);
    Out.HasRows = true;
    // At either end the page is empty and Pos stays, so paging can turn round from there.
    if (Out.Rows == 0) return Out;
    const size_t Size = Table.RecordP->Size;
    if (Next) {
        Pos = AddressOf(Out.Images.data() + Out.Images.size() - Size);
        return Out;
    }
    // Read backwards from the cursor: the rows go out in address order.
    std::vector<uint8_t> Ordered;
    Ordered.reserve(Out.Images.size());
    for (size_t At = Out.Images.size(); At > 0; At -= Size)
        Ordered.insert(Ordered.end(), Out.Images.begin() + long(At - Size),
                       Out.Images.begin() + long(At));
    Out.Images.swap(Ordered);
    Pos = AddressOf(Out.Images.data()) - 1;
    return Out;
}
