// Library version numbers and the start-up check that the libraries linked together match.
#pragma once

#include <cstdint>

// The framework library's version number.
uint32_t QmfLibVersion();

// The framework depends on no other library of the set: nothing to check.
void QmfLibVersionCheckCascade();

// Prints "Library Version Mismatch on '<Name>'" as a system error message and aborts when
// Found differs from Expected.
void QmfLibVersionCheck(const char* NameP, uint32_t Found, uint32_t Expected);
