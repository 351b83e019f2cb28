// The 256-byte record of a log file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint32_t QmfLogRowSize = 256;
// Bytes in front of the text: time stamp, subject, time base and level.
constexpr uint32_t QmfLogRowHeadSize = 22;
// Text bytes of a record, the terminating zero included.
constexpr uint32_t QmfLogTextSize = QmfLogRowSize - QmfLogRowHeadSize;
// The longest message a record keeps; longer ones are cut.
constexpr uint32_t QmfLogMaxText = QmfLogTextSize - 1;
constexpr uint32_t QmfLogKeyCount = 4;
constexpr char QmfLogTimebase = 'g';

// Native byte order. A record read from a file may lack the zero behind its text; TextLen()
// never looks past the record.
struct QmfLogRow
{
    uint32_t Timestamp;               // clock seconds when written; 0 while the time is unknown
    uint32_t Subject[QmfLogKeyCount]; // key values in the order of the file's key types
    char Timebase;                    // 'g'
    char Level;                       // 'i', 'w', 'e' or any other character
    char Text[QmfLogTextSize];

    size_t TextLen() const { return ::strnlen(Text, QmfLogTextSize); }
};

static_assert(sizeof(QmfLogRow) == QmfLogRowSize, "a log record is 256 bytes");
static_assert(offsetof(QmfLogRow, Subject) == 4, "fixed record layout");
static_assert(offsetof(QmfLogRow, Timebase) == 20, "fixed record layout");
static_assert(offsetof(QmfLogRow, Level) == 21, "fixed record layout");
static_assert(offsetof(QmfLogRow, Text) == QmfLogRowHeadSize, "fixed record layout");
