// SdiUpdate, one field value of a subscribed status page with its page and field number, and
// SdiStatisticType, the public type of its value.
#pragma once

#include "Interface/SdiEnumTables.h"
#include "Qmf/QmfEnumTable.h"
#include "Tavrin/DisposableRef.h"

#include <cstdint>
#include <string>
#include <vector>

class CSdiUpdate;

namespace Tavrin::QuillmorDotNet {

#define QM_SDI_STATISTIC_TYPE(Name, Value) Name = Value,
enum class SdiStatisticType : uint32_t
{
    SDI_STATISTIC_TYPES(QM_SDI_STATISTIC_TYPE)
};
#undef QM_SDI_STATISTIC_TYPE

#define QM_SDI_STATISTIC_TYPE_NAME(Name, Value) {SdiStatisticType::Name, #Name},
inline constexpr TQmfEnumName<SdiStatisticType> SdiStatisticTypeNames[] = {
    SDI_STATISTIC_TYPES(QM_SDI_STATISTIC_TYPE_NAME)};
#undef QM_SDI_STATISTIC_TYPE_NAME

// A copy of the native update, its string or byte value included, so it stays valid after the
// event that brought it. Every accessor raises ObjectDisposedException after Dispose(); those
// of a value of another type raise WrongValueTypeException.
class SdiUpdate
{
public:
    // Copies the update (for the library); OutOfMemoryException "Internal update object could
    // not be created." when the copy cannot be made.
    explicit SdiUpdate(const CSdiUpdate& update);
    ~SdiUpdate();
    SdiUpdate(const SdiUpdate&) = delete;
    SdiUpdate& operator=(const SdiUpdate&) = delete;

    // TypeDouble, TypeInt (a signed value), TypeBool, TypeString or TypeData; an unsigned value
    // raises WrongValueTypeException "Internal error; Unsupported Type".
    SdiStatisticType Type() const;
    int64_t PageNum() const;
    int64_t FieldNum() const;
    bool Bool() const;
    double Double() const;
    // A signed value only.
    int64_t Int() const;
    std::string String() const;
    // A new copy of the bytes.
    std::vector<uint8_t> Data() const;
    void Dispose();

private:
    struct Copy;
    const CSdiUpdate& Live() const;

    DisposableBox<Copy> m_Update;
};

} // namespace Tavrin::QuillmorDotNet
