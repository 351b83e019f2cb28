// The schedule: its file of defaults, reading its rows, and spreading each kind's share evenly.
#include "qmsim/services/cmi/CSimCmiSchedule.h"

#include "Interface/CmiMsgXStatus.h"
#include "qmsim/SimCfg.h"
#include "qmsim/SimFiles.h"

#include <cstdio>
#include <stdexcept>

// Decides what is sent back for a message and how often, from a table with one row per kind.
// DefaultText renders the built-in defaults as a file; the constructor fills the rows with the
// same defaults, writes that file if there is none, and then lets the file's nodes override the
// rows. Takes keeps a running count per kind, so its answer depends on the calls before it and it
// must be called once for each message the kind applies to. The counts live in memory only and
// start again with the process.
std::string CSimCmiSchedule::DefaultText()
{
    std::string Text =
        "# What the simulator sends back for each message it takes, and when: one node per\n"
        "# kind, with u32 percent (the share of the messages the kind applies to that get it,\n"
        "# spread evenly) and u32 ms (its delay after the message was taken, at most 86400000).\n"
        "# delivered, failed: the delivery report of every message (u32 code: its result);\n"
        "#   a failed message gets no answers.\n"
        "# read, status: a message status from a two-way device (string status: Read, ...);\n"
        "#   read only for messages that ask for it (flag NotifyUponRead).\n"
        "# mcr: a multiple-choice answer from a two-way device that has some, for messages with\n"
        "#   the flag MultipleChoice. longrsp, cannedrsp: a two-way device's response, long (its\n"
        "#   reply, decoded for a session that asked for its service interface to be decoded)\n"
        "#   or canned (one of its canned messages).\n"
        "# grouprsp: each member's response to a group message.\n"
        "# servicelevel, aliaschanged, datachanged (u32 index): a change about the device,\n"
        "#   sent to a session that enabled service levels or subscribed to the changes.\n"
        "# The answers of the device come no earlier than its delivery report.\n"
        "file schedule;\nversion 1;\nlicense 0;\ndataversion 0;\nminreadgroup 0;\n"
        "minwritegroup 0;\n{\n";
    // Kinds that are not scheduled are skipped, as the constructor refuses a node for them.
    for (const TQmfEnumName<SimCmiKind>& Entry : SimCmiKindNames) {
        const SimCmiKindInfo& Info = SimCmiKindOf(Entry.Value);
        if (!Info.Scheduled()) continue;
        char Line[160];
        std::snprintf(Line, sizeof Line, "    node %s { u32 percent=%u; u32 ms=%u; ", Info.NameP,
                      Info.Percent, Info.Ms);
        Text += Line;
        // Info.Code serves both forms: written as a number for a kind that takes a code, and as
        // the status name for one that takes a status.
        if (Info.Values & SimCmi_Code) {
            std::snprintf(Line, sizeof Line, "u32 code=0x%08X; ", Info.Code);
            Text += Line;
        }
        if (Info.Values & SimCmi_Status)
            Text += std::string("string status=\"") +
                    QmfEnumName(CmiMsgXStatusNames, CmiMsgXStatus(Info.Code)) + "\"; ";
        Text += "}\n";
    }
    return Text + "}\n";
}

CSimCmiSchedule::CSimCmiSchedule(const std::string& Path, std::vector<std::string>* NotesP)
{
    // m_Rows has no initial values of its own, so this gives Percent and Ms theirs before the file
    // is read; a kind without a node keeps them.
    for (const TQmfEnumName<SimCmiKind>& Entry : SimCmiKindNames) {
        const SimCmiKindInfo& Info = SimCmiKindOf(Entry.Value);
        Row& R = m_Rows[size_t(Entry.Value)];
        R.Percent = Info.Percent;
        R.Ms = Info.Ms;
    }
    // The new file is read back below like any other, so a first start takes the same path as
    // later ones.
    if (!SimExists(Path)) {
        const std::string Text = DefaultText();
        if (!SimWriteFile(Path, Text.data(), Text.size()))
            throw std::runtime_error(Path + ": cannot be written");
        NotesP->push_back("made " + Path + " with the default schedule");
    }
    TQmfRef<CQmfCfgFile> FileP = SimReadCfgText(Path, MaxFileSize);
    CQmfCfgNode* RootP = FileP->Root();
    if (CQmfCfgValue* ValueP = RootP->FirstValue())
        throw std::runtime_error(SimCfgWhere(Path, ValueP->LineNum()) +
                                 ": the schedule's rows are nodes");
    for (CQmfCfgNode* NodeP = RootP->FirstChild(); NodeP; NodeP = RootP->NextChild()) {
        const CSimCfgNode Node(*NodeP, Path);
        const std::optional<SimCmiKind> Kind = QmfEnumFromName(SimCmiKindNames, NodeP->NameP());
        if (!Kind || !SimCmiKindOf(*Kind).Scheduled())
            Node.Fail(std::string("no scheduled kind '") + NodeP->NameP() + "'");
        // The names allowed depend on the kind: percent and ms for each, plus the values that kind
        // takes.
        Node.CheckNames(SimCmiValueNames(*Kind, {"percent", "ms"}));
        Row& R = m_Rows[size_t(*Kind)];
        // A value left out keeps what the row has: a node with only ms=500 changes the delay and
        // leaves the share at its default.
        R.Percent = Node.Number("percent", 0, 100).value_or(R.Percent);
        R.Ms = Node.Number("ms", 0, MaxMs).value_or(R.Ms);
        R.Values = SimCmiReadValues(*Kind, Node);
    }
}

bool CSimCmiSchedule::Takes(SimCmiKind Kind)
{
    // The n-th message gets it when the running share, rounded up, grows: ceil(n * p / 100).
    const uint64_t Percent = m_Rows[size_t(Kind)].Percent;
    // Counted before use, so N starts at 1 and N - 1 cannot wrap.
    const uint64_t N = ++m_Seen[size_t(Kind)];
    // With 50 percent, messages 1, 2, 3 give running shares of 1, 1, 2, so the first and third get
    // it. With 10 percent it is the 1st, 11th, 21st and so on; 0 percent stays at 0 and 100
    // percent grows each time.
    return (N * Percent + 99) / 100 > ((N - 1) * Percent + 99) / 100;
}
