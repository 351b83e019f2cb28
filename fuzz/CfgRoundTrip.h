// The checks both configuration fuzz targets apply to a file they managed to read: its text and
// its image must each read back to the same export.
#pragma once

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfProcBuf.h"
#include "fuzz/FuzzRequire.h"

#include <string>

inline std::string CfgFuzzExport(CQmfCfgFile& File)
{
    std::string Text;
    File.ExportText(&Text);
    return Text;
}

// Any exception escaping here is a finding too: both forms were written by the library.
inline void CfgFuzzRoundTrips(CQmfCfgFile& File, bool TextReadsBack)
{
    const std::string Text = CfgFuzzExport(File);
    if (TextReadsBack) {
        TQmfRef<CQmfCfgFile> AgainP = new CQmfCfgFile(nullptr, 0, 0, 0);
        AgainP->ImportText(Text.data(), Text.size());
        FuzzRequire(CfgFuzzExport(*AgainP) == Text, "text");
    }
    TQmfRef<CQmfProcBuf> ImageP;
    File.Encode(&ImageP);
    FuzzRequire(ImageP->Used() == File.EncSize(), "image size");
    TQmfRef<CQmfCfgFile> DecodedP = new CQmfCfgFile(nullptr, 0, 0, 0);
    DecodedP->Decode(ImageP);
    FuzzRequire(CfgFuzzExport(*DecodedP) == Text, "image");
}
