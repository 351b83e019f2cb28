// The enumerations of the messaging client: message types and flags, service levels, alias
// flags, address and encoding types, message flags and the message status codes, each with its
// name table (see Qmf/QmfEnumTable.h for the lookups). The flag sets have |, &, ~, |= and &=.
#pragma once

#include "Interface/CmiEnumTables.h"
#include "Interface/CmiMsgXStatus.h"
#include "Qmf/QmfEnumTable.h"
#include "Tavrin/FlagSet.h"
#include "Tavrin/QuillmorErrorCodes.h"

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

#define QM_MSGI_MEMBER(Name, Value) Name = Value,
// A name table entry of the enumeration that QM_MSGI_ENUM names where it is expanded.
#define QM_MSGI_NAME(Name, Value) {QM_MSGI_ENUM::Name, #Name},

enum class MsgIMsgType : uint32_t
{
    CMI_MSG_TYPES(QM_MSGI_MEMBER)
};
#define QM_MSGI_ENUM MsgIMsgType
inline constexpr TQmfEnumName<MsgIMsgType> MsgIMsgTypeNames[] = {CMI_MSG_TYPES(QM_MSGI_NAME)};
#undef QM_MSGI_ENUM

enum class MsgIMsgFlag : uint32_t
{
    CMI_MSG_FLAGS(QM_MSGI_MEMBER)
};
#define QM_MSGI_ENUM MsgIMsgFlag
inline constexpr TQmfEnumName<MsgIMsgFlag> MsgIMsgFlagNames[] = {CMI_MSG_FLAGS(QM_MSGI_NAME)};
#undef QM_MSGI_ENUM
QUILLMOR_FLAG_SET(MsgIMsgFlag)

enum class MsgIServiceLevelFlag : uint32_t
{
    CMI_SERVICE_LEVEL_FLAGS(QM_MSGI_MEMBER)
};
#define QM_MSGI_ENUM MsgIServiceLevelFlag
inline constexpr TQmfEnumName<MsgIServiceLevelFlag> MsgIServiceLevelFlagNames[] = {
    CMI_SERVICE_LEVEL_FLAGS(QM_MSGI_NAME)};
#undef QM_MSGI_ENUM
QUILLMOR_FLAG_SET(MsgIServiceLevelFlag)

enum class MsgIAliasFlag : uint32_t
{
    CMI_ALIAS_FLAGS(QM_MSGI_MEMBER)
};
#define QM_MSGI_ENUM MsgIAliasFlag
inline constexpr TQmfEnumName<MsgIAliasFlag> MsgIAliasFlagNames[] = {CMI_ALIAS_FLAGS(QM_MSGI_NAME)};
#undef QM_MSGI_ENUM
QUILLMOR_FLAG_SET(MsgIAliasFlag)

enum class MsgIAddressType : uint32_t
{
    CMI_ADDRESS_TYPES(QM_MSGI_MEMBER)
};
#define QM_MSGI_ENUM MsgIAddressType
inline constexpr TQmfEnumName<MsgIAddressType> MsgIAddressTypeNames[] = {
    CMI_ADDRESS_TYPES(QM_MSGI_NAME)};
#undef QM_MSGI_ENUM

enum class MsgIEncodingType : uint32_t
{
    CMI_ENCODING_TYPES(QM_MSGI_MEMBER)
};
#define QM_MSGI_ENUM MsgIEncodingType
inline constexpr TQmfEnumName<MsgIEncodingType> MsgIEncodingTypeNames[] = {
    CMI_ENCODING_TYPES(QM_MSGI_NAME)};
#undef QM_MSGI_ENUM

enum class MsgIMessageFlags : uint32_t
{
    CMI_MESSAGE_FLAGS(QM_MSGI_MEMBER)
};
#define QM_MSGI_ENUM MsgIMessageFlags
inline constexpr TQmfEnumName<MsgIMessageFlags> MsgIMessageFlagsNames[] = {
    CMI_MESSAGE_FLAGS(QM_MSGI_NAME)};
#undef QM_MSGI_ENUM
QUILLMOR_FLAG_SET(MsgIMessageFlags)

#undef QM_MSGI_MEMBER
#undef QM_MSGI_NAME

// The status of a message-status report, and the interface's result codes (CmiErrorCode, in
// Tavrin/QuillmorErrorCodes.h), are the native interface's own enumerations.
using ::CmiMsgXStatus;
using ::CmiMsgXStatusNames;

} // namespace Tavrin::QuillmorDotNet
