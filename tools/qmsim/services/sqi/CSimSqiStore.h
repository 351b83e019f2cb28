// CSimSqiStore: the simulator's hourly queue statistics, one file a week in its directory
// (owner-only), named "week" and the week's number from the hour origin (eight digits). A file
// holds the hours of its week that saw traffic, each with one page per subzone. Changes are kept
// in memory until Keep() writes the changed files. Transport thread, once serving.
#pragma once

#include "Interface/SqiPageRecord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class CSimSqiStore
{
public:
    static constexpr uint32_t Subzones = 2;
    using Hour = std::array<QmfStatData_Subzone, Subzones>;
    using Hours = std::map<uint32_t, Hour>;

    // Reads every file of Dir, made (owner only) when missing; a file that does not read is
    // left out and told to Warn. Throws std::runtime_error when Dir cannot be used.
    CSimSqiStore(std::string Dir, const std::function<void(const std::string&)>& Warn);

    // The name of the file that holds the hour of key Key.
    static std::string FileOf(uint32_t Key);
    // The files' names, oldest first.
    std::vector<std::string> Names() const;
    // The hours of file Name by key, or null when there is no such file.
    const Hours* HoursOf(const std::string& Name) const;
    // The hour of key Key to change, all zero when new; its file is written at the next Keep.
    Hour& Change(uint32_t Key);
    bool Dirty() const { return !m_Dirty.empty(); }
    // Writes every changed file; false when one could not be written (it stays changed).
    bool Keep();

private:
    bool Read(const std::string& Name);
    bool Write(const std::string& Name) const;

    std::string m_Dir;
    std::map<std::string, Hours> m_Files;
    std::set<std::string> m_Dirty;
};
