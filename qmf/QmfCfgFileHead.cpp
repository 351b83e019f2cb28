// Reading the header of a configuration image without decoding it, rewriting its data version,
// and the strict name check.
#include "Qmf/QmfCfgFileHead.h"

#include "Qmf/CQmfProcBuf.h"
#include "Qmf/QmfString.h"
#include "qmf/CQmfCfgImageFormat.h"
#include "qmf/QmfCfgFileIo.h"

#include <cstdio>
#include <cstring>

namespace {
// Fills the header words of an image of Len bytes at ImageP; the name index is read only with
// GetName, so 36 bytes suffice without it.
void ReadHead(const uint8_t* ImageP, size_t Len, QmfCfgFileHead* HeadP, bool GetName)
{
    // Cleared first, so Name stays empty when it is not asked for or the image has none.
    std::memset(HeadP, 0, sizeof *HeadP);
    CQmfCfgImageReader In(ImageP, Len);
    // Without the name, only the words in front of the name index are demanded, which is as much
    // as the file overload supplies.
    const uint8_t* WordsP = In.Take(GetName ? QmfCfgImageHeadSize : QmfCfgOffNameIndex,
                                    QmfRc::InvalidImage, "Invalid image");
    QmfCfgReadHeadWords(WordsP, HeadP);
    if (!GetName) return;
    const uint32_t NameIndex = QmfCfgReadWord(WordsP + QmfCfgOffNameIndex);
    if (NameIndex == QmfCfgNoNameIndex) return;
    // The index counts from 0, so a value equal to NameCount is already out of range.
    if (NameIndex >= HeadP->NameCount)
        throw CQmfParseException(QmfRc::InvalidImage, "Invalid image");
    In.Expect(QmfCfgNameMarker, QmfRc::InvalidImage, "Invalid image");
    // Names lie one after another with no table of offsets, so the earlier ones are stepped over:
    // index 2 passes two texts and stops at the third.
    for (uint32_t i = 0; i < NameIndex; ++i)
        In.Text(QmfRc::InvalidFormat, "Invalid format");
    // The start is remembered before Text moves the reader on, and the copy waits until Text has
    // accepted the name.
    const char* NameP = reinterpret_cast<const char*>(In.CurP());
    In.Text(QmfRc::InvalidFormat, "Invalid format");
    QmfStrNCpy(HeadP->Name, NameP, sizeof HeadP->Name);
}
} // namespace

void QmfCfgGetHead(const TQmfRef<CQmfProcBuf>& BufP, QmfCfgFileHead* HeadP, bool GetName)
{
    if (!BufP || !BufP->HeadP()) throw CQmfParseException(QmfRc::InvalidImage, "Invalid image");
    ReadHead(BufP->DataP(), QmfCfgImageLen(BufP.Get()), HeadP, GetName);
}

void QmfCfgGetHead(const char* FileNameP, QmfCfgFileHead* HeadP, bool GetName)
{
    // The wanted name can lie anywhere behind the header, so the whole file is loaded; without it
    // the short read below is enough.
    if (GetName) {
        std::string Image;
        QmfCfgReadFile(FileNameP, &Image);
        ReadHead(reinterpret_cast<const uint8_t*>(Image.data()), Image.size(), HeadP, true);
        return;
    }
    std::FILE* f = FileNameP ? std::fopen(FileNameP, "rb") : nullptr;
    if (!f) throw CQmfParseException(QmfRc::FileNotFound, "File not found");
    uint8_t Words[QmfCfgOffNameIndex];
    // A file that is too short is not judged here: Got goes to ReadHead as the image length. The
    // stream is closed before that call because it can throw.
    const size_t Got = std::fread(Words, 1, sizeof Words, f);
    std::fclose(f);
    ReadHead(Words, Got, HeadP, false);
}

bool QmfCfgValidName(const char* NameP)
{
    // Null and empty names are refused. The ranges below are spelled out so that the answer does
    // not depend on the locale.
    if (!NameP || !*NameP) return false;
    for (; *NameP; ++NameP) {
        const char c = *NameP;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    }
    return true;
}

bool QmfCfgSetDataVer(const TQmfRef<CQmfProcBuf>& BinFileBufP, uint32_t DataVersion)
{
    // The used part and the buffer itself must both cover the full header before a word in it is
    // read or written.
    if (!BinFileBufP || !BinFileBufP->HeadP() || BinFileBufP->Used() < QmfCfgImageHeadSize ||
        BinFileBufP->Size() < QmfCfgImageHeadSize)
        return false;
    uint8_t* ImageP = BinFileBufP->DataP();
    // Without the magic word the buffer holds no image, and it is left unchanged.
    if (QmfCfgReadWord(ImageP) != QmfCfgImageMagic) return false;
    QmfCfgWriteWord(ImageP + QmfCfgOffDataVersion, DataVersion);
    return true;
}
