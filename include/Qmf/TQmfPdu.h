// PDUs whose body is one record or two records one after the other, packed without padding.
#pragma once

#include "Qmf/CQmfPdu.h"
#include "Qmf/QmfPduImages.h"
#include "Qmf/QmfXdr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The envelope reserve followed by the records. Records are converted by their own
// QmfToXdr/QmfFromXdr overloads (found by argument-dependent lookup) on an aligned copy, since
// inside the packed body they need not be aligned. TxPad keeps the body readable up to the next
// multiple of 4, which the transport sends as padding.
template <typename... Items> struct TQmfItemImage
{
    static_assert((std::is_trivially_copyable_v<Items> && ...));
    static constexpr uint32_t NetSize = (0 + ... + uint32_t(sizeof(Items)));

    uint8_t EnvReserve[QmfPduEnvReserve];
    uint8_t Body[NetSize];
    uint8_t TxPad[3];

    static constexpr uint32_t NetSizeOf() { return NetSize; }

    template <size_t I> static constexpr uint32_t OffsetOf()
    {
        constexpr uint32_t Sizes[] = {uint32_t(sizeof(Items))...};
        uint32_t Off = 0;
        for (size_t i = 0; i < I; ++i)
            Off += Sizes[i];
        return Off;
    }

    template <size_t I, typename T> void Put(const T& Value)
    {
        std::memcpy(Body + OffsetOf<I>(), &Value, sizeof Value);
    }

    template <size_t I, typename T> void Get(T* ValueP) const
    {
        std::memcpy(ValueP, Body + OffsetOf<I>(), sizeof *ValueP);
    }

    void Encode()
    {
        uint32_t Off = 0;
        (Convert<Items, true>(&Off), ...);
    }

    bool Decode()
    {
        uint32_t Off = 0;
        (Convert<Items, false>(&Off), ...);
        return true;
    }

private:
    template <typename T, bool ToWire> void Convert(uint32_t* OffP)
    {
        if constexpr (sizeof(T) > 1) {
            T Value;
            std::memcpy(&Value, Body + *OffP, sizeof Value);
            if constexpr (ToWire)
                QmfToXdr(&Value);
            else
                QmfFromXdr(&Value);
            std::memcpy(Body + *OffP, &Value, sizeof Value);
        }
        *OffP += uint32_t(sizeof(T));
    }
};

// Send constructors take the transport's current tick NowTs; the PDU is due Timeout seconds
// later. Value() copies the record out into the caller's.
template <typename T, uint32_t PduIDv, uint32_t Timeout>
class TQmfPdu_OneItem : public TQmfImagePdu<TQmfItemImage<T>>
{
public:
    using Image = TQmfItemImage<T>;
    static constexpr uint32_t ID = PduIDv;
    static constexpr uint32_t TimeoutSecs = Timeout;

    TQmfPdu_OneItem(const T& Value, DummyArg, uint32_t NowTs)
        : TQmfImagePdu<Image>(PduIDv, NowTs + Timeout)
    {
        this->m_Image.template Put<0>(Value);
    }
    // Size is the body length the peer announced.
    explicit TQmfPdu_OneItem(uint32_t Size) : TQmfImagePdu<Image>(PduIDv, Size, DummyArg{}) {}

    void Value(T* ValueP) const { this->m_Image.template Get<0>(ValueP); }
};

template <typename T1, typename T2, uint32_t PduIDv, uint32_t Timeout>
class TQmfPdu_TwoItem : public TQmfImagePdu<TQmfItemImage<T1, T2>>
{
public:
    using Image = TQmfItemImage<T1, T2>;
    static constexpr uint32_t ID = PduIDv;
    static constexpr uint32_t TimeoutSecs = Timeout;

    TQmfPdu_TwoItem(const T1& Value1, const T2& Value2, DummyArg, uint32_t NowTs)
        : TQmfImagePdu<Image>(PduIDv, NowTs + Timeout)
    {
        this->m_Image.template Put<0>(Value1);
        this->m_Image.template Put<1>(Value2);
    }
    explicit TQmfPdu_TwoItem(uint32_t Size) : TQmfImagePdu<Image>(PduIDv, Size, DummyArg{}) {}

    void Value1(T1* ValueP) const { this->m_Image.template Get<0>(ValueP); }
    void Value2(T2* ValueP) const { this->m_Image.template Get<1>(ValueP); }
};
