// QuillmorException and the messages of its family classes, taken from the code tables.
#include "Tavrin/QuillmorException.h"

#include "facade/FacadeText.h"

namespace Tavrin::QuillmorDotNet {

namespace {
// Success is a member of every enumeration but of no code table.
std::string MemberOrNumber(const char* NameP, uint32_t Code)
{
    // Zero is settled before NameP is looked at, so success reads "Success" although the table
    // lookup for it finds no name.
    if (Code == 0) return "Success";
    // A code that its table does not know still gives a usable message: with a null NameP, 4711
    // becomes "4711".
    return NameP ? std::string(NameP) : std::to_string(Code);
}
} // namespace

// With only a message given, the fail code is 0, so a zero code on a caught exception does not
// mean that the operation succeeded.
QuillmorException::QuillmorException(StringArg Msg)
    : ApplicationException(MessageText(Msg)), m_FailCode(0)
{
}

// The code is kept as it arrives. The family classes pass a uint32_t, which is widened without
// sign: 0x80000001 is stored as 2147483649, not as a negative number.
QuillmorException::QuillmorException(int64_t FailCode, StringArg Msg)
    : ApplicationException(MessageText(Msg)), m_FailCode(FailCode)
{
}

QuillmorException::QuillmorException(int64_t FailCode)
    : ApplicationException(std::string()), m_FailCode(FailCode)
{
}

// Code##Name pastes the enumeration's name into that of its lookup function, so QmfErrorCode needs
// a QmfErrorCodeName that takes a uint32_t. The constructors themselves must be declared in the
// header.
#define QUILLMOR_DEFINE_FAMILY_EXCEPTION(Class, Code)                                              \
    Class::Class(Code Failure)                                                                     \
        : QuillmorException(static_cast<uint32_t>(Failure),                                        \
                            MemberOrNumber(Code##Name(static_cast<uint32_t>(Failure)),             \
                                           static_cast<uint32_t>(Failure)))                        \
    {                                                                                              \
    }

// ZerERException is written out below instead of being listed here, because its Deadlock member
// has a message of its own.
QUILLMOR_DEFINE_FAMILY_EXCEPTION(QmfException, QmfErrorCode)
QUILLMOR_DEFINE_FAMILY_EXCEPTION(SsiException, SsiErrorCode)
QUILLMOR_DEFINE_FAMILY_EXCEPTION(BmiException, BmiErrorCode)
QUILLMOR_DEFINE_FAMILY_EXCEPTION(CmiException, CmiErrorCode)
QUILLMOR_DEFINE_FAMILY_EXCEPTION(DpiException, DpiErrorCode)
QUILLMOR_DEFINE_FAMILY_EXCEPTION(SqiException, SqiErrorCode)
QUILLMOR_DEFINE_FAMILY_EXCEPTION(SdiException, SdiErrorCode)
QUILLMOR_DEFINE_FAMILY_EXCEPTION(FspException, FspErrorCode)

ZerERException::ZerERException(ZerERErrorCode Failure)
    : QuillmorException(
          static_cast<uint32_t>(Failure),
          Failure == ZerERErrorCode::Deadlock
              ? std::string("Synchronous transaction made on receiving thread.  Deadlock "
                            "condition aborted")
              : MemberOrNumber(ZerERErrorCodeName(static_cast<uint32_t>(Failure)),
                               static_cast<uint32_t>(Failure)))
{
}

} // namespace Tavrin::QuillmorDotNet
