// The provisioning operations, declared once. Each row gives the operation (the member of
// CDpiClient, and the name of its transaction unless its request's class names one), its
// identifier, its request (CDpiPdu_Req<Request> of DpiPdu.h), its argument and its output.
// CDpiClient declares and defines every row from it, and the rows of DpiPdus() come from it.
//
// Arguments, with the parameters they give and what the request carries:
//   None          nothing; the request's value is 0;
//   U32(Name)     uint32_t Name: the request's value;
//   TwoU32(A, B)  uint32_t A, uint32_t B: the request's two values;
//   Text(Name)    const char* Name: the request's text (null: empty), at most 62 characters;
//   Cltn(T)       const TDpiCltn<T>& Cltn: the rows to store or add, sent in wire order as the
//                 request's data; the value is 0;
//   Keys          const TDpiCltn<DpiU32Key>* KeysP: not sent (the server returns every row).
// Outputs, with the parameter they add:
//   None          nothing: the answer's value is the result;
//   Count         uint32_t* CountP: the answer's value;
//   Cltn(T)       TQmfRef<TDpiCltn<T>>* OutP: the rows the answer carries, decoded.
#pragma once

#include "Interface/IfRequests.h"

#include <cstdint>

// X(Operation, ID, Request, Argument, Output)
#define DPI_REQUESTS(X)                                                                            \
    X(GetAccount, 1, Get, U32(AccountID), Cltn(DpiAccount))                                        \
    X(PutAccount, 2, Put, Cltn(DpiAccount), None)                                                  \
    X(DelAccount, 3, Del, U32(AccountID), None)                                                    \
    X(AddAccount, 4, Add, Cltn(DpiAccount), None)                                                  \
    X(GetHix, 5, Get, U32(Hix), Cltn(DpiHix))                                                      \
    X(PutHix, 6, Put, Cltn(DpiHix), None)                                                          \
    X(DelHix, 7, Del, U32(Hix), None)                                                              \
    X(AddHix, 8, Add, Cltn(DpiHix), None)                                                          \
    X(GetHixList, 9, Get, None, Cltn(DpiHix))                                                      \
    X(GetGroupListForAcct, 15, Get, U32(AccountID), Cltn(DpiGroup))                                \
    X(GetGroupKeyListForAcct, 17, Get, U32(AccountID), Cltn(DpiU32Key))                            \
    X(GetHixKeyList, 18, Get, None, Cltn(DpiU32Key))                                               \
    X(GetDevice, 19, Get, U32(PAddr), Cltn(DpiDevice))                                             \
    X(PutDevice, 20, Put, Cltn(DpiDevice), None)                                                   \
    X(DelDevice, 21, Del, U32(PAddr), None)                                                        \
    X(AddDevice, 22, Add, Cltn(DpiDevice), None)                                                   \
    X(GetDeviceKeyList, 25, Get, None, Cltn(DpiU32Key))                                            \
    X(GetDeviceKeyListForAcct, 26, Get, U32(AccountID), Cltn(DpiU32Key))                           \
    X(GetAccountList, 27, Get, None, Cltn(DpiAccount))                                             \
    X(GetAccountKeyList, 28, Get, None, Cltn(DpiU32Key))                                           \
    X(GetAlias, 29, GetAlias, Text(AliasP), Cltn(DpiAlias))                                        \
    X(PutAlias, 30, Put, Cltn(DpiAlias), None)                                                     \
    X(DelAlias, 31, DelAlias, Text(AliasP), None)                                                  \
    X(AddAlias, 32, Add, Cltn(DpiAlias), None)                                                     \
    X(GetDeviceAliasList, 33, Get, None, Cltn(DpiAlias))                                           \
    X(GetIsaAliasList, 34, Get, None, Cltn(DpiAlias))                                              \
    X(GetAliasListForDevice, 35, Get, U32(PAddr), Cltn(DpiAlias))                                  \
    X(GetAliasListForIsa, 36, Get, U32(IAddr), Cltn(DpiAlias))                                     \
    X(GetScanGroup, 37, Get, U32(ScanGroupID), Cltn(DpiScanGroup))                                 \
    X(PutScanGroup, 38, Put, Cltn(DpiScanGroup), None)                                             \
    X(DelScanGroup, 39, Del, U32(ScanGroupID), None)                                               \
    X(AddScanGroup, 40, Add, Cltn(DpiScanGroup), None)                                             \
    X(GetScanGroupList, 41, Get, None, Cltn(DpiScanGroup))                                         \
    X(GetScanGroupKeyList, 42, Get, None, Cltn(DpiU32Key))                                         \
    X(GetServicePlan, 43, Get, U32(ServicePlanID), Cltn(DpiServicePlan))                           \
    X(AddServicePlan, 44, Add, Cltn(DpiServicePlan), None)                                         \
    X(PutServicePlan, 45, Put, Cltn(DpiServicePlan), None)                                         \
    X(DelServicePlan, 46, Del, U32(ServicePlanID), None)                                           \
    X(GetServicePlanList, 47, Get, None, Cltn(DpiServicePlan))                                     \
    X(GetServicePlanListForRegion, 48, Get, U32(RegionID), Cltn(DpiServicePlan))                   \
    X(GetServicePlanKeyList, 49, Get, None, Cltn(DpiU32Key))                                       \
    X(GetServicePlanKeyListForRegion, 50, Get, U32(RegionID), Cltn(DpiU32Key))                     \
    X(GetRegion, 51, Get, U32(RegionID), Cltn(DpiRegion))                                          \
    X(AddRegion, 52, Add, Cltn(DpiRegion), None)                                                   \
    X(PutRegion, 53, Put, Cltn(DpiRegion), None)                                                   \
    X(DelRegion, 54, Del, U32(RegionID), None)                                                     \
    X(GetRegionList, 55, Get, None, Cltn(DpiRegion))                                               \
    X(GetRegionKeyList, 56, Get, None, Cltn(DpiU32Key))                                            \
    X(GetCanGroup, 57, Get, U32(CanGroupID), Cltn(DpiCanGroup))                                    \
    X(PutCanGroup, 58, Put, Cltn(DpiCanGroup), None)                                               \
    X(DelCanGroup, 59, Del, U32(CanGroupID), None)                                                 \
    X(AddCanGroup, 60, Add, Cltn(DpiCanGroup), None)                                               \
    X(GetCanGroupList, 61, Get, None, Cltn(DpiCanGroup))                                           \
    X(GetCanGroupKeyList, 63, Get, None, Cltn(DpiU32AndNameKey))                                   \
    X(ResetDevice, 65, Reset, U32(PAddr), None)                                                    \
    X(GetGroupAliasList, 66, Get, None, Cltn(DpiAlias))                                            \
    X(GetAliasListForGroup, 67, Get, U32(GroupID), Cltn(DpiAlias))                                 \
    X(AddEncKey, 68, Add, Cltn(DpiEncKey), None)                                                   \
    X(PutEncKey, 69, Put, Cltn(DpiEncKey), None)                                                   \
    X(GetEncKey, 70, Get, U32(KeyIndex), Cltn(DpiEncKey))                                          \
    X(DelEncKey, 71, Del, U32(KeyIndex), None)                                                     \
    X(GetEncKeyList, 72, Get, None, Cltn(DpiEncKey))                                               \
    X(GetEncKeyKeyList, 73, Get, None, Cltn(DpiU32Key))                                            \
    X(AddGroup, 74, Add, Cltn(DpiGroup), None)                                                     \
    X(PutGroup, 75, Put, Cltn(DpiGroup), None)                                                     \
    X(GetGroup, 76, Get, U32(GroupIndex), Cltn(DpiGroup))                                          \
    X(DelGroup, 77, Del, U32(KeyIndex), None)                                                      \
    X(GetGroupList, 78, Get, None, Cltn(DpiGroup))                                                 \
    X(GetGroupKeyList, 79, Get, None, Cltn(DpiU32Key))                                             \
    X(AddDevEncryption, 80, Add, Cltn(DpiDevEncryption), None)                                     \
    X(PutDevEncryption, 81, Put, Cltn(DpiDevEncryption), None)                                     \
    X(GetDevEncryption, 82, Get, U32(DevEncryptionIndex), Cltn(DpiDevEncryption))                  \
    X(DelDevEncryption, 83, Del, U32(KeyIndex), None)                                              \
    X(AddGroupList, 86, Add, Cltn(DpiGroupList), None)                                             \
    /* one device out of a group */                                                                \
    X(DelGroupList, 87, Del2PK, TwoU32(GroupID, PAddr), None)                                      \
    X(GetGroupDeviceList, 88, Get, U32(GroupID), Cltn(DpiGroupList))                               \
    X(GetDeviceGroupList, 89, Get, U32(PAddr), Cltn(DpiGroupList))                                 \
    /* every device; the key collection is not sent */                                             \
    X(GetDevices, 90, GetDevices, Keys, Cltn(DpiDevice))                                           \
    X(GetDeviceFromLName, 91, GetDeviceFromLName, Text(LName), Cltn(DpiDevice))                    \
    X(GetDeviceFromSerial, 92, GetDeviceFromSerial, Text(Serial), Cltn(DpiDevice))                 \
    /* the device cursor: reset to the start, then up to Count devices after or before it */       \
    X(ResetDeviceCursor, 93, Reset, None, None)                                                    \
    X(GetNextDeviceList, 94, Get, U32(Count), Cltn(DpiDevice))                                     \
    X(GetPrevDeviceList, 95, Get, U32(Count), Cltn(DpiDevice))                                     \
    /* the same over one account's devices, the account chosen by the reset */                     \
    X(ResetDeviceForAcctCursor, 96, Reset1Val, U32(AccountID), None)                               \
    X(GetNextDeviceForAcctList, 97, Get, U32(Count), Cltn(DpiDevice))                              \
    X(GetPrevDeviceForAcctList, 98, Get, U32(Count), Cltn(DpiDevice))                              \
    X(GetNumAccounts, 102, Get, None, Count)                                                       \
    X(GetNumGroups, 103, Get, None, Count)                                                         \
    X(GetNumGroupsForAcct, 104, Get, U32(AccountID), Count)                                        \
    X(GetNumDevices, 105, Get, None, Count)                                                        \
    X(GetNumDevicesForAcct, 106, Get, U32(AccountID), Count)                                       \
    X(GetPublicCanGroupList, 107, Get, None, Cltn(DpiCanGroup))                                    \
    X(GetGroupFromName, 108, GetGroupFromName, Text(Name), Cltn(DpiGroup))                         \
    /* exchanges the two devices' records */                                                       \
    X(SwapDevices, 109, Del2PK, TwoU32(PAddrA, PAddrB), None)                                      \
    X(AddMonitorDev, 111, Add, Cltn(DpiMonitorDev), None)                                          \
    X(PutMonitorDev, 112, Put, Cltn(DpiMonitorDev), None)                                          \
    X(GetMonitorDev, 113, Get, U32(MonitorDevID), Cltn(DpiMonitorDev))                             \
    X(DelMonitorDev, 114, Del, U32(MonitorDevID), None)                                            \
    X(GetMonitorDevList, 115, Get, None, Cltn(DpiMonitorDev))                                      \
    X(GetMonitorDevKeyList, 116, Get, None, Cltn(DpiU32Key))                                       \
    X(AddStatusGroup, 117, Add, Cltn(DpiStatusGroup), None)                                        \
    X(PutStatusGroup, 118, Put, Cltn(DpiStatusGroup), None)                                        \
    X(GetStatusGroup, 119, Get, U32(PAddr), Cltn(DpiStatusGroup))                                  \
    X(DelStatusGroup, 120, Del, U32(PAddr), None)                                                  \
    X(GetStatusGroupList, 121, Get, None, Cltn(DpiStatusGroup))                                    \
    X(GetStatusGroupKeyList, 122, Get, None, Cltn(DpiU32Key))                                      \
    X(AddGroupCustomRsps, 123, Add, Cltn(DpiGroupCustomRsps), None)                                \
    X(PutGroupCustomRsps, 124, Put, Cltn(DpiGroupCustomRsps), None)                                \
    X(GetGroupCustomRsps, 125, Get, U32(PAddr), Cltn(DpiGroupCustomRsps))                          \
    X(DelGroupCustomRsps, 126, Del, U32(PAddr), None)                                              \
    X(GetGroupCustomRspsList, 127, Get, None, Cltn(DpiGroupCustomRsps))                            \
    X(GetGroupCustomRspsKeyList, 128, Get, None, Cltn(DpiU32Key))                                  \
    X(AddAlarmRelayDev, 129, Add, Cltn(DpiAlarmRelayDev), None)                                    \
    X(PutAlarmRelayDev, 130, Put, Cltn(DpiAlarmRelayDev), None)                                    \
    X(GetAlarmRelayDev, 131, Get, U32(AlarmRelayDevID), Cltn(DpiAlarmRelayDev))                    \
    X(DelAlarmRelayDev, 132, Del, U32(AlarmRelayDevID), None)                                      \
    X(GetAlarmRelayDevList, 133, Get, None, Cltn(DpiAlarmRelayDev))                                \
    X(GetAlarmRelayDevKeyList, 134, Get, None, Cltn(DpiU32Key))

// Each of these macros gives a count and a parenthesised parameter list, which QM_IF_PARAMS or
// QM_IF_PARAMS_THEN receives as two arguments. The count is needed because the preprocessor sees
// an empty list as one empty argument; 0 says that there is no parameter, so no comma may precede
// the output. GetHixList, with None and Cltn(DpiHix), has OutP as its sole parameter, and
// ResetDeviceCursor has none.
#define DPI_ARG_PARAMS_None 0, ()
// The parameter takes its name from the row, so that the declaration tells callers what the value
// means: U32(AccountID) gives 1, (uint32_t AccountID). The name has no effect on what is sent,
// since every such operation puts the number in the same single value of its request's body.
#define DPI_ARG_PARAMS_U32(Name) 1, (uint32_t Name)
// The parentheses keep the comma between the two parameters from splitting the list into separate
// macro arguments. The order of the names in the row is the order of the caller's arguments:
// DelGroupList takes the group first and then the device, and as both are uint32_t, the compiler
// does not notice when a caller exchanges them.
#define DPI_ARG_PARAMS_TwoU32(A, B) 2, (uint32_t A, uint32_t B)
// Used with the request classes whose body is String: ReqGetAlias, ReqDelAlias,
// ReqGetDeviceFromLName, ReqGetDeviceFromSerial and ReqGetGroupFromName. A row that pairs Text
// with a class of another body, such as Get, would have an argument that does not fit the
// request's value.
#define DPI_ARG_PARAMS_Text(Name) 1, (const char* Name)
// A reference, so unlike the pointer of Keys it leaves the caller no way to pass nothing; the Put
// and Add classes it goes with require data. The parameter is called Cltn in every operation and
// the row chooses only its record type, so PutHix takes a const TDpiCltn<DpiHix>& and rejects a
// collection of other records at compile time.
#define DPI_ARG_PARAMS_Cltn(T) 1, (const TDpiCltn<T>& Cltn)
// Used by GetDevices alone. The attribute is there because the collection is not sent: a
// definition built from this parameter list has no use for KeysP, and compilers that warn about
// unused parameters would otherwise report it. Passing keys does not narrow the result, so a
// caller who wants certain devices has to pick them from the rows returned.
#define DPI_ARG_PARAMS_Keys 1, ([[maybe_unused]] const TDpiCltn<DpiU32Key>* KeysP)

#define DPI_OUT_PARAM_None
// The function's own return value is a uint32_t, so the count needs a separate way out.
// GetNumAccounts becomes uint32_t GetNumAccounts(uint32_t* CountP), and GetNumGroupsForAcct puts
// AccountID before it. The macro holds no comma of its own; DPI_OUT_THEN_Count arranges for one.
#define DPI_OUT_PARAM_Count uint32_t* CountP
// The caller passes the address of its own TQmfRef, and the record type comes from the row:
// GetAccount(AccountID, OutP) fills a TQmfRef<TDpiCltn<DpiAccount>>. The type may differ from the
// object the operation is about, as with the key lists, where GetHixKeyList gives DpiU32Key rows.
#define DPI_OUT_PARAM_Cltn(T) TQmfRef<TDpiCltn<T>>* OutP
// What follows the argument's parameters: a comma when an output comes after them.
#define DPI_OUT_THEN_None
// This is the ending that DPI_PARAMS pastes onto QM_IF_PARAMS to choose the form that adds a
// comma. It goes together with DPI_OUT_PARAM_Count: a new kind of output needs a macro in both
// families, because DPI_PARAMS builds both names from the same word of the row.
#define DPI_OUT_THEN_Count _THEN
// T is not used, but the macro must take it: the row's output is written Cltn(DpiHix), and pasting
// the prefix onto it yields DPI_OUT_THEN_Cltn(DpiHix). Without a parameter, (DpiHix) would be left
// over behind _THEN and end up in the name of the macro to call.
#define DPI_OUT_THEN_Cltn(T) _THEN

// The extra step lets the arguments expand before they are joined, since operands of ## are pasted
// as written. For a Count output, B is DPI_OUT_THEN_Count and becomes _THEN here, which gives
// QM_IF_PARAMS_THEN; joined directly, the result would be the useless name
// QM_IF_PARAMSDPI_OUT_THEN_Count.
#define DPI_CAT(A, B) DPI_CAT_(A, B)
// Does the joining for DPI_CAT, on arguments that are already expanded. B may be empty, which the
// preprocessor allows: for an output of None the result is plain QM_IF_PARAMS, the form without a
// comma.
#define DPI_CAT_(A, B) A##B
// Calls a macro whose name and arguments have to be worked out first. DPI_ARG_PARAMS_U32(Hix) is
// one argument as written but expands to two, 1 and (uint32_t Hix); passing it through __VA_ARGS__
// lets its comma separate them when Macro is called. For GetHix, Macro is QM_IF_PARAMS_THEN, so
// the call reads QM_IF_PARAMS_THEN(1, (uint32_t Hix)), and OutP follows it.
#define DPI_APPLY(Macro, ...) Macro(__VA_ARGS__)

// The parameters of an operation: its argument's, then its output's.
#define DPI_PARAMS(Arg, Out)                                                                       \
    DPI_APPLY(DPI_CAT(QM_IF_PARAMS, DPI_OUT_THEN_##Out), DPI_ARG_PARAMS_##Arg) DPI_OUT_PARAM_##Out

// The declaration of a row in CDpiClient.
#define DPI_DECLARE_REQUEST(Op, ID, Request, Arg, Out) uint32_t Op(DPI_PARAMS(Arg, Out));
