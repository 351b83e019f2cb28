// GpsTime: conversion of a server's GPS seconds into a local date and time.
#pragma once

#include "Qmf/QmfTimeVal.h"

#include <cstdint>

namespace Tavrin::QuillmorDotNet {

class GpsTime
{
public:
    GpsTime() = delete;

    // The local date and time of gpsTime + 13 seconds after 1970-01-01 00:00:00 UTC, the sum
    // taken as a signed 32-bit number of seconds; no other leap-second handling.
    static QmfTimeVal GpsToDateTime(int64_t gpsTime);
};

} // namespace Tavrin::QuillmorDotNet
