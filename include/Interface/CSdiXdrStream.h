// A reader over received bytes that never reads past them: sequential reads from a position
// that moves on, and reads at absolute offsets from the start. Every read is all or nothing: it
// fails, leaving the output and the position as they were, when its bytes are not all inside.
#pragma once

#include <cstdint>

class CSdiXdrStream
{
public:
    CSdiXdrStream(uint8_t* BaseP, uint32_t Length) : m_BaseP(BaseP), m_Length(Length) {}

    // The next 16 or 32 bits, most significant byte first; the position moves past them.
    bool Get(uint16_t* ValP);
    bool Get(uint32_t* ValP);
    // 32 bits at Offset, most significant byte first.
    bool Get(uint32_t Offset, uint32_t* ValP) const;
    bool Get(uint32_t Offset, int32_t* ValP) const;
    // 8 bytes at Offset, as they are: the sender's own layout of a double.
    bool Get(uint32_t Offset, double* ValP) const;
    // The string at Offset, when a zero byte ends it inside the data.
    bool GetZString(uint32_t Offset, const char** StringPP) const;
    // The Length bytes at Offset.
    bool GetU8Array(uint32_t Offset, uint32_t Length, const uint8_t** ArrayPP) const;

    // Moves the position on by Count bytes.
    bool Advance(uint32_t Count);
    // Whether Count bytes lie between the position and the end.
    bool CheckRoom(uint32_t Count) const { return Inside(m_Pos, Count); }
    uint8_t* CurP() const { return m_BaseP + m_Pos; }
    uint32_t Position() const { return m_Pos; }
    uint32_t Length() const { return m_Length; }

private:
    bool Inside(uint32_t Offset, uint32_t Count) const
    {
        return Offset <= m_Length && Count <= m_Length - Offset;
    }

    uint8_t* m_BaseP;
    uint32_t m_Pos = 0;
    uint32_t m_Length;
};
