// The socket I/O under a TLS session.
#pragma once

#include <openssl/bio.h>

// A BIO over the socket Fd (not closed with the BIO) that reads and writes like OpenSSL's
// socket BIO, except that a write to a peer that has gone raises no SIGPIPE.
BIO* TriTlsSocketBio(int Fd);
// The errno of the BIO's last read or write, 0 when it did not fail.
int TriTlsBioErrno(BIO* BioP);
