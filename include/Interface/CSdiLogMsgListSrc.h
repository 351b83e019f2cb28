// CSdiLogMsgListSrc: a log message list as a server sends it (the layout of CSdiLogMsgList.h),
// made from messages: the file blocks in the order the files first come, each with its records
// in the order added, then the texts.
#pragma once

#include "Interface/CSdiLogMsg.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CSdiLogMsgListSrc
{
public:
    // Adds a message of file FileNum, its record in host order (the text offset is the
    // encoder's), to the last file block when that is of its file, else to a new block.
    void Add(uint32_t FileNum, const SdiLogCell& Cell, std::string_view Text);

    // The list in a new segment from PoolP (the pool-less allocation when null). False when it
    // does not fit the format (more than 65535 file blocks, a text starting beyond offset
    // 65535) or no memory is left.
    bool Encode(CQmfPool* PoolP, TQmfRef<CTriOda>* DataP) const;

private:
    struct Msg
    {
        SdiLogCell Cell;
        std::string Text;
    };
    struct File
    {
        uint32_t FileNum;
        std::vector<Msg> Msgs;
    };

    std::vector<File> m_Files;
};
