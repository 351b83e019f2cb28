// Configuration files of 100,000 values in 10,000 nodes: our text import against libconfig++
// reading the same content, and our image decode against our text import, in the same run; our
// export and encode on their own.
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfProcBuf.h"

#include <benchmark/benchmark.h>
#include <libconfig.h++>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kGroups = 100;
constexpr int kItemsPerGroup = 99; // 100 groups + 9,900 items = 10,000 nodes
constexpr int kValuesPerNode = 10;

// The same tree in two syntaxes, grown line by line in step so that both parsers meet the same
// nodes in the same order.
struct Generated
{
    std::string Ours;
    std::string Ref;
};

// The value at position v of node n, once in our text form and once in libconfig's.
void AddValue(Generated& G, int Node, int v, const std::string& Indent)
{
    // Ample for the longest line made here; snprintf would silently cut a longer one and leave a
    // broken file.
    char Ours[160];
    char Ref[160];
    switch (v) {
    case 0:
    case 1:
        // Our form indexes equal names, while a libconfig name cannot hold brackets and gets the
        // index as a suffix: for node 5 and v 1 the lines are count[2]=36 and count_2 = 36.
        std::snprintf(Ours, sizeof Ours, "u32 count[%d]=%d;", v + 1, Node * 7 + v);
        std::snprintf(Ref, sizeof Ref, "count_%d = %d;", v + 1, Node * 7 + v);
        break;
    case 2:
        std::snprintf(Ours, sizeof Ours, "i32 offset=%d;", -Node);
        std::snprintf(Ref, sizeof Ref, "offset = %d;", -Node);
        break;
    case 3:
        std::snprintf(Ours, sizeof Ours, "bool enabled=%s;", Node % 2 ? "true" : "false");
        std::snprintf(Ref, sizeof Ref, "enabled = %s;", Node % 2 ? "true" : "false");
        break;
    case 4:
    case 5:
        std::snprintf(Ours, sizeof Ours, "double ratio%d=%g;", v, Node / 3.0);
        // libconfig takes the type from the spelling, and %g prints a whole number without a
        // point, which would read as an integer. Thirds plus 0.5 are never whole: node 3 gives 1
        // in our text, where the type is written out, and 1.5 here.
        std::snprintf(Ref, sizeof Ref, "ratio%d = %g;", v, Node / 3.0 + 0.5);
        break;
    case 6:
    case 7:
        // The position is part of the name because libconfig rejects two settings of one name in a
        // group.
        std::snprintf(Ours, sizeof Ours, "string label%d=\"node %d label %d\";", v, Node, v);
        std::snprintf(Ref, sizeof Ref, "label%d = \"node %d label %d\";", v, Node, v);
        break;
    case 8:
        std::snprintf(Ours, sizeof Ours, "string host='host-%d.example';", Node);
        std::snprintf(Ref, sizeof Ref, "host = \"host-%d.example\";", Node);
        break;
    default:
        // Position 9. libconfig has no binary type, so it gets the same 24 hex digits as a string;
        // node 255 ends in 000000ff in both. A larger kValuesPerNode would land here again and
        // repeat the name key.
        std::snprintf(Ours, sizeof Ours, "binary key=00112233 44556677 %08x;", Node);
        std::snprintf(Ref, sizeof Ref, "key = \"0011223344556677%08x\";", Node);
        break;
    }
    G.Ours += Indent + Ours + "\n";
    G.Ref += Indent + Ref + "\n";
}

const Generated& Files()
{
    // Built on the first call and kept, so that all benchmarks read the same text. Callers fetch
    // it before their timed loop, which keeps the generation out of the measurement.
    static const Generated G = [] {
        Generated G;
        G.Ours = "file bench;\nversion 1;\nminreadgroup 0;\nminwritegroup 0;\ndataversion 0;\n"
                 "license 0;\n{\n";
        G.Ref = "version = 1;\nlicense = 0;\n";
        // Counts groups and items in one sequence from 0 to 9999, so the values differ from node
        // to node: group[2] is node 100 and its item[1] is node 101.
        int Node = 0;
        for (int g = 0; g < kGroups; ++g) {
            G.Ours += "    node group[" + std::to_string(g + 1) + "]\n    {\n";
            G.Ref += "group_" + std::to_string(g + 1) + " = {\n";
            // A group holds ten values of its own ahead of its items, just as each item does.
            for (int v = 0; v < kValuesPerNode; ++v)
                AddValue(G, Node, v, "        ");
            ++Node;
            for (int i = 0; i < kItemsPerGroup; ++i) {
                G.Ours += "        node item[" + std::to_string(i + 1) + "]\n        {\n";
                G.Ref += "    item_" + std::to_string(i + 1) + " = {\n";
                for (int v = 0; v < kValuesPerNode; ++v)
                    AddValue(G, Node, v, "            ");
                ++Node;
                G.Ours += "        }\n";
                G.Ref += "    };\n";
            }
            G.Ours += "    }\n";
            G.Ref += "};\n";
        }
        G.Ours += "}\n";
        return G;
    }();
    return G;
}

// A freshly imported tree, from which Decode, Export and Encode prepare their input outside the
// timed loop.
TQmfRef<CQmfCfgFile> Imported()
{
    const std::string& Text = Files().Ours;
    TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile(nullptr, 0, 0, 0);
    FileP->ImportText(Text.data(), Text.size());
    return FileP;
}

// Each reading benchmark times the read into a new, empty file; taking the tree down again is
// left out of the time for our files and for libconfig's alike.
void ImportOurs(benchmark::State& State)
{
    const std::string& Text = Files().Ours;
    for (auto _ : State) {
        TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile(nullptr, 0, 0, 0);
        FileP->ImportText(Text.data(), Text.size());
        benchmark::DoNotOptimize(FileP->Root());
        State.PauseTiming();
        // Drops the reference while the clock stands still. Left to the end of the scope, the
        // release would come after ResumeTiming and be counted.
        FileP = nullptr;
        State.ResumeTiming();
    }
    State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(Text.size()));
}

void ImportRef(benchmark::State& State)
{
    const std::string& Text = Files().Ref;
    for (auto _ : State) {
        auto Config = std::make_unique<libconfig::Config>();
        // Throws on text it cannot parse, so a mistake in the generated reference stops the run
        // instead of yielding a time.
        Config->readString(Text);
        benchmark::DoNotOptimize(&Config->getRoot());
        State.PauseTiming();
        Config.reset();
        State.ResumeTiming();
    }
    // Counts libconfig's own text, which differs in length from ours, so the times of the pair
    // compare directly but the byte rates do not.
    State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(Text.size()));
}

void Decode(benchmark::State& State)
{
    TQmfRef<CQmfProcBuf> ImageP;
    // The tree is needed only to make the image; its reference goes at the end of this statement,
    // before the timing starts.
    Imported()->Encode(&ImageP);
    for (auto _ : State) {
        TQmfRef<CQmfCfgFile> FileP = new CQmfCfgFile(nullptr, 0, 0, 0);
        FileP->Decode(ImageP);
        benchmark::DoNotOptimize(FileP->Root());
        State.PauseTiming();
        FileP = nullptr;
        State.ResumeTiming();
    }
    // These are image bytes, not text bytes. Against the text import, compare the time per
    // iteration, which covers the same content on both sides.
    State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(ImageP->Used()));
}

void Export(benchmark::State& State)
{
    const TQmfRef<CQmfCfgFile> FileP = Imported();
    std::string Text;
    for (auto _ : State) {
        FileP->ExportText(&Text);
        benchmark::DoNotOptimize(Text.data());
    }
    State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(Text.size()));
}

void Encode(benchmark::State& State)
{
    const TQmfRef<CQmfCfgFile> FileP = Imported();
    // Declared outside the loop because the size of the last image is needed for the byte rate
    // afterwards.
    TQmfRef<CQmfProcBuf> ImageP;
    for (auto _ : State) {
        FileP->Encode(&ImageP);
        benchmark::DoNotOptimize(ImageP->DataP());
    }
    State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(ImageP->Used()));
}

} // namespace

BENCHMARK(ImportOurs)->Name("CfgImport/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ImportRef)->Name("CfgImport/Ref")->Unit(benchmark::kMillisecond);
BENCHMARK(Decode)->Name("CfgDecodeVsImport/Ours")->Unit(benchmark::kMillisecond);
// The text import is registered a second time under this name, as the reference that the image
// decode is paired with.
BENCHMARK(ImportOurs)->Name("CfgDecodeVsImport/Ref")->Unit(benchmark::kMillisecond);
BENCHMARK(Export)->Name("CfgExport")->Unit(benchmark::kMillisecond);
BENCHMARK(Encode)->Name("CfgEncode")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
