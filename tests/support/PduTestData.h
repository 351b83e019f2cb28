// Helpers for the tests of an interface's PDUs: codes as text, out-of-line data made from bytes
// and read back, and a PDU of any identifier whose body is given bytes, as a peer writes it.
#pragma once

#include "Qmf/CQmfSegOda.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"
#include "ZerER/CTriPdu.h"
#include "support/BlobPdu.h"
#include "support/WireBytes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace QmTest {

// A segment holding exactly these bytes.
inline TQmfRef<CTriOda> Segment(const Bytes& Data)
{
    TQmfRef<CTriOda> OdaP(new CQmfSegOda(uint32_t(Data.size()), nullptr));
    if (!Data.empty()) std::memcpy(OdaP->DataP(), Data.data(), Data.size());
    return OdaP;
}
inline TQmfRef<CTriOda> Segment(const std::string& Data)
{
    return Segment(Bytes(Data.begin(), Data.end()));
}

// The data's meaningful bytes; none without data.
inline Bytes BytesOf(const CTriOda* OdaP)
{
    return OdaP ? Bytes(OdaP->DataP(), OdaP->DataP() + OdaP->Used()) : Bytes{};
}

inline Bytes Cat(Bytes A, const Bytes& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// A PDU of identifier PduID with exactly these body bytes, and Oda attached when not empty.
inline TQmfRef<CTriPdu> Raw(uint32_t PduID, const Bytes& Body, const Bytes& Oda = {})
{
    TQmfRef<CTriPdu> PduP(new CBlobPdu(PduID, Body));
    if (!Oda.empty()) PduP->Attach(Segment(Oda), false);
    return PduP;
}

} // namespace QmTest
