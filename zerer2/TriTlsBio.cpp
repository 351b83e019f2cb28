// A socket BIO that sends with MSG_NOSIGNAL, so a TLS write to a vanished peer fails with EPIPE
// instead of stopping the process.
#include "zerer2/TriTlsBio.h"

#include <cerrno>
#include <sys/socket.h>

namespace {

// Implements an OpenSSL BIO directly on send and recv for one socket. TriTlsSocketBio attaches a
// BioState to each BIO; Read and Write record their outcome there for Ctrl and TriTlsBioErrno to
// report. The BIO owns that state and frees it in Destroy, but the descriptor stays the caller's
// to close.
struct BioState
{
    int Fd;
    int LastErrno;
    bool Eof;
};

BioState* StateOf(BIO* BioP)
{
    return static_cast<BioState*>(BIO_get_data(BioP));
}

bool Transient(int Err)
{
    return Err == EAGAIN || Err == EWOULDBLOCK || Err == EINTR || Err == EINPROGRESS;
}

int Write(BIO* BioP, const char* DataP, int Len)
{
    BioState* S = StateOf(BioP);
    BIO_clear_retry_flags(BioP);
    S->LastErrno = 0;
    const ssize_t Sent = ::send(S->Fd, DataP, size_t(Len), MSG_NOSIGNAL);
    if (Sent < 0) {
        // Saved before another call can change errno, and kept for transient errors too.
        S->LastErrno = errno;
        // The retry flag makes OpenSSL report "want write" rather than a broken connection.
        if (Transient(S->LastErrno)) BIO_set_retry_write(BioP);
    }
    return int(Sent);
}

int Read(BIO* BioP, char* DataP, int Len)
{
    BioState* S = StateOf(BioP);
    BIO_clear_retry_flags(BioP);
    S->LastErrno = 0;
    const ssize_t Got = ::recv(S->Fd, DataP, size_t(Len), 0);
    // Zero means the peer ended its stream; Eof then stays set, with no errno and no retry.
    if (Got == 0) S->Eof = true;
    if (Got < 0) {
        S->LastErrno = errno;
        if (Transient(S->LastErrno)) BIO_set_retry_read(BioP);
    }
    return int(Got);
}

long Ctrl(BIO* BioP, int Cmd, long, void* PtrP)
{
    BioState* S = StateOf(BioP);
    switch (Cmd) {
    case BIO_CTRL_FLUSH:
        // Nothing is buffered here, but OpenSSL takes a flush result of 0 as failure.
        return 1;
    case BIO_CTRL_EOF:
        return S && S->Eof ? 1 : 0;
    case BIO_C_GET_FD:
        if (!S) return -1;
        if (PtrP) *static_cast<int*>(PtrP) = S->Fd;
        return S->Fd;
    case BIO_CTRL_GET_CLOSE:
        return BIO_NOCLOSE;
    case BIO_CTRL_SET_CLOSE:
        return 1;
    default:
        return 0;
    }
}

int Create(BIO* BioP)
{
    BIO_set_data(BioP, nullptr);
    BIO_set_init(BioP, 0);
    return 1;
}

int Destroy(BIO* BioP)
{
    delete StateOf(BioP);
    BIO_set_data(BioP, nullptr);
    return 1;
}

BIO_METHOD* Method()
{
    // Built once, even with several threads calling, and kept for the life of the process because
    // BIOs refer to it.
    static BIO_METHOD* const MethodP = [] {
        BIO_METHOD* M = BIO_meth_new(
            BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "quillmor socket");
        BIO_meth_set_write(M, Write);
        BIO_meth_set_read(M, Read);
        BIO_meth_set_ctrl(M, Ctrl);
        BIO_meth_set_create(M, Create);
        BIO_meth_set_destroy(M, Destroy);
        return M;
    }();
    return MethodP;
}

} // namespace

BIO* TriTlsSocketBio(int Fd)
{
    BIO* BioP = BIO_new(Method());
    if (!BioP) return nullptr;
    BIO_set_data(BioP, new BioState{Fd, 0, false});
    // OpenSSL refuses reads and writes until this is set, so the state is attached first.
    BIO_set_init(BioP, 1);
    return BioP;
}

int TriTlsBioErrno(BIO* BioP)
{
    BioState* S = BioP ? StateOf(BioP) : nullptr;
    return S ? S->LastErrno : 0;
}
