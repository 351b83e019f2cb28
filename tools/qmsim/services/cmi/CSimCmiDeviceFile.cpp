// The device file: its example, and reading and checking every entry.
#include "qmsim/services/cmi/CSimCmiDeviceFile.h"

#include "qmsim/SimFiles.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace {

// Gives the form in which aliases are both stored and looked up, so "Alice" finds "alice". The
// cast to unsigned char is needed because tolower is undefined for the negative values a plain
// char can have.
std::string Lower(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out)
        C = char(std::tolower(static_cast<unsigned char>(C)));
    return Out;
}

// The strings Name[1], Name[2], ... of the node, each of at most MaxLen bytes.
std::vector<std::string> List(const CSimCfgNode& Node, const char* NameP, size_t MaxLen)
{
    std::vector<std::string> Out;
    for (const uint32_t Ndx : Node.Indexes(NameP)) {
        // The next index has to be one more than the strings read so far. If [1] is followed by
        // [3], one string has been read, 2 is expected and [3] is refused.
        if (Ndx != Out.size() + 1)
            Node.Fail(Node.At(NameP, Ndx), std::string(NameP) + "[" + std::to_string(Ndx) +
                                               "]: the list counts from 1 without gaps");
        // The value can be dereferenced because the index came from the node's own list of indexes
        // for this name.
        Out.push_back(*Node.Text(NameP, MaxLen, Ndx));
    }
    if (Out.size() > CSimCmiDeviceFile::MaxList)
        Node.Fail(std::string("at most ") + std::to_string(CSimCmiDeviceFile::MaxList) + " " +
                  NameP);
    return Out;
}

} // namespace

// The constructor writes this text and at once reads it back through the same checks, so it has to
// satisfy them: unique addresses and aliases, lists without gaps, and members that are devices.
// Its leading notes repeat the limits checked below and have to change with them.
const char* CSimCmiDeviceFile::DefaultText()
{
    return R"(# The simulator's device table: every address messaging reaches, and how it answers.
# Nodes: device (a paging device, for messages to a device), service (an interface service
# address, for IS messages) and group (member devices, for group messages). Each has a
# u32 address (not 0, once in the file), and may have aliases (string alias[1], alias[2], ...;
# the first is the address's own), string first and last (16 bytes each) and u32 flags (the
# alias flags). A device may also have:
#   string type          "twoway" (the default: it answers) or "pager" (it only receives)
#   bool enabled         false: messages to it are refused with DeviceNotEnabled
#   u32 sif              the service interface its own messages go to
#   double latitude, longitude, elevation; u32 locationerror, elevationerror: what WRU answers
#   node servicelevel    { u32 level; u32 zone; u32 spid; u32 region; u32 state; }
#   string mcr[N]        its multiple-choice answers (15 bytes each)
#   string canned[N]     its canned messages (251 bytes), string cannedaddr[N] their addresses
#   string reply         the text of its long responses and messages
# A group has u32 member[1], member[2], ...: devices of this file.
file devices;
version 1;
license 0;
dataversion 0;
minreadgroup 0;
minwritegroup 0;
{
    node device[1]
    {
        u32 address=1001;
        string alias[1]="alice";
        string alias[2]="a.archer";
        string first="Alice";
        string last="Archer";
        u32 sif=100;
        double latitude=51.5072;
        double longitude=-0.1276;
        double elevation=35;
        u32 locationerror=10;
        u32 elevationerror=5;
        node servicelevel { u32 level=1; u32 zone=3; u32 spid=7; u32 region=44; u32 state=1; }
        string mcr[1]="Accept";
        string mcr[2]="Decline";
        string canned[1]="On my way";
        string canned[2]="Call me back";
        string cannedaddr[1]="Dispatch";
        string reply="Received, on my way";
    }
    node device[2]
    {
        u32 address=1002;
        string alias[1]="bob";
        string first="Bob";
        string last="Baker";
        u32 sif=100;
        double latitude=48.8566;
        double longitude=2.3522;
        u32 locationerror=25;
        string mcr[1]="Yes";
        string mcr[2]="No";
        string mcr[3]="Later";
        string canned[1]="Busy";
        string reply="Will do";
    }
    node device[3]
    {
        u32 address=1003;
        string alias[1]="carol";
        string first="Carol";
        string last="Cole";
        string type="pager";
    }
    node device[4]
    {
        u32 address=1004;
        string alias[1]="dave";
        string first="Dave";
        string last="Dunn";
        bool enabled=false;
    }
    node service[1]
    {
        u32 address=2001;
        string alias[1]="mail";
        string first="Mail";
        string last="Gateway";
    }
    node group[1]
    {
        u32 address=5001;
        string alias[1]="oncall";
        string first="On call";
        u32 member[1]=1001;
        u32 member[2]=1002;
        u32 member[3]=1003;
    }
}
)";
}

// Builds the table in one pass over the file and a second one over the group members. An exception
// at any step leaves the constructor, so no partly checked table can be used.
CSimCmiDeviceFile::CSimCmiDeviceFile(const std::string& Path, std::vector<std::string>* NotesP)
{
    // Just a path with nothing at it gets the example. A file that is there but faulty is
    // reported, not replaced, and a link that points nowhere counts as there.
    if (!SimExists(Path)) {
        const char* TextP = DefaultText();
        if (!SimWriteFile(Path, TextP, std::strlen(TextP)))
            throw std::runtime_error(Path + ": cannot be written");
        NotesP->push_back("made " + Path + " with an example device table");
    }
    TQmfRef<CQmfCfgFile> FileP = SimReadCfgText(Path, MaxFileSize);
    CQmfCfgNode* RootP = FileP->Root();
    const CSimCfgNode Root(*RootP, Path);
    std::vector<const char*> Kinds;
    for (const auto& Kind : SimCmiEntryKindNames)
        Kinds.push_back(Kind.NameP);
    // The root may hold no values of its own, just nodes named after an entry kind. The lookup of
    // the kind below relies on this when it dereferences its result.
    Root.CheckNames({}, Kinds);
    std::vector<CQmfCfgNode*> Nodes;
    // The nodes are gathered first, so that entries are read outside the walk over the root:
    // NextChild takes no position from the caller.
    for (CQmfCfgNode* NodeP = RootP->FirstChild(); NodeP; NodeP = RootP->NextChild())
        Nodes.push_back(NodeP);
    for (CQmfCfgNode* NodeP : Nodes) {
        const CSimCfgNode Node(*NodeP, Path);
        Add(Node, Read(Node, *QmfEnumFromName(SimCmiEntryKindNames, NodeP->NameP())));
    }
    // Done once every entry is in the table, so a group may stand in the file before the devices
    // it lists.
    CheckMembers(*RootP, Path);
}

SimCmiEntry CSimCmiDeviceFile::Read(const CSimCfgNode& Node, SimCmiEntryKind Kind) const
{
    // The names allowed depend on the kind, so a misspelt or misplaced setting is reported instead
    // of being ignored. A field added to the reading below has to be added here too.
    switch (Kind) {
    case SimCmiEntryKind::Device:
        Node.CheckNames({"address", "alias", "first", "last", "flags", "type", "enabled", "sif",
                         "latitude", "longitude", "elevation", "locationerror", "elevationerror",
                         "mcr", "canned", "cannedaddr", "reply"},
                        {"servicelevel"});
        break;
    case SimCmiEntryKind::Group:
        Node.CheckNames({"address", "alias", "first", "last", "flags", "member"});
        break;
    // A service has the common fields and nothing more.
    default:
        Node.CheckNames({"address", "alias", "first", "last", "flags"});
        break;
    }
    SimCmiEntry Entry;
    Entry.Kind = Kind;
    // The minimum of 1 refuses address 0.
    Entry.Address = Node.Needed("address", QmfEnumName(SimCmiEntryKindNames, Kind), 1);
    Entry.Aliases = List(Node, "alias", MaxAlias);
    for (const std::string& Alias : Entry.Aliases)
        if (Alias.empty()) Node.Fail(Node.At("alias"), "an alias is not empty");
    Entry.FirstName = Node.Text("first", MaxName).value_or("");
    Entry.LastName = Node.Text("last", MaxName).value_or("");
    Entry.Flags = Node.Number("flags").value_or(0);
    // Called after the address is set, because the service level copies it from Entry.
    if (Kind == SimCmiEntryKind::Device) ReadDevice(Node, Entry);
    // Runs for every kind, but finds indexes for groups alone, since the name check above admits
    // "member" for no other kind. Whether a member exists is left to CheckMembers.
    for (const uint32_t Ndx : Node.Indexes("member")) {
        if (Ndx != Entry.Members.size() + 1)
            Node.Fail(Node.At("member", Ndx),
                      "member[" + std::to_string(Ndx) + "]: the list counts from 1 without gaps");
        Entry.Members.push_back(*Node.Number("member", 1, UINT32_MAX, Ndx));
    }
    if (Entry.Members.size() > MaxMembers)
        Node.Fail("a group has at most " + std::to_string(MaxMembers) + " members");
    return Entry;
}

void CSimCmiDeviceFile::ReadDevice(const CSimCfgNode& Node, SimCmiEntry& Entry)
{
    // A device without a type is two-way. The comparison ignores case, so "Pager" is accepted.
    const std::string Type = Node.Text("type").value_or("twoway");
    if (strcasecmp(Type.c_str(), "twoway") != 0 && strcasecmp(Type.c_str(), "pager") != 0)
        Node.Fail(Node.At("type"), "type is \"twoway\" or \"pager\"");
    // With other words refused above, not being "twoway" means being a pager.
    Entry.TwoWay = strcasecmp(Type.c_str(), "twoway") == 0;
    Entry.Enabled = Node.Flag("enabled").value_or(true);
    // The range is checked before the value is narrowed: 65536 is refused, where the cast alone
    // would turn it into 0.
    Entry.Sif = uint16_t(Node.Number("sif", 0, 0xFFFF).value_or(0));
    const std::optional<double> Latitude = Node.Double("latitude");
    const std::optional<double> Longitude = Node.Double("longitude");
    // One coordinate without the other is refused. With neither, the entry gets no location, even
    // if an elevation or an error is given.
    if (Latitude.has_value() != Longitude.has_value())
        Node.Fail("a location has both latitude and longitude");
    if (Latitude) {
        // Longitude can be dereferenced because the check above ties it to latitude. The limits
        // themselves are allowed, so 90 and -180 pass.
        if (*Latitude < -90 || *Latitude > 90 || *Longitude < -180 || *Longitude > 180)
            Node.Fail(Node.At("latitude"), "latitude is -90 to 90, longitude -180 to 180");
        Entry.Location = CmiLocation{*Latitude, *Longitude, Node.Double("elevation").value_or(0),
                                     Node.Number("locationerror").value_or(0),
                                     Node.Number("elevationerror").value_or(0)};
    }
    // The node is optional. Its wrapper gets the same path, so that errors inside it name the same
    // file; values left out are 0.
    if (CQmfCfgNode* LevelP = Node.Node().GetChild("servicelevel")) {
        const CSimCfgNode Level(*LevelP, Node.Path());
        Level.CheckNames({"level", "zone", "spid", "region", "state"});
        Entry.ServiceLevel = CmiServiceLevel{Entry.Address,
                                             uint8_t(Level.Number("level", 0, 0xFF).value_or(0)),
                                             uint16_t(Level.Number("zone", 0, 0xFFFF).value_or(0)),
                                             uint16_t(Level.Number("spid", 0, 0xFFFF).value_or(0)),
                                             Level.Number("region").value_or(0),
                                             uint8_t(Level.Number("state", 0, 0xFF).value_or(0)),
                                             0};
    }
    // The sizes include the terminator, so a text may have one byte less: the 15 bytes named in
    // the example file fill a field of 16.
    Entry.Mcrs = List(Node, "mcr", CmiMCRInfo::TextSize - 1);
    Entry.Canned = List(Node, "canned", CmiCannedMsgInfo::MsgTextSize - 1);
    Entry.CannedAddrs = List(Node, "cannedaddr", CmiCannedMsgInfo::AddrTextSize - 1);
    Entry.Reply = Node.Text("reply", MaxReply).value_or("");
}

void CSimCmiDeviceFile::Add(const CSimCfgNode& Node, SimCmiEntry Entry)
{
    // Addresses are unique across the whole file, not per kind: a group cannot reuse the address
    // of a device.
    if (m_Entries.count(Entry.Address))
        Node.Fail(Node.At("address"),
                  "address " + std::to_string(Entry.Address) + " is in the file already");
    // emplace checks and inserts in one step. It also catches an entry that repeats its own alias,
    // such as "bob" and "Bob", as both are stored in lower case.
    for (const std::string& Alias : Entry.Aliases)
        if (!m_Aliases.emplace(Lower(Alias), Entry.Address).second)
            Node.Fail(Node.At("alias"), "alias '" + Alias + "' is in the file already");
    // Copied first, so that the key does not refer into the entry that is being moved from.
    const uint32_t Address = Entry.Address;
    m_Entries.emplace(Address, std::move(Entry));
}

void CSimCmiDeviceFile::CheckMembers(CQmfCfgNode& Root, const std::string& Path) const
{
    for (CQmfCfgNode* NodeP = Root.FirstChild(); NodeP; NodeP = Root.NextChild()) {
        const CSimCfgNode Node(*NodeP, Path);
        // Nodes that are not groups have no "member" and are passed over here.
        for (const uint32_t Ndx : Node.Indexes("member")) {
            const uint32_t Member = *Node.Number("member", 0, UINT32_MAX, Ndx);
            // Being in the table is not enough: a group that lists a service, such as 2001 in the
            // example, or another group is refused. Groups are therefore never nested.
            const auto It = m_Entries.find(Member);
            if (It == m_Entries.end() || It->second.Kind != SimCmiEntryKind::Device)
                Node.Fail(Node.At("member", Ndx),
                          "member " + std::to_string(Member) + " is no device of the file");
        }
    }
}

// Returns a copy, so what the caller changes does not reach the table; an unknown address gives an
// empty result.
std::optional<SimCmiEntry> CSimCmiDeviceFile::Find(uint32_t Address) const
{
    const auto It = m_Entries.find(Address);
    return It == m_Entries.end() ? std::nullopt : std::optional<SimCmiEntry>(It->second);
}

std::optional<SimCmiEntry> CSimCmiDeviceFile::FindAlias(std::string_view Alias) const
{
    // Lowered just as Add stores it; without that, an alias written with capitals would not be
    // found. The map gives the address, and Find then gives the entry.
    const auto It = m_Aliases.find(Lower(Alias));
    return It == m_Aliases.end() ? std::nullopt : Find(It->second);
}
