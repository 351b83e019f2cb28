// BdiRecordSet: a native record set behind its lock, and the records it gives.
#include "Tavrin/BdiRecordSet.h"

#include "Interface/CBdiRecordSet.h"
#include "facade/FacadeText.h"

namespace Tavrin::QuillmorDotNet {

// Wraps a native record set so that it can be disposed explicitly and reports use after that under
// its public class name. Each access goes through Live(), whose result is held while the native
// set is being used. A null set is refused at construction.
BdiRecordSet::BdiRecordSet(CBdiRecordSet* bdiSet)
{
    m_BdiSet.Reset(&RequireArg(bdiSet, "BdiSet"));
}

BdiRecordSet::~BdiRecordSet()
{
    Dispose();
}

void BdiRecordSet::Dispose()
{
    m_BdiSet.Dispose();
}

DisposableRef<CBdiRecordSet>::Use BdiRecordSet::Live()
{
    return m_BdiSet.Live("Tavrin.QuillmorDotNet.BdiRecordSet");
}

int64_t BdiRecordSet::Count()
{
    return int64_t{Live()->Count()};
}

bool BdiRecordSet::Overflow()
{
    return Live()->Overflow();
}

void BdiRecordSet::SetOverflow(bool value)
{
    Live()->Overflow(value);
}

int64_t BdiRecordSet::RemainingCount()
{
    return int64_t{Live()->RemainingCount()};
}

void BdiRecordSet::SetRemainingCount(int64_t value)
{
    // Taken before the range check, so a disposed set is reported ahead of a bad value.
    const auto Set = Live();
    Set->RemainingCount(uint32_t(
        RequireRange(value, 0, UINT32_MAX, "value", "value must be between 0 and 4,294,967,295.")));
}

std::unique_ptr<BdiRec> BdiRecordSet::Rec(int64_t index)
{
    // Held until the return, so the set stays in use while the record is looked up and wrapped.
    const auto Set = Live();
    const std::optional<uint32_t> Index = Unsigned32(index);
    // An index that does not fit 32 bits or has no record gives null, not an exception, so a
    // caller can step upwards from 0 until null.
    if (!Index || !Set->RecordP(*Index)) return nullptr;
    return std::make_unique<BdiRec>(&*Set, *Index);
}

} // namespace Tavrin::QuillmorDotNet
