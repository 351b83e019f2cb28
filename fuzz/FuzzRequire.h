// The fuzz targets' own checks: a broken one stops the target as a crash would, naming what broke.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void FuzzRequire(bool Condition, const char* WhatP)
{
    if (Condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", WhatP);
    std::abort();
}
