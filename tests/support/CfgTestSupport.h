// Helpers of the configuration-file tests: files made from text, exported text, and the
// pool counters that show every block came back.
#pragma once

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfParseException.h"
#include "Qmf/CQmfPool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The seven header items and an opening root brace, on lines 0 to 6.
inline std::string CfgHead()
{
    return "file demo;\nversion 1;\nminreadgroup 2;\nminwritegroup 3;\ndataversion 4;\n"
           "license 5;\n{\n";
}

inline TQmfRef<CQmfCfgFile> CfgFromText(const std::string& Text, CQmfPool* PoolP = nullptr)
{
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile(nullptr, 0, 0, 0, PoolP);
    FileP->ImportText(Text.data(), Text.size());
    return FileP;
}

inline std::string CfgToText(CQmfCfgFile& File)
{
    std::string Text;
    File.ExportText(&Text);
    return Text;
}

struct CfgError
{
    uint32_t Code;
    std::string Message;
    uint32_t Line;
};

// The parse exception that Action throws; fails the test when it throws none.
inline CfgError CfgErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const CQmfParseException& E) {
        return {E.Result(), E.what(), E.LineNum()};
    }
    ADD_FAILURE() << "no CQmfParseException";
    return {0, "", 0};
}

inline uint32_t CfgPoolBlocksOut(CQmfPool* PoolP)
{
    CQmfPool::DataSet Data{};
    EXPECT_TRUE(PoolP->StatusP()->Get(&Data, 100));
    return static_cast<uint32_t>(Data.Mallocs - Data.Frees);
}
