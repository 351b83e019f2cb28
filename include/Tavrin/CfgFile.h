// CfgFile: the public class of a configuration file, with its header properties, its root node
// and the export of its text form.
#pragma once

#include "Tavrin/DisposableRef.h"
#include "Tavrin/StringArg.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CQmfCfgFile;

namespace Tavrin::QuillmorDotNet {

class CfgNode;

// Not synchronised apart from Dispose(); after disposal every operation raises
// ObjectDisposedException.
class CfgFile
{
public:
    // A new, empty file with that name, license, version and data version 0.
    explicit CfgFile(StringArg Name);
    explicit CfgFile(std::nullptr_t) : CfgFile(StringArg(nullptr)) {}
    // Wraps a native file (used by the library), taking a reference on it.
    explicit CfgFile(CQmfCfgFile* fileP);
    ~CfgFile();
    CfgFile(const CfgFile&) = delete;
    CfgFile& operator=(const CfgFile&) = delete;

    // Header fields: unsigned 32-bit numbers; a negative value is refused, others are stored
    // as their low 32 bits.
    int64_t Version();
    void SetVersion(int64_t version);
    int64_t DataVersion();
    void SetDataVersion(int64_t version);
    int64_t License();
    void SetLicense(int64_t license);
    int64_t MinWriteGroup();
    void SetMinWriteGroup(int64_t license);
    int64_t MinReadGroup();
    void SetMinReadGroup(int64_t license);
    // Empty for a file without a name.
    std::string Name();
    void SetName(StringArg name);

    std::unique_ptr<CfgNode> Root();
    // Writes the text form; native failures raise ParsingException.
    void Export(StringArg name, bool overwrite);
    void Dispose();

    // The native file (library use).
    CQmfCfgFile* NativeP();

private:
    CQmfCfgFile& Live();

    DisposableRef<CQmfCfgFile> m_FileP;
};

} // namespace Tavrin::QuillmorDotNet
