// Names of the message address types.
#include "Qmf/QmfAddressType.h"

#include "Qmf/QmfEnumTable.h"

namespace {
#define ADDRESS_TYPE_NAME(Name, Value) {QmfAddr_##Name, #Name},
constexpr TQmfEnumName<QmfAddressType> kAddressTypeNames[] = {QMF_ADDRESS_TYPES(ADDRESS_TYPE_NAME)};
#undef ADDRESS_TYPE_NAME
} // namespace

const char* QmfAddressTypeName(uint32_t Type)
{
    const char* NameP = QmfEnumName(kAddressTypeNames, static_cast<QmfAddressType>(Type));
    return NameP ? NameP : "???";
}
