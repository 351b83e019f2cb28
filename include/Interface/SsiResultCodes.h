// The system status interface's result codes (family 2): the one table from which the native
// constants SsiRc::Name, the public enumeration and the name lookup are generated.
#pragma once

#include "Qmf/QmfCodeFamily.h"

#include <cstdint>

// Each entry is X(Name, Value, Meaning).
#define SSI_ERROR_CODE_TABLE(X)                                                                    \
    X(FileLocked, 0x41200000, "file locked by another session")                                    \
    X(FileNotFound, 0x41200001, "system file not found")                                           \
    X(FileNotLocked, 0x41200002, "file not locked")                                                \
    X(FileTruncated, 0x41200003, "data truncated")                                                 \
    X(ModuleNotFound, 0x41200004, "module not found")                                              \
    X(ComputerNotFound, 0x41200005, "computer not found")                                          \
    X(AlarmNotFound, 0x41200006, "alarm not found")                                                \
    X(DatabaseNotFound, 0x41200007, "database not found")                                          \
    X(ChassisDevNotFound, 0x41200008, "chassis device not found")                                  \
    X(InterlockFail, 0x41200009, "interlock failed")                                               \
    X(UnrecognizedPdu, 0x4120000A, "unrecognised PDU")                                             \
    X(UnexpectedRequest, 0x4120000B, "unexpected request")                                         \
    X(UnexpectedEvent, 0x4120000C, "unexpected event")                                             \
    X(UnexpectedResponse, 0x4120000D, "unexpected response")                                       \
    X(FileMissing, 0x4120000E, "data missing from the answer")                                     \
    X(FileNameSkew, 0x4120000F, "file name skew")                                                  \
    X(FileIoError, 0x41200010, "system file read or write failed")                                 \
    X(InvalidName, 0x41200011, "invalid name")                                                     \
    X(SysFileInvalid, 0x41200012, "system file invalid")                                           \
    X(AccessDenied, 0x41200013, "access denied")                                                   \
    X(InvalidLogin, 0x41200014, "invalid login")                                                   \
    X(NotSlave, 0x41200015, "not the slave")                                                       \
    X(NotMaster, 0x41200016, "not the master")                                                     \
    X(MasterAuthenticationFailed, 0x41200017, "master authentication failed")                      \
    X(SlaveAuthenticationFailed, 0x41200018, "slave authentication failed")                        \
    X(ConnectionLost, 0x41200019, "connection lost")                                               \
    X(EnvironmentVariableNotFound, 0x4120001A, "environment variable not set")                     \
    X(OutOfBuffers, 0x4120001B, "out of buffers")                                                  \
    X(ChallengeMismatch, 0x4120001C, "challenge mismatch")                                         \
    X(UnsupportedRequest, 0x4120001D, "request not supported")                                     \
    X(UnsupportedTransport, 0x4120001E, "transport not supported")                                 \
    X(TransactionBusy, 0x4120001F, "transaction busy")                                             \
    X(FallbackNotReady, 0x41200020, "fallback not ready")                                          \
    X(FallbackNotPossible, 0x41200021, "fallback not possible")                                    \
    X(BackupBusy, 0x41200100, "backup or restore already running")

namespace SsiRc {
// Each row becomes one constant here, so FileTruncated is used as SsiRc::FileTruncated with the
// value 0x41200003. The table puts nothing between its rows, so the row macro has to produce a
// complete declaration, its terminator included. Values are written out, not counted, so rows may
// be reordered freely, but a new row needs an unused value; they are hexadecimal, so 0x4120000A
// follows 0x41200009 and 0x41200010 follows 0x4120000F. The run stops at 0x41200021 and BackupBusy
// stands apart at 0x41200100. No row has the value 0, which the requests return for success.
SSI_ERROR_CODE_TABLE(QMF_CODE_CONSTANT)
}

// Placed after the namespace closes, so what it declares is at global scope and is not reached
// through SsiRc. It is given only the family's name, not the table, so the names and meanings of
// the codes have to come from a further expansion of SSI_ERROR_CODE_TABLE. A new code therefore
// needs a row in the table and no change here. All three columns matter for that: the row
// FileLocked carries the name, the value 0x41200000 and the meaning "file locked by another
// session". A value without a row, such as 0x41200022, has no name to be found.
QMF_DECLARE_CODE_FAMILY(SsiErrorCode)
