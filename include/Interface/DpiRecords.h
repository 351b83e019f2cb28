// The provisioning records: database rows as packed byte images, the same in memory and on the
// wire, so that a collection converts them in place. Each is one field list, X(Field, Offset,
// Type, Kind) (see DpiFields.h); DPI_RECORDS lists the records that travel in collections.
// Every record but the two key records begins with a word the server keeps, which the library
// passes back as it read it.
#pragma once

#include "Interface/DpiFields.h"

#include <cstdint>

// Nested records.

// The SPID word (bits 0-13 the SPID, bits 14-15 its type) and the zone.
#define DPI_FIELDS_DpiScanZod(X)                                                                   \
    X(Spid, 0, uint16_t, Net)                                                                      \
    X(Zone, 2, uint16_t, Net)

// Flags are DpiFreqFlag values.
#define DPI_FIELDS_DpiScanFreq(X)                                                                  \
    X(Freq, 0, uint32_t, Net)                                                                      \
    X(Flags, 4, uint8_t, Byte)                                                                     \
    X(Collapse, 5, uint8_t, Byte)                                                                  \
    X(Reserved, 6, uint8_t[2], Reserved)

// A canned message: a flag, the message's length L and its L bytes.
#define DPI_FIELDS_CanMsgType(X)                                                                   \
    X(Flag, 0, uint8_t, Byte)                                                                      \
    X(Length, 1, uint8_t, Byte)                                                                    \
    X(Data, 2, uint8_t[254], Bytes)

// AddressType is a DpiAddressType value.
#define DPI_FIELDS_DpiAlrmAdrType(X)                                                               \
    X(AddressType, 0, uint8_t, Byte)                                                               \
    X(Text, 1, char[239], Text)

// One entry of DpiCanGroup's McrMsg array. Its size of 16 bytes is the array's step: the array
// starts at offset 29, so entry 5 starts at 29 + 5 * 16 = 109, and the 32 entries end at 29 + 512
// = 541, where CanAdr begins. A wider text here would therefore mean new offsets for CanAdr,
// CanMsg and Reserved, and new sizes in both record lists. The odd start does no harm to
// alignment, since the entry holds characters only.
#define DPI_FIELDS_McrMsgType(X) X(Text, 0, char[16], Text)
// One entry of DpiCanGroup's CanAdr array, 128 bytes of text with no flag or length in front,
// unlike CanMsgType, whose text begins only at its third byte. With the array at offset 541, entry
// 3 starts at 541 + 3 * 128 = 925, and the 32 entries take 4096 bytes and end at 4637, where
// CanMsg begins. A text that is to end in a zero byte has room for 127 characters.
#define DPI_FIELDS_CanAdrType(X) X(Text, 0, char[128], Text)
// One entry of DpiStatusGroup's StatusMsg array. The eight entries start at offset 8 and take 8 *
// 32 = 256 bytes, so the last one covers bytes 232 to 263 and the reserved tail starts at 264. No
// length is kept beside the text, and the group has no count of the entries in use, so a row has
// the same 268 bytes however many messages are filled in. A text that is to end in a zero byte has
// room for 31 characters.
#define DPI_FIELDS_StatusMsgType(X) X(Text, 0, char[32], Text)
// One entry of DpiGroupCustomRsps's ResponseMsg array. The layout is the same as StatusMsgType's,
// but the two are separate types, so one can change without moving the fields of the other's
// record. Entry 3 lies at 8 + 3 * 32 = 104 and runs to byte 135. It is not the entry of
// DpiCanGroup's canned messages either: that is CanMsgType, which has 256 bytes and carries a flag
// and a length.
#define DPI_FIELDS_CannedMsgType(X) X(Text, 0, char[32], Text)

// Records that travel in collections.

#define DPI_FIELDS_DpiAccount(X)                                                                   \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(AccountId, 4, uint32_t, Net)                                                                 \
    X(Name, 8, char[32], Text)                                                                     \
    X(Password, 40, char[32], Text)                                                                \
    X(Owner, 72, char[32], Text)

// GetHix and GetHixList return these rows, PutHix and AddHix send them, while DelHix sends only
// the id as its request's value. A put sends the whole row, so a row that was read first and then
// edited carries the server's word and the untouched fields back with it. The seven reserved bytes
// after Enabled bring the row from 33 to 40 bytes, a multiple of four. HixId is Net, as is the Hix
// of DpiDevice, but the Hix of DpiGroup is Le, so a field's kind can't be copied from one record
// to another by its name.
#define DPI_FIELDS_DpiHix(X)                                                                       \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(HixId, 4, uint32_t, Net)                                                                     \
    X(Name, 8, char[24], Text)                                                                     \
    X(Enabled, 32, uint8_t, Byte)                                                                  \
    X(Reserved, 33, uint8_t[7], Reserved)

// Both arrays have a fixed length and no count beside them, so a row takes 192 bytes whatever it
// holds. Zod has 8 entries of 4 bytes from offset 32, which end at 64, where ScanFreq begins with
// 16 entries of 8 bytes. For example, Zod[2] is at 32 + 2 * 4 = 40, with its Zone at 42, and
// ScanFreq[15] is at 64 + 15 * 8 = 184, with its Flags at 188. Both element types must be defined
// before this record, which is why they are in the list of nested records.
#define DPI_FIELDS_DpiScanGroup(X)                                                                 \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(ScanGroupId, 4, uint32_t, Net)                                                               \
    X(Name, 8, char[24], Text)                                                                     \
    X(Zod, 32, DpiScanZod[8], Nested)                                                              \
    X(ScanFreq, 64, DpiScanFreq[16], Nested)

// Flags are DpiDevFlag values; IsAddr entries hold the IS address in bits 0-30 and, in bit 31,
// whether the device may answer group messages (DpiIsaValueMask). Spare1 and Spare2 are not
// used by the library; Mode, State and OtapState are DpiDevModeType, DpiDevStateType and
// DpiDevOtapType values, RxpDevFlags DpiRxpDevFlag values.
#define DPI_FIELDS_DpiDevice(X)                                                                    \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(DeviceId, 4, uint32_t, Net)                                                                  \
    X(FirstName, 8, char[16], Text)                                                                \
    X(LastName, 24, char[16], Text)                                                                \
    X(SerialNum, 40, char[20], Text)                                                               \
    X(DisplayLine1, 60, char[26], Text)                                                            \
    X(DisplayLine2, 86, char[26], Text)                                                            \
    X(Hix, 112, uint32_t, Net)                                                                     \
    X(ScanGroup, 116, uint32_t, Net)                                                               \
    X(ModelId, 120, uint32_t, Net)                                                                 \
    X(AcctKey, 124, uint32_t, Net)                                                                 \
    X(Spare1, 128, uint32_t, Net)                                                                  \
    X(Spare2, 132, uint32_t, Net)                                                                  \
    X(Flags, 136, uint32_t, Net)                                                                   \
    X(ServicePlan, 140, uint32_t, Net)                                                             \
    X(IsAddr, 144, uint32_t[16], Net)                                                              \
    X(CmiAppId, 208, uint32_t, Net)                                                                \
    X(CanGroupId, 212, uint32_t, Net)                                                              \
    X(OtaPrgPw, 216, uint8_t[10], Bytes)                                                           \
    X(OtaRelPw, 226, uint8_t[10], Bytes)                                                           \
    X(MaxIbLen, 236, uint16_t, Net)                                                                \
    X(Mode, 238, uint8_t, Byte)                                                                    \
    X(State, 239, uint8_t, Byte)                                                                   \
    X(N, 240, uint8_t, Byte)                                                                       \
    X(Priority, 241, uint8_t, Byte)                                                                \
    X(OtapState, 242, uint8_t, Byte)                                                               \
    X(EbRl, 243, uint8_t, Byte)                                                                    \
    X(CanMsgSif, 244, uint32_t, Net)                                                               \
    X(OtapDeadline, 248, uint32_t, Net)                                                            \
    X(ShDataSif, 252, uint32_t, Net)                                                               \
    X(Msn_Fwd, 256, uint32_t, Net)                                                                 \
    X(Msn_Rev, 260, uint32_t, Net)                                                                 \
    X(RxpDevParam1, 264, uint32_t, Le)                                                             \
    X(RxpDevParam2, 268, uint32_t, Le)                                                             \
    X(RxpDevFlags, 272, uint8_t, Byte)                                                             \
    X(Reserved, 273, uint8_t[3], Reserved)

// AliasId is the alias text; IdKey the key of the object it names (a device, an IS address or a
// group, by Type, a DpiAliasType value); SecurityFlags are DpiAliasSecurityFlags values.
#define DPI_FIELDS_DpiAlias(X)                                                                     \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(IdKey, 4, uint32_t, Net)                                                                     \
    X(Type, 8, uint8_t, Byte)                                                                      \
    X(AliasId, 9, char[65], Text)                                                                  \
    X(Primary, 74, uint8_t, Byte)                                                                  \
    X(SecurityFlags, 75, uint32_t, Le)                                                             \
    X(Reserved, 79, uint8_t[5], Reserved)

// Regions is an array of plain words rather than nested records, so its kind, Net, applies to each
// of the 128 elements on its own. The array takes 512 bytes from offset 32, its last element lies
// at 32 + 127 * 4 = 540, and the row ends at 544. No field says how many elements are in use, and
// the whole array is part of each row that GetServicePlan returns or PutServicePlan sends. The
// capacity can't be changed on one side alone, because the row is the wire format too.
#define DPI_FIELDS_DpiServicePlan(X)                                                               \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(ServicePlanId, 4, uint32_t, Net)                                                             \
    X(Name, 8, char[24], Text)                                                                     \
    X(Regions, 32, uint32_t[128], Net)

// ServiceLevel is a DpiServiceLevel value.
#define DPI_FIELDS_DpiRegion(X)                                                                    \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(RegionId, 4, uint32_t, Net)                                                                  \
    X(Name, 8, char[24], Text)                                                                     \
    X(ServiceLevel, 32, uint16_t, Net)                                                             \
    X(Reserved, 34, uint8_t[6], Reserved)

// Flags are DpiCanGroupFlags values.
#define DPI_FIELDS_DpiCanGroup(X)                                                                  \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(CanGroupId, 4, uint32_t, Net)                                                                \
    X(Name, 8, char[20], Text)                                                                     \
    X(Flags, 28, uint8_t, Byte)                                                                    \
    X(McrMsg, 29, McrMsgType[32], Nested)                                                          \
    X(CanAdr, 541, CanAdrType[32], Nested)                                                         \
    X(CanMsg, 4637, CanMsgType[32], Nested)                                                        \
    X(Reserved, 12829, uint8_t[7], Reserved)

// StatusGroupId is the group's PAddr.
#define DPI_FIELDS_DpiStatusGroup(X)                                                               \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(StatusGroupId, 4, uint32_t, Net)                                                             \
    X(StatusMsg, 8, StatusMsgType[8], Nested)                                                      \
    X(Reserved, 264, uint8_t[4], Reserved)

// GroupCustomRspsId is the group's PAddr.
#define DPI_FIELDS_DpiGroupCustomRsps(X)                                                           \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(GroupCustomRspsId, 4, uint32_t, Net)                                                         \
    X(ResponseMsg, 8, CannedMsgType[8], Nested)                                                    \
    X(Reserved, 264, uint8_t[4], Reserved)

// KeyIndex is a single byte here, as in DpiGroup, although GetEncKey and DelEncKey take the index
// as a uint32_t: a row can hold an index up to 255, and storing 256 in it would leave 0.
// GetEncKeyKeyList gives the keys as full words, so a value taken from there narrows when it is
// put into this field. The three reserved bytes move KeyValue from offset 5 to 8. KeyValue has the
// kind Bytes, as it is a string of 16 separate bytes and not a number with a byte order.
#define DPI_FIELDS_DpiEncKey(X)                                                                    \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(KeyIndex, 4, uint8_t, Byte)                                                                  \
    X(Reserved, 5, uint8_t[3], Reserved)                                                           \
    X(KeyValue, 8, uint8_t[16], Bytes)

// ISAddr is the group's IS address; Flags are DpiGroupFlag values.
#define DPI_FIELDS_DpiGroup(X)                                                                     \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(ISAddr, 4, uint32_t, Net)                                                                    \
    X(Flags, 8, uint32_t, Le)                                                                      \
    X(Name, 12, char[32], Text)                                                                    \
    X(Hix, 44, uint32_t, Le)                                                                       \
    X(AccountID, 48, uint32_t, Le)                                                                 \
    X(SvcPlan, 52, uint32_t, Le)                                                                   \
    X(KeyIndex, 56, uint8_t, Byte)                                                                 \
    X(Reserved, 57, uint8_t[3], Reserved)

// OtarState is a DpiDevOtarType value, Flags DpiEncDevFlag values.
#define DPI_FIELDS_DpiDevEncryption(X)                                                             \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(PAddr, 4, uint32_t, Net)                                                                     \
    X(ReKeyInterval, 8, uint32_t, Net)                                                             \
    X(PersonalKeyValue, 12, uint8_t[16], Bytes)                                                    \
    X(GroupKeys, 28, uint8_t[16], Bytes)                                                           \
    X(OtarState, 44, uint32_t, Net)                                                                \
    X(OtarDeadline, 48, uint32_t, Net)                                                             \
    X(Flags, 52, uint32_t, Net)

// A device's membership of a group; Flags are DpiGroupListFlag values.
#define DPI_FIELDS_DpiGroupList(X)                                                                 \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(PAddr, 4, uint32_t, Net)                                                                     \
    X(GroupID, 8, uint32_t, Net)                                                                   \
    X(Flags, 12, uint32_t, Net)

// Baseline, CurrentSample, Samples and Averages are signed.
#define DPI_FIELDS_DpiMonitorDev(X)                                                                \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(PAddr, 4, uint32_t, Net)                                                                     \
    X(Name, 8, char[64], Text)                                                                     \
    X(PollingInterval, 72, uint8_t, Byte)                                                          \
    X(Baseline, 73, int8_t, Byte)                                                                  \
    X(CurrentSample, 74, int8_t, Byte)                                                             \
    X(DeltaAlarm, 75, uint8_t, Byte)                                                               \
    X(LastActivity, 76, uint32_t, Net)                                                             \
    X(FailedCount, 80, uint8_t, Byte)                                                              \
    X(Reserved, 81, uint8_t, Reserved)                                                             \
    X(NumBadSamples, 82, uint8_t, Byte)                                                            \
    X(Samples, 83, int8_t[128], Byte)                                                              \
    X(SampleTimes, 211, uint32_t[128], Net)                                                        \
    X(Averages, 723, int8_t[128], Byte)

// Each AlarmAddr entry is a type byte followed by 239 characters, 240 bytes in all, so entry 15
// starts at 72 + 15 * 240 = 3672, its text at 3673, and the array ends at 3912, where Message
// begins. As with the other nested arrays, no count says how many entries are filled. At 4168
// bytes this is the second largest row after DpiCanGroup, which matters when a list of them is
// read at once: ten rows are already 41680 bytes.
#define DPI_FIELDS_DpiAlarmRelayDev(X)                                                             \
    X(ServerWord, 0, uint32_t, Net)                                                                \
    X(AlarmKey, 4, uint32_t, Net)                                                                  \
    X(Name, 8, char[64], Text)                                                                     \
    X(AlarmAddr, 72, DpiAlrmAdrType[16], Nested)                                                   \
    X(Message, 3912, char[256], Text)

// The key records of key lists: without the server's word.
#define DPI_FIELDS_DpiU32Key(X) X(Key, 0, uint32_t, Net)

// The key row of GetCanGroupKeyList, the one key list that also returns names; the others return
// DpiU32Key rows of 4 bytes. Having no server word, it starts with the key at offset 0, so code
// that expects an id at offset 4, as in DpiCanGroup, would read the start of the name instead.
// Name has 32 bytes here but 20 in DpiCanGroup, so a copy from this field into that one must allow
// for a longer text.
#define DPI_FIELDS_DpiU32AndNameKey(X)                                                             \
    X(Key, 0, uint32_t, Net)                                                                       \
    X(Name, 4, char[32], Text)

// X(Record, Size): the nested records, then those that travel in collections.
#define DPI_NESTED_RECORDS(X)                                                                      \
    X(DpiScanZod, 4)                                                                               \
    X(DpiScanFreq, 8)                                                                              \
    X(CanMsgType, 256)                                                                             \
    X(DpiAlrmAdrType, 240)                                                                         \
    X(McrMsgType, 16)                                                                              \
    X(CanAdrType, 128)                                                                             \
    X(StatusMsgType, 32)                                                                           \
    X(CannedMsgType, 32)

// Size is the offset of the record's last field plus that field's width: DpiAccount ends with
// Owner at 72, 32 bytes wide, hence 104. A field that is added or widened changes this number as
// well as the offsets after it. Sizes are exact, without padding for alignment: DpiMonitorDev has
// 851 bytes, so a row placed directly behind another starts at an odd offset, and its words can't
// be assumed to be aligned. A record used by a Cltn(...) in DPI_REQUESTS belongs in this list, not
// among the nested ones.
#define DPI_RECORDS(X)                                                                             \
    X(DpiAccount, 104)                                                                             \
    X(DpiHix, 40)                                                                                  \
    X(DpiScanGroup, 192)                                                                           \
    X(DpiDevice, 276)                                                                              \
    X(DpiAlias, 84)                                                                                \
    X(DpiServicePlan, 544)                                                                         \
    X(DpiRegion, 40)                                                                               \
    X(DpiCanGroup, 12836)                                                                          \
    X(DpiStatusGroup, 268)                                                                         \
    X(DpiGroupCustomRsps, 268)                                                                     \
    X(DpiEncKey, 24)                                                                               \
    X(DpiGroup, 60)                                                                                \
    X(DpiDevEncryption, 56)                                                                        \
    X(DpiGroupList, 16)                                                                            \
    X(DpiMonitorDev, 851)                                                                          \
    X(DpiAlarmRelayDev, 4168)                                                                      \
    X(DpiU32Key, 4)                                                                                \
    X(DpiU32AndNameKey, 36)

// The order of these two expansions matters: DpiScanGroup, DpiCanGroup, DpiStatusGroup,
// DpiGroupCustomRsps and DpiAlarmRelayDev have arrays of nested records as fields, and C++ needs
// an element type to be complete before an array of it can be a member. A new nested record
// therefore goes into the first list, and one that contained another would have to follow it
// there. Each row hands DPI_DEFINE_RECORD the bare record name, such as DpiHix, and its size, so
// the field list must carry that same name after DPI_FIELDS_.
DPI_NESTED_RECORDS(DPI_DEFINE_RECORD)
DPI_RECORDS(DPI_DEFINE_RECORD)
