// Classes that serve the identifiers of several operations (rows of IfPerOperation), over a small
// set declared the way provisioning declares its own: each operation's row comes from its
// class's row under the operation's identifier and name, the class is a type of its own, and
// a PDU carries its operation's identifier.
#include "Interface/IfPduSet.h"
#include "Qmf/QmfResultCodes.h"
#include "support/QmfAssertDeath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace {

// Declares a small interface in which several operations can share one PDU class, then checks its
// table and its PDUs. The list is expanded twice, once into classes and once into a constant row
// for each class. The rows marked IfPerOperation are not usable as they stand: For turns them into
// rows with an identifier and a name, and those go into kRows, from which Set builds the table.
// PDUs made by that table or constructed directly then carry the identifier of their operation.
#define SHR_PDUS(X)                                                                                \
    X(IfPerOperation, Req_Read, OneValue, 20, None, Client, nullptr, (0x4080))                     \
    X(IfPerOperation, Req_Write, OneValue, 20, NeedSegment, Client, nullptr, (0x4080))             \
    X(IfPerOperation, Req_Pair, TwoValue, 5, None, Client, nullptr, (0x4080))                      \
    X(IfPerOperation, Req_Find, String, 5, None, Client, "Lookup", (0x4080))                       \
    X(0x4080, Rsp_General, OneValue, 10, Segment, Both, "General", ())

// Class and row come from the same list entry, so body, lifetime and data rule are stated once and
// cannot drift apart.
#define SHR_CLASS(...) QM_IF_PDU_OWN_CLASS(CShrPdu_, __VA_ARGS__)
SHR_PDUS(SHR_CLASS)
#undef SHR_CLASS

#define SHR_CLASS_ROW(ID, Name, ...)                                                               \
    constexpr IfPduInfo k##Name = QM_IF_PDU_ROW_OF(CShrPdu_, ID, Name, __VA_ARGS__);
SHR_PDUS(SHR_CLASS_ROW)
#undef SHR_CLASS_ROW

constexpr IfPduInfo kRows[] = {kReq_Read.For(0x01, "ReadOne"), kReq_Read.For(0x02, "ReadTwo"),
                               kReq_Write.For(0x03, "Write"),  kReq_Pair.For(0x04, "Pair"),
                               kReq_Find.For(0x05, "FindIt"),  kRsp_General};
// Checked while compiling, so rows that clash stop the build instead of making a lookup ambiguous.
static_assert(IfRowsDistinct(kRows));

const CIfPduSet& Set()
{
    // Built on the first call and shared by the tests, so row pointers can be compared between
    // lookups.
    static const CIfPduSet S("shr", kRows, CShrPdu_Rsp_General::ID, IfRefuseUnknown);
    return S;
}

static_assert(!std::is_same_v<CShrPdu_Req_Read, CShrPdu_Req_Write>, "a type per class");
// A shared class has no identifier of its own, which is why its constructors below take one as
// their first argument. Rsp_General has a fixed one.
static_assert(IfClassID<CShrPdu_Req_Read>() == IfPerOperation);
static_assert(IfClassID<CShrPdu_Rsp_General>() == 0x4080);

TEST(IfSharedPdu, EachOperationsRowIsItsClassesUnderItsIdentifierAndName)
{
    struct Case
    {
        uint32_t ID;
        const char* Name;
        const char* Class;
        uint32_t Lifetime;
        IfPduData Data;
    };
    // ReadOne and ReadTwo differ in identifier and name but share class, lifetime and data rule.
    // For 0x05 the list already gives "Lookup", which wins over the "FindIt" passed to For; the
    // latter finds nothing.
    const Case Cases[] = {
        {0x01, "ReadOne", "CShrPdu_Req_Read", 20, IfPduData::None},
        {0x02, "ReadTwo", "CShrPdu_Req_Read", 20, IfPduData::None},
        {0x03, "Write", "CShrPdu_Req_Write", 20, IfPduData::NeedSegment},
        {0x04, "Pair", "CShrPdu_Req_Pair", 5, IfPduData::None},
        {0x05, "Lookup", "CShrPdu_Req_Find", 5, IfPduData::None}, // the class names it
        {0x4080, "General", "CShrPdu_Rsp_General", 10, IfPduData::Segment},
    };
    EXPECT_EQ(size_t(Set().end() - Set().begin()), std::size(Cases));
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const IfPduInfo* RowP = Set().ByID(C.ID);
        ASSERT_NE(RowP, nullptr);
        EXPECT_EQ(Set().ByName(C.Name), RowP);
        EXPECT_STREQ(RowP->ClassP, C.Class);
        EXPECT_EQ(RowP->Lifetime, C.Lifetime);
        EXPECT_EQ(RowP->Data, C.Data);
    }
    EXPECT_EQ(Set().ByName("FindIt"), nullptr);
}

TEST(IfSharedPdu, ReceivedPduIsOfItsClassWithItsOperationsIdentifier)
{
    // 0x8002 selects row 0x02 by its low byte, and the PDU carries 0x0002. The length is checked
    // against the body of the class: 8 bytes suit the two values of 0x0004 but not the single
    // value of 0x0002.
    const struct
    {
        uint32_t ID, Len, Result, ClassID;
    } Cases[] = {
        {0x0002, 4, 0, 0x0002},
        {0x0004, 8, 0, 0x0004},
        {0x0005, 64, 0, 0x0005},
        {0x8002, 4, 0, 0x0002}, // the class of the low byte, as for fixed identifiers
        {0x0002, 8, TriRc::BadPduLength, 0},
        {0x0006, 4, TriRc::BadPduId, 0},
    };
    for (const auto& C : Cases) {
        TQmfRef<CTriPdu> PduP;
        ASSERT_EQ(Set().NewPdu(C.ID, C.Len, nullptr, &PduP), C.Result) << std::hex << C.ID;
        if (C.Result) continue;
        EXPECT_EQ(PduP->PduID(), C.ClassID);
        EXPECT_EQ(PduP->EncSize(), C.Len);
    }
    TQmfRef<CTriPdu> PduP;
    ASSERT_EQ(Set().NewPdu(0x0001, 4, nullptr, &PduP), 0u);
    // Read and Write have the same kind of body, so only the type of the object tells them apart.
    EXPECT_NE(dynamic_cast<CShrPdu_Req_Read*>(PduP.Get()), nullptr);
    EXPECT_EQ(dynamic_cast<CShrPdu_Req_Write*>(PduP.Get()), nullptr);
}

TEST(IfSharedPdu, SentPduCarriesItsIdentifierFieldsAndDeadline)
{
    // The last argument is the time the deadline counts from: 100 plus the lifetime of 5 gives
    // 105. Req_Read has a lifetime of 20 and so gets 120 below.
    CShrPdu_Req_Pair Pair(0x04, 0x01020304u, 0x05060708u, DummyArg{}, 100);
    EXPECT_EQ(Pair.PduID(), 0x04u);
    EXPECT_EQ(Pair.Deadline(), 105u);
    ASSERT_TRUE(Pair.Encode(nullptr, 0));
    const uint8_t Wire[] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(Pair.EncSize(), sizeof Wire);
    EXPECT_EQ(std::memcmp(Pair.EncDataP(), Wire, sizeof Wire), 0);

    CShrPdu_Req_Find Find(0x05, "name", 0, DummyArg{}, 100);
    EXPECT_EQ(Find.PduID(), 0x05u);
    EXPECT_STREQ(Find.StringP(), "name");
    CShrPdu_Req_Read Read(0x02, 7u, DummyArg{}, 100);
    EXPECT_EQ(Read.Deadline(), 120u);
}

TEST(IfSharedPduDeathTest, ClassRowInASetStopsTheProcess)
{
    // kReq_Read is used without For and still has IfPerOperation as its identifier. Constructing
    // the set must end the process with an assertion that names it.
    static constexpr IfPduInfo Rows[] = {kReq_Read, kRsp_General};
    EXPECT_QMF_ASSERT(CIfPduSet("bad", Rows, CShrPdu_Rsp_General::ID), "IfPerOperation");
}

} // namespace
