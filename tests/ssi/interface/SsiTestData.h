// Helpers shared by the system status tests: out-of-line data made from bytes and read back,
// codes as text, the refusal code the tables use, and a small system file.
#pragma once

#include "Interface/SsiSysFileImage.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfPdu.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace SsiTest {

constexpr DummyArg D{};
// A server's refusal, as the tables use it (FileNotFound).
constexpr uint32_t Err = 0x41200001;

inline std::string Hex(uint32_t Code)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "%08X", Code);
    return Text;
}

// A segment holding exactly these bytes.
inline TQmfRef<CTriOda> Segment(const void* DataP, size_t Len)
{
    TQmfRef<CTriOda> OdaP(new CQmfSegOda(uint32_t(Len), nullptr));
    if (Len) std::memcpy(OdaP->DataP(), DataP, Len);
    return OdaP;
}
inline TQmfRef<CTriOda> Segment(const std::string& Data)
{
    return Segment(Data.data(), Data.size());
}
inline TQmfRef<CTriOda> Segment(const std::vector<uint8_t>& Data)
{
    return Segment(Data.data(), Data.size());
}

// The data's bytes as text, "(none)" without data.
inline std::string Str(const CTriOda* OdaP)
{
    return OdaP ? std::string(reinterpret_cast<const char*>(OdaP->DataP()), OdaP->Used())
                : "(none)";
}

// A small system file: computer[4] with Name "host-a".
inline TQmfRef<CQmfCfgFile> SystemFile()
{
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile("system", 1, 2, 3);
    *FileP->Root()->AddChild("computer", 4, 0)->AddValue("Name") = "host-a";
    return FileP;
}

// SystemFile() encoded, as out-of-line data.
inline TQmfRef<CTriOda> ImageOda()
{
    TQmfRef<CTriOda> ImageP;
    SsiEncodeSysFile(SystemFile(), &ImageP);
    return ImageP;
}

} // namespace SsiTest
