// The system status enumerations, each one list, from which come the native constants
// (SsiModule.h, SsiAlarm.h, SsiSysFile.h), the public enumerations and their name tables
// (Tavrin/SsiEnumerations.h, Tavrin/ModuleType.h) and the tools' names and choices.
#pragma once

// Server modules: X(Name, Identifier). The public ModuleType has these; the interface also
// names the identifier 31 (SSI_EXTRA_MODULES), which no client connects to.
#define QUILLMOR_MODULE_TYPES(X)                                                                   \
    X(System, 0)                                                                                   \
    X(Core, 1)                                                                                     \
    X(Enterprise, 2)                                                                               \
    X(RZone, 3)                                                                                    \
    X(Bsm, 4)                                                                                      \
    X(BillX, 5)                                                                                    \
    X(Encoder, 6)                                                                                  \
    X(netSC, 7)                                                                                    \
    X(WebI, 8)                                                                                     \
    X(Gateway, 9)                                                                                  \
    X(SMTP, 10)                                                                                    \
    X(TNPP, 11)                                                                                    \
    X(SDP, 12)                                                                                     \
    X(MDT, 13)                                                                                     \
    X(TAP, 14)                                                                                     \
    X(Monitor, 15)                                                                                 \
    X(AlarmRelay, 16)                                                                              \
    X(WCTP, 17)
// Kept as a list of its own, with the same X(Name, Identifier) shape, so that one row macro can be
// applied to both lists where 31 is wanted and to QUILLMOR_MODULE_TYPES alone where it is not. A
// row added here gets a name without becoming a public ModuleType. The identifiers have a gap: 0
// to 17 and 31 have names, 18 to 30 do not, so SsiValidModuleID(31) is true but
// SsiValidModuleID(20) is false, and a plain "up to the highest" comparison would be wrong. Names
// must also differ across both lists when case is ignored, since SsiModuleID returns the first
// match.
#define SSI_EXTRA_MODULES(X) X(Shadow, 31)

// Alarm levels: X(Name, Value).
#define SSI_ALARM_LEVELS(X)                                                                        \
    X(Clear, 0)                                                                                    \
    X(Info, 1)                                                                                     \
    X(Minor, 2)                                                                                    \
    X(Major, 3)                                                                                    \
    X(Critical, 4)                                                                                 \
    X(Fatal, 5)

// What a file event says happened: X(NativeName, PublicName, Value).
#define SSI_FILE_ACTIONS(X)                                                                        \
    X(Deleted, FileDel, 0)                                                                         \
    X(Added, FileAdd, 1)                                                                           \
    X(Locked, FileLok, 2)                                                                          \
    X(Released, FileRel, 3)                                                                        \
    X(Modified, FileMod, 4)                                                                        \
    X(Monitoring, FileMon, 5)

// Module states: X(Name, Value, "text"). The plain states are also public (SsiModState, as
// Mod<Name>); the redundancy states are the interface's only.
#define SSI_PLAIN_MODULE_STATES(X)                                                                 \
    X(Failed, 0, "Failed")                                                                         \
    X(Restarting, 1, "Restarting")                                                                 \
    X(Starting, 2, "Starting")                                                                     \
    X(Running, 3, "Running")                                                                       \
    X(Tardy, 4, "Tardy")                                                                           \
    X(Timeout, 5, "Timeout")                                                                       \
    X(Stopping, 6, "Stopping")                                                                     \
    X(Stopped, 7, "Stopped")                                                                       \
    X(Unknown, 8, "Unknown")
// Both state lists expand into the one enum SsiModuleState, so a name or value must be unique
// across the two; starting at 101 keeps these rows clear of the plain states 0 to 8. The text is a
// column of its own because it need not be a valid identifier: the row OffLine gives
// SsiModuleState_OffLine = 111, while Ssi_ModuleStateText(111) gives "Off-Line". A value in the
// gap, such as 50, is no state and reads "(Invalid)", unlike 8, which is the real state "Unknown".
// The server sends these numbers in its module events, so renumbering a row changes how received
// events are read.
#define SSI_REDUNDANCY_MODULE_STATES(X)                                                            \
    X(Booting, 101, "Booting")                                                                     \
    X(StartActive, 102, "StartActive")                                                             \
    X(Active, 103, "Active")                                                                       \
    X(StopActive, 104, "StopActive")                                                               \
    X(StartStandby, 105, "StartStandby")                                                           \
    X(Standby, 106, "Standby")                                                                     \
    X(StopStandby, 107, "StopStandby")                                                             \
    X(StartInhibited, 108, "StartInhibited")                                                       \
    X(Inhibited, 109, "Inhibited")                                                                 \
    X(StopInhibited, 110, "StopInhibited")                                                         \
    X(OffLine, 111, "Off-Line")                                                                    \
    X(Shutdown, 112, "Shutdown")

// Module modes: X(Name, Value).
#define SSI_MODULE_MODES(X)                                                                        \
    X(Off, 0)                                                                                      \
    X(On, 1)                                                                                       \
    X(Watch, 2)                                                                                    \
    X(Enabled, 100)                                                                                \
    X(Disabled, 102)

// User group levels: X(Name, Value); the public members are UserGroup_<Name>.
#define SSI_USER_GROUPS(X)                                                                         \
    X(Invalid, 0)                                                                                  \
    X(Anonymous, 1)                                                                                \
    X(Agent, 2)                                                                                    \
    X(CustServRep1, 3)                                                                             \
    X(CustServRep2, 4)                                                                             \
    X(CustServRep3, 5)                                                                             \
    X(Technician1, 6)                                                                              \
    X(Technician2, 7)                                                                              \
    X(Technician3, 8)                                                                              \
    X(Engineer1, 9)                                                                                \
    X(Engineer2, 10)                                                                               \
    X(Engineer3, 11)                                                                               \
    X(Root, 12)                                                                                    \
    X(Application, 13)                                                                             \
    X(Service, 14)                                                                                 \
    X(System, 15)
