// The billing data server interface's result codes (family 3): the one table from which the native
// constants BmiRc::Name, the public enumeration and the name lookup are generated.
#pragma once

#include "Qmf/QmfCodeFamily.h"

#include <cstdint>

// Each entry is X(Name, Value, Meaning).
#define BMI_ERROR_CODE_TABLE(X)                                                                    \
    X(MemoryError, 0x41300000, "memory error")                                                     \
    X(FileNotFound, 0x41300001, "file not found")                                                  \
    X(SocketError, 0x41300002, "socket error")                                                     \
    X(ParseError, 0x41300003, "parse error")                                                       \
    X(AceError, 0x41300004, "communication layer error")                                           \
    X(InternalError, 0x41300005, "internal error")                                                 \
    X(ITCError, 0x41300006, "inter-task communication error")                                      \
    X(StateError, 0x41300100, "state error")                                                       \
    X(Unsupported, 0x41300101, "not supported")                                                    \
    X(NoIChannelError, 0x41300102, "no input channel")                                             \
    X(IChannelIncomplete, 0x41300103, "input channel incomplete")                                  \
    X(IChannelAlreadyConnected, 0x41300104, "input channel already connected")                     \
    X(IChannelNotConnected, 0x41300105, "input channel not connected")                             \
    X(NoOChannelError, 0x41300106, "no output channel")                                            \
    X(OChannelAlreadyConnected, 0x41300107, "output channel already connected")                    \
    X(OChannelNotConnected, 0x41300108, "output channel not connected")                            \
    X(OChannelEmpty, 0x41300109, "output channel empty")                                           \
    X(FrameNotAvailable, 0x4130010A, "frame not available")                                        \
    X(FrameWindowViolation, 0x4130010B, "frame window violated")                                   \
    X(IChannelDuplication, 0x41300200, "input channel duplicated")                                 \
    X(OChannelDuplication, 0x41300201, "output channel duplicated")                                \
    X(OChannelDuplicateAdvice, 0x41300202, "output channel advised twice")

namespace BmiRc {
// The table is handed the name of another macro and applies it once to each row, so MemoryError,
// 0x41300000 and its text arrive together as the three arguments of one expansion. A row added to
// the table therefore becomes a constant here with no edit to this namespace. Values are written
// out, not counted: ITCError is 0x41300006 and the next row, StateError, jumps to 0x41300100, so
// inserting or reordering rows leaves the other codes unchanged. Every row but the last must end
// in a backslash, and a // comment inside the table would swallow the rows after it.
BMI_ERROR_CODE_TABLE(QMF_CODE_CONSTANT)
}

// Stands outside BmiRc, so what it declares lands in the global namespace, apart from the
// constants. It receives the family name alone, not the table, so a new row needs no change on
// this line.
QMF_DECLARE_CODE_FAMILY(BmiErrorCode)
