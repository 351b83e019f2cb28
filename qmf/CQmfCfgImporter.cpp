// CQmfCfgImporter: the header items and the node contents of the text form.
#include "qmf/CQmfCfgImporter.h"

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfParseException.h"
#include "Qmf/QmfResultCodes.h"
#include "qmf/QmfCfgFileIo.h"

#include <string>
#include <vector>

namespace {
// One bit for each item the header must have. The seven bits add up to 127, so a new item needs
// its own bit and a larger kAllItems.
enum HeaderItem : uint32_t
{
    kFile = 1,
    kVersion = 2,
    kMinReadGroup = 4,
    kMinWriteGroup = 8,
    kDataVersion = 16,
    kLicense = 32,
    kRoot = 64,
    kAllItems = 127,
};

// Element keyword: QmfCfgNone for "node", a value type, or 0xFFFFFFFF for anything else.
uint32_t ElementKind(std::string_view Word)
{
    // The length narrows the candidates first, so a word is compared with three keywords at most,
    // and one of another length with none.
    switch (Word.size()) {
    case 3:
        if (QmfCfgIsKeyword(Word, "u32")) return QmfCfgU32;
        if (QmfCfgIsKeyword(Word, "i32")) return QmfCfgI32;
        break;
    case 4:
        if (QmfCfgIsKeyword(Word, "node")) return QmfCfgNone;
        if (QmfCfgIsKeyword(Word, "bool")) return QmfCfgBool;
        break;
    case 6:
        if (QmfCfgIsKeyword(Word, "string")) return QmfCfgString;
        if (QmfCfgIsKeyword(Word, "double")) return QmfCfgDouble;
        if (QmfCfgIsKeyword(Word, "binary")) return QmfCfgBinary;
        break;
    }
    return 0xFFFFFFFF;
}
} // namespace

CQmfCfgImporter::CQmfCfgImporter(CQmfCfgFile* FileP, const char* TextP, size_t Len)
    : m_FileP(FileP), m_Parser(TextP, Len)
{
}

void CQmfCfgImporter::Run()
{
    ReadHeader();
}

std::string_view CQmfCfgImporter::ReadName(uint32_t* NdxP)
{
    return m_Parser.GetName(NdxP);
}

// Takes the items in whatever order they come and stops as soon as all seven bits are set, so text
// after the last item is not read. Each item is required and may appear once.
void CQmfCfgImporter::ReadHeader()
{
    // Ties a keyword to its bit, its error text and its setter, so that one code path serves all
    // the numeric items.
    struct NumberItem
    {
        const char* Keyword;
        HeaderItem Item;
        const char* DuplicateP;
        void (CQmfCfgFile::*Set)(uint32_t);
    };
    static const NumberItem kNumbers[] = {
        {"version", kVersion, "Duplicate version field in header", &CQmfCfgFile::SetVersion},
        {"minreadgroup", kMinReadGroup, "Duplicate minreadgroup field in header",
         &CQmfCfgFile::SetMinReadGroup},
        {"minwritegroup", kMinWriteGroup, "Duplicate minwritegroup field in header",
         &CQmfCfgFile::SetMinWriteGroup},
        {"dataversion", kDataVersion, "Duplicate dataversion field in header",
         &CQmfCfgFile::SetDataVersion},
        {"license", kLicense, "Duplicate license field in header", &CQmfCfgFile::SetLicense},
    };
    uint32_t Seen = 0;
    while (Seen != kAllItems) {
        const std::string_view Token = m_Parser.GetToken();
        // The root has no keyword: a bare brace opens it, and it may stand before, between or
        // after the other items.
        if (Token == "{") {
            if (Seen & kRoot) m_Parser.Fail(QmfRc::DupRootNode, "Duplicate root node in file");
            Seen |= kRoot;
            // Reads up to and including the brace that closes the root.
            ReadNodes();
            continue;
        }
        if (QmfCfgIsKeyword(Token, "file")) {
            if (Seen & kFile)
                m_Parser.Fail(QmfRc::DupHeaderField, "Duplicate file field in header");
            Seen |= kFile;
            // SetName takes NUL-terminated text, which a view does not promise, hence the copy.
            const std::string Name(ReadName(nullptr));
            m_FileP->SetName(Name.c_str());
            m_Parser.SkipSemi();
            continue;
        }
        const NumberItem* ItemP = nullptr;
        for (const NumberItem& Item : kNumbers)
            if (QmfCfgIsKeyword(Token, Item.Keyword)) ItemP = &Item;
        // This relies on Fail not returning, as ItemP is dereferenced next.
        if (!ItemP) m_Parser.Fail(QmfRc::InvalidHeaderField, "Invalid field in header");
        // After the root and a version, Seen is 64 + 2 = 66; a second version finds bit 2 set and
        // fails.
        if (Seen & ItemP->Item) m_Parser.Fail(QmfRc::DupHeaderField, ItemP->DuplicateP);
        Seen |= ItemP->Item;
        (m_FileP->*ItemP->Set)(m_Parser.GetIntVal());
        m_Parser.SkipSemi();
    }
}

void CQmfCfgImporter::ReadNodes()
{
    // Open holds the path from the root to the node being read, and its last entry receives the
    // next element. For "node a { u32 b = 1; } }" it goes from root to root and a, b is added to
    // a, the first closing brace drops a, and the second empties the list and ends the loop.
    std::vector<CQmfCfgNode*> Open{m_FileP->Root()};
    while (!Open.empty()) {
        const std::string_view Token = m_Parser.GetToken();
        // Taken before the name is read, so that the element gets the line of its keyword.
        const uint32_t LineNum = m_Parser.LineNum();
        if (Token == "}") {
            Open.pop_back();
            continue;
        }
        const uint32_t Kind = ElementKind(Token);
        if (Kind == 0xFFFFFFFF) m_Parser.Fail(QmfRc::UnknownParseToken, "Unexpected token");
        if (Kind != QmfCfgNone) {
            ReadValue(Open.back(), Kind, LineNum);
            continue;
        }
        uint32_t Ndx = 0;
        const std::string_view Name = ReadName(&Ndx);
        // A node already there under this name and index is reused, which is how repeated nodes
        // and repeated imports merge.
        CQmfCfgNode* ChildP = Open.back()->AddChild(m_FileP->AddName(Name), Ndx, LineNum);
        if (m_Parser.GetToken() != "{") m_Parser.Fail(QmfRc::ParseError, "Expected '{'");
        // Open includes the root and is tested before it grows, so QmfCfgMaxDepth levels are
        // allowed below the root.
        if (Open.size() > QmfCfgMaxDepth) m_Parser.Fail(QmfRc::ParseError, "Nesting too deep");
        Open.push_back(ChildP);
    }
}

void CQmfCfgImporter::ReadValue(CQmfCfgNode* NodeP, uint32_t Type, uint32_t LineNum)
{
    uint32_t Ndx = 0;
    const std::string_view Name = ReadName(&Ndx);
    CQmfCfgValue* ValueP = NodeP->AddValue(m_FileP->AddName(Name), Ndx, LineNum);
    // AddValue may return a value that existed before, with its old line number, so the line is
    // set in either case.
    ValueP->SetLineNum(LineNum);
    if (m_Parser.GetToken() != "=") m_Parser.Fail(QmfRc::ParseError, "Expected '='");
    ReadContent(ValueP, Type);
    m_Parser.SkipSemi();
}

void CQmfCfgImporter::ReadContent(CQmfCfgValue* ValueP, uint32_t Type)
{
    // The type each parser call returns selects the assignment operator, and with it the stored
    // type; a changed return type there would change the kind of value made here.
    switch (Type) {
    case QmfCfgU32:
        *ValueP = m_Parser.GetIntVal();
        break;
    case QmfCfgI32:
        *ValueP = m_Parser.GetSignedVal();
        break;
    case QmfCfgBool:
        *ValueP = m_Parser.GetBoolVal();
        break;
    case QmfCfgDouble:
        *ValueP = m_Parser.GetDouble();
        break;
    // Only the pointer is passed on, so the text must end in a NUL, and the value's length is
    // measured up to the first one.
    case QmfCfgString:
        *ValueP = m_Parser.GetQuotedText().data();
        break;
    case QmfCfgBinary: {
        // The length travels with the bytes, so zero bytes inside binary data are kept.
        const std::string_view Bytes = m_Parser.GetBinary();
        ValueP->Set(Bytes.data(), static_cast<uint32_t>(Bytes.size()));
        break;
    }
    }
}

// Items take effect as they are read, so an exception part-way leaves the earlier ones in the
// file.
void CQmfCfgFile::ImportText(const char* TextP, size_t Len)
{
    CQmfCfgImporter(this, TextP, Len).Run();
}

void CQmfCfgFile::Import(std::FILE* f)
{
    // The text is read completely first and outlives the parser, which works on it by pointer.
    std::string Text;
    QmfCfgReadStream(f, &Text);
    ImportText(Text.data(), Text.size());
}

void CQmfCfgFile::Import(const char* FileNameP)
{
    std::string Text;
    QmfCfgReadFile(FileNameP, &Text);
    ImportText(Text.data(), Text.size());
}
