// A log file reader for tests that keeps every record it is given.
#pragma once

#include "Qmf/CQmfLogFileReader.h"

#include <cstdint>
#include <string>
#include <vector>

class CCollectingReader : public CQmfLogFileReader
{
public:
    struct Record
    {
        uint32_t SeqN;
        QmfLogRow Row;
        std::string Text() const { return std::string(Row.Text, Row.TextLen()); }
    };

    using CQmfLogFileReader::CQmfLogFileReader;

    std::vector<uint32_t> SeqNs() const
    {
        std::vector<uint32_t> Out;
        for (const auto& R : Records)
            Out.push_back(R.SeqN);
        return Out;
    }

    std::vector<Record> Records;

protected:
    void Notify_Record(uint32_t SeqN, QmfLogRow* RowP) override
    {
        Records.push_back({SeqN, *RowP});
    }
};
