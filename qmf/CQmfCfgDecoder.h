// CQmfCfgDecoder: reads a binary image into a file, merging into the tree it has, and leaves
// names, strings and binaries in the image buffer.
#pragma once

#include "Qmf/TQmfRef.h"
#include "qmf/CQmfCfgImageFormat.h"

#include <cstdint>
#include <vector>

class CQmfCfgElemSet;
class CQmfCfgFile;
class CQmfCfgName;
class CQmfCfgNode;
class CQmfCfgValue;
class CQmfProcBuf;
class CQmfProcSeg;

class CQmfCfgDecoder
{
public:
    CQmfCfgDecoder(CQmfCfgFile* FileP, const TQmfRef<CQmfProcBuf>& BufP);
    void Run();

private:
    // What the decoder knows of the end of one element set of a node.
    struct SetTail
    {
        enum : uint8_t
        {
            Unseen,  // not yet looked at
            Ours,    // empty when first looked at, so every element came from this image
            Searched // held elements of its own: every element is looked up
        };
        uint8_t State = Unseen;
        bool Empty = true;
        // Position in the name table and index of the set's last element.
        uint32_t Rank = 0;
        uint32_t Ndx = 0;
    };

    void Header();
    void Names();
    void Nodes();
    void Values();
    void Content(CQmfCfgValue* ValueP, uint32_t Type);
    uint32_t Exp() { return m_In.Exp(QmfRc::InvalidFormat, "Invalid format"); }
    // Fails unless Count records of at least MinSize bytes each can follow.
    void CheckCount(uint32_t Count, uint32_t MinSize) const;
    // True when the element (Rank, Ndx) sorts after every element of Set, so that it can be
    // linked at the end without a search; it then becomes the tail.
    bool Behind(SetTail* TailP, const CQmfCfgElemSet& Set, uint32_t Rank, uint32_t Ndx) const;

    CQmfCfgFile* m_FileP;
    TQmfRef<CQmfProcBuf> m_BufP;
    CQmfCfgImageReader m_In;
    TQmfRef<CQmfProcSeg> m_ImageP;
    uint32_t m_NameCount = 0;
    uint32_t m_NodeCount = 0;
    uint32_t m_ValueCount = 0;
    uint32_t m_FileNameIndex = 0;
    std::vector<TQmfRef<CQmfCfgName>> m_Names;
    // Whether the name table is in strictly rising name order, so that name positions order
    // names as element sets do.
    bool m_NamesSorted = true;
    std::vector<CQmfCfgNode*> m_NodeArray;
    std::vector<uint32_t> m_Depths;
    std::vector<SetTail> m_ChildTails;
    std::vector<SetTail> m_ValueTails;
};
