// The slow readers: a login in the system status protocol's envelope, then requests that are
// never read, until the server ends the connection.
#include "qmsoak/SoakSlowReaders.h"

#include "Interface/SsiPdu.h"
#include "ZerER/TriConfig.h"
#include "ZerER/TriEnvelopes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The compatibility number request (one no fault of the soak names), whose body is one word.
constexpr uint16_t GetCompatibilityNumberID = 0x16;
// RequestBatch appends this many bytes after each envelope and Flood divides by it, so the header,
// the data and the count must agree on it.
constexpr uint32_t BodyLen = 4;
constexpr int RequestsPerWrite = 256;
// A small receive buffer fills at once; the send time-out lets a reader see the soak stop.
constexpr int ReceiveBuffer = 4096;
// The fields are seconds and microseconds, so a blocked send returns after 200 ms.
constexpr timeval SendTimeout{0, 200000};
// This bounds each receive by ten seconds, not the login as a whole.
constexpr timeval LoginTimeout{10, 0};

// Sends all of Len, going on after partial sends and signals. Unlike in Flood, a send time-out
// counts as failure here, so a login that stalls is given up.
bool SendAll(int Fd, const void* DataP, size_t Len)
{
    const auto* BytesP = static_cast<const uint8_t*>(DataP);
    while (Len != 0) {
        const ssize_t N = ::send(Fd, BytesP, Len, MSG_NOSIGNAL);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) return false;
        BytesP += N;
        Len -= size_t(N);
    }
    return true;
}

// Fills Len bytes however the stream splits them. A close by the peer (0 bytes), an error and the
// receive time-out all return false, and the buffer may then be partly filled.
bool ReadAll(int Fd, void* DataP, size_t Len)
{
    auto* BytesP = static_cast<uint8_t*>(DataP);
    while (Len != 0) {
        const ssize_t N = ::recv(Fd, BytesP, Len, 0);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) return false;
        BytesP += N;
        Len -= size_t(N);
    }
    return true;
}

// RequestsPerWrite requests in wire order, from serial number SerN on.
std::vector<uint8_t> RequestBatch(uint32_t SerN)
{
    std::vector<uint8_t> Out;
    for (int i = 0; i < RequestsPerWrite; ++i) {
        // A fresh envelope is built for each request because ToXdr converts it in place; the
        // fields must be set in host order before that call.
        TriEnv_P E;
        E.Head.PduID = GetCompatibilityNumberID;
        E.Head.BodyLen = BodyLen;
        // Serial numbers run on across batches: the first covers 0 to 255, the next starts at 256.
        E.Head.SerN = SerN + uint32_t(i);
        E.ToXdr();
        const auto* EnvP = reinterpret_cast<const uint8_t*>(&E);
        Out.insert(Out.end(), EnvP, EnvP + sizeof E);
        Out.insert(Out.end(), BodyLen, 0);
    }
    return Out;
}

} // namespace

CSoakSlowReaders::CSoakSlowReaders(uint32_t Count, std::string Host, uint16_t Port,
                                   std::string User, std::string Password)
    : m_Host(std::move(Host)), m_Port(Port), m_User(std::move(User)),
      m_Password(std::move(Password))
{
    // Threads run as soon as they are added, while the constructor is still adding others, so Run
    // and what it calls must not touch m_Threads.
    for (uint32_t i = 0; i < Count; ++i)
        m_Threads.emplace_back([this] { Run(); });
}

CSoakSlowReaders::~CSoakSlowReaders()
{
    Stop();
}

void CSoakSlowReaders::Stop()
{
    // The flag is set before the joins, since the threads leave their loops only when they see it.
    // After the joins the counters no longer change. A second call, such as the destructor's,
    // finds nothing joinable and returns.
    m_Stopping = true;
    for (std::thread& T : m_Threads)
        if (T.joinable()) T.join();
}

void CSoakSlowReaders::Run()
{
    while (!m_Stopping)
        Flood();
}

int CSoakSlowReaders::Login()
{
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(m_Port);
    // The host must be a dotted IPv4 address; a name is not resolved, and Flood counts the -1 as a
    // refused login.
    if (::inet_pton(AF_INET, m_Host.c_str(), &Address.sin_addr) != 1) return -1;
    // The options are set before connect so that the small receive buffer holds for the connection
    // from its start.
    const int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0) return -1;
    ::setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &ReceiveBuffer, sizeof ReceiveBuffer);
    ::setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &LoginTimeout, sizeof LoginTimeout);
    ::setsockopt(Fd, SOL_SOCKET, SO_SNDTIMEO, &SendTimeout, sizeof SendTimeout);
    TriEnv_I0 Login;
    const TriConfig& Config = TriConfigs::Ssi;
    std::memcpy(Login.Tag, Config.Tag, sizeof Login.Tag);
    Login.Version = Config.Version;
    Login.MaxPend = Config.MaxPending;
    TriEnvSetText(Login.AccountId, m_User.c_str());
    TriEnvSetText(Login.Password, m_Password.c_str());
    Login.ToXdr();
    TriEnv_A Answer;
    // The first byte is read alone because it tells the kind of answer; waiting for a full
    // TriEnv_A when another kind came could block until the time-out. The second read then starts
    // right behind Kind, which relies on Kind being the first byte of the struct.
    const bool Ok = ::connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0 &&
                    SendAll(Fd, &Login, sizeof Login) && ReadAll(Fd, &Answer, 1) &&
                    Answer.Kind == TriEnvKind_A && ReadAll(Fd, &Answer.Kind + 1, sizeof Answer - 1);
    // Wipes the copy of the password on the stack, whether or not the login worked; explicit_bzero
    // is not optimised away as a plain memset could be.
    explicit_bzero(&Login, sizeof Login);
    if (!Ok) {
        ::close(Fd);
        return -1;
    }
    return Fd;
}

void CSoakSlowReaders::Flood()
{
    const int Fd = Login();
    if (Fd < 0) {
        // This counts every failed login, including a connection that could not be made. Run then
        // calls Flood again.
        ++m_Refused;
        return;
    }
    for (uint32_t SerN = 0; !m_Stopping; SerN += RequestsPerWrite) {
        const std::vector<uint8_t> Batch = RequestBatch(SerN);
        size_t Done = 0;
        while (Done < Batch.size() && !m_Stopping) {
            const ssize_t N = ::send(Fd, Batch.data() + Done, Batch.size() - Done, MSG_NOSIGNAL);
            // EAGAIN here is the send time-out: the server has stopped reading for now. The
            // connection is kept, and the loop looks at m_Stopping before it tries the rest of the
            // batch.
            if (N < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (N <= 0) {
                // Any other failed send is taken as the server having ended the connection.
                ++m_Ended;
                ::close(Fd);
                return;
            }
            Done += size_t(N);
        }
        // Counts whole requests only: 256 after a full batch, and rounded down when the stop cut a
        // batch short. A batch during which the connection ended is not counted, as that path has
        // returned.
        m_Requests += Done / (sizeof(TriEnv_P) + BodyLen);
    }
    ::close(Fd);
}
