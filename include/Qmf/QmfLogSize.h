// The size of a new log file: asked for in KB, by default from the environment.
#pragma once

#include <cstdint>

constexpr uint32_t QmfLogDefaultSizeKb = 10480;
constexpr uint32_t QmfLogSlotsPerKb = 4;
constexpr const char QmfLogSizeEnvVar[] = "QuillmorLogSizeKb";

// SizeInKBytes itself, or when it is 0 the number in the environment variable
// "QuillmorLogSizeKb"; 10480 when that is missing, not a number, negative, beyond 32 bits
// or 0.
uint32_t QmfLogSizeKb(uint32_t SizeInKBytes);
// Record slots of a file of SizeKb: 4 per KB, at most QmfLogMaxSlots.
uint32_t QmfLogSlotsForKb(uint32_t SizeKb);
