// Out-of-line data made from bytes, and read back as bytes, for the interface tests.
#pragma once

#include "Qmf/CQmfSegOda.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"
#include "support/WireBytes.h"

#include <cstring>
#include <string>

namespace QmTest {

// A segment holding exactly these bytes.
inline TQmfRef<CTriOda> OdaOf(const Bytes& Data)
{
    TQmfRef<CTriOda> OdaP(new CQmfSegOda(uint32_t(Data.size()), nullptr));
    if (!Data.empty()) std::memcpy(OdaP->DataP(), Data.data(), Data.size());
    return OdaP;
}
inline TQmfRef<CTriOda> OdaOf(const std::string& Data)
{
    return OdaOf(Bytes(Data.begin(), Data.end()));
}

// The data's used bytes; empty for none.
inline Bytes BytesOf(const CTriOda* OdaP)
{
    return OdaP ? Bytes(OdaP->DataP(), OdaP->DataP() + OdaP->Used()) : Bytes();
}

} // namespace QmTest
