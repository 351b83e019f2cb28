// The running program's version, read from its own version note in the loaded image.
#include "Tavrin/VersionInfo.h"

#include "facade/ssi/VersionNote.h"

#include <elf.h>
#include <link.h>

#include <cstdio>
#include <cstring>

namespace Tavrin::QuillmorDotNet {

namespace {

// Formats the version that the running program carries in a note of its own ELF image.
// GetVersionInfomation() has dl_iterate_phdr call SearchMainProgram(), which hands the note
// segments to FindVersionNote() until one yields the two version words; without them the result is
// empty.
constexpr char NoteOwner[] = "Quillmor";

// Rounds up to a multiple of Align, which must not be 0: 21 becomes 24.
size_t PadTo(size_t Len, size_t Align)
{
    return (Len + Align - 1) / Align * Align;
}

// The first object dl_iterate_phdr reports is the main program.
int SearchMainProgram(dl_phdr_info* InfoP, size_t, void* OutP)
{
    auto& Found = *static_cast<std::optional<QuillmorVersionWords>*>(OutP);
    for (ElfW(Half) i = 0; i < InfoP->dlpi_phnum && !Found; ++i) {
        const ElfW(Phdr)& Seg = InfoP->dlpi_phdr[i];
        if (Seg.p_type != PT_NOTE) continue;
        const auto* DataP = reinterpret_cast<const uint8_t*>(InfoP->dlpi_addr + Seg.p_vaddr);
        Found = FindVersionNote(DataP, Seg.p_memsz, Seg.p_align == 8 ? 8 : 4);
    }
    // Non-zero ends the iteration, so notes of shared libraries are not looked at.
    return 1;
}

} // namespace

std::optional<QuillmorVersionWords> FindVersionNote(const uint8_t* DataP, size_t Len, size_t Align)
{
    // Each note starts Align-aligned; its description starts at the next Align boundary behind
    // its head and name.
    constexpr size_t HeadLen = 12;
    size_t Off = 0;
    // The last note's padding may carry Off past Len; testing that first keeps Len - Off from
    // wrapping.
    while (Off <= Len && Len - Off >= HeadLen) {
        uint32_t NameLen, DescLen, Type;
        std::memcpy(&NameLen, DataP + Off, 4);
        std::memcpy(&DescLen, DataP + Off + 4, 4);
        std::memcpy(&Type, DataP + Off + 8, 4);
        const size_t Left = Len - Off;
        // Sizes are compared with what is left instead of being added to Off, so a huge NameLen or
        // DescLen cannot wrap past the check.
        if (NameLen > Left - HeadLen) return std::nullopt;
        const size_t DescOff = PadTo(HeadLen + NameLen, Align);
        if (DescOff > Left || DescLen > Left - DescOff) return std::nullopt;
        const uint8_t* NameP = DataP + Off + HeadLen;
        const uint8_t* DescP = DataP + Off + DescOff;
        // The name's length is 9 with its terminating null; behind the 12-byte head it ends at 21,
        // so the description starts at 24.
        if (Type == QuillmorVersionNoteType && NameLen == sizeof NoteOwner &&
            std::memcmp(NameP, NoteOwner, sizeof NoteOwner) == 0 && DescLen == 8) {
            QuillmorVersionWords Words;
            std::memcpy(&Words.High, DescP, 4);
            std::memcpy(&Words.Low, DescP + 4, 4);
            return Words;
        }
        Off += PadTo(DescOff + DescLen, Align);
    }
    return std::nullopt;
}

std::optional<std::string> VersionInfo::GetVersionInfomation()
{
    std::optional<QuillmorVersionWords> Words;
    dl_iterate_phdr(SearchMainProgram, &Words);
    if (!Words) return std::nullopt;
    char Text[48];
    // Words 0x00020005 and 0x00070003 give "v2.5.7 Build 3".
    std::snprintf(Text, sizeof Text, "v%u.%u.%u Build %u", Words->High >> 16, Words->High & 0xFFFF,
                  Words->Low >> 16, Words->Low & 0xFFFF);
    return std::string(Text);
}

} // namespace Tavrin::QuillmorDotNet
