// The provisioning row views: one class per record, and one per nested record that a row holds
// in an array (DpiZodVal, DpiScanFreq, the canned-group texts and messages, status and response
// texts, alarm addresses). Each view's properties are one list below (see TDpiView.h for the
// columns); their types come from the record's fields (DpiRecords.h). Numbers are int64_t and
// are set within their field's range ("DeviceId must be between 0 and 4,294,967,295."); flag,
// state and type fields read as their enumerations; texts are std::string, set from StringArg;
// byte fields are vectors. Indexed properties take the element's index first.
#pragma once

#include "Interface/DpiRecords.h"
#include "Tavrin/DpiEnumerations.h"
#include "Tavrin/DpiFieldShapes.h"
#include "Tavrin/TDpiView.h"

namespace Tavrin::QuillmorDotNet {

// The SPID word: Spid its low 14 bits, SpidFlags its type in the top two (DpiSpidMask).
using DpiSpidBits = DpiLowBits<0x3FFF>;
using DpiSpidTypeBits = DpiMaskedEnum<DpiSpidType, 0xC000>;
// An IS address entry: the address in bits 0-30, group responses allowed in bit 31
// (DpiIsaValueMask).
using DpiIsaAddressBits = DpiLowBits<0x7FFFFFFF>;
using DpiIsaGroupBit = DpiFlagBit<0x80000000>;
// A canned message: its length byte, then up to 254 bytes.
using DpiCannedBytes = DpiCounted<254, uint8_t>;

// Nested records.

#define DPI_VIEW_DpiZodVal(P, I, S)                                                                \
    P(Zone, Zone, DpiNum, Zone)                                                                    \
    P(Spid, Spid, DpiSpidBits, Spid)                                                               \
    P(SpidFlags, Spid, DpiSpidTypeBits, SpidFlags)
// Flags covers its whole record field as one enumeration, while the entry above splits one Spid
// word into a number and a type: a word of 0xC005 holds Spid 5 and the type bits 0xC000. A flag
// added to DpiFreqFlag therefore has to fit the Flags field itself and needs no mask here.
#define DPI_VIEW_DpiScanFreq(P, I, S)                                                              \
    P(Freq, Freq, DpiNum, Freq)                                                                    \
    P(Flags, Flags, DpiEnumAs<DpiFreqFlag>, Flags)                                                 \
    P(Collapse, Collapse, DpiNum, Collapse)
// The list looks the same as that of DpiCanAdr, yet the two stay apart because each view is bound
// to its own record type in DPI_NESTED_VIEWS: this one to ::McrMsgType, the other to ::CanAdrType.
#define DPI_VIEW_DpiMcrMsg(P, I, S) P(Text, Text, DpiText, text)
// In a canned group, its elements sit in the CanAdr array, beside McrMsg and CanMsg. The property
// is Text here, where DpiCanMsg offers Data, since this element is handled as a string and has no
// flag for binary content.
#define DPI_VIEW_DpiCanAdr(P, I, S) P(Text, Text, DpiText, text)
// Data is the message's bytes; BinaryData whether they are binary rather than text (the flag).
#define DPI_VIEW_DpiCanMsg(P, I, S)                                                                \
    P(Data, Length, DpiCannedBytes, data)                                                          \
    P(BinaryData, Flag, DpiBool, BinaryData)
// One element of a status group's StatusMsg array, bound to ::StatusMsgType. A group row reaches
// it through an S entry, so this class has to exist before the row's class is defined.
#define DPI_VIEW_DpiStatusMsg(P, I, S) P(Text, Text, DpiText, text)
// Bound to ::CannedMsgType, which is easily mixed up with the ::CanMsgType behind DpiCanMsg. This
// one is plain text with neither a length byte nor a binary flag in its list.
#define DPI_VIEW_DpiRspMsg(P, I, S) P(Text, Text, DpiText, text)
// The text and its type are two independent fields of one element. The list ties neither to the
// other, so a caller who changes an address to another kind has to set both properties.
#define DPI_VIEW_DpiAlarmAddress(P, I, S)                                                          \
    P(Text, Text, DpiText, text)                                                                   \
    P(AddressType, AddressType, DpiEnumAs<DpiAddressType>, AddressType)

// Rows.

#define DPI_VIEW_DpiAccountVal(P, I, S)                                                            \
    P(AccountId, AccountId, DpiNonNegative, AccountId)                                             \
    P(Name, Name, DpiText, name)                                                                   \
    P(Password, Password, DpiText, password)                                                       \
    P(Owner, Owner, DpiText, owner)
// Enabled is a DpiBool, so callers see true or false and not an enumeration as with the Flags
// fields of other rows. HixId is limited by the range of the record's field, not by that of
// int64_t.
#define DPI_VIEW_DpiHixVal(P, I, S)                                                                \
    P(HixId, HixId, DpiNum, HixId)                                                                 \
    P(Name, Name, DpiText, name)                                                                   \
    P(Enabled, Enabled, DpiBool, Enabled)
// The third column of an S entry names a nested view class where a P entry names a field shape.
// Each element of Zod and ScanFreq is thus handled through the properties of DpiZodVal or
// DpiScanFreq, and the two arrays are indexed separately.
#define DPI_VIEW_DpiScanGroupVal(P, I, S)                                                          \
    P(ScanGroupId, ScanGroupId, DpiNum, ScanGroupId)                                               \
    P(Name, Name, DpiText, name)                                                                   \
    S(Zod, Zod, DpiZodVal)                                                                         \
    S(ScanFreq, ScanFreq, DpiScanFreq)
// IsAddr and AllowGrpRsp are two views of the same array element, so they take the same index: an
// entry of 0x80000005 is address 5 with group responses allowed. An address has to fit 31 bits, at
// most 0x7FFFFFFF, or it would run into the flag. DisplayLine1 and DisplayLine2 are separate
// fields although their last column is the same. DeviceId shows why numbers are int64_t: its upper
// limit of 4,294,967,295 would turn negative in a signed 32-bit integer. OtaPrgPw and OtaRelPw use
// DpiChars, not the DpiText shape of the names, so the two kinds must not be swapped.
#define DPI_VIEW_DpiDeviceVal(P, I, S)                                                             \
    P(DeviceId, DeviceId, DpiNum, DeviceId)                                                        \
    P(FirstName, FirstName, DpiText, FName)                                                        \
    P(LastName, LastName, DpiText, LName)                                                          \
    P(SerialNum, SerialNum, DpiText, SerialNum)                                                    \
    P(DisplayLine1, DisplayLine1, DpiText, DisplayLine)                                            \
    P(DisplayLine2, DisplayLine2, DpiText, DisplayLine)                                            \
    P(Hix, Hix, DpiNum, Hix)                                                                       \
    P(ScanGroup, ScanGroup, DpiNum, ScanGroup)                                                     \
    P(ModelId, ModelId, DpiNum, ModelId)                                                           \
    P(AcctKey, AcctKey, DpiNum, AcctKey)                                                           \
    P(Flags, Flags, DpiEnumAs<DpiDevFlag>, Flags)                                                  \
    P(ServicePlan, ServicePlan, DpiNum, ServicePlan)                                               \
    I(IsAddr, IsAddr, DpiIsaAddressBits, IsAddr)                                                   \
    I(AllowGrpRsp, IsAddr, DpiIsaGroupBit, AllowGrpRsp)                                            \
    P(CmiAppId, CmiAppId, DpiNum, CmiAppId)                                                        \
    P(CanGroupId, CanGroupId, DpiNum, CanGroupId)                                                  \
    P(OtaPrgPw, OtaPrgPw, DpiChars, arrayVal)                                                      \
    P(OtaRelPw, OtaRelPw, DpiChars, arrayVal)                                                      \
    P(MaxIbLen, MaxIbLen, DpiNum, MaxIbLen)                                                        \
    P(Mode, Mode, DpiEnumAs<DpiDevModeType>, Mode)                                                 \
    P(State, State, DpiEnumAs<DpiDevStateType>, State)                                             \
    P(N, N, DpiNum, N)                                                                             \
    P(Priority, Priority, DpiNum, Priority)                                                        \
    P(OtapState, OtapState, DpiEnumAs<DpiDevOtapType>, OtapState)                                  \
    P(EbRl, EbRl, DpiNum, EbRl)                                                                    \
    P(CanMsgSif, CanMsgSif, DpiNum, CanMsgSif)                                                     \
    P(OtapDeadline, OtapDeadline, DpiNum, OtapDeadline)                                            \
    P(ShDataSif, ShDataSif, DpiNum, ShDataSif)                                                     \
    P(Msn_Fwd, Msn_Fwd, DpiNum, Msn_Fwd)                                                           \
    P(Msn_Rev, Msn_Rev, DpiNum, Msn_Rev)                                                           \
    P(RxpDevParam1, RxpDevParam1, DpiNum, RxpDevParam1)                                            \
    P(RxpDevParam2, RxpDevParam2, DpiNum, RxpDevParam2)                                            \
    P(RxpDevFlags, RxpDevFlags, DpiEnumAs<DpiRxpDevFlag>, RxpDevFlags)
// AliasId is text, unlike the numeric Id properties that open most other rows, and the number of
// the row is in IdKey. Type and SecurityFlags are separate enumerations over separate fields, and
// Primary is a plain true or false.
#define DPI_VIEW_DpiAliasVal(P, I, S)                                                              \
    P(AliasId, AliasId, DpiText, alias)                                                            \
    P(IdKey, IdKey, DpiNum, IdKey)                                                                 \
    P(Type, Type, DpiEnumAs<DpiAliasType>, Type)                                                   \
    P(Primary, Primary, DpiBool, Primary)                                                          \
    P(SecurityFlags, SecurityFlags, DpiEnumAs<DpiAliasSecurityFlags>, SecurityFlags)
#define DPI_VIEW_DpiServicePlanVal(P, I, S)                                                        \
    P(ServicePlanId, ServicePlanId, DpiNum, ServicePlanId)                                         \
    P(Name, Name, DpiText, name)                                                                   \
    P(Regions, Regions, DpiNumbers, arrayVal)
// ServiceLevel reads as an enumeration, so code that compares levels should use the members of
// DpiServiceLevel and not bare numbers. RegionId keeps the numeric shape and the range of its
// field.
#define DPI_VIEW_DpiRegionVal(P, I, S)                                                             \
    P(RegionId, RegionId, DpiNum, RegionId)                                                        \
    P(Name, Name, DpiText, name)                                                                   \
    P(ServiceLevel, ServiceLevel, DpiEnumAs<DpiServiceLevel>, ServiceLevel)
// The three S arrays have different element classes, and the list sets no link between equal
// indexes of them. McrMsg and CanAdr elements carry text, while a CanMsg element carries counted
// bytes: a message of 10 bytes has 10 in its length byte, and 254 is the most it takes. Its binary
// flag is a separate property, so it has to be set along with the data when the content changes
// kind.
#define DPI_VIEW_DpiCanGroupVal(P, I, S)                                                           \
    P(CanGroupId, CanGroupId, DpiNum, CanGroupId)                                                  \
    P(Name, Name, DpiText, name)                                                                   \
    P(Flags, Flags, DpiEnumAs<DpiCanGroupFlags>, Flags)                                            \
    S(McrMsg, McrMsg, DpiMcrMsg)                                                                   \
    S(CanAdr, CanAdr, DpiCanAdr)                                                                   \
    S(CanMsg, CanMsg, DpiCanMsg)
// The row has no Name property, unlike the scan and canned groups: it consists of its number and
// its texts. A text is reached through the StatusMsg element at its index, then that element's
// Text.
#define DPI_VIEW_DpiStatusGroupVal(P, I, S)                                                        \
    P(StatusGroupId, StatusGroupId, DpiNum, StatusGroupId)                                         \
    S(StatusMsg, StatusMsg, DpiStatusMsg)
// ISAddr is a plain number here, with no mask applied. The device row's IsAddr differs: it leaves
// out bit 31 and gives that bit a property of its own. Code that compares the two should allow for
// this, since with bit 31 set the device's word 0x80000005 gives IsAddr 5.
#define DPI_VIEW_DpiGroupVal(P, I, S)                                                              \
    P(ISAddr, ISAddr, DpiNum, ISAddr)                                                              \
    P(Flags, Flags, DpiEnumAs<DpiGroupFlag>, Flags)                                                \
    P(Name, Name, DpiText, name)                                                                   \
    P(Hix, Hix, DpiNum, Hix)                                                                       \
    P(AccountID, AccountID, DpiNum, AccountID)                                                     \
    P(SvcPlan, SvcPlan, DpiNum, SvcPlan)                                                           \
    P(KeyIndex, KeyIndex, DpiNum, KeyIndex)
// It has the same form as the status group, a number and an array of texts, but its elements are
// DpiRspMsg and belong to another record type, so the nested views of the two rows cannot be
// exchanged.
#define DPI_VIEW_DpiGroupCustomRspsVal(P, I, S)                                                    \
    P(GroupCustomRspsId, GroupCustomRspsId, DpiNum, GroupCustomRspsId)                             \
    S(ResponseMsg, ResponseMsg, DpiRspMsg)
// KeyValue is a vector of bytes and not a string, because a key may hold any byte value, zero
// included, and must not be treated as text. KeyIndex is the number that goes with it.
#define DPI_VIEW_DpiEncKeyVal(P, I, S)                                                             \
    P(KeyIndex, KeyIndex, DpiNum, KeyIndex)                                                        \
    P(KeyValue, KeyValue, DpiBytes, arrayVal)
// PersonalKeyValue and GroupKeys are each one byte vector without an index. GroupKeys is therefore
// not split into keys by this view, and a caller who wants a single key has to know its place in
// the bytes. OtarState is an enumeration while OtarDeadline stays a bare number, so the view
// attaches no unit or clock to it.
#define DPI_VIEW_DpiDevEncryptionVal(P, I, S)                                                      \
    P(PAddr, PAddr, DpiNum, PAddr)                                                                 \
    P(ReKeyInterval, ReKeyInterval, DpiNum, ReKeyInterval)                                         \
    P(PersonalKeyValue, PersonalKeyValue, DpiBytes, arrayVal)                                      \
    P(GroupKeys, GroupKeys, DpiBytes, arrayVal)                                                    \
    P(OtarState, OtarState, DpiEnumAs<DpiDevOtarType>, OtarState)                                  \
    P(OtarDeadline, OtarDeadline, DpiNum, OtarDeadline)                                            \
    P(Flags, Flags, DpiEnumAs<DpiEncDevFlag>, Flags)
// PAddr and GroupID together say which pairing the row is about, and neither is marked here as the
// key. Both are checked as separate numbers, so the view does not test whether the two exist
// elsewhere.
#define DPI_VIEW_DpiGroupListVal(P, I, S)                                                          \
    P(PAddr, PAddr, DpiNum, PAddr)                                                                 \
    P(GroupID, GroupID, DpiNum, GroupID)                                                           \
    P(Flags, Flags, DpiEnumAs<DpiGroupListFlag>, Flags)
// Samples, SampleTimes and Averages are three separate whole-array properties. Nothing in the list
// keeps their lengths or positions in step, so code that replaces one of them has to look after
// the other two. The remaining figures are single numbers, each limited by its own field, and
// setting one recalculates none of the others: a new Baseline leaves DeltaAlarm as it was.
#define DPI_VIEW_DpiMonitorDevVal(P, I, S)                                                         \
    P(PAddr, PAddr, DpiNum, PAddr)                                                                 \
    P(Name, Name, DpiText, name)                                                                   \
    P(PollingInterval, PollingInterval, DpiNum, PollingInterval)                                   \
    P(Baseline, Baseline, DpiNum, Baseline)                                                        \
    P(CurrentSample, CurrentSample, DpiNum, CurrentSample)                                         \
    P(DeltaAlarm, DeltaAlarm, DpiNum, DeltaAlarm)                                                  \
    P(LastActivity, LastActivity, DpiNum, LastActivity)                                            \
    P(FailedCount, FailedCount, DpiNum, FailedCount)                                               \
    P(NumBadSamples, NumBadSamples, DpiNum, NumBadSamples)                                         \
    P(Samples, Samples, DpiNumbers, arrayVal)                                                      \
    P(SampleTimes, SampleTimes, DpiNumbers, arrayVal)                                              \
    P(Averages, Averages, DpiNumbers, arrayVal)
// AlarmAddr is an array of nested records, so the address type belongs to each address and not to
// the row: one alarm can mix several kinds. Message is a single text that the row holds once for
// all its addresses.
#define DPI_VIEW_DpiAlarmRelayDevVal(P, I, S)                                                      \
    P(AlarmKey, AlarmKey, DpiNum, AlarmKey)                                                        \
    P(Name, Name, DpiText, name)                                                                   \
    S(AlarmAddr, AlarmAddr, DpiAlarmAddress)                                                       \
    P(Message, Message, DpiText, message)
// The view is bound to ::DpiU32Key, for rows that consist of a key alone. It has its own
// collection, DpiIntKeyCltn, like the larger rows.
#define DPI_VIEW_DpiIntKeyVal(P, I, S) P(Key, Key, DpiNum, Key)
// This repeats the Key entry because it is bound to a record of its own, ::DpiU32AndNameKey. A
// change to the Key entry above does not reach this list and has to be made in both.
#define DPI_VIEW_DpiIntAndNameKeyVal(P, I, S)                                                      \
    P(Key, Key, DpiNum, Key)                                                                       \
    P(Name, Name, DpiText, name)

// X(View, Record): nested records' views first, as the rows' views use them.
#define DPI_NESTED_VIEWS(X)                                                                        \
    X(DpiZodVal, ::DpiScanZod)                                                                     \
    X(DpiScanFreq, ::DpiScanFreq)                                                                  \
    X(DpiMcrMsg, ::McrMsgType)                                                                     \
    X(DpiCanAdr, ::CanAdrType)                                                                     \
    X(DpiCanMsg, ::CanMsgType)                                                                     \
    X(DpiStatusMsg, ::StatusMsgType)                                                               \
    X(DpiRspMsg, ::CannedMsgType)                                                                  \
    X(DpiAlarmAddress, ::DpiAlrmAdrType)

// Defines the nested view classes here, before the rows, because the S entries of the rows name
// them as types. The first entry becomes QM_DPI_DEFINE_VIEW(DpiZodVal, ::DpiScanZod). The leading
// :: matters most for DpiScanFreq, where view and record share a name: without it the name could
// find the view in this namespace instead of the global record. The row table further down gives
// bare record names, and its wrapper adds the :: and drops the collection. A new nested view
// therefore needs its list above this line and an entry in DPI_NESTED_VIEWS.
DPI_NESTED_VIEWS(QM_DPI_DEFINE_VIEW)

// X(Collection, View, Record): the records that travel in collections, with the public classes
// of each (Tavrin/DpiCollections.h).
#define DPI_COLLECTIONS(X)                                                                         \
    X(DpiAccountCltn, DpiAccountVal, DpiAccount)                                                   \
    X(DpiHixCltn, DpiHixVal, DpiHix)                                                               \
    X(DpiScanGroupCltn, DpiScanGroupVal, DpiScanGroup)                                             \
    X(DpiDeviceCltn, DpiDeviceVal, DpiDevice)                                                      \
    X(DpiAliasCltn, DpiAliasVal, DpiAlias)                                                         \
    X(DpiServicePlanCltn, DpiServicePlanVal, DpiServicePlan)                                       \
    X(DpiRegionCltn, DpiRegionVal, DpiRegion)                                                      \
    X(DpiCanGroupCltn, DpiCanGroupVal, DpiCanGroup)                                                \
    X(DpiStatusGroupCltn, DpiStatusGroupVal, DpiStatusGroup)                                       \
    X(DpiGroupCltn, DpiGroupVal, DpiGroup)                                                         \
    X(DpiGroupCustomRspsCltn, DpiGroupCustomRspsVal, DpiGroupCustomRsps)                           \
    X(DpiEncKeyCltn, DpiEncKeyVal, DpiEncKey)                                                      \
    X(DpiDevEncryptionCltn, DpiDevEncryptionVal, DpiDevEncryption)                                 \
    X(DpiGroupListCltn, DpiGroupListVal, DpiGroupList)                                             \
    X(DpiMonitorDevCltn, DpiMonitorDevVal, DpiMonitorDev)                                          \
    X(DpiAlarmRelayDevCltn, DpiAlarmRelayDevVal, DpiAlarmRelayDev)                                 \
    X(DpiIntKeyCltn, DpiIntKeyVal, DpiU32Key)                                                      \
    X(DpiIntAndNameKeyCltn, DpiIntAndNameKeyVal, DpiU32AndNameKey)

#define QM_DPI_DEFINE_ROW_VIEW(Cltn, View, Record) QM_DPI_DEFINE_VIEW(View, ::Record)
DPI_COLLECTIONS(QM_DPI_DEFINE_ROW_VIEW)
#undef QM_DPI_DEFINE_ROW_VIEW

} // namespace Tavrin::QuillmorDotNet
