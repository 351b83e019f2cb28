// CQmfCfgDecoder: checks every count, index and length of an image against the bytes it has.
#include "qmf/CQmfCfgDecoder.h"

#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfProcBuf.h"
#include "Qmf/QmfResultCodes.h"
#include "qmf/QmfCfgFileIo.h"

#include <string>

namespace {
// Smallest records: a node is four one-byte numbers; a value four numbers, its type and at
// least one content byte.
constexpr uint32_t kMinNodeRecord = 4;
constexpr uint32_t kMinValueRecord = 6;
} // namespace

CQmfCfgDecoder::CQmfCfgDecoder(CQmfCfgFile* FileP, const TQmfRef<CQmfProcBuf>& BufP)
    : m_FileP(FileP), m_BufP(BufP), m_In(BufP ? BufP->DataP() : nullptr, QmfCfgImageLen(BufP.Get()))
{
}

// The order is fixed by the references: nodes point to names by index, and values point to both. A
// failure leaves by exception, with the parts read before it already in the file object.
void CQmfCfgDecoder::Run()
{
    Header();
    Names();
    Nodes();
    Values();
    m_In.Expect(QmfCfgEndMarker, QmfRc::InvalidImage, "Invalid image");
}

void CQmfCfgDecoder::CheckCount(uint32_t Count, uint32_t MinSize) const
{
    // Multiplied in 64 bits so that a large count cannot wrap. It runs before the arrays are
    // reserved, so a count of 100 values is refused unless 600 bytes remain, and no memory is
    // asked for on its word alone.
    if (uint64_t{Count} * MinSize > m_In.Remaining())
        throw CQmfParseException(QmfRc::InvalidFormat, "Invalid format");
}

// Tells whether an element sorts behind all others of its set, so that it can be appended without
// a search. After (3,0) and (5,0), the pair (4,0) is refused and goes through the searching call;
// the tail stays at (5,0), so (6,0) can be appended again.
bool CQmfCfgDecoder::Behind(SetTail* TailP, const CQmfCfgElemSet& Set, uint32_t Rank,
                            uint32_t Ndx) const
{
    // Decided once for each set. The tail knows the last element only if the set started empty,
    // and name indexes can stand in for text order only if the names came sorted.
    if (TailP->State == SetTail::Unseen)
        TailP->State = m_NamesSorted && Set.Cnt() == 0 ? SetTail::Ours : SetTail::Searched;
    if (TailP->State != SetTail::Ours) return false;
    if (!TailP->Empty && (Rank < TailP->Rank || (Rank == TailP->Rank && Ndx <= TailP->Ndx)))
        return false;
    TailP->Empty = false;
    TailP->Rank = Rank;
    TailP->Ndx = Ndx;
    return true;
}

void CQmfCfgDecoder::Header()
{
    const uint8_t* HeadP = m_In.Take(QmfCfgImageHeadSize, QmfRc::InvalidImage, "Invalid image");
    QmfCfgFileHead Head;
    QmfCfgReadHeadWords(HeadP, &Head);
    m_FileP->SetVersion(Head.Version);
    m_FileP->SetDataVersion(Head.DataVersion);
    m_FileP->SetLicense(Head.License);
    m_FileP->SetMinReadGroup(Head.MinReadGroup);
    m_FileP->SetMinWriteGroup(Head.MinWriteGroup);
    m_NameCount = Head.NameCount;
    m_NodeCount = Head.NodeCount;
    m_ValueCount = Head.ValueCount;
    m_FileNameIndex = QmfCfgReadWord(HeadP + QmfCfgOffNameIndex);
    // Checked here so that Names can use it as an index without a further test; QmfCfgNoNameIndex
    // passes as "no name".
    if (m_FileNameIndex != QmfCfgNoNameIndex && m_FileNameIndex >= m_NameCount)
        throw CQmfParseException(QmfRc::InvalidImage, "Invalid image");
}

void CQmfCfgDecoder::Names()
{
    m_In.Expect(QmfCfgNameMarker, QmfRc::InvalidImage, "Invalid image");
    CheckCount(m_NameCount, 1);
    m_Names.reserve(m_NameCount);
    for (uint32_t i = 0; i < m_NameCount; ++i) {
        // Taken before Text moves the cursor on, because AddName needs the place where the record
        // begins.
        const auto Off = static_cast<uint32_t>(m_In.Offset());
        const uint32_t Len = m_In.Text(QmfRc::InvalidFormat, "Invalid format");
        m_Names.push_back(m_FileP->AddName(m_BufP, Off, Len));
        // The order has to rise strictly: two equal names also end it, since their different
        // indexes would then stand for one text.
        if (i && QmfCfgNameCmp(m_Names[i - 1]->Text(), m_Names[i]->Text()) >= 0)
            m_NamesSorted = false;
    }
    m_FileP->m_Name = m_FileNameIndex == QmfCfgNoNameIndex ? nullptr : m_Names[m_FileNameIndex];
}

void CQmfCfgDecoder::Nodes()
{
    m_In.Expect(QmfCfgNodeMarker, QmfRc::InvalidImage, "Invalid image");
    CheckCount(m_NodeCount, kMinNodeRecord);
    // One more for the root. Widening first keeps a count of 4294967295 from wrapping to 0.
    m_NodeArray.reserve(size_t{m_NodeCount} + 1);
    m_Depths.reserve(size_t{m_NodeCount} + 1);
    m_ChildTails.resize(size_t{m_NodeCount} + 1);
    // The root takes number 0 and the nodes follow from 1, so a parent number indexes these arrays
    // directly.
    m_NodeArray.push_back(m_FileP->Root());
    m_Depths.push_back(0);
    for (uint32_t Number = 1; Number <= m_NodeCount; ++Number) {
        const uint32_t TextIndex = Exp();
        const uint32_t Ndx = Exp();
        const uint32_t Parent = Exp();
        const uint32_t LineNum = Exp();
        // Depth-first numbering puts every parent before its children; requiring it rules out
        // cycles and nodes cut off from the root.
        if (TextIndex >= m_NameCount || Parent >= Number)
            throw CQmfParseException(QmfRc::InvalidFormat, "Invalid format");
        // The parent's depth is already there because parents come first. Children of the root
        // have depth 1, and a depth of exactly QmfCfgMaxDepth is still accepted.
        const uint32_t Depth = m_Depths[Parent] + 1;
        if (Depth > QmfCfgMaxDepth)
            throw CQmfParseException(QmfRc::InvalidFormat, "Nesting too deep");
        CQmfCfgNode* UpP = m_NodeArray[Parent];
        m_NodeArray.push_back(Behind(&m_ChildTails[Parent], UpP->Children(), TextIndex, Ndx)
                                  ? UpP->AppendChild(m_Names[TextIndex], Ndx, LineNum)
                                  : UpP->AddChild(m_Names[TextIndex], Ndx, LineNum));
        m_Depths.push_back(Depth);
    }
}

void CQmfCfgDecoder::Values()
{
    m_In.Expect(QmfCfgValueMarker, QmfRc::InvalidFormat, "Invalid format");
    CheckCount(m_ValueCount, kMinValueRecord);
    // One segment over the whole image, shared by all string and binary values read below.
    m_ImageP = new (m_FileP->Pool()) CQmfProcSeg(m_BufP, 0, QmfCfgImageLen(m_BufP.Get()));
    m_ValueTails.resize(size_t{m_NodeCount} + 1);
    for (uint32_t i = 0; i < m_ValueCount; ++i) {
        const uint32_t Parent = Exp();
        const uint32_t TextIndex = Exp();
        const uint32_t Ndx = Exp();
        const uint32_t LineNum = Exp();
        // All nodes exist by now, so a value may name any of them, the root's 0 and the last
        // number included.
        if (Parent > m_NodeCount || TextIndex >= m_NameCount)
            throw CQmfParseException(QmfRc::InvalidFormat, "Invalid format");
        const uint32_t Type = *m_In.Take(1, QmfRc::InvalidFormat, "Invalid format");
        CQmfCfgNode* NodeP = m_NodeArray[Parent];
        CQmfCfgValue* ValueP = Behind(&m_ValueTails[Parent], NodeP->Values(), TextIndex, Ndx)
                                   ? NodeP->AppendValue(m_Names[TextIndex], Ndx, LineNum)
                                   : NodeP->AddValue(m_Names[TextIndex], Ndx, LineNum);
        ValueP->SetLineNum(LineNum);
        Content(ValueP, Type);
    }
}

void CQmfCfgDecoder::Content(CQmfCfgValue* ValueP, uint32_t Type)
{
    switch (Type) {
    case QmfCfgU32:
        *ValueP = Exp();
        break;
    case QmfCfgI32:
        *ValueP = static_cast<int32_t>(Exp());
        break;
    case QmfCfgBool:
        *ValueP = *m_In.Take(1, QmfRc::InvalidFormat, "Invalid format") != 0;
        break;
    case QmfCfgDouble: {
        double Val;
        // Copied bytewise, as a double in the image can start at any address and need not be
        // aligned.
        std::memcpy(&Val, m_In.Take(sizeof Val, QmfRc::InvalidFormat, "Invalid format"),
                    sizeof Val);
        *ValueP = Val;
        break;
    }
    case QmfCfgString: {
        // Text moves the cursor, so the start is kept first. The size passed on is one more than
        // the length: "abc" is set with 4 bytes.
        const uint8_t* TextP = m_In.CurP();
        const uint32_t Len = m_In.Text(QmfRc::InvalidFormat, "Bad string");
        ValueP->SetInImage(QmfCfgString, m_ImageP, TextP, Len + 1);
        break;
    }
    case QmfCfgBinary: {
        const uint32_t Len = Exp();
        const uint8_t* DataP = m_In.Take(Len, QmfRc::InvalidFormat, "Invalid format");
        ValueP->SetInImage(QmfCfgBinary, m_ImageP, DataP, Len);
        break;
    }
    default:
        // The length of an unknown type cannot be told, so the next record could not be found
        // either.
        throw CQmfParseException(QmfRc::UnknownCfgValueType, "Unknown value type");
    }
}

void CQmfCfgFile::Decode(const TQmfRef<CQmfProcBuf>& BufP)
{
    CQmfCfgDecoder(this, BufP).Run();
}

void CQmfCfgFile::Decode(const char* FileNameP)
{
    std::string Image;
    QmfCfgReadFile(FileNameP, &Image);
    // Refuses a file too short for the header before a buffer is made for it.
    if (Image.size() < QmfCfgImageHeadSize)
        throw CQmfParseException(QmfRc::InvalidImage, "Invalid image");
    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Create(static_cast<uint32_t>(Image.size()));
    if (!BufP) throw CQmfParseException(QmfRc::UnexpectedError, "Buffer Unable to be created");
    std::memcpy(BufP->DataP(), Image.data(), Image.size());
    // Set before decoding, because the decoder asks the buffer for the image length.
    BufP->Used(static_cast<uint32_t>(Image.size()));
    Decode(BufP);
}
