// Encoding and decoding system file images.
#include "Interface/SsiSysFileImage.h"

#include "Qmf/CQmfParseException.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/QmfResultCodes.h"

#include <new>

// Converts between a process buffer image and a configuration file object, reporting most failures
// as result codes. Both directions clear the output first and fill it only after the conversion,
// so it stays null on failure.
uint32_t SsiDecodeSysFile(const TQmfRef<CQmfProcBuf>& ImageP, TQmfRef<CQmfCfgFile>* FileP)
{
    *FileP = nullptr;
    try {
        TQmfRef<CQmfCfgFile> NewP(new CQmfCfgFile("Test", 0, 0, 0));
        NewP->Decode(ImageP);
        *FileP = NewP;
        return 0;
    } catch (const CQmfParseException& E) {
        // A parse error that names a line goes on to the caller as an exception.
        if (E.LineNum() != QmfNoLine) throw;
        return E.Result();
    } catch (const CQmfException& E) {
        return E.Result();
    } catch (const std::bad_alloc&) {
        return QmfRc::MemAllocFail;
    }
}

uint32_t SsiEncodeSysFile(CQmfCfgFile* FileP, TQmfRef<CTriOda>* ImageP)
{
    *ImageP = nullptr;
    if (!FileP) return 0xFFFFFFFF;
    try {
        TQmfRef<CQmfProcBuf> BufP;
        FileP->Encode(&BufP);
        *ImageP = new CQmfProcBufOda(BufP);
        return 0;
    } catch (const CQmfException& E) {
        return E.Result();
    } catch (const std::bad_alloc&) {
        return QmfRc::MemAllocFail;
    }
}
