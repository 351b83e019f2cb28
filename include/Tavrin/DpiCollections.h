// The provisioning collections: one disposable class per record (DPI_COLLECTIONS in
// Tavrin/DpiViews.h), each wrapping one native collection (TDpiCltn<Record>), either as the
// client returned it or made with room for rows to send. Row(index) and AddRow() give views of
// its rows.
#pragma once

#include "Interface/DpiRecords.h"
#include "Interface/TDpiCltn.h"
#include "Qmf/TQmfRef.h"
#include "Tavrin/DisposableRef.h"
#include "Tavrin/DpiViews.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

class CQmfPool;

namespace Tavrin::QuillmorDotNet {

namespace DpiCltnDetail {
// The pool of the provisioning facade: "DpiClient", 2 MiB, made by the first client or the
// first collection made with room for rows, whichever comes first.
CQmfPool* SharedPool();
// ArgumentNullException for the native collection of the class FullNameP: "dpiDeviceCltn
// cannot be null." for "Tavrin.QuillmorDotNet.DpiDeviceCltn".
[[noreturn]] void ThrowNoNative(const char* FullNameP);
// The number of rows for a new collection; a negative one raises ArgumentOutOfRangeException
// ("maxRows must be non-negative."), one above 32 bits OutOfMemoryException (see ThrowNoRoom).
uint32_t MaxRows(int64_t maxRows);
// OutOfMemoryException "Internal collection object could not be created.".
[[noreturn]] void ThrowNoRoom();
// The row below Count; ArgumentOutOfRangeException for "index", "This collection only has
// <Count> row(s).", otherwise.
uint32_t RowIndex(int64_t index, uint32_t Count);
// GeneralException with TableFull: AddRow on a collection that holds MaxRowCnt rows.
[[noreturn]] void ThrowFull();
} // namespace DpiCltnDetail

// Every member raises ObjectDisposedException, naming the collection's class, after Dispose().
// Not locked against other threads beyond one member at a time.
template <typename RecordT, typename ViewT> class TDpiCollection
{
public:
    using Record = RecordT;
    using View = ViewT;
    using Native = TDpiCltn<RecordT>;

    TDpiCollection(const TDpiCollection&) = delete;
    TDpiCollection& operator=(const TDpiCollection&) = delete;
    virtual ~TDpiCollection() = default;

    int64_t CurRowCnt() { return int64_t{m_Native.Live(m_FullNameP)->CurRowCnt()}; }
    int64_t MaxRowCnt() { return int64_t{m_Native.Live(m_FullNameP)->MaxRowCnt()}; }
    // The view of a new row, cleared; GeneralException with TableFull when the collection holds
    // MaxRowCnt() rows already.
    std::unique_ptr<ViewT> AddRow()
    {
        const auto N = m_Native.Live(m_FullNameP);
        if (N->CurRowCnt() >= N->MaxRowCnt()) DpiCltnDetail::ThrowFull();
        RecordT& Row = N->AddRow();
        std::memset(&Row, 0, sizeof Row);
        return MakeView(Row);
    }
    // The view of row index, which must be below CurRowCnt().
    std::unique_ptr<ViewT> Row(int64_t index)
    {
        const auto N = m_Native.Live(m_FullNameP);
        return MakeView(N->Row(DpiCltnDetail::RowIndex(index, N->CurRowCnt())));
    }
    void Dispose() { m_Native.Dispose(); }

    // For the library: the native collection, decoded; ObjectDisposedException once disposed.
    TQmfRef<Native> NativeCltn()
    {
        const auto N = m_Native.Live(m_FullNameP);
        return TQmfRef<Native>(&*N);
    }

protected:
    // Over a native collection (decoded here when it is not); null raises
    // ArgumentNullException naming the class's parameter.
    TDpiCollection(const TQmfRef<Native>& NativeP, const char* FullNameP) : m_FullNameP(FullNameP)
    {
        if (!NativeP) DpiCltnDetail::ThrowNoNative(FullNameP);
        NativeP->Decode();
        m_Native.Reset(NativeP.Get());
    }
    // With room for maxRows rows from the shared pool.
    TDpiCollection(int64_t maxRows, const char* FullNameP) : m_FullNameP(FullNameP)
    {
        const uint32_t Rows = DpiCltnDetail::MaxRows(maxRows);
        try {
            CQmfPool* PoolP = DpiCltnDetail::SharedPool();
            m_Native.Reset(QmfPoolNew<Native>(PoolP, Rows, PoolP));
        } catch (const std::bad_alloc&) {
            DpiCltnDetail::ThrowNoRoom();
        }
    }

private:
    std::unique_ptr<ViewT> MakeView(RecordT& Row)
    {
        return std::make_unique<ViewT>(TQmfRef<CTriOda>(m_Native.Get()),
                                       reinterpret_cast<uint8_t*>(&Row));
    }

    DisposableRef<Native> m_Native;
    const char* m_FullNameP;
};

#define QM_DPI_DEFINE_COLLECTION(Cltn, View, Record)                                               \
    class Cltn : public TDpiCollection<::Record, View>                                             \
    {                                                                                              \
    public:                                                                                        \
        static constexpr const char* FullNameP = "Tavrin.QuillmorDotNet." #Cltn;                   \
        /* The name of a parameter of this class in the client's checks ("DeviceCltn"). */         \
        static constexpr const char* ArgNameP = &#Cltn[3];                                         \
        explicit Cltn(const TQmfRef<Native>& native) : TDpiCollection(native, FullNameP) {}        \
        explicit Cltn(int64_t maxRows) : TDpiCollection(maxRows, FullNameP) {}                     \
    };
DPI_COLLECTIONS(QM_DPI_DEFINE_COLLECTION)
#undef QM_DPI_DEFINE_COLLECTION

// The collection class of a record: DpiCltnOf<DpiDevice> is DpiDeviceCltn.
template <typename Record> struct DpiCltnFor;
#define QM_DPI_CLTN_FOR(Cltn, View, Record)                                                        \
    template <> struct DpiCltnFor<::Record>                                                        \
    {                                                                                              \
        using Type = Cltn;                                                                         \
    };
DPI_COLLECTIONS(QM_DPI_CLTN_FOR)
#undef QM_DPI_CLTN_FOR
template <typename Record> using DpiCltnOf = typename DpiCltnFor<Record>::Type;

} // namespace Tavrin::QuillmorDotNet
