// MsgIAliasInfo: what the server knows of an alias (its type, address, flags, message-device
// count and alias records), over the native alias data of a look-up.
#pragma once

#include "Tavrin/DisposableRef.h"
#include "Tavrin/MsgIEnumerations.h"
#include "Tavrin/MsgIValues.h"

#include <cstdint>
#include <optional>

class CmiAliasData;

namespace Tavrin::QuillmorDotNet {

// Every operation takes the object's lock and raises ObjectDisposedException after Dispose().
// Record indexes are 32-bit numbers: one that names no record reads nothing and writes nothing.
class MsgIAliasInfo
{
public:
    // Holds a reference to the data, in host order (as GetAliasInfo decodes it). Null raises
    // ArgumentNullException for "AliasData".
    explicit MsgIAliasInfo(CmiAliasData* AliasData);
    ~MsgIAliasInfo();
    MsgIAliasInfo(const MsgIAliasInfo&) = delete;
    MsgIAliasInfo& operator=(const MsgIAliasInfo&) = delete;

    uint8_t AliasType();
    void SetAliasType(uint8_t value);
    int64_t Address();
    // 0 to 4294967295, else ArgumentOutOfRangeException for "Addr".
    void SetAddress(int64_t value);
    int64_t MsgDeviceCount();
    // 0 to 4294967295, else ArgumentOutOfRangeException for "Count".
    void SetMsgDeviceCount(int64_t value);
    int64_t AliasRecCount();
    std::optional<MsgIAliasData> AliasRec(int64_t index);
    // Copies the names (at most 16 bytes each), the address (its low 32 bits) and the flags.
    // Null raises ArgumentNullException for "Data".
    void SetAliasRec(int64_t index, const MsgIAliasData* Data);
    MsgIAliasFlag Flags();
    void SetFlags(MsgIAliasFlag value);

    void Dispose();

private:
    DisposableRef<CmiAliasData>::Use Live();

    DisposableRef<CmiAliasData> m_DataP;
};

} // namespace Tavrin::QuillmorDotNet
