// CQmfCfgEncoder: the header, name table, node table and value table of the binary image.
#include "qmf/CQmfCfgEncoder.h"

#include "Qmf/CNamespace.h"
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/QmfResultCodes.h"
#include "qmf/CQmfCfgImageFormat.h"
#include "qmf/QmfCfgFileIo.h"

#include <algorithm>
#include <cstring>

namespace {
// Values without a type (or of a type no image holds) are left out of the image.
bool Encodable(uint32_t Type)
{
    switch (Type) {
    case QmfCfgU32:
    case QmfCfgI32:
    case QmfCfgBool:
    case QmfCfgDouble:
    case QmfCfgString:
    case QmfCfgBinary:
        return true;
    default:
        return false;
    }
}

// Must give the exact number of content bytes that Write() puts out for the same value, since the
// destination is sized from it. Callers filter with Encodable() first, so the default case meets
// binaries only; these carry a length prefix, while strings go out without one.
uint64_t ContentSize(const CQmfCfgValue& Value)
{
    switch (Value.ValueType()) {
    case QmfCfgU32:
        return QmfExpSize(Value.U32());
    case QmfCfgI32:
        // The bit pattern is measured as unsigned, as Write() sends it: -1 counts as 0xFFFFFFFF.
        return QmfExpSize(static_cast<uint32_t>(Value.I32()));
    case QmfCfgBool:
        return 1;
    case QmfCfgDouble:
        return sizeof(double);
    case QmfCfgString:
        return Value.DataLen();
    default:
        return QmfExpSize(Value.DataLen()) + uint64_t{Value.DataLen()};
    }
}

// Reads the index that Number() stored, so it may be called only after that has run, and only for
// an element that has a name.
uint32_t TextIndexOf(const CQmfCfgElement& Elem)
{
    return Elem.NdxName().Name->TextIndex;
}

// Moves on without checking for an end, so the destination must hold all the bytes that Measure()
// counted.
class CImageWriter
{
public:
    explicit CImageWriter(uint8_t* DstP) : m_CurP(DstP) {}
    void Exp(uint32_t Val) { m_CurP += QmfToExp(m_CurP, Val); }
    void Byte(uint8_t Val) { *m_CurP++ = Val; }
    void Bytes(const void* SrcP, size_t Len)
    {
        // memcpy requires valid pointers even for a length of zero, so an empty block must not
        // reach it.
        if (Len) std::memcpy(m_CurP, SrcP, Len);
        m_CurP += Len;
    }

private:
    uint8_t* m_CurP;
};
} // namespace

// Numbering comes first because the encoded size of an index or node number depends on its value.
// The file must then stay unchanged until Write() is done, which walks it again and relies on the
// same numbers and size.
CQmfCfgEncoder::CQmfCfgEncoder(CQmfCfgFile& File) : m_File(File)
{
    Number();
    Measure();
}

void CQmfCfgEncoder::Number()
{
    uint32_t TextIndex = 0;
    for (CQmfCfgName* NameP : m_File.Namespace())
        NameP->TextIndex = TextIndex++;
    // An explicit work list instead of recursion, so the depth of the tree does not use up the
    // call stack.
    std::vector<CQmfCfgNode*> Work{m_File.Root()};
    while (!Work.empty()) {
        CQmfCfgNode* NodeP = Work.back();
        Work.pop_back();
        // The number equals the node's position in m_Nodes. The root gets 0 and a parent is
        // numbered before its children, so a node record refers to the root or to a record already
        // written.
        NodeP->NodeNumber = static_cast<uint32_t>(m_Nodes.size());
        m_Nodes.push_back(NodeP);
        // Pushed in reverse, so that the first child comes off the list next.
        const size_t Mark = Work.size();
        for (CQmfCfgElement* ChildP : NodeP->Children())
            Work.push_back(static_cast<CQmfCfgNode*>(ChildP));
        // For a root with two children, the first of which has one child itself, the numbers are:
        // first child 1, its child 2, second child 3.
        std::reverse(Work.begin() + static_cast<std::ptrdiff_t>(Mark), Work.end());
    }
}

// Has to mirror Write() item by item: a field added to one must be added to the other. The sum is
// kept in 64 bits so that a total beyond 32 bits shows up instead of wrapping.
void CQmfCfgEncoder::Measure()
{
    uint64_t Size = QmfCfgImageHeadSize + QmfExpSize(QmfCfgNameMarker) +
                    QmfExpSize(QmfCfgNodeMarker) + QmfExpSize(QmfCfgValueMarker) +
                    QmfExpSize(QmfCfgEndMarker);
    for (const CQmfCfgName* NameP : m_File.Namespace())
        Size += NameP->Len() + 1;
    // The root has no record of its own; it is implied as node 0. Its values are still counted
    // below, where the loop covers the whole array.
    for (size_t i = 1; i < m_Nodes.size(); ++i) {
        const CQmfCfgNode& Node = *m_Nodes[i];
        Size += QmfExpSize(TextIndexOf(Node)) + QmfExpSize(Node.Ndx()) +
                QmfExpSize(Node.ParentP()->NodeNumber) + QmfExpSize(Node.LineNum());
    }
    for (const CQmfCfgNode* NodeP : m_Nodes) {
        for (const CQmfCfgElement* ElemP : NodeP->Values()) {
            const auto& Value = static_cast<const CQmfCfgValue&>(*ElemP);
            // Write() skips the same values; otherwise m_ValueCount in the header would not match
            // the table.
            if (!Encodable(Value.ValueType())) continue;
            ++m_ValueCount;
            Size += QmfExpSize(NodeP->NodeNumber) + QmfExpSize(TextIndexOf(Value)) +
                    QmfExpSize(Value.Ndx()) + QmfExpSize(Value.LineNum()) + 1 + ContentSize(Value);
        }
    }
    // Checked before narrowing. As this runs in the constructor, the Encode() methods fail here
    // before they open a file or create a buffer.
    if (Size > UINT32_MAX) throw CQmfParseException(QmfRc::FileTooLarge, "File too large");
    m_Size = static_cast<uint32_t>(Size);
}

void CQmfCfgEncoder::Write(uint8_t* DstP) const
{
    const CQmfCfgName* FileNameP = m_File.m_Name.Get();
    // The order of these words is the header layout. The node count leaves out the root, and a
    // file without a name stores QmfCfgNoNameIndex in place of a text index.
    const uint32_t Head[] = {QmfCfgImageMagic,
                             m_File.GetVersion(),
                             m_File.GetDataVersion(),
                             m_File.GetLicense(),
                             m_File.GetMinReadGroup(),
                             m_File.GetMinWriteGroup(),
                             static_cast<uint32_t>(m_File.Namespace().Count()),
                             static_cast<uint32_t>(m_Nodes.size() - 1),
                             m_ValueCount,
                             FileNameP ? FileNameP->TextIndex : QmfCfgNoNameIndex};
    // Header words have a fixed width of four bytes, so the value count, at index 8, lies at
    // offset 32.
    for (size_t i = 0; i < sizeof Head / sizeof Head[0]; ++i)
        QmfCfgWriteWord(DstP + 4 * i, Head[i]);
    CImageWriter Out(DstP + QmfCfgImageHeadSize);
    Out.Exp(QmfCfgNameMarker);
    for (const CQmfCfgName* NameP : m_File.Namespace())
        Out.Bytes(NameP->TextP(), NameP->Len() + 1);
    Out.Exp(QmfCfgNodeMarker);
    for (size_t i = 1; i < m_Nodes.size(); ++i) {
        const CQmfCfgNode& Node = *m_Nodes[i];
        Out.Exp(TextIndexOf(Node));
        Out.Exp(Node.Ndx());
        Out.Exp(Node.ParentP()->NodeNumber);
        Out.Exp(Node.LineNum());
    }
    Out.Exp(QmfCfgValueMarker);
    for (const CQmfCfgNode* NodeP : m_Nodes) {
        for (const CQmfCfgElement* ElemP : NodeP->Values()) {
            const auto& Value = static_cast<const CQmfCfgValue&>(*ElemP);
            const uint32_t Type = Value.ValueType();
            if (!Encodable(Type)) continue;
            Out.Exp(NodeP->NodeNumber);
            Out.Exp(TextIndexOf(Value));
            Out.Exp(Value.Ndx());
            Out.Exp(Value.LineNum());
            Out.Byte(static_cast<uint8_t>(Type));
            switch (Type) {
            case QmfCfgU32:
                Out.Exp(Value.U32());
                break;
            case QmfCfgI32:
                Out.Exp(static_cast<uint32_t>(Value.I32()));
                break;
            case QmfCfgBool:
                Out.Byte(Value.Bool() ? 1 : 0);
                break;
            case QmfCfgDouble: {
                const double Val = Value.Double();
                // The double is stored as its bytes lie in memory, without conversion.
                Out.Bytes(&Val, sizeof Val);
                break;
            }
            case QmfCfgString:
                Out.Bytes(Value.DataP(), Value.DataLen());
                break;
            case QmfCfgBinary:
                Out.Exp(Value.DataLen());
                Out.Bytes(Value.DataP(), Value.DataLen());
                break;
            }
        }
    }
    Out.Exp(QmfCfgEndMarker);
}

// Numbers and measures the whole file on each call; nothing is cached.
uint32_t CQmfCfgFile::EncSize()
{
    return CQmfCfgEncoder(*this).Size();
}

// The image is complete in memory before the file is opened, so a failure to measure or allocate
// does not touch an existing file.
void CQmfCfgFile::Encode(const char* FileNameP, bool Overwrite)
{
    const CQmfCfgEncoder Encoder(*this);
    std::vector<uint8_t> Image(Encoder.Size());
    Encoder.Write(Image.data());
    std::FILE* f = QmfCfgOpenForWrite(FileNameP, Overwrite, "File not found");
    // The outcome is only noted here, so that the stream is closed before a short write is
    // reported.
    const bool Written = std::fwrite(Image.data(), 1, Image.size(), f) == Image.size();
    QmfCfgCloseWritten(f);
    if (!Written) throw CQmfParseException(QmfRc::FileIoError, "I/O error");
}

// The caller's reference is assigned last and so keeps its old value if anything throws.
void CQmfCfgFile::Encode(TQmfRef<CQmfProcBuf>* BufPP)
{
    const CQmfCfgEncoder Encoder(*this);
    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Create(Encoder.Size());
    if (!BufP) throw CQmfParseException(QmfRc::UnexpectedError, "Buffer Unable to be created");
    Encoder.Write(BufP->DataP());
    BufP->Used(Encoder.Size());
    *BufPP = BufP;
}

void CQmfCfgFile::Encode(TQmfRef<CQmfProcBuf>* BufPP, const char* NameP)
{
    const CQmfCfgEncoder Encoder(*this);
    // A null name takes the same path as a failed creation and ends in the same error.
    TQmfRef<CQmfProcBuf> BufP = NameP ? CQmfProcBuf::Create(NameP, Encoder.Size()) : nullptr;
    if (!BufP) throw CQmfParseException(QmfRc::BufNameInUse, "Buffer name in use");
    Encoder.Write(BufP->DataP());
    BufP->Used(Encoder.Size());
    *BufPP = BufP;
}
