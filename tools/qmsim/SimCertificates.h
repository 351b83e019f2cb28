// The simulator's TLS certificate: one it is given, or one it makes for itself and keeps in its
// data directory.
#pragma once

#include <string>
#include <vector>

struct SimTlsFiles
{
    std::string Cert;
    std::string Key;
    // The authority that clients trust to verify the certificate; empty for a given
    // certificate.
    std::string Ca;
};

// A given certificate and key: both must be readable PEM files and belong together; throws
// std::runtime_error otherwise.
SimTlsFiles SimGivenCertificate(const std::string& CertFile, const std::string& KeyFile);

// The simulator's own certificate in DataDir: on first start it makes an authority of its own
// (ca.pem, ca-key.pem) and keeps it; the server certificate (server.pem, server-key.pem) it
// issues with it names localhost, 127.0.0.1 and Address, and is issued again when it does not
// name Address, has expired or was not issued by the kept authority. Keys are written readable
// by the owner only. Notes gets a line for everything made. Throws std::runtime_error.
SimTlsFiles SimOwnCertificate(const std::string& DataDir, const std::string& Address,
                              std::vector<std::string>* NotesP);
