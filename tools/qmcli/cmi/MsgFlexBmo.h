// A FLEX suite BMO payload made from content and "to" addresses, for msg send --flex: the
// library decodes BMO payloads but does not write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The most content bytes a BMO payload with addresses carries (as typed content, whose length is
// one byte); without addresses the content follows the first byte as it is, of any length.
constexpr size_t MsgBmoMaxContent = 255;

// An address "L:TEXT": L one of the BMO scheme letters (E, P, U, F, T), TEXT without the bytes
// that end an address (0x1F, 0xC0 to 0xC2, NUL); empty for anything else.
std::optional<std::string> MsgBmoAddress(const std::string& Given);
// Why Content cannot be the content of a BMO payload with these many addresses, or empty when it
// can.
std::string MsgBmoRefusal(size_t Addresses, const std::vector<uint8_t>& Content);
// 0xFD, then each address (0x1A, letter, text) with 0x1F between them and the plain-text
// content typed (0xC2, its length, its bytes), or without addresses the content itself; each
// address came from MsgBmoAddress and MsgBmoRefusal has nothing against the content.
std::vector<uint8_t> MsgBmoPayload(const std::vector<std::string>& Addresses,
                                   const std::vector<uint8_t>& Content);
