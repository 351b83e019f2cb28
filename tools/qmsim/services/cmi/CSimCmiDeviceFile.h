// CSimCmiDeviceFile: the device table's source in the data directory, cmi/devices.cfg, in the
// library's text form, made with a small example population on first start (see DefaultText
// in the source for the example and the description of every value):
//
//     node device[1] { u32 address=1001; string alias[1]="alice"; string type="twoway"; ... }
//     node service[1] { u32 address=2001; string alias[1]="mail"; }
//     node group[1] { u32 address=5001; string alias[1]="oncall"; u32 member[1]=1001; ... }
//
// Addresses are unique across the file and not 0; aliases are unique without regard to case;
// a group's members are devices of the file.
#pragma once

#include "qmsim/SimCfg.h"
#include "qmsim/services/cmi/CSimCmiDevices.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CSimCmiDeviceFile : public CSimCmiDeviceSource
{
public:
    static constexpr const char* FileNameP = "devices.cfg";
    static constexpr uint32_t MaxFileSize = 4u << 20;
    static constexpr size_t MaxAlias = CmiAlias::TextSize - 1;
    static constexpr size_t MaxName = 16;
    static constexpr size_t MaxList = 255;
    static constexpr size_t MaxReply = 4096;
    static constexpr size_t MaxMembers = 1000;

    // Reads Path, first writing the example there when it is missing (a note in *NotesP then
    // says so).
    // Throws std::runtime_error "Path:Line: why" for a file that cannot be read or an entry
    // that is not sound.
    CSimCmiDeviceFile(const std::string& Path, std::vector<std::string>* NotesP);

    std::optional<SimCmiEntry> Find(uint32_t Address) const override;
    std::optional<SimCmiEntry> FindAlias(std::string_view Alias) const override;

    // The example population, with comments that describe every value.
    static const char* DefaultText();

private:
    SimCmiEntry Read(const CSimCfgNode& Node, SimCmiEntryKind Kind) const;
    static void ReadDevice(const CSimCfgNode& Node, SimCmiEntry& Entry);
    void Add(const CSimCfgNode& Node, SimCmiEntry Entry);
    // Every member of every group is a device of the file.
    void CheckMembers(CQmfCfgNode& Root, const std::string& Path) const;

    std::map<uint32_t, SimCmiEntry> m_Entries;
    // Aliases in lower case, to their addresses.
    std::map<std::string, uint32_t> m_Aliases;
};
