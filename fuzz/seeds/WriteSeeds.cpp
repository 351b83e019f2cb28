// Writes the seed corpora of the status display, queue statistics, string list, log file and
// multicast event fuzz targets from the tests' byte cases: qm_fuzz_seeds CORPUS_DIR (fuzz/corpus)
// writes CORPUS_DIR/<Name>/<case> for each target Name.
#include "Interface/SdiPdu.h"
#include "Interface/SqiPdu.h"
#include "Interface/SsiPdu.h"
#include "SdiTestData.h"
#include "SqiTestData.h"
#include "ZerER/TriEnvelopes.h"
#include "support/LogFileKit.h"
#include "support/PduTestData.h"
#include "support/WireBytes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using QmTest::Bytes;
using QmTest::CWire;

std::filesystem::path g_Root;

void Write(const std::string& Target, const std::string& Case, const Bytes& Data)
{
    const std::filesystem::path Dir = g_Root / Target;
    std::filesystem::create_directories(Dir);
    std::ofstream(Dir / Case, std::ios::binary)
        .write(reinterpret_cast<const char*>(Data.data()), std::streamsize(Data.size()));
}

// The PDU's identifier and body, padded, as the transport sends them.
QmTest::ParsedFrame Frame(TQmfRef<CTriPdu> PduP)
{
    QmTest::ParsedFrame Parsed = *QmTest::ParseFrame(QmTest::PduWireBytes(*PduP));
    Parsed.Body.resize((Parsed.Body.size() + 3) & ~size_t(3));
    return Parsed;
}

// The PDU as PduFuzzInput.h takes it: identifier, body and data lengths, padded body, data.
Bytes PduInput(TQmfRef<CTriPdu> PduP, const Bytes& Oda = {})
{
    if (!Oda.empty()) PduP->Attach(QmTest::Segment(Oda), false);
    const QmTest::ParsedFrame F = Frame(PduP);
    CWire W;
    W.U16(uint16_t(F.Head.PduID)).U16(uint16_t(F.Head.BodyLen)).U16(uint16_t(Oda.size()));
    return W.Raw(F.Body).Raw(Oda);
}

Bytes With(uint8_t First, const Bytes& Rest)
{
    return QmTest::Cat(Bytes{First}, Rest);
}

const Bytes Names = {'S', 't', 'a', 't', 'u', 's', 0, 'Q', 0, 0};

void SdiSeeds()
{
    using namespace SdiTest;
    Write("SdiPdu", "page-update",
          PduInput(new CSdiPdu_ReqPageUpdate(3, DummyArg{}, 0), AllKinds()));
    Write("SdiPdu", "file-update",
          PduInput(new CSdiPdu_ReqFileUpdate(9, DummyArg{}, 0), ThreeMessages()));
    Write("SdiPdu", "page-close", PduInput(new CSdiPdu_ReqPageClose(12, DummyArg{}, 0)));
    Write("SdiPdu", "file-close", PduInput(new CSdiPdu_ReqFileClose(4, DummyArg{}, 0)));
    Write("SdiPdu", "obj-num", PduInput(new CSdiPdu_RspObjNum(0xAABBCCDD, 17, DummyArg{}, 0)));
    Write("SdiPdu", "dir", PduInput(new CSdiPdu_RspGeneral(0, DummyArg{}, 0), Names));
    Write("SdiPdu", "subscribe",
          PduInput(new CSdiPdu_ReqPageSubscribe("Status", 0, DummyArg{}, 0)));
    Write("SdiPdu", "unknown", CWire().U16(0x0D).U16(4).U16(0).U32(1));

    Write("SdiData", "updates", With(0, AllKinds()));
    Bytes Kind8 = AllKinds();
    Kind8[12 + 7 * 8 + 4] = 0x80;
    Write("SdiData", "updates-kind8", With(0, Kind8));
    Write("SdiData", "messages", With(1, ThreeMessages()));
    const Bytes Messages = ThreeMessages();
    Write("SdiData", "messages-cut", With(1, Bytes(Messages.begin(), Messages.begin() + 60)));
    // Three reads (u32, a string at 4, bytes at 2) over the data "\0\0\0\x07ab\0".
    Write("SdiData", "reads",
          With(2, CWire().U8(3).U8(1).U32(0).U16(0).U8(5).U32(4).U16(0).U8(6).U32(2).U16(5).Raw(
                      Bytes{0, 0, 0, 7, 'a', 'b', 0})));
}

void SqiSeeds()
{
    using namespace SqiTest;
    const uint32_t Record = uint32_t(sizeof(QmfStatData_Subzone) / 4);
    Write("SqiPageSet", "one-record", PageSet(Record, 1));
    Write("SqiPageSet", "two-pages", PageSet(3, 2));
    Write("SqiPageSet", "no-page", PageSet(Record, 0));
    Write("SqiPageSet", "too-many-values", PageSet(1025, 1, 0));
    Write("SqiPageSet", "cut", PageSet(4, 2, 1027));

    Write("SqiPdu", "key", PduInput(new CSqiPdu_RspKey(170, DummyArg{}, 0)));
    Write("SqiPdu", "page-set",
          PduInput(new CSqiPdu_RspGeneral(0, DummyArg{}, 0), PageSet(Record, 1)));
    Write("SqiPdu", "dir", PduInput(new CSqiPdu_RspGeneral(0, DummyArg{}, 0), Names));
    Write("SqiPdu", "refused", PduInput(new CSqiPdu_RspGeneral(0x41900013, DummyArg{}, 0)));
    Write("SqiPdu", "connect", PduInput(new CSqiPdu_ReqConnect("stats.1", 0, DummyArg{}, 0)));
}

void StringListSeeds()
{
    Write("StringList", "two", Names);
    Write("StringList", "empty", Bytes{0});
    Write("StringList", "unclosed", Bytes{'a', 0});
    Write("StringList", "unterminated", Bytes{'a', 0, 'b', 'c'});
}

// A log file of Slots slots after Records records, as the reader target takes it: the sum kept,
// reading forward from record Start.
Bytes LogInput(uint32_t Slots, uint32_t Records, uint32_t Start)
{
    CMemFilesystem Fs;
    {
        CQmfLogFile File("log", &Fs, nullptr, Slots, "ab");
        for (uint32_t n = 0; n < Records; ++n)
            WriteText(File, "record " + std::to_string(n), n % 2 ? 'w' : 'i');
    }
    return QmTest::Cat(CWire().U8(1).Raw(&Start, sizeof Start), Fs.Bytes("log"));
}

void LogFileSeeds()
{
    Write("LogFile", "wrapped", LogInput(8, 10, 2));
    Write("LogFile", "partly-filled", LogInput(4, 2, 0));
    Write("LogFile", "empty", LogInput(2, 0, 0));
}

// The event as the multicast target takes it: the client's interface (an index of its table),
// then the datagram, whose tag the target sets.
Bytes McInput(uint8_t Interface, TQmfRef<CTriPdu> PduP)
{
    const QmTest::ParsedFrame F = Frame(PduP);
    CWire W;
    W.U8(Interface).U8(TriEnvKind_M).U16(0).U8(0).U16(uint16_t(F.Head.PduID));
    return W.U16(uint16_t(F.Head.BodyLen)).Raw(F.Body);
}

void McEventSeeds()
{
    Write("McEvent", "ssi-module", McInput(0, new CSsiPdu_Evt_ModEvent(3, 1, DummyArg{}, 0)));
    Write("McEvent", "sdi-update", McInput(2, new CSdiPdu_ReqPageUpdate(3, DummyArg{}, 0)));
    Write("McEvent", "sdi-request", McInput(2, new CSdiPdu_ReqPageClose(4, DummyArg{}, 0)));
}

} // namespace

int main(int Argc, char** Argv)
{
    if (Argc != 2) {
        std::fprintf(stderr, "usage: qm_fuzz_seeds CORPUS_DIR\n");
        return 2;
    }
    g_Root = Argv[1];
    SdiSeeds();
    SqiSeeds();
    StringListSeeds();
    LogFileSeeds();
    McEventSeeds();
    return 0;
}
