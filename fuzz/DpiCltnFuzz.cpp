// Provisioning collections as a server sends them: the first byte picks the record type (of
// DPI_RECORDS), the rest is the collection. Its capacity stays within the data, decoding refuses
// a count the data does not hold and converts nothing then, every text read stays within its
// field, and decoded rows encode back to the bytes received.
#include "Interface/DpiRecords.h"
#include "Interface/TDpiCltn.h"
#include "Qmf/CQmfSegOda.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The lengths of every row's texts, read through the layout table.
size_t ReadTexts(const DpiRecordInfo& Info, const uint8_t* RecP)
{
    size_t Len = 0;
    for (const DpiFieldInfo& F : Info) {
        if (F.Kind == DpiFieldKind::Text)
            Len += strnlen(reinterpret_cast<const char*>(RecP + F.Offset), F.Width);
        if (F.Kind == DpiFieldKind::Nested)
            for (uint32_t i = 0; i < F.Count; ++i)
                Len += ReadTexts(*F.NestedP, RecP + F.Offset + i * F.NestedP->Size);
    }
    return Len;
}

template <typename T> void Check(const uint8_t* DataP, size_t Len)
{
    TQmfRef<CTriOda> BufP(new CQmfSegOda(uint32_t(Len), nullptr));
    if (Len) std::memcpy(BufP->DataP(), DataP, Len);
    TQmfRef<TDpiCltn<T>> CltnP(new TDpiCltn<T>(BufP));
    if (CltnP->HeadSize + uint64_t(CltnP->MaxRowCnt()) * T::Size > Len && CltnP->MaxRowCnt())
        __builtin_trap();
    if (!CltnP->Decode()) {
        if (Len && std::memcmp(BufP->DataP(), DataP, Len) != 0) __builtin_trap();
        return;
    }
    const size_t Used = CltnP->HeadSize + size_t(CltnP->CurRowCnt()) * T::Size;
    if (Used > Len) __builtin_trap();
    volatile size_t Texts = 0;
    for (uint32_t i = 0; i < CltnP->CurRowCnt(); ++i)
        Texts = Texts + ReadTexts(T::Layout, reinterpret_cast<const uint8_t*>(&CltnP->Row(i)));
    TQmfRef<CTriOda> ImageP = CltnP->WireImage(nullptr);
    if (ImageP->Used() != Used || std::memcmp(ImageP->DataP(), DataP, Used) != 0) __builtin_trap();
    CltnP->Encode();
    if (std::memcmp(BufP->DataP(), DataP, Len) != 0) __builtin_trap();
}

using CheckFn = void (*)(const uint8_t*, size_t);
#define DPI_CHECK(Record, Size) &Check<Record>,
constexpr CheckFn kChecks[] = {DPI_RECORDS(DPI_CHECK)};
#undef DPI_CHECK

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    if (Len == 0) return 0;
    kChecks[DataP[0] % std::size(kChecks)](DataP + 1, Len - 1);
    return 0;
}
