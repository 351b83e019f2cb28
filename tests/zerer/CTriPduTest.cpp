// The transport PDU: its initial state, type names, out-of-line data and log lines.
#include "ZerER/CTriPdu.h"
#include "Qmf/CQmfSegOda.h"
#include "ZerER/CTriLogBase.h"
#include "support/CRecordingTriLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Passes all constructor arguments through so that each test picks its type and logging switch.
// Encode and Decode do nothing, as these tests look only at the state kept by the base class.
class CPlainPdu : public CTriPdu
{
public:
    CPlainPdu(uint32_t PduID, uint8_t Type, bool UseLog) : CTriPdu(PduID, Type, UseLog) {}
    bool Encode(void*, uint32_t) override { return true; }
    bool Decode(void*, uint32_t) override { return true; }
    uint8_t* EncDataP() override { return m_Body + TriEnvReserve; }

private:
    uint8_t m_Body[TriEnvReserve + 4] = {};
};

using CRecordingLog = QmTest::CRecordingTriLog;

TEST(CTriPdu, ConstructionState)
{
    TQmfRef<CPlainPdu> PduP(new CPlainPdu(0x8040, CTriPdu::PduEvent, true));
    EXPECT_EQ(PduP->PduID(), 0x8040u);
    // The type sits in the top two bits of PduInfo: an event is 2, and 2 shifted left by 6 is
    // 0x80.
    EXPECT_EQ(PduP->PduInfo(), 0x80);
    EXPECT_EQ(PduP->PduType(), CTriPdu::PduEvent);
    // A new PDU has no serial number yet. NoSerN marks that, since 0 is a number that can be
    // logged like others.
    EXPECT_EQ(PduP->SerN(), CTriPdu::NoSerN);
    EXPECT_EQ(PduP->Deadline(), 0u);
    EXPECT_EQ(PduP->EncSize(), 0u);
    EXPECT_EQ(PduP->SrcTag(), 0u);
    EXPECT_EQ(PduP->DstTag(), 0u);
    EXPECT_FALSE(PduP->OdaTrunc());
    EXPECT_FALSE(PduP->PduTrunc());
    EXPECT_FALSE(PduP->AllowNS());
    EXPECT_FALSE(PduP->BadSize());
    EXPECT_EQ(PduP->OdaP(), nullptr);
    EXPECT_STREQ(PduP->LogTextP(), "");
}

TEST(CTriPdu, TypeNames)
{
    // Indexed by type value. Type 3 fits in the two bits but has no meaning here, so it must still
    // give a printable name.
    const char* const Names[] = {"Req", "Rsp", "Evt", "???"};
    for (uint8_t Type = 0; Type < 4; ++Type) {
        TQmfRef<CPlainPdu> PduP(new CPlainPdu(1, Type, false));
        EXPECT_STREQ(PduP->PduTypeNameP(), Names[Type]);
    }
    // The type is read from PduInfo, which a received envelope overwrites.
    TQmfRef<CPlainPdu> PduP(new CPlainPdu(1, CTriPdu::PduRequest, false));
    // 0x7F has 01 in its top two bits and all lower bits set, so the name is Rsp only if the lower
    // bits are masked off or shifted out.
    PduP->PduInfo(0x7F);
    EXPECT_STREQ(PduP->PduTypeNameP(), "Rsp");
}

TEST(CTriPdu, AttachHoldsTheOdaUntilReplaced)
{
    TQmfRef<CPlainPdu> PduP(new CPlainPdu(1, CTriPdu::PduRequest, false));
    TQmfRef<CQmfSegOda> OdaP(new CQmfSegOda(4, nullptr));
    PduP->Attach(OdaP.Get(), true);
    EXPECT_EQ(PduP->OdaP(), OdaP.Get());
    EXPECT_TRUE(PduP->OdaTrunc());
    EXPECT_EQ(OdaP->RefCount(), 2u);
    // Attaching null drops the PDU's reference, leaving the test's own, and the truncation flag is
    // taken from this call rather than kept from the earlier one.
    PduP->Attach(nullptr, false);
    EXPECT_EQ(OdaP->RefCount(), 1u);
    EXPECT_FALSE(PduP->OdaTrunc());
}

TEST(CTriPdu, LogLines)
{
    struct Case
    {
        uint8_t Type;
        uint32_t SerN;
        bool Outbound;
        const char* Line;
    };
    // The arrow gives the direction and is independent of the type. NoSerN prints as two dashes,
    // while serial number 0 prints as 0.
    const Case Cases[] = {
        {CTriPdu::PduRequest, 12, true, "i -> Req(12) GetIndex 3"},
        {CTriPdu::PduResponse, 12, false, "i <- Rsp(12) GetIndex 3"},
        {CTriPdu::PduEvent, CTriPdu::NoSerN, true, "i -> Evt(--) GetIndex 3"},
        {CTriPdu::PduRequest, CTriPdu::NoSerN, false, "i <- Req(--) GetIndex 3"},
        {CTriPdu::PduEvent, 0, false, "i <- Evt(0) GetIndex 3"},
    };
    for (const Case& C : Cases) {
        TQmfRef<CPlainPdu> PduP(new CPlainPdu(1, C.Type, true));
        PduP->SerN(C.SerN);
        PduP->LogMsg("GetIndex %d", 3);
        // A fresh recorder for each case lets the comparison also prove that exactly one line was
        // written.
        CRecordingLog Log;
        if (C.Outbound)
            PduP->LogOb(&Log);
        else
            PduP->LogIb(&Log);
        EXPECT_EQ(Log.Lines, std::vector<std::string>{C.Line});
    }
}

TEST(CTriPdu, NothingIsLoggedWithoutTextOrWithLoggingOff)
{
    // One recorder serves all the cases, so a line from any of them fails the final check.
    CRecordingLog Log;
    TQmfRef<CPlainPdu> EmptyP(new CPlainPdu(1, CTriPdu::PduRequest, true));
    // Logging is on here, but LogMsg was never called, so the text is empty and neither direction
    // writes a line.
    EmptyP->LogOb(&Log);
    EmptyP->LogIb(&Log);
    TQmfRef<CPlainPdu> OffP(new CPlainPdu(1, CTriPdu::PduRequest, false));
    OffP->LogMsg("text");
    EXPECT_STREQ(OffP->LogTextP(), "") << "LogMsg formats only when logging is on";
    OffP->LogOb(&Log);
    TQmfRef<CPlainPdu> OnP(new CPlainPdu(1, CTriPdu::PduRequest, true));
    OnP->LogMsg("text");
    // With both text and logging on, a null log must simply be accepted.
    OnP->LogOb(nullptr);
    EXPECT_TRUE(Log.Lines.empty());
}

TEST(CTriPdu, LogTextIsCutToItsField)
{
    TQmfRef<CPlainPdu> PduP(new CPlainPdu(1, CTriPdu::PduRequest, true));
    const std::string Long(400, 'q');
    PduP->LogMsg("%s", Long.c_str());
    // One character of the field goes to the terminating zero, so at most LogTextSize - 1 remain.
    // The 400 characters must stay longer than that for the cut to be tested.
    EXPECT_EQ(std::string(PduP->LogTextP()), Long.substr(0, CTriPdu::LogTextSize - 1));
}

} // namespace
