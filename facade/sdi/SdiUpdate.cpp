// SdiUpdate: a copy of a native update with its value, read by type.
#include "Tavrin/SdiUpdate.h"

#include "Interface/CSdiUpdate.h"
#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"

#include <new>

namespace Tavrin::QuillmorDotNet {

namespace {

// Keeps a native update together with its own copy of the value's bytes, and reads the value back
// by type. The constructor points the copied update at those bytes, so the object does not depend
// on the native value's storage. Callers should ask Type first, since a getter that does not match
// the value throws WrongValueTypeException.
constexpr const char* WrongType =
    "Querying for the wrong type; Use Type() to determine SdiUpdate's type.";

template <typename T> T ValueOf(const CSdiUpdate& Update)
{
    // The type of &Value selects the GetVal overload, so T must be exactly the native type:
    // int32_t for Int, not int64_t.
    T Value{};
    if (!Update.GetVal(&Value)) throw WrongValueTypeException(WrongType);
    return Value;
}

} // namespace

// The update points at Value, the copy of its string or byte array.
struct SdiUpdate::Copy
{
    // Declared before Update, so the bytes outlive the update that points at them.
    std::vector<uint8_t> Value;
    CSdiUpdate Update;
};

SdiUpdate::SdiUpdate(const CSdiUpdate& update)
{
    try {
        const auto* ValueP = static_cast<const uint8_t*>(update.ValueP());
        // A ValueSize of 0 leaves the vector empty.
        std::unique_ptr<Copy> CopyP(
            new Copy{std::vector<uint8_t>(ValueP, ValueP + update.ValueSize()), update});
        // Done once Value is in its final place; moving CopyP afterwards does not move the bytes.
        CopyP->Update = update.WithValueAt(CopyP->Value.data());
        m_Update.Reset(std::move(CopyP));
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryException("Internal update object could not be created.");
    }
}

SdiUpdate::~SdiUpdate()
{
    Dispose();
}

void SdiUpdate::Dispose()
{
    m_Update.Dispose();
}

const CSdiUpdate& SdiUpdate::Live() const
{
    return m_Update.Live("Tavrin.QuillmorDotNet.SdiUpdate").Update;
}

SdiStatisticType SdiUpdate::Type() const
{
    switch (Live().Type()) {
    case SdiValueKind::Double:
        return SdiStatisticType::TypeDouble;
    case SdiValueKind::Signed:
        return SdiStatisticType::TypeInt;
    case SdiValueKind::Bool:
        return SdiStatisticType::TypeBool;
    case SdiValueKind::String:
        return SdiStatisticType::TypeString;
    case SdiValueKind::Bytes:
        return SdiStatisticType::TypeData;
    default:
        // Reached for a native kind that has no public type.
        throw WrongValueTypeException("Internal error; Unsupported Type");
    }
}

int64_t SdiUpdate::PageNum() const
{
    return int64_t{Live().PageNum()};
}

int64_t SdiUpdate::FieldNum() const
{
    return int64_t{Live().FieldNum()};
}

bool SdiUpdate::Bool() const
{
    return ValueOf<bool>(Live());
}

double SdiUpdate::Double() const
{
    return ValueOf<double>(Live());
}

int64_t SdiUpdate::Int() const
{
    // Read as 32 bits and widened with its sign, so -1 stays -1.
    return ValueOf<int32_t>(Live());
}

std::string SdiUpdate::String() const
{
    // The copy ends at the first null character and does not depend on this object afterwards.
    return ValueOf<const char*>(Live());
}

std::vector<uint8_t> SdiUpdate::Data() const
{
    const uint8_t* DataP = nullptr;
    uint32_t Length = 0;
    // Pointer and length are read together, so zero bytes within the data are kept, unlike in
    // String.
    if (!Live().GetVal(&DataP, &Length)) throw WrongValueTypeException(WrongType);
    return std::vector<uint8_t>(DataP, DataP + Length);
}

} // namespace Tavrin::QuillmorDotNet
