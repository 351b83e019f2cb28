// A small interface declared the way real ones are, for the tests of the generic table,
// factory and dispatch: CTstPdu_<Name> classes, TstPdus() and TstPduTypes; TstRows for sets
// of other receive policies.
#pragma once

#include "Interface/IfPduSet.h"

#include <cstdint>

#define TST_PDUS(X)                                                                                \
    X(0x01, Req_Ping, OneValue, 10, None, Client, "Ping", (0x4080))                                \
    X(0x02, Req_Put, OneValue, 10, ProcBuf, Client, "Put", (0x4080, 0x4081))                       \
    X(0x03, Req_Hello, String, 5, Segment, Server, "Hello", (0x4080))                              \
    X(0x05, Req_Pair, Item<uint32_t>::And<uint16_t>, 10, None, Client, "Pair", (0x4080))           \
    X(0x10, Req_Opaque, Sink, 0, None, Server, "Opaque", (0x4080))                                 \
    X(0x4080, Rsp_General, OneValue, 10, Segment, Both, "General", ())                             \
    X(0x4081, Rsp_Data, OneValue, 10, NeedProcBuf, Server, "Data", ())                             \
    X(0x8040, Evt_Tick, TwoValue, 0, NeedSegment, Server, "Tick", ())

#define TST_PDU_CLASS(...) QM_IF_PDU_CLASS(CTstPdu_, __VA_ARGS__)
TST_PDUS(TST_PDU_CLASS)
#undef TST_PDU_CLASS

#define TST_PDU_TYPE(...) QM_IF_PDU_TYPE(CTstPdu_, __VA_ARGS__)
using TstPduTypes = TIfPduList<TST_PDUS(TST_PDU_TYPE) IfPduListEnd>;
#undef TST_PDU_TYPE

#define TST_PDU_ROW(...) QM_IF_PDU_ROW(CTstPdu_, __VA_ARGS__)
inline constexpr IfPduInfo TstRows[] = {TST_PDUS(TST_PDU_ROW)};
#undef TST_PDU_ROW
static_assert(IfRowsDistinct(TstRows));

inline const CIfPduSet& TstPdus()
{
    static const CIfPduSet Set("tst", TstRows, CTstPdu_Rsp_General::ID);
    return Set;
}
