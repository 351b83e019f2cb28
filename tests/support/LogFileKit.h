// Helpers for tests on log files: writing a text record and looking at the stored bytes.
#pragma once

#include "Qmf/CQmfLogFile.h"
#include "support/CMemFilesystem.h"

#include <cstring>
#include <string>

inline void WriteText(CQmfLogFile& File, const std::string& Text, char Level = 'i')
{
    QmfLogRow Row{};
    Row.Level = Level;
    std::memcpy(Row.Text, Text.data(),
                Text.size() < sizeof Row.Text ? Text.size() : sizeof Row.Text);
    File.LogEvent(static_cast<uint32_t>(Text.size()), Row);
}

inline QmfLogHead StoredHead(const CMemFilesystem& Fs, const std::string& Name)
{
    QmfLogHead Head{};
    const auto Bytes = Fs.Bytes(Name);
    if (Bytes.size() >= sizeof Head) std::memcpy(&Head, Bytes.data(), sizeof Head);
    return Head;
}

inline QmfLogRow StoredSlot(const CMemFilesystem& Fs, const std::string& Name, uint32_t Slot)
{
    QmfLogRow Row{};
    const auto Bytes = Fs.Bytes(Name);
    if (Bytes.size() >= QmfLogFileBytes(Slot + 1))
        std::memcpy(&Row, Bytes.data() + QmfLogSlotOffset(Slot), sizeof Row);
    return Row;
}

inline std::string SlotText(const CMemFilesystem& Fs, const std::string& Name, uint32_t Slot)
{
    const QmfLogRow Row = StoredSlot(Fs, Name, Slot);
    return std::string(Row.Text, Row.TextLen());
}

// Rewrites the stored header of Name after Change, with a correct sum when Resum is set.
template <typename Fn>
void ChangeStoredHead(CMemFilesystem& Fs, const std::string& Name, Fn Change, bool Resum)
{
    QmfLogHead Head = StoredHead(Fs, Name);
    Change(Head);
    if (Resum) Head.SetSum();
    Fs.Poke(Name, 0, &Head, sizeof Head);
}
