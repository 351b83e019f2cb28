// The process's trust settings as the TLS streams take them up.
#pragma once

#include <openssl/ssl.h>

// The store to verify servers against, with a reference for the caller (X509_STORE_free), or
// null when it could not be built.
X509_STORE* TriTlsTrustStore();
