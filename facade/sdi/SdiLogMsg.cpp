// SdiLogMsg: a copy of a native log message with its record and text.
#include "Tavrin/SdiLogMsg.h"

#include "Interface/CSdiLogMsg.h"
#include "Tavrin/PlatformExceptions.h"

#include <new>

namespace Tavrin::QuillmorDotNet {

// The message points at Cell and Text.
struct SdiLogMsg::Copy
{
    SdiLogCell Cell;
    std::string Text;
    // Declared last and so destroyed first, before the cell and text it points at.
    CSdiLogMsg Msg;
};

SdiLogMsg::SdiLogMsg(const CSdiLogMsg& logMsg)
{
    try {
        // Msg starts as a plain copy of logMsg, because the addresses of Cell and Text are known
        // only once the Copy exists.
        std::unique_ptr<Copy> CopyP(new Copy{*logMsg.CellP(), logMsg.MsgP(), logMsg});
        // The pointers stay valid after the move below: it hands over the unique_ptr and leaves
        // the Copy where it is on the heap.
        CopyP->Msg = CSdiLogMsg(logMsg.FileNum(), &CopyP->Cell, CopyP->Text.c_str());
        m_LogMsg.Reset(std::move(CopyP));
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryException("Internal log message object could not be created.");
    }
}

SdiLogMsg::~SdiLogMsg()
{
    Dispose();
}

void SdiLogMsg::Dispose()
{
    m_LogMsg.Dispose();
}

const CSdiLogMsg& SdiLogMsg::Live() const
{
    return m_LogMsg.Live("Tavrin.QuillmorDotNet.SdiLogMsg").Msg;
}

int64_t SdiLogMsg::Timestamp() const
{
    return int64_t{Live().Timestamp()};
}

int64_t SdiLogMsg::SeqN() const
{
    return int64_t{Live().SeqN()};
}

int64_t SdiLogMsg::FileNum() const
{
    return int64_t{Live().FileNum()};
}

int64_t SdiLogMsg::Subject(int64_t i) const
{
    const CSdiLogMsg& Msg = Live();
    // Checked before the narrowing, which would turn -1 into 4294967295.
    if (i < 0 || i > 3)
        throw ArgumentOutOfRangeException("i", "Valid index values are 0, 1, 2, and 3.");
    return int64_t{Msg.Subject(uint32_t(i))};
}

int8_t SdiLogMsg::Level() const
{
    // The public type is signed, so a value of 200 would read as -56.
    return static_cast<int8_t>(Live().Level());
}

int8_t SdiLogMsg::Timebase() const
{
    return static_cast<int8_t>(Live().Timebase());
}

std::string SdiLogMsg::Message() const
{
    // Returns a string of its own, which stays usable after Dispose.
    return Live().MsgP();
}

} // namespace Tavrin::QuillmorDotNet
