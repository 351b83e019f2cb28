// How an interface declares its PDUs: one table (an X-macro list, see SsiPdu.h) from which come
// the PDU classes, the set below with the receive-side rules and the names that logs and tools
// use, and the type list that inbound dispatch walks (TIfDispatch.h).
#pragma once

#include "Interface/CIfSinkPdu.h"
#include "Qmf/CQmfPdu.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/QmfResultCodes.h"
#include "Qmf/TQmfPdu.h"
#include "Qmf/TQmfRef.h"
#include "Qmf/TQmfSharedPdu.h"
#include "Qmf/TQmfTypedPdu.h"
#include "ZerER/CTriPdu.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>

class CTriLogBase;

// Expands a parenthesised list: QM_UNPAREN (a, b) is a, b.
#define QM_UNPAREN(...) __VA_ARGS__

// Out-of-line data a received PDU takes.
enum class IfPduData : uint8_t
{
    None,        // refused with UnexpectedOda
    Segment,     // optional, received into a segment
    NeedSegment, // required (OdaMission without), into a segment
    ProcBuf,     // optional, into a process buffer
    NeedProcBuf, // required, into a process buffer
};

// Who sends a PDU.
enum class IfPduFrom : uint8_t
{
    Client,
    Server,
    Both,
};

// The identifier of a row whose class serves the identifiers of several operations, each PDU
// carrying its own (IfBody's Shared forms): the interface's table of operations gives them, and
// each operation's row of the set comes from the class's (IfPduInfo::For).
constexpr uint32_t IfPerOperation = 0xFFFFFFFF;

// Body kinds of a table row: each gives the PDU class for an identifier and a lifetime, and the
// first three the class for a lifetime whose PDUs carry identifiers of their own (Shared).
namespace IfBody {
struct OneValue
{
    template <uint32_t ID, uint32_t Life> using Of = TQmfPdu_1Value<ID, Life>;
    template <uint32_t Life> using Shared = TQmfSharedPdu_1Value<Life>;
};
struct TwoValue
{
    template <uint32_t ID, uint32_t Life> using Of = TQmfPdu_2Value<ID, Life>;
    template <uint32_t Life> using Shared = TQmfSharedPdu_2Value<Life>;
};
struct String
{
    template <uint32_t ID, uint32_t Life> using Of = TQmfPdu_String<ID, Life>;
    template <uint32_t Life> using Shared = TQmfSharedPdu_String<Life>;
};
struct TwoString
{
    template <uint32_t ID, uint32_t Life> using Of = TQmfPdu_2String<ID, Life>;
};
struct StringAndValue
{
    template <uint32_t ID, uint32_t Life> using Of = TQmfPdu_StringAndValue<ID, Life>;
};
struct LongStringAndValue
{
    template <uint32_t ID, uint32_t Life> using Of = TQmfPdu_LongStringAndValue<ID, Life>;
};
// One record in wire order; Item<First>::And<Second> is two, one after the other (a spelling
// without a comma, so that it stays one argument of a table row).
template <typename RecordT> struct Item
{
    template <uint32_t ID, uint32_t Life> using Of = TQmfPdu_OneItem<RecordT, ID, Life>;
    template <typename SecondT> struct And
    {
        template <uint32_t ID, uint32_t Life>
        using Of = TQmfPdu_TwoItem<RecordT, SecondT, ID, Life>;
    };
};
// No class of its own: received into the interface's sink, keeping its identifier.
struct Sink
{
    template <uint32_t ID, uint32_t> using Of = TIfSinkPdu<ID>;
};
} // namespace IfBody

template <typename BodyT, uint32_t ID, uint32_t Life>
using TIfPduClass = typename BodyT::template Of<ID, Life>;

namespace IfPduSetDetail {
template <typename BodyT, uint32_t ID, uint32_t Life, bool Shared = ID == IfPerOperation>
struct ClassOf
{
    using Type = TIfPduClass<BodyT, ID, Life>;
};
template <typename BodyT, uint32_t ID, uint32_t Life> struct ClassOf<BodyT, ID, Life, true>
{
    using Type = typename BodyT::template Shared<Life>;
};

template <typename PduT, typename = void> struct HasFixedID : std::false_type
{
};
template <typename PduT> struct HasFixedID<PduT, std::void_t<decltype(PduT::ID)>> : std::true_type
{
};
} // namespace IfPduSetDetail

// The class of a row: TIfPduClass, or the body's Shared form for a row of IfPerOperation.
template <typename BodyT, uint32_t ID, uint32_t Life>
using TIfPduBase = typename IfPduSetDetail::ClassOf<BodyT, ID, Life>::Type;

// The identifier of a class: its fixed one, or IfPerOperation for a class whose PDUs carry
// their own.
template <typename PduT> constexpr uint32_t IfClassID()
{
    if constexpr (IfPduSetDetail::HasFixedID<PduT>::value)
        return PduT::ID;
    else
        return IfPerOperation;
}

// The answers a request takes (at most four identifiers; responses are never 0).
struct IfAnswers
{
    std::array<uint16_t, 4> IDs;

    constexpr bool Takes(uint32_t PduID) const
    {
        for (uint16_t ID : IDs)
            if (ID != 0 && ID == PduID) return true;
        return false;
    }
};

// One row of an interface's table.
struct IfPduInfo
{
    // The receive form of the row of identifier PduID for a body of PduLen bytes, from PoolP
    // (the pool-less allocation when null): 0, TriRc::BadPduLength or QmfRc::MemAllocFail, with
    // *PduP set on success only.
    using MakeFn = uint32_t (*)(uint32_t PduID, uint32_t PduLen, CQmfPool* PoolP,
                                TQmfRef<CTriPdu>* PduP);
    // The sink for a PDU of this row received as PduID; std::bad_alloc when the pool refuses.
    using MakeSinkFn = CIfSinkPdu* (*)(uint32_t PduID, CQmfPool* PoolP);

    uint32_t ID;
    // The name logs and tools use: the transaction of a request, the event, the answer.
    const char* NameP;
    const char* ClassP;
    uint32_t Lifetime;
    IfPduData Data;
    IfPduFrom From;
    // Null for a row whose PDUs are received into a sink (body IfBody::Sink).
    MakeFn MakeP;
    MakeSinkFn MakeSinkP;
    IfAnswers Answers;

    // CTriPdu::PduRequest, PduResponse or PduEvent, from the identifier's top bits.
    constexpr uint8_t Type() const { return CQmfPdu::PduType(ID); }

    // The row of one operation whose PDUs this row's class carries (a row of IfPerOperation):
    // under its identifier, and named OpNameP unless this row names the transaction itself.
    constexpr IfPduInfo For(uint32_t OpID, const char* OpNameP) const
    {
        IfPduInfo Row = *this;
        Row.ID = OpID;
        if (!NameP) Row.NameP = OpNameP;
        return Row;
    }
};

// A class with a fixed identifier is made from the body length alone; a shared class for its
// row's identifier.
template <typename PduT>
uint32_t IfMakePdu(uint32_t PduID, uint32_t PduLen, CQmfPool* PoolP, TQmfRef<CTriPdu>* PduP)
{
    try {
        TQmfRef<CTriPdu> NewP;
        if constexpr (IfPduSetDetail::HasFixedID<PduT>::value)
            NewP = QmfPoolNew<PduT>(PoolP, PduLen);
        else
            NewP = QmfPoolNew<PduT>(PoolP, PduID, PduLen);
        if (NewP->BadSize()) return TriRc::BadPduLength;
        *PduP = NewP;
        return 0;
    } catch (const std::bad_alloc&) {
        return QmfRc::MemAllocFail;
    }
}

template <typename SinkT> CIfSinkPdu* IfMakeSink(uint32_t PduID, CQmfPool* PoolP)
{
    return QmfPoolNew<SinkT>(PoolP, PduID);
}

template <typename PduT>
constexpr IfPduInfo IfPduRow(const char* NameP, const char* ClassP, uint32_t Lifetime,
                             IfPduData Data, IfPduFrom From, IfAnswers Answers)
{
    if constexpr (std::is_base_of_v<CIfSinkPdu, PduT>)
        return {PduT::ID, NameP, ClassP, Lifetime, Data, From, nullptr, &IfMakeSink<PduT>, Answers};
    else
        return {IfClassID<PduT>(),       NameP,  ClassP, Lifetime, Data, From, &IfMakePdu<PduT>,
                &IfMakeSink<CIfSinkPdu>, Answers};
}

// The way of inbound dispatch to a target's Receive overloads (TIfDispatch.h); declared here so
// that a target can name it as a friend.
struct IfDispatchAccess;

// True when no two rows share a low byte (classes are chosen by it): tables check it with a
// static_assert.
template <size_t N> constexpr bool IfRowsDistinct(const IfPduInfo (&Rows)[N])
{
    for (size_t i = 0; i < N; ++i)
        for (size_t j = i + 1; j < N; ++j)
            if ((Rows[i].ID & 0xFF) == (Rows[j].ID & 0xFF)) return false;
    return true;
}

// The PDU classes of a table, in its order, for TIfDispatch. The list ends with IfPduListEnd,
// so that a table can expand into it row by row, each row followed by a comma.
struct IfPduListEnd
{
};
template <typename... Pdus> struct TIfPduList
{
};

// Expansions of a table row X(ID, Name, Body, Lifetime, Data, From, "name", (answers)) for an
// interface whose classes are named Prefix<Name>: the class, its entry in the type list, and
// its row of the table.
#define QM_IF_PDU_CLASS(Prefix, ID, Name, Body, Life, ...)                                         \
    using Prefix##Name = TIfPduClass<IfBody::Body, ID, Life>;
#define QM_IF_PDU_TYPE(Prefix, ID, Name, ...) Prefix##Name,
// The class of a row as a type of its own, for tables whose rows may share a body and lifetime
// (rows of IfPerOperation among them): each row's class can then be told apart by type.
#define QM_IF_PDU_OWN_CLASS(Prefix, ID, Name, Body, Life, ...)                                     \
    class Prefix##Name : public TIfPduBase<IfBody::Body, ID, Life>                                 \
    {                                                                                              \
    public:                                                                                        \
        using Base = TIfPduBase<IfBody::Body, ID, Life>;                                           \
        using Base::Base;                                                                          \
    };
#define QM_IF_PDU_ROW(...) QM_IF_PDU_ROW_OF(__VA_ARGS__),
// The row alone, as a value (for a class row of IfPerOperation, which each operation's row takes
// with IfPduInfo::For).
#define QM_IF_PDU_ROW_OF(Prefix, ID, Name, Body, Life, Data, From, NameP, Answers)                 \
    IfPduRow<Prefix##Name>(NameP, #Prefix #Name, Life, IfPduData::Data, IfPduFrom::From,           \
                           IfAnswers{{QM_UNPAREN Answers}})

// What the factory does with an identifier whose low byte has no row. Rows of body IfBody::Sink
// are received into their sink whatever the policy says.
enum class IfUnknownPdu : uint8_t
{
    Sink,   // into a sink that keeps it, so that a request can still be answered
    Refuse, // refused, so that the transport ends the connection
    Trash,  // read into the trash PDU and dropped
};

// How the factory of every client and server of an interface (CIfPduFactory) treats what its
// table cannot receive as declared.
struct IfReceivePolicy
{
    // Writes the line of one refusal or substitution. LogP is the endpoint's log, or null.
    using ReportFn = void (*)(CTriLogBase* LogP, uint32_t Code, uint32_t PduID, uint32_t PduLen,
                              uint32_t OdaLen);

    IfUnknownPdu Unknown;
    // For the PDU itself: Code is TriRc::BadPduId (an identifier without a class, whatever
    // becomes of it), BadPduLength or QmfRc::MemAllocFail.
    ReportFn Report;
    // For its out-of-line data: TriRc::UnexpectedOda, OdaMission or QmfRc::MemAllocFail; null
    // when Report writes these too.
    ReportFn ReportData = nullptr;
};

// "<- Error %08X allocating PDU (PduID=%d, PduLen=%d, OdaLen=%d)" at level 'e', to LogP when
// given.
void IfReportAllocError(CTriLogBase* LogP, uint32_t Code, uint32_t PduID, uint32_t PduLen,
                        uint32_t OdaLen);

// Unknown identifiers into a sink, every refusal logged by IfReportAllocError.
constexpr IfReceivePolicy IfSinkUnknown{IfUnknownPdu::Sink, &IfReportAllocError};
// Unknown identifiers refused (the connection ends), every refusal logged by IfReportAllocError.
constexpr IfReceivePolicy IfRefuseUnknown{IfUnknownPdu::Refuse, &IfReportAllocError};

// An interface's table, the general response that answers refusals, and its receive policy.
class CIfPduSet
{
public:
    template <size_t N>
    CIfPduSet(const char* InterfaceP, const IfPduInfo (&Rows)[N], uint32_t GeneralRspID,
              IfReceivePolicy Policy = IfSinkUnknown)
        : CIfPduSet(InterfaceP, Rows, N, GeneralRspID, Policy)
    {
    }

    // The row for the low 8 bits of PduID, or null: classes are chosen by the low byte.
    const IfPduInfo* ByLowByte(uint32_t PduID) const;
    // The row of exactly this identifier, or null.
    const IfPduInfo* ByID(uint32_t PduID) const;
    // The row of this name, compared without regard to case, or null.
    const IfPduInfo* ByName(std::string_view Name) const;
    // "SysFile_Get", or "0x0030" for an identifier without a row (in a buffer of the caller's
    // of at least 8 bytes).
    const char* NameOf(uint32_t PduID, char* BufP, size_t Len) const;

    // The receive form of the row for PduID's low byte, into *PduP: 0, TriRc::BadPduId (no row,
    // or a row received into the sink), TriRc::BadPduLength or QmfRc::MemAllocFail. *PduP is
    // emptied first.
    uint32_t NewPdu(uint32_t PduID, uint32_t PduLen, CQmfPool* PoolP, TQmfRef<CTriPdu>* PduP) const;

    const char* InterfaceP() const { return m_InterfaceP; }
    uint32_t GeneralRspID() const { return m_GeneralRspID; }
    const IfReceivePolicy& Policy() const { return m_Policy; }
    const IfPduInfo* begin() const { return m_RowsP; }
    const IfPduInfo* end() const { return m_RowsP + m_Count; }

    // The same rows under another receive policy: a serving side that answers what the
    // interface's clients drop.
    CIfPduSet WithPolicy(IfReceivePolicy Policy) const
    {
        return CIfPduSet(m_InterfaceP, m_RowsP, m_Count, m_GeneralRspID, Policy);
    }

private:
    CIfPduSet(const char* InterfaceP, const IfPduInfo* RowsP, size_t Count, uint32_t GeneralRspID,
              IfReceivePolicy Policy);

    const char* m_InterfaceP;
    const IfPduInfo* m_RowsP;
    size_t m_Count;
    uint32_t m_GeneralRspID;
    IfReceivePolicy m_Policy;
    // Row index + 1 per low byte; 0 for none.
    std::array<uint8_t, 256> m_ByLowByte{};
};
