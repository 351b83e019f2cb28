// CSimCmiSchedule: what the simulated infrastructure sends back for each message it takes, and
// when, from cmi/schedule.cfg in the data directory, made on first start with the defaults of
// SIM_CMI_KINDS (see SimCmiKinds.h):
//
//     node delivered { u32 percent=100; u32 ms=200; }
//     node failed { u32 percent=10; u32 ms=200; u32 code=0x41700005; }
//
// One node per scheduled kind; a kind without one keeps its defaults. percent is the share of
// the messages the kind applies to that get it, spread evenly over them (with 50, every other
// one, the first included); ms its delay after the message was taken (at most MaxMs); then the
// kind's values.
#pragma once

#include "qmsim/services/cmi/SimCmiKinds.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CSimCmiSchedule
{
public:
    static constexpr const char* FileNameP = "schedule.cfg";
    static constexpr uint32_t MaxFileSize = 1u << 20;
    static constexpr uint32_t MaxMs = 86400000;

    struct Row
    {
        uint32_t Percent;
        uint32_t Ms;
        SimCmiValues Values;
    };

    // Reads Path, first writing the defaults there when it is missing (a note in *NotesP then
    // says so).
    // Throws std::runtime_error "Path:Line: why" for a file that cannot be read or a row that
    // is not sound.
    CSimCmiSchedule(const std::string& Path, std::vector<std::string>* NotesP);

    const Row& Of(SimCmiKind Kind) const { return m_Rows[size_t(Kind)]; }
    // Whether the next message that Kind applies to gets it.
    bool Takes(SimCmiKind Kind);

    // The file of the defaults, with comments that describe it.
    static std::string DefaultText();

private:
    std::array<Row, SimCmiKindCount> m_Rows;
    // The messages each kind applied to so far.
    std::array<uint64_t, SimCmiKindCount> m_Seen{};
};
