// The result-code tables of the framework, transport and payload-codec families: the single list
// from which the native constants, the public enumerations and the name lookups are generated.
//
// Layout of every code: bits 31-24 are 0x41, bits 23-20 the family, 19-8 the group, 7-0 the
// number. Each entry is X(Name, Value, Meaning).
#pragma once

// Each table calls the macro passed as X once per row, so one list can be expanded several ways:
// QMF_CODE_ENTRY turns a row into a lookup record whose string is the identifier itself, and
// renaming a row therefore also changes the reported name. Row order matters where values repeat:
// 0x41000509 is listed twice, and a lookup yields DepGroupExists because it comes first. A switch
// cannot have both names as cases. Numbers are hexadecimal with gaps, for example 0x4100051A to
// 0x4100051F, which look up as null. Rows are joined by trailing backslashes, so a // comment
// inside would swallow the rows after it.
#define QMF_ERROR_CODE_TABLE(X)                                                                    \
    X(FileIoError, 0x41000000, "file read or write failed")                                        \
    X(FileExists, 0x41000001, "file already exists")                                               \
    X(FileNotFound, 0x41000002, "file not found")                                                  \
    X(FileTooLarge, 0x41000003, "file too large")                                                  \
    X(FileCorrupt, 0x41000004, "file content corrupt")                                             \
    X(FileBusy, 0x41000005, "file in use")                                                         \
    X(EnvVarNotFound, 0x41000100, "environment variable not set")                                  \
    X(DevNotAvailable, 0x41000200, "device not available")                                         \
    X(DevNotFound, 0x41000201, "device not found")                                                 \
    X(DevIoError, 0x41000202, "device input/output failed")                                        \
    X(SysDevFail, 0x41000300, "system device failed")                                              \
    X(SysDevNotPresent, 0x41000301, "system device not present")                                   \
    X(SysDevReject, 0x41000302, "system device rejected the request")                              \
    X(SysDevAccessDenied, 0x41000303, "system device access denied")                               \
    X(SysDevUnknownOpcode, 0x41000304, "system device operation unknown")                          \
    X(InvalidHexChar, 0x41000400, "invalid hexadecimal digit")                                     \
    X(InvalidHeaderField, 0x41000401, "invalid header field")                                      \
    X(DupHeaderField, 0x41000402, "duplicate header field")                                        \
    X(ParseError, 0x41000403, "parse error")                                                       \
    X(UnknownParseToken, 0x41000404, "unknown token")                                              \
    X(DupRootNode, 0x41000405, "duplicate root node")                                              \
    X(InvalidImage, 0x41000406, "invalid configuration image")                                     \
    X(InvalidFormat, 0x41000407, "invalid format")                                                 \
    X(WordTooLong, 0x41000408, "word too long")                                                    \
    X(UnexpectedEof, 0x41000409, "unexpected end of input")                                        \
    X(UnknownCfgValueType, 0x4100040A, "unknown configuration value type")                         \
    X(ValueNotFound, 0x4100040B, "value not found")                                                \
    X(WrongValueType, 0x4100040C, "value of another type")                                         \
    X(InvalidBool, 0x4100040D, "invalid boolean")                                                  \
    X(BufNameInUse, 0x4100040E, "shared buffer name in use")                                       \
    X(IncompatibleType, 0x4100040F, "incompatible type")                                           \
    X(OrphanNode, 0x41000410, "node no longer in a file")                                          \
    X(OrphanValue, 0x41000411, "value no longer in a file")                                        \
    X(RowNotFound, 0x41000500, "row not found")                                                    \
    X(TableFull, 0x41000501, "table full")                                                         \
    X(RowStale, 0x41000502, "row changed since it was read")                                       \
    X(RowExists, 0x41000503, "row already exists")                                                 \
    X(IndexChange, 0x41000504, "index field may not change")                                       \
    X(WrongAccount, 0x41000505, "row belongs to another account")                                  \
    X(RelAccountDne, 0x41000506, "related account does not exist")                                 \
    X(RelHixDne, 0x41000507, "related index does not exist")                                       \
    X(DepDeviceExists, 0x41000508, "dependent device exists")                                      \
    X(DepGroupExists, 0x41000509, "dependent group exists")                                        \
    X(DependentGroupExists, 0x41000509, "dependent group exists")                                  \
    X(RelDeviceDne, 0x4100050A, "related device does not exist")                                   \
    X(DepAliasExists, 0x4100050B, "dependent alias exists")                                        \
    X(DevNotInStandBy, 0x4100050C, "device not in stand-by")                                       \
    X(DevFMsgsNotComplete, 0x4100050D, "device forward messages not complete")                     \
    X(MemAllocFail, 0x4100050E, "memory allocation failed")                                        \
    X(DevRMsgsNotComplete, 0x4100050F, "device reverse messages not complete")                     \
    X(DevFRspNotComplete, 0x41000510, "device forward responses not complete")                     \
    X(DevNotSetToDelete, 0x41000511, "device not marked for deletion")                             \
    X(ValueTooLong, 0x41000512, "value too long")                                                  \
    X(RelGroupDne, 0x41000513, "related group does not exist")                                     \
    X(DevHasAddr, 0x41000514, "device has an address")                                             \
    X(GroupHasAddr, 0x41000515, "group has an address")                                            \
    X(RelScanGroupDne, 0x41000516, "related scan group does not exist")                            \
    X(RelCanGroupDne, 0x41000517, "related canned-message group does not exist")                   \
    X(DepServicePlanExists, 0x41000518, "dependent service plan exists")                           \
    X(RelServicePlanDne, 0x41000519, "related service plan does not exist")                        \
    X(DuplicateRegionFound, 0x41000520, "duplicate region")                                        \
    X(InvalidRegionFound, 0x41000521, "invalid region")                                            \
    X(ZeroRegionIdNotAllowed, 0x41000522, "region id 0 not allowed")                               \
    X(ZeroSvcPlanIdNotAllowed, 0x41000523, "service plan id 0 not allowed")                        \
    X(ZeroCanGroupIdNotAllowed, 0x41000524, "canned-message group id 0 not allowed")               \
    X(PrimaryAliasExists, 0x41000525, "primary alias exists")                                      \
    X(DepKeyDne, 0x41000527, "dependent key does not exist")                                       \
    X(DepGroupDne, 0x41000528, "dependent group does not exist")                                   \
    X(DepDevKeyFull, 0x41000529, "device key table full")                                          \
    X(DevKeyActiveProg, 0x4100052A, "device key programming active")                               \
    X(ModuleNotReady, 0x41000600, "module not ready")                                              \
    X(ModuleRunning, 0x41000601, "module running")                                                 \
    X(OutOfMemory, 0x41000700, "out of memory")                                                    \
    X(BadParam, 0x41000701, "bad parameter")                                                       \
    X(BadUrl, 0x41000801, "bad backup or restore location")                                        \
    X(BackupTimeout, 0x41000802, "backup timed out")                                               \
    X(RestoreTimeout, 0x41000803, "restore timed out")                                             \
    X(ModuleLostDuringBackup, 0x41000804, "module lost during backup")                             \
    X(BadModuleBackupSize, 0x41000805, "module backup of wrong size")                              \
    X(UnexpectedError, 0x410FFFFF, "unexpected error; also the value of a result never reported")

// Family 1: 0x4110020A splits into 0x41, family 1, group 2 and number 0x0A, which is
// AlreadyConnected. The family digit keeps these values apart from the other two tables, so
// looking one up in another family's table gives null. Meanings are not unique: ExpectedOda
// (0x4110000C) and OdaMission (0x41100600) carry the same text, so tell codes apart by value or
// name. The number 0x41100005 is unassigned and has no name. Spelling counts, since the rows
// become C++ identifiers: BadPduId ends in a small d, UnexpectedPduID in a capital one.
#define ZERER_ERROR_CODE_TABLE(X)                                                                  \
    X(SeqViolation, 0x41100000, "sequence violation")                                              \
    X(TransportFailure, 0x41100001, "transport failure")                                           \
    X(ProtocolFailure, 0x41100002, "protocol failure")                                             \
    X(ImproperEnvelope, 0x41100003, "improper envelope")                                           \
    X(UnexpectedEnvelope, 0x41100004, "unexpected envelope")                                       \
    X(Timeout, 0x41100006, "transaction timed out")                                                \
    X(Stopped, 0x41100007, "transport stopped")                                                    \
    X(BadPduId, 0x41100008, "bad PDU identifier")                                                  \
    X(UnexpectedPduID, 0x41100009, "unexpected PDU identifier")                                    \
    X(BadPduLength, 0x4110000A, "bad PDU length")                                                  \
    X(UnexpectedOda, 0x4110000B, "out-of-line data where none is taken")                           \
    X(ExpectedOda, 0x4110000C, "out-of-line data missing")                                         \
    X(BadPdu, 0x4110000D, "malformed PDU body")                                                    \
    X(ServerHostNotFound, 0x41100100, "server host not found")                                     \
    X(ServerProcessNotFound, 0x41100101, "server process not found")                               \
    X(PortNotFound, 0x41100102, "port not found")                                                  \
    X(OpenFail, 0x41100103, "open failed")                                                         \
    X(UnknownTransport, 0x41100104, "unknown transport")                                           \
    X(ConnectRetryExceeded, 0x41100105, "connect attempts exhausted")                              \
    X(HandshakeTimeout, 0x41100106, "login handshake timed out")                                   \
    X(ConnectionTimeout, 0x41100107, "connection timed out")                                       \
    X(HandshakeViolation, 0x41100108, "login handshake violated")                                  \
    X(SessionMismatch, 0x41100109, "session mismatch")                                             \
    X(TransportMismatch, 0x4110010A, "transport mismatch")                                         \
    X(TransactionLost, 0x4110010B, "transaction lost")                                             \
    X(ServerNotReady, 0x4110010C, "server not ready")                                              \
    X(ReconnectTimeout, 0x4110010D, "reconnect time expired")                                      \
    X(SecureChannelFailure, 0x4110010E, "TLS handshake or certificate verification failed")        \
    X(SessionGone, 0x41100200, "session gone")                                                     \
    X(SessionBusy, 0x41100201, "session busy")                                                     \
    X(SessionEstablished, 0x41100202, "session established")                                       \
    X(BadAccount, 0x41100203, "bad account")                                                       \
    X(BadVersion, 0x41100204, "bad protocol version")                                              \
    X(ProtocolNotAvailable, 0x41100205, "protocol not available")                                  \
    X(NoLoginInfo, 0x41100206, "no login information")                                             \
    X(ClientQuotaExceeded, 0x41100207, "client quota exceeded")                                    \
    X(BusyConnecting, 0x41100208, "busy connecting")                                               \
    X(BusyDisconnecting, 0x41100209, "busy disconnecting")                                         \
    X(AlreadyConnected, 0x4110020A, "already connected")                                           \
    X(AlreadyDisconnected, 0x4110020B, "already disconnected")                                     \
    X(ProtocolBusy, 0x41100300, "protocol already served")                                         \
    X(ProtocolNotFound, 0x41100301, "protocol not found")                                          \
    X(PortBusy, 0x41100302, "port busy")                                                           \
    X(InternalError, 0x41100400, "internal error")                                                 \
    X(Deadlock, 0x41100401, "synchronous request on the receiving thread")                         \
    X(LocalMemAllocationFail, 0x41100500, "local memory allocation failed")                        \
    X(RemoteMemAllocationFail, 0x41100501, "remote memory allocation failed")                      \
    X(OdaMission, 0x41100600, "out-of-line data missing")                                          \
    X(OdaCorrupt, 0x41100601, "out-of-line data corrupt")                                          \
    X(UnexpectedRspPdu, 0x41100602, "unexpected response PDU")                                     \
    X(UnexpectedReqPdu, 0x41100603, "unexpected request PDU")                                      \
    X(TransactionTypeBusy, 0x41100604, "transaction type busy")                                    \
    X(ObjectNotFound, 0x41100605, "object not found")                                              \
    X(NoConnection, 0x41100606, "no connection")                                                   \
    X(OdaTruncated, 0x41100607, "out-of-line data truncated")                                      \
    X(UnknownPdu, 0x41100608, "unknown PDU")                                                       \
    X(ShuttingDown, 0x41100609, "shutting down")                                                   \
    X(LocalCongestion, 0x41100700, "too many requests pending locally")                            \
    X(RemoteCongestion, 0x41100701, "server congested")

// Family 0xB: 0x41B00002 splits into 0x41, family 11, group 0 and number 2. Even the row with
// group and number 0 is a nonzero code because of the leading 0x41, which also leaves bit 31
// clear, so the value stays positive in a signed 32-bit integer. The number 1 is unassigned and
// looks up as null. UnrecognizedPdu is a different code from UnknownPdu (0x41100608) of the table
// above, so a test for one does not catch the other. A row added at the end needs a backslash on
// the row before it, or it falls outside the macro.
#define FSP_ERROR_CODE_TABLE(X)                                                                    \
    X(UnrecognizedPdu, 0x41B00000, "unrecognised PDU")                                             \
    X(FileWrongSize, 0x41B00002, "file of the wrong size")
