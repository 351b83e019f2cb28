// A collection of provisioning records: out-of-line data holding a row count and the rows, the
// way provisioning PDUs carry database rows.
#pragma once

#include "Interface/DpiFields.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfXdr.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>
#include <cstring>
#include <new>

// Layout of the buffer: the row count N (4 bytes, network order while encoded), then N records
// of type T (a record of DpiRecords.h). A collection is encoded (wire order: ready to send, or
// as received) or decoded (host order: readable); both conversions are in place. One made over
// received data starts encoded, one made for rows to send starts decoded and empty.
//
// The buffer bounds every access: the maximum row count is what the buffer holds beyond the
// count, and Decode refuses a count above it without converting anything. Row(i) at or beyond
// the current count and AddRow on a full collection are caller errors (the process stops).
template <typename T> class TDpiCltn : public CTriOda, public CQmfPoolObj
{
public:
    static constexpr uint32_t HeadSize = 4;

    // Over received data (null: none), encoded. The current count is the data's count word
    // when the data holds that many rows, else 0.
    explicit TDpiCltn(TQmfRef<CTriOda> BufP) : m_BufP(BufP), m_Encoded(true)
    {
        m_MaxRowCnt = Size() < HeadSize ? 0 : (Size() - HeadSize) / T::Size;
        const uint32_t Count = CountWord();
        m_RowCnt = Count <= m_MaxRowCnt ? Count : 0;
    }

    // Room for MaxRows rows from PoolP (the pool-less allocation when null), zero-filled, decoded
    // and without rows. Throws std::bad_alloc when the pool refuses or the buffer would not fit
    // in 32 bits.
    TDpiCltn(uint32_t MaxRows, CQmfPool* PoolP) : m_Encoded(false), m_MaxRowCnt(MaxRows)
    {
        const uint64_t Len = HeadSize + uint64_t(MaxRows) * T::Size;
        if (Len > UINT32_MAX) throw std::bad_alloc();
        m_BufP = QmfPoolNew<CQmfSegOda>(PoolP, uint32_t(Len), PoolP);
        std::memset(m_BufP->DataP(), 0, Len);
    }

    uint32_t CurRowCnt() const { return m_RowCnt; }
    uint32_t MaxRowCnt() const { return m_MaxRowCnt; }
    // Sets the current count; at most the maximum.
    void RowCnt(uint32_t Count)
    {
        QMF_ASSERT(Count <= m_MaxRowCnt);
        m_RowCnt = Count;
    }
    // Row i, below the current count, in the collection's order (host order while decoded).
    T& Row(uint32_t i) const
    {
        QMF_ASSERT(i < m_RowCnt);
        return *reinterpret_cast<T*>(RowP(i));
    }
    // The next row, below the maximum; the current count grows by one.
    T& AddRow()
    {
        QMF_ASSERT(m_RowCnt < m_MaxRowCnt);
        return *reinterpret_cast<T*>(RowP(m_RowCnt++));
    }

    bool Encoded() const { return m_Encoded; }
    TQmfRef<CTriOda> BufP() const { return m_BufP; }

    uint8_t* DataP() const override { return m_BufP ? m_BufP->DataP() : nullptr; }
    // The count and the current rows while encoded, nothing while decoded.
    uint32_t Used() const override { return m_Encoded && Size() >= HeadSize ? ImageLen() : 0; }
    // The buffer's length.
    uint32_t Size() const override { return m_BufP ? m_BufP->Used() : 0; }

    // To wire order: the rows, then the count. Nothing to do when encoded.
    void Encode()
    {
        if (m_Encoded) return;
        Reorder(DataP(), m_RowCnt);
        QmfToXdr(DataP(), m_RowCnt);
        m_Encoded = true;
    }

    // To host order: false, with nothing converted, when the buffer holds no count or fewer
    // rows than its count. Nothing to do when decoded.
    bool Decode()
    {
        if (!m_Encoded) return true;
        const uint32_t Count = CountWord();
        if (Size() < HeadSize || Count > m_MaxRowCnt) return false;
        Reorder(DataP(), Count);
        m_RowCnt = Count;
        m_Encoded = false;
        return true;
    }

    // The collection's wire image (the count and the current rows) in a new buffer from PoolP
    // (the pool-less allocation when null); the collection itself is left as it is, so that
    // it stays the caller's while the copy is sent. Throws std::bad_alloc when refused.
    TQmfRef<CTriOda> WireImage(CQmfPool* PoolP) const
    {
        TQmfRef<CTriOda> ImageP(QmfPoolNew<CQmfSegOda>(PoolP, ImageLen(), PoolP));
        QmfToXdr(ImageP->DataP(), m_RowCnt);
        if (m_RowCnt) std::memcpy(ImageP->DataP() + HeadSize, RowP(0), m_RowCnt * T::Size);
        if (!m_Encoded) Reorder(ImageP->DataP(), m_RowCnt);
        return ImageP;
    }

private:
    uint8_t* RowP(uint32_t i) const { return DataP() + HeadSize + i * T::Size; }
    uint32_t ImageLen() const { return HeadSize + m_RowCnt * T::Size; }
    // The first word in network order; 0 for a buffer too short to hold it.
    uint32_t CountWord() const
    {
        uint32_t Count = 0;
        if (Size() >= HeadSize) QmfFromXdr(DataP(), &Count);
        return Count;
    }
    static void Reorder(uint8_t* BufP, uint32_t Count)
    {
        for (uint32_t i = 0; i < Count; ++i)
            DpiReorder(T::Layout, BufP + HeadSize + i * T::Size);
    }

    TQmfRef<CTriOda> m_BufP;
    bool m_Encoded;
    uint32_t m_MaxRowCnt;
    uint32_t m_RowCnt = 0;
};
