// How TLS clients of this process verify the servers they connect to.
//
// By default a TLS client verifies the server's certificate chain against the system's trust
// store and checks that the certificate names the host it connected to (its name, or its
// address when it connected by address); a connection whose server fails verification fails
// its handshake, with the reason in the stream's FailureText(). TLS servers never ask for client
// certificates, so one process can serve TLS and connect to TLS servers at the same time; their
// certificate and key come from Tri_Ssl.
//
// Environment variables that tools apply with Tri_TlsFromEnvironment():
//   QUILLMOR_TLS_CA_FILE    PEM file of trusted certificates
//   QUILLMOR_TLS_CA_DIR     directory of trusted certificates (OpenSSL's hashed names)
//   QUILLMOR_TLS_NO_VERIFY  "1", "true" or "yes": do not verify servers (test rigs only)
#pragma once

#include <cstdint>

// Trust for verifying servers: a PEM file and/or a directory of certificates; both null or
// empty: the system's trust store. Any thread; applies to handshakes started afterwards. 0, or
// TriRc::OpenFail when a file or directory could not be read (then nothing it holds is
// trusted, so verification against it fails).
uint32_t Tri_TlsTrust(const char* CaFileP, const char* CaDirP);

// Turns the verification of servers on (the default) or off. Off accepts any server, which is
// only for test rigs.
void Tri_TlsVerifyPeer(bool Verify);
bool Tri_TlsVerifyingPeer();

// Applies the three environment variables above, when set. 0, or the code of Tri_TlsTrust.
uint32_t Tri_TlsFromEnvironment();
