// The queue statistics enumerations, each one list, from which come the public enumeration of
// message kinds (Tavrin/SqiTallies.h), its names and the number of message tallies of a page.
#pragma once

#include <cstdint>

// The kinds of message a page tallies, in the order of its message tallies: X(Name, Value).
#define SQI_MSG_TALLY_TYPES(X)                                                                     \
    X(FcMsgTone, 0)                                                                                \
    X(FcMsgShData, 1)                                                                              \
    X(FcMsgShNumS, 2)                                                                              \
    X(FcMsgShNumSpecFmt, 3)                                                                        \
    X(FcMsgNumeric, 4)                                                                             \
    X(FcMsgAlpha, 5)                                                                               \
    X(FcMsgBinary, 6)                                                                              \
    X(FcSpecial, 7)                                                                                \
    X(FcWru, 8)                                                                                    \
    X(FcChangeReg, 9)                                                                              \
    X(FcRegGrant, 10)                                                                              \
    X(FcSubzoneQ, 11)                                                                              \
    X(FcMemStatQ, 12)                                                                              \
    X(FcHixQ, 13)                                                                                  \
    X(FcTranStatQ, 14)                                                                             \
    X(FcAdvMsn, 15)                                                                                \
    X(FcRelMsn, 16)                                                                                \
    X(FcMsgPendClr, 17)                                                                            \
    X(FcAbortTran, 18)                                                                             \
    X(RcMcr, 19)                                                                                   \
    X(RcCan, 20)                                                                                   \
    X(RcMiscData, 21)                                                                              \
    X(RcLongData, 22)                                                                              \
    X(RcLongAloha, 23)                                                                             \
    X(RcSubzoneNotify, 24)                                                                         \
    X(RcTranCtrl, 25)                                                                              \
    X(RcError, 26)                                                                                 \
    X(RcZoneReg, 27)                                                                               \
    X(RcAck, 28)

// The native constants of the message kinds, SqiKind_<Name>.
#define QM_SQI_KIND_CONSTANT(Name, Value) SqiKind_##Name = Value,
// The values double as positions in a page's MsgTally array: the tally for FcWru is
// MsgTally[SqiKind_FcWru], element 8. That holds because the table's values run from 0 to 28
// without a gap, in row order. The array's length is the number of rows, not the highest value
// plus one, so a skipped value would put the last kinds past its end. The fixed uint32_t base lets
// a variable of this type hold numbers no row names, so a number taken from data needs checking
// against SqiMsgTallyCount before it is used as an index.
enum SqiMsgKind : uint32_t
{
    // Expands to SqiKind_FcMsgTone = 0, SqiKind_FcMsgShData = 1 and so on to SqiKind_RcAck = 28;
    // the comma after the last enumerator is allowed. The enumeration is unscoped, so its names
    // land in the enclosing namespace, and the prefix keeps them apart from other uses of the bare
    // row names. A new row also lengthens the page record by one message tally of 16 bytes, which
    // the offset checks in SqiPageRecord.h reject until their numbers are changed too.
    SQI_MSG_TALLY_TYPES(QM_SQI_KIND_CONSTANT)
};
#undef QM_SQI_KIND_CONSTANT
