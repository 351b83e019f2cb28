// Tables of incoming PDUs for the tests of an interface's PDU factory: what the factory makes of
// an identifier with a body and out-of-line data of given lengths, and the line it logs.
#pragma once

#include "Interface/CIfPduFactory.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/CQmfSegOda.h"
#include "support/CRecordingTriLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace QmTest {

// "4082 segment 10", "0030 unrecognized trash-data truncated", "none" and the like.
inline std::string DescribePdu(CTriPdu* PduP, const CIfPduFactory& Factory)
{
    if (!PduP) return "none";
    char Text[8];
    std::snprintf(Text, sizeof Text, "%04x", PduP->PduID());
    std::string Out = Text;
    if (PduP == Factory.TrashPduP()) Out += " trash";
    if (dynamic_cast<CIfSinkPdu*>(PduP)) Out += " unrecognized";
    CTriOda* OdaP = PduP->OdaP();
    if (!OdaP)
        Out += " no-data";
    else if (OdaP == Factory.TrashOdaP())
        Out += " trash-data";
    else if (dynamic_cast<CQmfSegOda*>(OdaP))
        Out += " segment " + std::to_string(OdaP->Used());
    else if (dynamic_cast<CQmfProcBufOda*>(OdaP))
        Out += " procbuf " + std::to_string(OdaP->Used());
    else
        Out += " other-data";
    if (PduP->OdaTrunc()) Out += " truncated";
    return Out;
}

struct FactoryCase
{
    uint32_t PduID;
    uint32_t PduLen;
    uint32_t OdaLen;
    const char* Outcome; // as DescribePdu gives it
    const char* Logged;  // the code of the one line logged, or empty for none
};

// The line the default receive policy logs for a case (IfReportAllocError).
inline std::string AllocErrorLine(const FactoryCase& C)
{
    char Line[120];
    std::snprintf(Line, sizeof Line,
                  "e <- Error %s allocating PDU (PduID=%u, PduLen=%u, OdaLen=%u)", C.Logged,
                  C.PduID, C.PduLen, C.OdaLen);
    return Line;
}

// Each case through Factory, with what it made and logged; Line gives the line expected for a
// case that logs, as the interface's receive policy writes it.
inline void ExpectFactoryCases(CIfPduFactory& Factory, const std::vector<FactoryCase>& Cases,
                               std::string (*Line)(const FactoryCase&) = &AllocErrorLine)
{
    for (const FactoryCase& C : Cases) {
        CRecordingTriLog Log;
        TQmfRef<CTriPdu> PduP = Factory.NewPdu(C.PduID, C.PduLen, C.OdaLen, &Log);
        EXPECT_EQ(DescribePdu(PduP, Factory), C.Outcome) << std::hex << C.PduID;
        if (*C.Logged)
            EXPECT_EQ(Log.Lines, std::vector<std::string>{Line(C)}) << std::hex << C.PduID;
        else
            EXPECT_TRUE(Log.Lines.empty()) << std::hex << C.PduID;
    }
}

} // namespace QmTest
