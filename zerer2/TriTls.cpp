// Trust settings for verifying TLS servers: a CA file or directory, or the system's store, and
// the switch that turns verification off.
#include "ZerER/TriTls.h"

#include "Qmf/QmfResultCodes.h"
#include "zerer2/TriTlsTrust.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_TrustMutex;
X509_STORE* g_StoreP = nullptr;
bool g_StoreFailed = false;
std::atomic<bool> g_Verify{true};

bool Given(const char* TextP)
{
    return TextP && *TextP;
}

// The store only records a directory to search later, so check up front that it can be read.
bool ReadableDirectory(const char* PathP)
{
    struct stat Info;
    return ::stat(PathP, &Info) == 0 && S_ISDIR(Info.st_mode) && ::access(PathP, R_OK | X_OK) == 0;
}

// A store from the file and directory, or the system's defaults; Ok false when a given
// location could not be read.
X509_STORE* BuildStore(const char* CaFileP, const char* CaDirP, bool* OkP)
{
    X509_STORE* StoreP = X509_STORE_new();
    *OkP = StoreP != nullptr;
    if (!StoreP) return nullptr;
    if (!Given(CaFileP) && !Given(CaDirP)) {
        *OkP = X509_STORE_set_default_paths(StoreP) == 1;
    } else {
        if (Given(CaFileP) && X509_STORE_load_file(StoreP, CaFileP) != 1) *OkP = false;
        if (Given(CaDirP) &&
            (!ReadableDirectory(CaDirP) || X509_STORE_load_path(StoreP, CaDirP) != 1))
            *OkP = false;
    }
    return StoreP;
}

} // namespace

uint32_t Tri_TlsTrust(const char* CaFileP, const char* CaDirP)
{
    bool Ok = false;
    X509_STORE* StoreP = BuildStore(CaFileP, CaDirP, &Ok);
    if (!Ok && StoreP) {
        // Nothing half-loaded is trusted.
        X509_STORE_free(StoreP);
        StoreP = X509_STORE_new();
    }
    ERR_clear_error();
    std::lock_guard<std::mutex> Lock(g_TrustMutex);
    X509_STORE_free(g_StoreP);
    g_StoreP = StoreP;
    g_StoreFailed = StoreP == nullptr;
    return Ok ? 0 : TriRc::OpenFail;
}

void Tri_TlsVerifyPeer(bool Verify)
{
    g_Verify = Verify;
}

bool Tri_TlsVerifyingPeer()
{
    return g_Verify;
}

uint32_t Tri_TlsFromEnvironment()
{
    const char* NoVerifyP = std::getenv("QUILLMOR_TLS_NO_VERIFY");
    if (NoVerifyP) {
        const bool Off = std::strcmp(NoVerifyP, "1") == 0 || strcasecmp(NoVerifyP, "true") == 0 ||
                         strcasecmp(NoVerifyP, "yes") == 0;
        Tri_TlsVerifyPeer(!Off);
    }
    const char* FileP = std::getenv("QUILLMOR_TLS_CA_FILE");
    const char* DirP = std::getenv("QUILLMOR_TLS_CA_DIR");
    if (!Given(FileP) && !Given(DirP)) return 0;
    return Tri_TlsTrust(FileP, DirP);
}

X509_STORE* TriTlsTrustStore()
{
    std::lock_guard<std::mutex> Lock(g_TrustMutex);
    if (!g_StoreP && !g_StoreFailed) {
        bool Ok = false;
        g_StoreP = BuildStore(nullptr, nullptr, &Ok);
        ERR_clear_error();
    }
    if (g_StoreP) X509_STORE_up_ref(g_StoreP);
    return g_StoreP;
}
