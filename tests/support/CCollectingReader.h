// A log file reader for tests that keeps every record it is given.
#pragma once

#include "Qmf/CQmfLogFileReader.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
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

    // Reads from the first record on, Batch at a time, while a writer adds them, until Total
    // records have come or Deadline has passed.
    void Follow(size_t Total, uint32_t Batch, std::chrono::milliseconds Deadline)
    {
        const auto End = std::chrono::steady_clock::now() + Deadline;
        bool Positioned = false;
        while (Records.size() < Total && std::chrono::steady_clock::now() < End) {
            if (!Positioned) Positioned = SetPosition(0);
            if (!Positioned || GetForward(Batch) == 0) std::this_thread::yield();
        }
    }

    std::vector<Record> Records;

protected:
    void Notify_Record(uint32_t SeqN, QmfLogRow* RowP) override
    {
        Records.push_back({SeqN, *RowP});
    }
};
