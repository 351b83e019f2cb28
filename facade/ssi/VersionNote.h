// Finding the program's version note among ELF notes (not installed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace Tavrin::QuillmorDotNet {

struct QuillmorVersionWords
{
    uint32_t High; // major << 16 | minor
    uint32_t Low;  // build << 16 | revision
};

// The version note in Len bytes of notes laid out with Align-byte padding (4 or 8, the note
// segment's alignment); empty when there is none. Reads nothing beyond Len, however the notes'
// sizes are made.
std::optional<QuillmorVersionWords> FindVersionNote(const uint8_t* DataP, size_t Len, size_t Align);

} // namespace Tavrin::QuillmorDotNet
