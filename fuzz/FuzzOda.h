// Out-of-line data for the fuzz targets, held in a heap block of exactly its length, so that
// AddressSanitizer reports a read even one byte past it (pool segments pad their blocks to 8
// bytes). The block starts aligned, as received data does.
#pragma once

#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class CFuzzOda : public CTriOda
{
public:
    CFuzzOda(const uint8_t* DataP, size_t Len) : m_DataP(new uint8_t[Len]), m_Len(uint32_t(Len))
    {
        if (Len) std::memcpy(m_DataP.get(), DataP, Len);
    }

    uint8_t* DataP() const override { return m_DataP.get(); }
    uint32_t Used() const override { return m_Len; }
    uint32_t Size() const override { return m_Len; }

private:
    std::unique_ptr<uint8_t[]> m_DataP;
    uint32_t m_Len;
};

inline TQmfRef<CTriOda> FuzzOda(const uint8_t* DataP, size_t Len)
{
    return TQmfRef<CTriOda>(new CFuzzOda(DataP, Len));
}
