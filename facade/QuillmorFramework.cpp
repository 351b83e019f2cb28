// QuillmorFramework: the public start and stop, forwarded to its native proxy, and the TLS
// trust settings, kept here and applied to the transport's TLS layer.
#include "Tavrin/QuillmorFramework.h"

#include "Tavrin/GeneralException.h"
#include "ZerER/TriTls.h"
#include "facade/QuillmorFrameworkProxy.h"

#include <cstdlib>
#include <mutex>

namespace Tavrin::QuillmorDotNet {

namespace {

// Starts and stops the transport through the native proxy and keeps one process-wide pair of TLS
// trust texts, a CA file and a CA directory. A setter stores its text and hands the whole pair to
// the transport under a single hold of the lock, so concurrent setters cannot apply the pair in a
// different order from the one in which they stored it. Getters read the stored pair, not the
// transport. Peer verification has no copy here: it is read from and written to the transport
// directly.
struct TlsTrust
{
    std::mutex Lock;
    std::string CaFile;
    std::string CaDir;
};

TlsTrust& Trust()
{
    // Made on first use; the language guarantees that this happens once even when several threads
    // arrive together.
    static TlsTrust Settings;
    return Settings;
}

std::string TextOf(StringArg Text)
{
    // A null argument becomes an empty text, so the stored strings can be passed on through
    // c_str() without a null case.
    return Text.IsNull() ? std::string() : std::string(Text.c_str());
}

// With the settings' lock held.
void ApplyTrust(const TlsTrust& T)
{
    // Both parts go down on each change, so setting the file leaves a directory set earlier in
    // force.
    const uint32_t Result = Tri_TlsTrust(T.CaFile.c_str(), T.CaDir.c_str());
    if (Result != 0) throw GeneralException(static_cast<int64_t>(Result));
}

std::string TrustPart(std::string TlsTrust::*PartP)
{
    std::lock_guard<std::mutex> Guard(Trust().Lock);
    // The returned copy is made before Guard is released, so a concurrent setter cannot change the
    // text during copying.
    return Trust().*PartP;
}

void SetTrustPart(std::string TlsTrust::*PartP, StringArg Text)
{
    std::lock_guard<std::mutex> Guard(Trust().Lock);
    Trust().*PartP = TextOf(Text);
    ApplyTrust(Trust());
}

} // namespace

int64_t QuillmorFramework::StartFramework()
{
    return QuillmorFrameworkProxy::Start();
}

int64_t QuillmorFramework::StopFramework()
{
    return QuillmorFrameworkProxy::Stop();
}

int64_t QuillmorFramework::ClientCount()
{
    return QuillmorFrameworkProxy::ClientCount();
}

int64_t QuillmorFramework::GetCompatibilityNumber()
{
    return QuillmorFrameworkProxy::CompatibilityNumber;
}

std::string QuillmorFramework::TlsCaFile()
{
    return TrustPart(&TlsTrust::CaFile);
}

void QuillmorFramework::SetTlsCaFile(StringArg caFile)
{
    SetTrustPart(&TlsTrust::CaFile, caFile);
}

std::string QuillmorFramework::TlsCaDirectory()
{
    return TrustPart(&TlsTrust::CaDir);
}

void QuillmorFramework::SetTlsCaDirectory(StringArg caDirectory)
{
    SetTrustPart(&TlsTrust::CaDir, caDirectory);
}

bool QuillmorFramework::TlsVerifyPeer()
{
    return Tri_TlsVerifyingPeer();
}

void QuillmorFramework::SetTlsVerifyPeer(bool verify)
{
    Tri_TlsVerifyPeer(verify);
}

void QuillmorFramework::ApplyTlsEnvironment()
{
    // Held over the transport's call and the copying below, so no setter can come between what the
    // transport took and what is stored.
    std::lock_guard<std::mutex> Guard(Trust().Lock);
    const uint32_t Result = Tri_TlsFromEnvironment();
    const char* FileP = std::getenv("QUILLMOR_TLS_CA_FILE");
    const char* DirP = std::getenv("QUILLMOR_TLS_CA_DIR");
    // The transport takes the trust variables only when one of them is set.
    if ((FileP && *FileP) || (DirP && *DirP)) {
        // Both texts are replaced together: with only the file variable set, CaDir becomes empty
        // instead of keeping its earlier value.
        Trust().CaFile = FileP ? FileP : "";
        Trust().CaDir = DirP ? DirP : "";
    }
    if (Result != 0) throw GeneralException(static_cast<int64_t>(Result));
}

} // namespace Tavrin::QuillmorDotNet
