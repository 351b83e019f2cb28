// The provisioning enumerations, each one list X(Member, Value), from which come the public
// enumerations and their name tables (Tavrin/DpiEnumerations.h) and the tools' names.
// DPI_ENUMERATIONS lists them with their kind: Flags for bit sets, Values for plain values.
#pragma once

#include "Interface/CmiEnumTables.h"

// Nothing is defined until a user passes its own X, which is then applied to each member in turn.
// TenKHz and MSI are separate bits, so both together give 0x3; NoFlags is the empty set and can
// only be tested by comparing with 0.
#define DPI_ENUM_DpiFreqFlag(X) X(NoFlags, 0) X(TenKHz, 0x1) X(MSI, 0x2)

// The four values of a two-bit field at the top of 16 bits, not flags: 0xC000 is PseudoPrimary,
// not Primary together with Reserved. Mask first, then compare for equality; 0x8012 & 0xC000 gives
// 0x8000, Primary.
#define DPI_ENUM_DpiSpidType(X)                                                                    \
    X(Ancillary, 0) X(Reserved, 0x4000) X(Primary, 0x8000) X(PseudoPrimary, 0xC000)

// The two masks split 16 bits without overlap, so a Spid goes up to 16383 and the type bits are
// those of DpiSpidType. From 0x8012 the Spid mask takes 0x12.
#define DPI_ENUM_DpiSpidMask(X) X(Spid, 0x3FFF) X(SpidType, 0xC000)

// Zero is Grant here but Deny in DpiDevStateType, so a cleared mode reads as granted. The two
// numberings must not be mixed: 1 is StandBy as a mode and Grant as a state.
#define DPI_ENUM_DpiDevModeType(X)                                                                 \
    X(DevModeType_Grant, 0)                                                                        \
    X(DevModeType_StandBy, 1) X(DevModeType_Deny, 2) X(DevModeType_Disposed, 3)

// Numbered independently of DpiDevModeType, with no counterpart to Disposed. A mode has to be
// mapped to a state by name, never by number: mode 2 is Deny, state 2 is GrantLost.
#define DPI_ENUM_DpiDevStateType(X)                                                                \
    X(DevStateType_Deny, 0)                                                                        \
    X(DevStateType_Grant, 1)                                                                       \
    X(DevStateType_GrantLost, 2)                                                                   \
    X(DevStateType_StandBy, 3)                                                                     \
    X(DevStateType_StandByLost, 4)                                                                 \
    X(DevStateType_StdByToGrant, 5)                                                                \
    X(DevStateType_GrantToStdBy, 6)

// Over-the-air programming and re-keying share their states.
#define DPI_ENUM_DpiDevOtapType(X)                                                                 \
    X(Idle, 0) X(Sending, 1) X(Executing, 2) X(Waiting, 3) X(Disabled, 4) X(Searching, 5)
// Hands its X on to the other list, so a member added there appears in both enumerations with the
// same value. States that differ would need a list of their own here.
#define DPI_ENUM_DpiDevOtarType(X) DPI_ENUM_DpiDevOtapType(X)

// The last two bits are 24 and 25, so the set needs 32 bits; a 16-bit copy would lose ReIssueGotap
// and ResetGotap. The Sync bits are not one run, as 0x200 and 0x800 between them disable something
// instead: all nine together are 0x35F8.
#define DPI_ENUM_DpiDevFlag(X)                                                                     \
    X(NoFlags, 0)                                                                                  \
    X(Reserved, 0x1)                                                                               \
    X(Fixed, 0x2)                                                                                  \
    X(UseDefaultAppId, 0x4)                                                                        \
    X(SyncHix, 0x8)                                                                                \
    X(SyncIS, 0x10)                                                                                \
    X(SyncScan, 0x20)                                                                              \
    X(SyncMcrMsg, 0x40)                                                                            \
    X(SyncCanMsg, 0x80)                                                                            \
    X(SyncCanAdr, 0x100)                                                                           \
    X(DisableDrlRply, 0x200)                                                                       \
    X(SyncDisplayStr, 0x400)                                                                       \
    X(DisableUsrChgRL, 0x800)                                                                      \
    X(SyncDevSettings, 0x1000)                                                                     \
    X(SyncStatusMsgs, 0x2000)                                                                      \
    X(ReIssueGotap, 0x1000000)                                                                     \
    X(ResetGotap, 0x2000000)

// One 32-bit value holds a 31-bit address and a flag in its top bit: 0x80000005 is address 5 with
// AllowGrpRsp set. Keep it unsigned, and mask it before comparing addresses.
#define DPI_ENUM_DpiIsaValueMask(X) X(Address, 0x7FFFFFFF) X(AllowGrpRsp, 0x80000000)

// Independent bits: a value of 0x3 is both Public and Group.
#define DPI_ENUM_DpiIsaFlag(X) X(NoFlags, 0) X(Public, 0x1) X(Group, 0x2) X(isFrameOnly, 0x4)

// The two bits combine to 0x3, which has no member of its own.
#define DPI_ENUM_DpiRxpDevFlag(X) X(NoFlags, 0) X(Flag1, 0x1) X(Flag2, 0x2)

// Plain values, compared for equality; a zeroed field reads as Device.
#define DPI_ENUM_DpiAliasType(X) X(Device, 0) X(Isa, 1) X(Group, 2)

// Only the zero member is written here. The restriction bits come from a list defined outside this
// header, expanded with the same X, so a change to that list changes this enumeration too.
#define DPI_ENUM_DpiAliasSecurityFlags(X) X(NoRestrictions, 0) QUILLMOR_ALIAS_DISALLOW_FLAGS(X)

// RoamingLimited is bit 15, apart from the others, and does not include Roaming: testing 0x8000
// against 0x2 gives 0. The set needs an unsigned 16-bit field at least.
#define DPI_ENUM_DpiServiceLevel(X)                                                                \
    X(NoFlags, 0) X(Home, 0x1) X(Roaming, 0x2) X(Campus, 0x4) X(RoamingLimited, 0x8000)

// Public has the same bit as in DpiIsaFlag, but the other bits of that set have no member here.
#define DPI_ENUM_DpiCanGroupFlags(X) X(NoFlags, 0) X(Public, 0x1)

// Six adjacent bits, 0x3F together. The No members are set to turn something off, so a value of 0
// leaves acknowledgments and DRL encoding on.
#define DPI_ENUM_DpiGroupFlag(X)                                                                   \
    X(NoFlags, 0)                                                                                  \
    X(Encryption, 0x1)                                                                             \
    X(DetailedView, 0x2)                                                                           \
    X(UseBruteForce, 0x4) X(NoDrlEncoding, 0x8) X(ISFramesOnly, 0x10) X(NoAcknowledgments, 0x20)

// Not interchangeable with DpiGroupFlag: 0x1 is NoDRL here and Encryption there, and encryption
// has the opposite sense, with 0x4 set for UnEncrypted.
#define DPI_ENUM_DpiGroupListFlag(X)                                                               \
    X(NoFlags, 0) X(NoDRL, 0x1) X(Silent, 0x2) X(UnEncrypted, 0x4) X(UsePersonalDrop, 0x8)

// Encryption is 0x2 here but 0x1 in DpiGroupFlag, so the bit must be translated, not copied,
// between the two sets.
#define DPI_ENUM_DpiEncDevFlag(X)                                                                  \
    X(NoFlags, 0)                                                                                  \
    X(Verify, 0x1) X(Encryption, 0x2) X(ResetOTAR, 0x4) X(IssueNewKey, 0x8) X(ReIssueOTAR, 0x10)

// Starts at 1, so a zeroed field matches no member. These are plain numbers although some are
// powers of two: 3 is WCTP, not Email with Pager.
#define DPI_ENUM_DpiAddressType(X)                                                                 \
    X(Email, 1) X(Pager, 2) X(WCTP, 3) X(IM, 4) X(Fax, 5) X(Phone, 6) X(SDP, 7) X(MDT, 8)

// X(Enumeration, Kind)
#define DPI_ENUMERATIONS(X)                                                                        \
    X(DpiFreqFlag, Flags)                                                                          \
    X(DpiSpidType, Values)                                                                         \
    X(DpiSpidMask, Flags)                                                                          \
    X(DpiDevModeType, Values)                                                                      \
    X(DpiDevStateType, Values)                                                                     \
    X(DpiDevOtapType, Values)                                                                      \
    X(DpiDevOtarType, Values)                                                                      \
    X(DpiDevFlag, Flags)                                                                           \
    X(DpiIsaValueMask, Flags)                                                                      \
    X(DpiIsaFlag, Flags)                                                                           \
    X(DpiRxpDevFlag, Flags)                                                                        \
    X(DpiAliasType, Values)                                                                        \
    X(DpiAliasSecurityFlags, Flags)                                                                \
    X(DpiServiceLevel, Flags)                                                                      \
    X(DpiCanGroupFlags, Flags)                                                                     \
    X(DpiGroupFlag, Flags)                                                                         \
    X(DpiGroupListFlag, Flags)                                                                     \
    X(DpiEncDevFlag, Flags)                                                                        \
    X(DpiAddressType, Values)
