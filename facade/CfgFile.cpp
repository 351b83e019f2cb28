// CfgFile: header properties, name, root and export over a native configuration file.
#include "Tavrin/CfgFile.h"

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfParseException.h"
#include "Tavrin/CfgNode.h"
#include "Tavrin/PlatformExceptions.h"
#include "facade/CfgFacade.h"
#include "facade/FacadeText.h"

#include <new>

namespace Tavrin::QuillmorDotNet {

// Wraps one native configuration file, either opened by name or handed in as a pointer, and holds
// it in m_FileP until Dispose(). The accessors reach it through Live(), which raises
// ObjectDisposedException once the reference is gone. Header fields are 32-bit natively and
// int64_t here, so setters pass through CfgRequireField() first. Native parse failures while
// opening or exporting leave as ParsingException.
CfgFile::CfgFile(StringArg Name)
{
    RequireText(Name, "Name");
    try {
        m_FileP.Reset(new CQmfCfgFile(Name.c_str(), 0, 0, 0));
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryException("Could not create instance of CQmfCfgFile class.");
    } catch (const CQmfParseException& E) {
        CfgThrowParsing(E);
    }
}

// Refuses null before m_FileP is set, so Live() can dereference the reference after checking only
// for disposal.
CfgFile::CfgFile(CQmfCfgFile* fileP)
{
    RequireArg(fileP, "fileP");
    m_FileP.Reset(fileP);
}

CfgFile::~CfgFile()
{
    Dispose();
}

void CfgFile::Dispose()
{
    m_FileP.Dispose();
}

CQmfCfgFile& CfgFile::Live()
{
    if (m_FileP.Disposed()) CfgThrowDisposed("CfgFile");
    return *m_FileP.Get();
}

CQmfCfgFile* CfgFile::NativeP()
{
    return &Live();
}

int64_t CfgFile::Version()
{
    return Live().GetVersion();
}

void CfgFile::SetVersion(int64_t version)
{
    Live().SetVersion(CfgRequireField(version, "version"));
}

int64_t CfgFile::DataVersion()
{
    return Live().GetDataVersion();
}

void CfgFile::SetDataVersion(int64_t version)
{
    Live().SetDataVersion(CfgRequireField(version, "version"));
}

int64_t CfgFile::License()
{
    return Live().GetLicense();
}

void CfgFile::SetLicense(int64_t license)
{
    Live().SetLicense(CfgRequireField(license, "license"));
}

int64_t CfgFile::MinWriteGroup()
{
    return Live().GetMinWriteGroup();
}

void CfgFile::SetMinWriteGroup(int64_t license)
{
    Live().SetMinWriteGroup(CfgRequireField(license, "license"));
}

int64_t CfgFile::MinReadGroup()
{
    return Live().GetMinReadGroup();
}

void CfgFile::SetMinReadGroup(int64_t license)
{
    Live().SetMinReadGroup(CfgRequireField(license, "license"));
}

// A native name may be null, and std::string must not be built from null, so that case becomes an
// empty string.
std::string CfgFile::Name()
{
    const char* NameP = Live().GetNameP();
    return NameP ? NameP : "";
}

// Live() runs before the name check: on a disposed file with a null name the caller gets
// ObjectDisposedException, not ArgumentNullException.
void CfgFile::SetName(StringArg name)
{
    CQmfCfgFile& File = Live();
    File.SetName(CfgRequireName(name));
}

std::unique_ptr<CfgNode> CfgFile::Root()
{
    return std::make_unique<CfgNode>(Live().Root());
}

void CfgFile::Export(StringArg name, bool overwrite)
{
    CQmfCfgFile& File = Live();
    const char* NameP = CfgRequireName(name);
    // Only parse exceptions are converted; anything else the native export throws passes through
    // unchanged.
    try {
        File.Export(NameP, overwrite);
    } catch (const CQmfParseException& E) {
        CfgThrowParsing(E);
    }
}

} // namespace Tavrin::QuillmorDotNet
