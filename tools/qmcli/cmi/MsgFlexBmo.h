// A FLEX suite BMO payload made from content and "to" addresses, for msg send --flex: the
// library decodes BMO payloads but does not write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The most content bytes a BMO payload carries as typed content (its length is one byte).
constexpr size_t MsgBmoMaxContent = 255;

// An address "L:TEXT": L one of the BMO scheme letters (E, P, U, F, T), TEXT without the bytes
// that end an address (0x1F, 0xC0 to 0xC2, NUL); empty for anything else.
std::optional<std::string> MsgBmoAddress(const std::string& Given);
// 0xFD, each address (0x1A, letter, text) with 0x1F between them, then plain-text content (0xC2,
// its length, its bytes); Content holds at most MsgBmoMaxContent bytes and each address came
// from MsgBmoAddress.
std::vector<uint8_t> MsgBmoPayload(const std::vector<std::string>& Addresses,
                                   const std::vector<uint8_t>& Content);
