// Confining a client's path to a directory: lexical checks first, then the real location of
// every part of it that exists.
#include "qmsim/services/ssi/SimConfinedPath.h"

#include "Interface/SsiResultCodes.h"
#include "qmsim/SimFiles.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t MaxComponents = 64;

// The real path of an existing Path, or empty.
std::string RealPath(const std::string& Path)
{
    char* RealP = ::realpath(Path.c_str(), nullptr);
    if (!RealP) return std::string();
    std::string Out = RealP;
    std::free(RealP);
    return Out;
}

bool Inside(const std::string& Path, const std::string& Base)
{
    return Path.size() > Base.size() && Path.compare(0, Base.size(), Base) == 0 &&
           Path[Base.size()] == '/';
}

// The components of Path, without empty ones and ".".
std::vector<std::string> Components(const std::string& Path)
{
    std::vector<std::string> Out;
    size_t Start = 0;
    while (Start <= Path.size()) {
        size_t End = Path.find('/', Start);
        if (End == std::string::npos) End = Path.size();
        const std::string Part = Path.substr(Start, End - Start);
        if (!Part.empty() && Part != ".") Out.push_back(Part);
        Start = End + 1;
    }
    return Out;
}

} // namespace

uint32_t SimConfinedPath(const std::string& Base, const std::string& Text, std::string* PathP)
{
    PathP->clear();
    std::string Path = Text;
    const size_t Scheme = Path.find("://");
    if (Scheme != std::string::npos && Path.find('/') > Scheme) {
        if (Path.compare(0, Scheme + 3, "file://") != 0) return SsiRc::UnsupportedTransport;
        Path = Path.substr(Scheme + 3);
        // file://localhost/path and file:///path name the same file.
        if (Path.compare(0, 10, "localhost/") == 0) Path = Path.substr(9);
        if (Path.empty() || Path[0] != '/') return SsiRc::AccessDenied;
    }
    for (const char C : Path)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) return SsiRc::InvalidName;
    if (Path.empty() || Path.size() >= PATH_MAX) return SsiRc::InvalidName;

    const std::string RealBase = RealPath(Base);
    if (RealBase.empty()) return SsiRc::FileIoError;
    std::vector<std::string> Parts = Components(Path);
    if (Path[0] == '/') {
        // An absolute path must start with the directory, as given or as it really is.
        size_t PrefixLen = 0;
        bool Matched = false;
        for (const std::string& B : {Base, RealBase}) {
            const std::vector<std::string> BaseParts = Components(B);
            if (BaseParts.size() <= Parts.size() &&
                std::equal(BaseParts.begin(), BaseParts.end(), Parts.begin())) {
                PrefixLen = BaseParts.size();
                Matched = true;
                break;
            }
        }
        if (!Matched) return SsiRc::AccessDenied;
        Parts.erase(Parts.begin(), Parts.begin() + long(PrefixLen));
    }
    if (Parts.empty() || Parts.size() > MaxComponents) return SsiRc::InvalidName;
    for (const std::string& Part : Parts) {
        if (Part == "..") return SsiRc::AccessDenied;
        if (Part.size() > NAME_MAX) return SsiRc::InvalidName;
    }

    // Every part that exists must really lie inside: a link may point anywhere.
    std::string Candidate = RealBase;
    for (size_t i = 0; i < Parts.size(); ++i) {
        Candidate += "/" + Parts[i];
        if (!SimExists(Candidate)) {
            for (size_t j = i + 1; j < Parts.size(); ++j)
                Candidate += "/" + Parts[j];
            break;
        }
        const std::string Real = RealPath(Candidate);
        if (Real.empty() || !Inside(Real, RealBase)) return SsiRc::AccessDenied;
        Candidate = Real;
    }
    *PathP = Candidate;
    return 0;
}
