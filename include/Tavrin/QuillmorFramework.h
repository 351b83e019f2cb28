// Start and stop of the library's shared machinery (the transport task and its threads), and the
// process-wide TLS trust settings of client connections.
#pragma once

#include "Tavrin/StringArg.h"

#include <cstdint>
#include <string>

namespace Tavrin::QuillmorDotNet {

// StartFramework() before the first client is created, StopFramework() after the last one is
// disposed. Results are the native 32-bit codes, 0 for success.
class QuillmorFramework
{
public:
    QuillmorFramework() = default;

    // Starts the transport task; a second call while started changes nothing and returns 0.
    static int64_t StartFramework();
    // Runs the commands still queued to the task, then stops and destroys it.
    static int64_t StopFramework();
    // Clients that exist now, connected or not.
    static int64_t ClientCount();
    static int64_t GetCompatibilityNumber();

    // TLS trust. Clients verify a server's certificate chain, and that it names the host they
    // connected to, against the trusted certificate authorities: a PEM file, a directory of
    // certificates under OpenSSL's hashed names, or both; with neither (the default), the
    // system's trust store. The settings hold for the whole process, from the next handshake
    // on, and may be changed on any thread. A file or directory that cannot be read raises
    // GeneralException (OpenFail) and trusts nothing until the setting changes again; it stays
    // the setting. A null or empty text removes that part of the setting.
    static std::string TlsCaFile();
    static void SetTlsCaFile(StringArg caFile);
    static std::string TlsCaDirectory();
    static void SetTlsCaDirectory(StringArg caDirectory);
    // Verification of servers, on by default. Off accepts any server: for test rigs only.
    static bool TlsVerifyPeer();
    static void SetTlsVerifyPeer(bool verify);
    // Takes the settings from the environment variables QUILLMOR_TLS_CA_FILE,
    // QUILLMOR_TLS_CA_DIR and QUILLMOR_TLS_NO_VERIFY ("1", "true" or "yes" turn verification
    // off), those that are set; for tools. Raises like the setters.
    static void ApplyTlsEnvironment();
};

} // namespace Tavrin::QuillmorDotNet
