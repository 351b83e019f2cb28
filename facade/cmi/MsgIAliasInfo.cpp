// MsgIAliasInfo over the native alias data.
#include "Tavrin/MsgIAliasInfo.h"

#include "Interface/CmiAliasData.h"
#include "Interface/CmiRecords.h"
#include "facade/FacadeText.h"

namespace Tavrin::QuillmorDotNet {

namespace {

// Presents one native alias object through 64-bit integers, optional values and facade enums.
// Calls fetch the native object through Live(), so they share m_DataP and depend on it not having
// been disposed. Values are widened on the way out and narrowed on the way in, with the 32-bit
// range checked for the address and the device count.
constexpr const char* FullName = "Tavrin.QuillmorDotNet.MsgIAliasInfo";
// The largest value a uint32_t holds. Setters that check against it can narrow without changing
// the number.
constexpr int64_t Max32 = 0xFFFFFFFF;

} // namespace

MsgIAliasInfo::MsgIAliasInfo(CmiAliasData* AliasData) : m_DataP(&RequireArg(AliasData, "AliasData"))
{
}

MsgIAliasInfo::~MsgIAliasInfo()
{
    Dispose();
}

void MsgIAliasInfo::Dispose()
{
    m_DataP.Dispose();
}

DisposableRef<CmiAliasData>::Use MsgIAliasInfo::Live()
{
    return m_DataP.Live(FullName);
}

uint8_t MsgIAliasInfo::AliasType()
{
    return Live()->GetAliasType();
}

void MsgIAliasInfo::SetAliasType(uint8_t value)
{
    Live()->SetAliasType(value);
}

int64_t MsgIAliasInfo::Address()
{
    return int64_t{Live()->GetAddress()};
}

void MsgIAliasInfo::SetAddress(int64_t value)
{
    // Live() comes before the range check, so whatever it raises takes precedence over an argument
    // error.
    const auto D = Live();
    D->SetAddress(static_cast<uint32_t>(
        RequireRange(value, 0, Max32, "Addr", "Addr must be between 0 and 4294967295.")));
}

int64_t MsgIAliasInfo::MsgDeviceCount()
{
    return int64_t{Live()->GetMsgDeviceCount()};
}

void MsgIAliasInfo::SetMsgDeviceCount(int64_t value)
{
    const auto D = Live();
    D->SetMsgDeviceCount(static_cast<uint32_t>(
        RequireRange(value, 0, Max32, "Count", "Count must be between 0 and 4294967295.")));
}

int64_t MsgIAliasInfo::AliasRecCount()
{
    return int64_t{Live()->GetAliasRecCount()};
}

// Gives no value both for an index outside 32 bits, such as -1, which never reaches the native
// call, and for one the native object refuses.
std::optional<MsgIAliasData> MsgIAliasInfo::AliasRec(int64_t index)
{
    const auto D = Live();
    const std::optional<uint32_t> Index = Unsigned32(index);
    CmiAliasData::AliasData Rec{};
    if (!Index || !D->GetAliasRec(*Index, &Rec)) return std::nullopt;
    return MsgIAliasData(std::string(Rec.FirstNameView()), std::string(Rec.LastNameView()),
                         int64_t{Rec.Address}, static_cast<MsgIAliasFlag>(Rec.Flags));
}

// A null Data raises even when the index is unusable, because it is checked first; an index
// outside 32 bits then returns without storing anything.
void MsgIAliasInfo::SetAliasRec(int64_t index, const MsgIAliasData* Data)
{
    const auto D = Live();
    const MsgIAliasData& Value = RequireArg(Data, "Data");
    const std::optional<uint32_t> Index = Unsigned32(index);
    if (!Index) return;
    CmiAliasData::AliasData Rec{};
    Rec.Address = static_cast<uint32_t>(Value.Address());
    CmiSetFieldText(Rec.FirstName, sizeof Rec.FirstName, Value.FirstName().c_str());
    CmiSetFieldText(Rec.LastName, sizeof Rec.LastName, Value.LastName().c_str());
    Rec.Flags = static_cast<uint32_t>(Value.Flags());
    D->SetAliasRec(*Index, Rec);
}

MsgIAliasFlag MsgIAliasInfo::Flags()
{
    return static_cast<MsgIAliasFlag>(Live()->GetFlags());
}

void MsgIAliasInfo::SetFlags(MsgIAliasFlag value)
{
    Live()->SetFlags(static_cast<uint32_t>(value));
}

} // namespace Tavrin::QuillmorDotNet
