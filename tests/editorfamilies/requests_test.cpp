// Every family's requests byte for byte, and the refusals that send nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "familyrequests.h"

using namespace mirel::families;

namespace {

// The expected message, spelled field by field.
struct Bytes {
    // The bytes in wire order. Each appender returns the object itself, so an expected message
    // reads as one chain and .v takes the result. Nothing here uses the request builder, so a
    // mistake there cannot repeat itself in the expectation.
    std::vector<uint8_t> v;
    Bytes& U32(uint32_t x)
    {
        // The low byte goes first whatever the host's own order, so 0x11 becomes 11 00 00 00.
        for (int i = 0; i < 4; ++i)
            v.push_back(uint8_t(x >> (8 * i)));
        return *this;
    }
    Bytes& U64(uint64_t x)
    {
        for (int i = 0; i < 8; ++i)
            v.push_back(uint8_t(x >> (8 * i)));
        return *this;
    }
    // The count comes first and the byte second; swapping them still compiles.
    Bytes& Fill(size_t n, uint8_t b)
    {
        v.insert(v.end(), n, b);
        return *this;
    }
    // No NUL is added. A case that expects one writes Fill(1, 0) after the text, while a NUL
    // inside the string is copied like any other character.
    Bytes& Text(const std::string& s)
    {
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    // 16 bytes counting up from first: the GUIDs of the fixture.
    Bytes& Guid(uint8_t first)
    {
        for (uint8_t i = 0; i < 16; ++i)
            v.push_back(uint8_t(first + i));
        return *this;
    }
};

// The two ranges, C0 to CF and A0 to AF, share no byte, so a request with the two GUIDs exchanged
// cannot match.
constexpr uint8_t kConfigGuid = 0xC0, kObjectGuid = 0xA0;

// Fills the GUID through its bytes in memory order, with no regard to its fields. That makes it
// equal to Bytes::Guid for the same first byte, provided the request copies the GUID as it lies in
// memory.
_GUID GuidFrom(uint8_t first)
{
    _GUID g;
    auto* p = reinterpret_cast<uint8_t*>(&g);
    for (uint8_t i = 0; i < 16; ++i)
        p[i] = uint8_t(first + i);
    return g;
}

// The session state that requests are built from. The project, the set and the configuration GUID
// are fixed; only the open object's id varies, because the radio group requests depend on it.
FrameContext Context(uint32_t openObjId = 0x13)
{
    FrameContext c;
    c.projectId = 0x11;
    c.setId = 0x22;
    c.configGuid = GuidFrom(kConfigGuid);
    c.openObjId = openObjId;
    return c;
}

// Header of a group 1 request.
Bytes Header(uint32_t command, uint32_t length, uint64_t param = 0)
{
    Bytes b;
    b.v = {0x05, 0xAA};
    // The group takes the low five bits and the command the rest, low byte first. Command 7 gives
    // 0x00E1 and goes out as E1 00; command 8 gives 0x0101.
    const uint16_t gc = uint16_t(1 | (command << 5));
    b.v.push_back(uint8_t(gc));
    b.v.push_back(uint8_t(gc >> 8));
    // Together with the four bytes above this makes 24 bytes. The length covers only what follows
    // the header, so callers pass the size of the body.
    return b.U32(0).U32(length).U32(0).U64(param);
}
Bytes Open(uint32_t type, uint32_t id, uint32_t mode, uint32_t extra)
{
    // The body is two words, a GUID and four more words: 8 + 16 + 16 = 40 bytes.
    return Header(5, 40).U32(0x11).U32(0x22).Guid(kConfigGuid).U32(type).U32(id).U32(mode).U32(extra);
}
// The address that starts the get, save and commit bodies: two GUIDs and four words, 48 bytes. The
// caller passes the full body length, data included, and appends that data itself, so eight bytes
// of data mean a length of 56.
Bytes Address(uint32_t command, uint32_t length, uint32_t type, uint32_t part, uint32_t value = 0,
              uint32_t last = 0, uint64_t param = 0)
{
    return Header(command, length, param).Guid(kConfigGuid).Guid(kObjectGuid).U32(type).U32(part).U32(value).U32(last);
}
Bytes Get(uint32_t type, uint32_t part, uint32_t value = 0, uint32_t last = 0)
{
    return Address(6, 48, type, part, value, last);
}
// A commit has no data; its step travels in the word that holds the part in other requests.
Bytes Commit(uint32_t type, uint32_t step) { return Address(8, 48, type, step); }

// One row of a table. The args function changes the defaults and may be null when they will do.
// The message is compared only when the request is accepted, so refused rows pass kNone. The
// trailer and the open object's id come last so that most rows can leave them out.
struct Case {
    const char* name;
    Op op;
    std::function<void(RequestArgs&)> args;
    Refusal refusal;
    std::vector<uint8_t> message;  // when accepted
    std::string trailer = {};
    uint32_t openObjId = 0x13;
};

// Blocks of recognisable bytes the records are read from.
const std::vector<uint8_t> kBlock(20000, 0x5A);
// A different byte from kBlock, so that a request taking its second record from the first pointer,
// or in the wrong order, shows up. Both blocks are larger than the largest record read from them,
// 18544 bytes.
const std::vector<uint8_t> kBlock2(20000, 0x6B);
const void* Block() { return kBlock.data(); }
const void* Block2() { return kBlock2.data(); }

// Builds each row's request and compares it with the expected bytes. An accepted request must be
// marked for sending and match in message and trailer; a refused one must leave the output
// untouched.
void RunTable(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestArgs a;
        // The object GUID is set before the row's own function runs, so a row can still replace
        // it.
        a.objectGuid = GuidFrom(kObjectGuid);
        if (c.args)
            c.args(a);
        Request q;
        // A marker that a refused build must leave in place.
        q.message = {0xEE};
        const Refusal r = BuildRequest(RowOf(c.op), Context(c.openObjId), a, &q);
        // A wrong refusal ends this function, so the rows after it are not tried in that run.
        ASSERT_EQ(r, c.refusal);
        if (r != Refusal::None) {
            EXPECT_EQ(q.message, std::vector<uint8_t>{0xEE}) << "a refusal leaves the request as it was";
            continue;
        }
        EXPECT_TRUE(q.send);
        EXPECT_EQ(q.message, c.message);
        EXPECT_EQ(q.trailer, c.trailer);
        // Checks the length in the header against the bytes really present, separately from the
        // expected message. The trailer stands outside this sum.
        EXPECT_EQ(uint64_t(q.header.length) + 24, q.message.size());
    }
}

const std::vector<uint8_t> kNone;

}  // namespace

TEST(FamilyRequests, Workstation)
{
    // Counts and limits are the point of these rows. An arrangement takes 1080 bytes, so three
    // need 3240, and INT32_MAX / 1080 + 1 of them come to 2147483880, just past a signed 32-bit
    // length; that row must be refused before any data is read, since the block holds only 20000
    // bytes. A count of 0 still sends the bare address, while a count without data is refused.
    // Sound message index 18 is the last one accepted, and an extension may have seven characters,
    // as the eighth byte is its NUL.
    RunTable({
        {"open to edit", Op::WSOpenToEdit, [](RequestArgs& a) { a.number = 7; }, Refusal::None, Open(121, 7, 1, 0).v},
        {"open in mode 2", Op::OpenWS, [](RequestArgs& a) { a.mode = 2; }, Refusal::Mode, kNone},
        {"definition", Op::WSGetDef, nullptr, Refusal::None, Get(121, 11).v},
        {"general get", Op::GetWSProperty, [](RequestArgs& a) { a.part = 26; }, Refusal::None, Get(121, 26).v},
        {"one sound message", Op::WSGetOneSoundMessages, [](RequestArgs& a) { a.value = 1; a.last = 18; },
         Refusal::None, Get(121, 28, 1, 18).v},
        {"sound message index 19", Op::WSGetOneSoundMessages, [](RequestArgs& a) { a.value = 1; a.last = 19; },
         Refusal::Selector, kNone},
        {"sound message kind 2", Op::WSGetOneSoundMessages, [](RequestArgs& a) { a.value = 2; }, Refusal::Selector,
         kNone},
        {"three arrangements", Op::WSSaveStateArrange, [](RequestArgs& a) { a.data = Block(); a.n = 3; },
         Refusal::None, Address(7, 48 + 3240, 121, 12, 3).Fill(3240, 0x5A).v},
        {"no arrangements still go out", Op::WSSaveStateArrange, nullptr, Refusal::None, Address(7, 48, 121, 12).v},
        {"arrangements missing", Op::WSSaveStateArrange, [](RequestArgs& a) { a.n = 2; }, Refusal::NullData, kNone},
        {"arrangements past the length field", Op::WSSaveStateArrange,
         [](RequestArgs& a) { a.data = Block(); a.n = INT32_MAX / 1080 + 1; }, Refusal::TooLarge, kNone},
        {"phone controllers", Op::WSSaveAccessiblePhoneControllers, [](RequestArgs& a) { a.data = Block(); a.n = 2; },
         Refusal::None, Address(7, 56, 121, 5, 2).Fill(8, 0x5A).v},
        {"sound in two records", Op::WSSaveSound2, [](RequestArgs& a) { a.data = Block(); a.data2 = Block2(); },
         Refusal::None, Address(7, 48 + 19928, 121, 10, 1).Fill(1384, 0x5A).Fill(18544, 0x6B).v},
        {"sound without messages", Op::WSSaveSound2, [](RequestArgs& a) { a.data = Block(); }, Refusal::NullData,
         kNone},
        {"button pane", Op::WSSaveConButtonPaneStat, [](RequestArgs& a) { a.data = Block(); }, Refusal::None,
         Address(7, 112, 121, 15, 1).Fill(64, 0x5A).v},
        {"button pane missing", Op::WSSaveConButtonPaneStat, nullptr, Refusal::NullData, kNone},
        {"general save of part 9", Op::SaveWSProperty, [](RequestArgs& a) { a.part = 9; }, Refusal::Part, kNone},
        {"general save of part 30", Op::SaveWSProperty, [](RequestArgs& a) { a.part = 30; }, Refusal::Part, kNone},
        {"general save of part 27", Op::SaveWSProperty,
         [](RequestArgs& a) { a.part = 27; a.value = 4; a.data = Block(); a.n = 3; }, Refusal::None,
         Address(7, 51, 121, 27, 4).Fill(3, 0x5A).v},
        {"sound messages", Op::WSSaveSoundMessages, [](RequestArgs& a) { a.value = 2; a.data = Block(); a.n = 5; },
         Refusal::None, Address(7, 53, 121, 27, 2).Fill(5, 0x5A).v},
        {"commit", Op::WSCommiteChanges, nullptr, Refusal::None, Commit(121, 25).v},
        {"file", Op::WSGetFileFromType, [](RequestArgs& a) { a.extension = ".cfg"; }, Refusal::None,
         Header(11, 48).Guid(kConfigGuid).Guid(kObjectGuid).U32(121).U32(23).Text(".cfg").Fill(4, 0).v},
        {"file sent", Op::WSSendFileFromType, [](RequestArgs& a) { a.extension = ".abcdef"; }, Refusal::None,
         Header(12, 48).Guid(kConfigGuid).Guid(kObjectGuid).U32(121).U32(24).Text(".abcdef").Fill(1, 0).v},
        {"extension of 8 characters", Op::WSGetFileFromType, [](RequestArgs& a) { a.extension = ".abcdefg"; },
         Refusal::Extension, kNone},
        {"extension without a dot", Op::WSGetFileFromType, [](RequestArgs& a) { a.extension = "cfg"; },
         Refusal::Extension, kNone},
        {"no extension", Op::WSSendFileFromType, nullptr, Refusal::Extension, kNone},
    });
    // This operation is accepted but has nothing to send, so it cannot go through RunTable, which
    // expects send to be true for each accepted row.
    Request q;
    EXPECT_EQ(BuildRequest(RowOf(Op::WSGetInterfase), Context(), RequestArgs{}, &q), Refusal::None);
    EXPECT_FALSE(q.send) << "the interface get sends nothing";
}

TEST(FamilyRequests, CocAndServer)
{
    // The address, 4100 bytes of property and two words for the text lengths: 48 + 4100 + 8 =
    // 4156. The rows copy it before adding bytes, because the appenders change the object they are
    // called on.
    const Bytes head = Address(7, 4156, 112, 3, 1);
    // The texts travel in the trailer, outside the message and its length, and only their sizes
    // stand in the body. With options, "abc" and "defg" join without a separator into "abcdefg",
    // and the words 3 and 4 are what tells where to divide it. The body then has 48 + 4100 + 68 +
    // 8 = 4224 bytes, with the options left at zero here. Part 3 is refused by both general gets.
    RunTable({
        {"open to view", Op::COCOpenToView, [](RequestArgs& a) { a.number = 4; }, Refusal::None,
         Open(112, 4, 0, 0).v},
        {"legal types", Op::COCGetLegalCtrlTypes, [](RequestArgs& a) { a.value = 7; }, Refusal::None,
         Get(112, 4, 7).v},
        {"general get of part 3", Op::GetCOCProperty, [](RequestArgs& a) { a.part = 3; }, Refusal::Part, kNone},
        {"general get with last word", Op::GetCOCProperty, [](RequestArgs& a) { a.part = 2; a.last = 6; },
         Refusal::None, Get(112, 2, 0, 6).v},
        {"property", Op::COCSaveProperty, [](RequestArgs& a) { a.data = Block(); a.text = "ab"; },
         Refusal::None, Bytes(head).Fill(4100, 0x5A).U32(2).U32(0).v, "ab"},
        {"property and options", Op::COCSavePropertyAndUnitsOptions,
         [](RequestArgs& a) { a.data = Block(); a.text = "abc"; a.text2 = "defg"; }, Refusal::None,
         Address(7, 4224, 112, 3, 1).Fill(4100, 0x5A).Fill(68, 0).U32(3).U32(4).v, "abcdefg"},
        {"property missing", Op::COCSavePropertyAndOptions, nullptr, Refusal::NullData, kNone},
        {"commit", Op::COCCommiteChanges, nullptr, Refusal::None, Commit(112, 7).v},
        {"server open to edit", Op::ServerOpenToEdit, [](RequestArgs& a) { a.number = 2; }, Refusal::None,
         Open(115, 2, 1, 0).v},
        {"server general get of part 3", Op::GetServerProperty, [](RequestArgs& a) { a.part = 3; }, Refusal::Part,
         kNone},
        {"server property", Op::ServerSaveProperty, [](RequestArgs& a) { a.data = Block(); }, Refusal::None,
         Address(7, 540, 115, 3, 1).Fill(492, 0x5A).v},
        {"server commit", Op::ServerCommiteChanges, nullptr, Refusal::None, Commit(115, 6).v},
    });
}

TEST(FamilyRequests, Controller)
{
    // The length must be given, because a string made from the literal alone would end at the
    // first NUL. The seven bytes are two names with their NULs, 3 + 4.
    const std::string names("ab\0cde\0", 7);
    // With its NUL this fills 240 bytes, the longest name a radio group request takes.
    const std::string longName(239, 'x');
    // A name list must hold as many NUL-terminated names as its count says: the seven bytes are
    // two names, so a count of 3 is refused, and so is a size of 6, which loses the last NUL. The
    // count is sent even when no list goes with it. For assigned abonents the literal "a\0b"
    // supplies four bytes because the compiler adds the final NUL; two ids of four bytes and those
    // names give 48 + 8 + 4 = 60. A new group and leaving a group both send 0xFFFFFFFF as the
    // group number.
    RunTable({
        {"open to edit", Op::CtrlOpenToEdit, [](RequestArgs& a) { a.number = 7; a.extra = 3; }, Refusal::None,
         Open(120, 7, 1, 3).v},
        {"tuning", Op::CtrlGetTunes, nullptr, Refusal::None, Get(120, 4).v},
        {"property", Op::CtrlSendProperty, [](RequestArgs& a) { a.data = Block(); }, Refusal::None,
         Address(7, 48 + 2632, 120, 3, 1).Fill(2632, 0x5A).v},
        {"abonent names", Op::CtrlSendAbonentsNamesList,
         [&](RequestArgs& a) { a.word = 2; a.data = names.data(); a.n = 7; }, Refusal::None,
         Address(7, 59, 120, 16, 1).U32(2).Text(names).v},
        {"abonent names miscounted", Op::CtrlSendAbonentsNamesList,
         [&](RequestArgs& a) { a.word = 3; a.data = names.data(); a.n = 7; }, Refusal::NameList, kNone},
        {"abonent names without a final NUL", Op::CtrlSendOperatorsTelOrNumberList,
         [&](RequestArgs& a) { a.word = 2; a.data = names.data(); a.n = 6; }, Refusal::NameList, kNone},
        {"operator list count alone", Op::CtrlSendOperatorsTelOrNumberList, [](RequestArgs& a) { a.word = 4; },
         Refusal::None, Address(7, 52, 120, 21, 1).U32(4).v},
        // A list or data pointer that is null goes as no list: the request
        // leaves the bytes out and keeps the count and the words.
        {"abonent names null with a size", Op::CtrlSendAbonentsNamesList,
         [](RequestArgs& a) { a.word = 2; a.n = 7; }, Refusal::None, Address(7, 52, 120, 16, 1).U32(2).v},
        {"operator list null with a size", Op::CtrlSendOperatorsTelOrNumberList,
         [](RequestArgs& a) { a.word = 3; a.n = 9; }, Refusal::None, Address(7, 52, 120, 21, 1).U32(3).v},
        {"general list null with a size", Op::SaveCtrlList, [](RequestArgs& a) { a.part = 16; a.word = 1; a.n = 4; },
         Refusal::None, Address(7, 52, 120, 16, 1).U32(1).v},
        {"general list", Op::SaveCtrlList,
         [&](RequestArgs& a) { a.part = 21; a.word = 2; a.data = names.data(); a.n = 7; }, Refusal::None,
         Address(7, 59, 120, 21, 1).U32(2).Text(names).v},
        {"general save null with a size", Op::SaveCtrlProperty,
         [](RequestArgs& a) { a.part = 3; a.value = 1; a.n = 2632; }, Refusal::None, Address(7, 48, 120, 3, 1).v},
        {"general save", Op::SaveCtrlProperty,
         [](RequestArgs& a) { a.part = 24; a.value = 1; a.data = Block(); a.n = 244; }, Refusal::None,
         Address(7, 48 + 244, 120, 24, 1).Fill(244, 0x5A).v},
        {"new radio group", Op::CtrlSendInsertToNewRadioGroup, [](RequestArgs& a) { a.text = "grp"; },
         Refusal::None, Address(7, 56, 120, 10, 1).U32(0xFFFFFFFF).Text("grp").Fill(1, 0).v},
        {"new radio group, longest name", Op::CtrlSendInsertToNewRadioGroup,
         [&](RequestArgs& a) { a.text = longName; }, Refusal::None,
         Address(7, 292, 120, 10, 1).U32(0xFFFFFFFF).Text(longName).Fill(1, 0).v},
        {"new radio group, name too long", Op::CtrlSendInsertToNewRadioGroup,
         [&](RequestArgs& a) { a.text = longName + "y"; }, Refusal::TextTooLong, kNone},
        {"new radio group on a phone controller", Op::CtrlSendInsertToNewRadioGroup,
         [](RequestArgs& a) { a.text = "g"; }, Refusal::NotRadioPublic, kNone, {}, 0x14},
        {"into radio group 5", Op::CtrlSendInsertToRadioGroup, [](RequestArgs& a) { a.word = 5; a.text = "g"; },
         Refusal::None, Address(7, 54, 120, 11, 1).U32(5).Text("g").Fill(1, 0).v},
        {"out of the radio group", Op::CtrlSendExcludeFromRadioGroup, nullptr, Refusal::None,
         Address(7, 52, 120, 12, 1).U32(0xFFFFFFFF).v},
        {"assigned abonents", Op::CtrlSendAssingInAbonentsList,
         [](RequestArgs& a) { a.n = 2; a.data = Block(); a.n2 = 4; a.data2 = "a\0b"; }, Refusal::None,
         Address(7, 60, 120, 19, 2, 4).Fill(8, 0x5A).Text(std::string("a\0b\0", 4)).v},
        {"assigned abonents without ids", Op::CtrlSendAssingInAbonentsList,
         [](RequestArgs& a) { a.n = 2; a.n2 = 4; a.data2 = "a\0b"; }, Refusal::None,
         Address(7, 52, 120, 19, 2, 4).Text(std::string("a\0b\0", 4)).v},
        {"assigned abonents miscounted", Op::CtrlSendAssingInAbonentsList,
         [](RequestArgs& a) { a.n = 3; a.data = Block(); a.n2 = 4; a.data2 = "a\0b"; }, Refusal::NameList, kNone},
        {"commit", Op::CtrlCommiteChanges, nullptr, Refusal::None, Commit(120, 22).v},
    });
}

TEST(FamilyRequests, Gateway)
{
    // A typed property is a record of 500 bytes, so its body has 548. The configuration requests
    // add a length word and that many bytes: three bytes of QSIG data make 48 + 500 + 4 + 3 = 555.
    // An empty QSIG configuration is accepted with a length of 0, but DGSendConfig without its
    // second block is refused. In the general property request the part comes from the caller,
    // while the named requests take it from their row.
    RunTable({
        {"open to view", Op::DGOpenToView, [](RequestArgs& a) { a.number = 9; }, Refusal::None, Open(104, 9, 0, 0).v},
        {"folder open to edit", Op::FolderDGOpenToEdit, nullptr, Refusal::None, Open(103, 0, 1, 0).v},
        {"configuration", Op::DGGetConfig, nullptr, Refusal::None, Get(104, 17).v},
        {"SIP property", Op::DGSendSIPProperty, [](RequestArgs& a) { a.data = Block(); }, Refusal::None,
         Address(7, 548, 104, 15).Fill(500, 0x5A).v},
        {"property missing", Op::DGSendTCPProperty, nullptr, Refusal::NullData, kNone},
        {"general save", Op::SaveDGProperty, [](RequestArgs& a) { a.part = 18; a.value = 1; a.data = Block(); a.n = 6; },
         Refusal::None, Address(7, 54, 104, 18, 1).Fill(6, 0x5A).v},
        {"general save null with a size", Op::SaveDGProperty, [](RequestArgs& a) { a.part = 18; a.value = 1; a.n = 600; },
         Refusal::None, Address(7, 48, 104, 18, 1).v},
        {"general property", Op::DGSendProperty, [](RequestArgs& a) { a.data = Block(); a.part = 16; },
         Refusal::None, Address(7, 548, 104, 16).Fill(500, 0x5A).v},
        {"QSIG configuration", Op::DGSendQSIGConfig,
         [](RequestArgs& a) { a.data = Block(); a.data2 = Block2(); a.n2 = 3; }, Refusal::None,
         Address(7, 555, 104, 10, 1).Fill(500, 0x5A).U32(3).Fill(3, 0x6B).v},
        {"empty QSIG configuration", Op::DGSendQSIGConfig, [](RequestArgs& a) { a.data = Block(); },
         Refusal::None, Address(7, 552, 104, 10, 1).Fill(500, 0x5A).U32(0).v},
        {"configuration without data", Op::DGSendConfig, [](RequestArgs& a) { a.data = Block(); },
         Refusal::NullData, kNone},
        {"numbering plan", Op::DGSendNumPlan, [](RequestArgs& a) { a.data = Block(); a.data2 = Block2(); a.n2 = 1; },
         Refusal::None, Address(7, 553, 104, 20, 1).Fill(500, 0x5A).U32(1).Fill(1, 0x6B).v},
        {"commit", Op::DGCommiteChanges, nullptr, Refusal::None, Commit(104, 14).v},
    });
}

TEST(FamilyRequests, DirectoriesPhoneLibrariesAndGroups)
{
    // A text's length word counts its NUL, so "abc" is sent as 4. Group records take 500 bytes,
    // their members 664 and the members of a single group 660. FolderGroupSendAll keeps both
    // counts in the address even when it leaves records out: members without group records are not
    // sent, and a member count without data stays as given. Null data with a size is treated
    // differently by two similar requests: GroupAbonentSendData sends the bare address,
    // PhoneLibSendData refuses. The request id goes into the header's param, not into the body.
    RunTable({
        {"directory folder to edit", Op::FolderDirectoryOpenToEdit, nullptr, Refusal::None, Open(99, 0, 1, 0).v},
        {"all directories", Op::FDirGetAllDirectory, nullptr, Refusal::None, Get(99, 2).v},
        {"phone library property", Op::PhoneLibSendProperty, [](RequestArgs& a) { a.text = "abc"; },
         Refusal::None, Address(7, 56, 118, 3).U32(4).Text("abc").Fill(1, 0).v},
        {"one phone added", Op::PhoneLibAddOnePhone, [](RequestArgs& a) { a.data = Block(); }, Refusal::None,
         Address(7, 688, 118, 6).Fill(640, 0x5A).v},
        {"phone missing", Op::PhoneLibChangeOnePhone, nullptr, Refusal::NullData, kNone},
        {"one phone deleted", Op::PhoneLibDeleteOnePhone, [](RequestArgs& a) { a.value = 9; }, Refusal::None,
         Address(7, 48, 118, 8, 9).v},
        {"two phones deleted", Op::PhoneLibDeletePhones, [](RequestArgs& a) { a.data = Block(); a.n = 2; },
         Refusal::None, Address(7, 48 + 1280, 118, 9, 2).Fill(1280, 0x5A).v},
        {"general data", Op::PhoneLibSendData,
         [](RequestArgs& a) { a.part = 4; a.value = 1; a.last = 2; a.data = Block(); a.n = 3; }, Refusal::None,
         Address(7, 51, 118, 4, 1, 2).Fill(3, 0x5A).v},
        {"phone library commit", Op::PhoneLibCommiteChanges, nullptr, Refusal::None, Commit(118, 12).v},
        {"all groups", Op::FolderGroupGetAll, [](RequestArgs& a) { a.requestId = 0x123456789; }, Refusal::None,
         Address(6, 48, 108, 2, 0, 0, 0x123456789).v},
        {"groups and members", Op::FolderGroupSendAll,
         [](RequestArgs& a) { a.data = Block(); a.n = 2; a.data2 = Block2(); a.n2 = 1; a.requestId = 5; },
         Refusal::None, Address(7, 48 + 1000 + 664, 108, 2, 2, 1, 5).Fill(1000, 0x5A).Fill(664, 0x6B).v},
        {"groups alone", Op::FolderGroupSendAll, [](RequestArgs& a) { a.data = Block(); a.n = 3; }, Refusal::None,
         Address(7, 48 + 1500, 108, 2, 3).Fill(1500, 0x5A).v},
        {"members counted but missing: the groups go, the count stays", Op::FolderGroupSendAll,
         [](RequestArgs& a) { a.data = Block(); a.n = 3; a.n2 = 2; }, Refusal::None,
         Address(7, 48 + 1500, 108, 2, 3, 2).Fill(1500, 0x5A).v},
        {"members without groups stay behind", Op::FolderGroupSendAll,
         [](RequestArgs& a) { a.n = 3; a.data2 = Block2(); a.n2 = 1; }, Refusal::None,
         Address(7, 48, 108, 2, 3, 1).v},
        {"group folder commit", Op::FolderGroupCommiteChanges, nullptr, Refusal::None, Commit(108, 6).v},
        {"group to view", Op::GroupAbonentOpenToView, [](RequestArgs& a) { a.number = 0x18; }, Refusal::None,
         Open(122, 0x18, 0, 0).v},
        {"members", Op::GroupAbonentGetListMember, nullptr, Refusal::None, Get(122, 3).v},
        {"group property", Op::GroupAbonentSendProperty, [](RequestArgs& a) { a.text = "g"; }, Refusal::None,
         Address(7, 54, 122, 2).U32(2).Text("g").Fill(1, 0).v},
        {"group property of 240 bytes", Op::GroupAbonentSendProperty,
         [](RequestArgs& a) { static const std::string t(240, 'x'); a.text = t; }, Refusal::TextTooLong, kNone},
        {"group data", Op::GroupAbonentSendData,
         [](RequestArgs& a) { a.part = 3; a.value = 2; a.last = 1; a.data = Block(); a.n = 5; }, Refusal::None,
         Address(7, 53, 122, 3, 2, 1).Fill(5, 0x5A).v},
        {"group data null with a size", Op::GroupAbonentSendData,
         [](RequestArgs& a) { a.part = 3; a.value = 2; a.n = 1320; }, Refusal::None, Address(7, 48, 122, 3, 2).v},
        {"phone library data null with a size is refused", Op::PhoneLibSendData,
         [](RequestArgs& a) { a.part = 4; a.n = 3; }, Refusal::NullData, kNone},
        {"two members", Op::GroupAbonentSendArrMember, [](RequestArgs& a) { a.data = Block(); a.n = 2; },
         Refusal::None, Address(7, 48 + 1320, 122, 3, 2).Fill(1320, 0x5A).v},
        {"members past the length field", Op::GroupAbonentSendArrMember,
         [](RequestArgs& a) { a.data = Block(); a.n = 0xFFFFFFFF; }, Refusal::TooLarge, kNone},
        {"group commit", Op::GroupAbonentCommiteChanges, nullptr, Refusal::None, Commit(122, 9).v},
    });
}

// The object protocol's general forms, for any object type.
TEST(FamilyRequests, GeneralForms)
{
    // Here the object type comes from the caller and not from the row. Given the same type and
    // part, the bytes equal those of the named request: type 115 with part 3 and 492 bytes is the
    // server property again, and type 104 with part 14 is the gateway commit. The limits hold too,
    // so mode 2 is refused. A null pointer with a size saves nothing but the address.
    RunTable({
        {"open", Op::OpenObject, [](RequestArgs& a) { a.objType = 120; a.number = 7; a.mode = 1; a.extra = 3; },
         Refusal::None, Open(120, 7, 1, 3).v},
        {"open in mode 2", Op::OpenObject, [](RequestArgs& a) { a.objType = 120; a.mode = 2; }, Refusal::Mode, kNone},
        {"get", Op::GetObjectProperty,
         [](RequestArgs& a) { a.objType = 99; a.part = 2; a.value = 5; a.last = 6; }, Refusal::None,
         Get(99, 2, 5, 6).v},
        {"save", Op::SaveObjectProperty,
         [](RequestArgs& a) { a.objType = 115; a.part = 3; a.value = 1; a.data = Block(); a.n = 492; },
         Refusal::None, Address(7, 540, 115, 3, 1).Fill(492, 0x5A).v},
        {"save null with a size", Op::SaveObjectProperty,
         [](RequestArgs& a) { a.objType = 115; a.part = 3; a.value = 1; a.n = 492; }, Refusal::None,
         Address(7, 48, 115, 3, 1).v},
        {"commit", Op::ObjectCommiteChanges, [](RequestArgs& a) { a.objType = 104; a.part = 14; }, Refusal::None,
         Commit(104, 14).v},
        {"file", Op::GetObjectFile, [](RequestArgs& a) { a.objType = 121; a.part = 23; a.extension = ".ini"; },
         Refusal::None, Header(11, 48).Guid(kConfigGuid).Guid(kObjectGuid).U32(121).U32(23).Text(".ini").Fill(4, 0).v},
        {"file sent", Op::SendObjectFile, [](RequestArgs& a) { a.objType = 121; a.part = 24; a.extension = ".x"; },
         Refusal::None, Header(12, 48).Guid(kConfigGuid).Guid(kObjectGuid).U32(121).U32(24).Text(".x").Fill(6, 0).v},
    });
}

// The extension fills the address's last eight bytes, NUL included, or the
// request is refused: the server makes a file name of it.
TEST(FamilyRequests, ExtensionsKeepToTheirEightBytes)
{
    // The refused rows cover the length, the missing dot, the empty and the null text, both kinds
    // of slash, and two dots in a row at either end. A plain ".cfg" passes.
    struct Ext {
        const char* ext;
        bool ok;
    } cases[] = {{".cfg", true}, {".abcdef", true}, {".abcdefg", false}, {"cfg", false}, {"", false},
                 {nullptr, false}, {"./x", false}, {".a\\b", false}, {"..x", false}, {".a..", false}};
    for (const Ext& e : cases) {
        SCOPED_TRACE(e.ext ? e.ext : "null");
        std::vector<Case> table;
        std::vector<uint8_t> message;
        // The string is built only for accepted rows, since one of the refused rows holds a null
        // pointer and std::string must not be made from that.
        if (e.ok) {
            const std::string text(e.ext);
            // Padding always brings the field to eight bytes: ".cfg" gets four zeros, ".abcdef"
            // only one.
            message = Header(11, 48).Guid(kConfigGuid).Guid(kObjectGuid).U32(121).U32(23).Text(text).Fill(8 - text.size(), 0).v;
        }
        // The function keeps a reference to e, which works because the table is run before this
        // pass of the loop ends. A refused row carries an empty message that is never compared.
        table.push_back({"extension", Op::WSGetFileFromType, [&](RequestArgs& a) { a.extension = e.ext; },
                         e.ok ? Refusal::None : Refusal::Extension, message});
        RunTable(table);
    }
}

// A typed record of another size than its row's is refused, never sent cut
// or overrun.
TEST(FamilyRequests, RecordsOfAnotherSizeAreRefused)
{
    // Both records are zeroed, so the accepted definition is expected as 700 zero bytes after the
    // address.
    const _WS_DEFEX_UTF8 def{};
    const _CTRL_TUNE_UTF8 tune{};
    // The calls pass typed pointers without naming a size. A tuning record in place of a
    // definition must give Shape, and so must a definition as the second record of WSSaveSound2,
    // where the row expects 18544 bytes: both records are checked, not just the first.
    RunTable({
        {"definition", Op::WSSaveDef, [&](RequestArgs& a) { a.Records(&def); }, Refusal::None,
         Address(7, 48 + 700, 121, 11, 1).Fill(700, 0).v},
        {"tuning for a definition", Op::WSSaveDef, [&](RequestArgs& a) { a.Records(&tune); }, Refusal::Shape, kNone},
        {"second record of another size", Op::WSSaveSound2,
         [&](RequestArgs& a) { a.Bytes(Block(), 1).SecondRecords(&def); }, Refusal::Shape, kNone},
    });
}

// Every operation has its name and a command of the object protocol.
TEST(FamilyRequests, EveryRow)
{
    // Covers the rows up to Op::Count, so a new operation is checked without being added here.
    for (size_t i = 0; i < static_cast<size_t>(Op::Count); ++i) {
        const RequestRow& r = kRequestRows[i];
        ASSERT_NE(r.name, nullptr);
        EXPECT_STRNE(r.name, "");
        // Rows without a body are excused from the command checks below, but they still need a
        // name.
        if (r.body == Body::None)
            continue;
        EXPECT_TRUE(r.command == 5 || r.command == 6 || r.command == 7 || r.command == 8 || r.command == 11 ||
                    r.command == 12)
            << r.name;
        // The equality works in both directions: command 5 must have the open body, and no other
        // command may use it.
        EXPECT_EQ(r.command == 5, r.body == Body::Open) << r.name;
    }
    // Ties one operation to its own row by name, which would fail if the table and the enumeration
    // fell out of step before that point.
    EXPECT_STREQ(RowOf(Op::WSSaveSound2).name, "WSSaveSound2");
}
