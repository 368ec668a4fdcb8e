// Node records as the node classes read and write them, the field readers
// and the hex codec.
#include "dirnavigatornodes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Checks how node classes turn a bracketed record into an id and hex texts, and how they write it
// back. Table cases feed one record each to a project node and compare the rewritten record; later
// tests probe the longest accepted fields of several classes, the controller's slot, and then the
// readers and the hex codec called directly. A record that misses a needed field fails as a whole:
// the id becomes kFail and the texts are empty, whatever was read before that point.
constexpr unsigned kFail = kNodeFailureMark;

// The texts are the hex digits as they stand in the record, not decoded, so a case can expect
// something that is no valid hex, such as a line feed between two digits.
struct RecordCase {
    const char* name;
    std::string record;
    unsigned id;
    std::string descHex, descExHex, guidHex;
};

// gtest finds this by argument-dependent lookup, so a failed case is reported by its name instead
// of a dump of the struct's bytes.
void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

// A project node (object bounds) for each case.
class ProjectRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ProjectRecord, Reads)
{
    const RecordCase& c = GetParam();
    const ProgectHolder node(c.record);
    EXPECT_EQ(node.GetNodeId(), c.id);
    // Comparing the rewritten record covers all three texts in one string. With false the writer
    // leaves out the fifth field, so the kFail given for it does not show; a failed read must
    // equal "[4294967295][][][]".
    const NodeRecordFields expected{c.id, c.descHex, c.descExHex, c.guidHex, kFail};
    EXPECT_EQ(node.GetNodeKeyDataAsString(), WriteNodeRecord(expected, false));
}

// In "[5[41]..." the number stops at the second bracket and uses it up, so the text search goes on
// behind it and the first text found is 42. "[-4294967295]" is negated modulo 2^32 and gives 1.
// NulEndsRecord passes the length 16 because the string would otherwise stop at the NUL and the
// bytes behind it would not reach the node.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectRecord,
    ::testing::Values(
        RecordCase{"NineBlanksThenId", "[         5][41][42][43]", 5, "41", "42", "43"},
        RecordCase{"BareId", "[7][41][42][43]", 7, "41", "42", "43"},
        RecordCase{"EmptyTexts", "[3][][][]", 3, "", "", ""},
        RecordCase{"MissingGuidField", "[1][41][42]", kFail, "", "", ""},
        RecordCase{"LineFeedBeforeBracketFails", "[1][41]\n[42][43]", kFail, "", "", ""},
        RecordCase{"LineFeedInsideTextKept", "[1][4\n1][42][43]", 1, "4\n1", "42", "43"},
        RecordCase{"IdOfLetters", "[ab][41][42][43]", kFail, "", "", ""},
        RecordCase{"IdTrailingCharsIgnored", "[12xy][41][42][43]", 12, "41", "42", "43"},
        RecordCase{"MinusOneWraps", "[-1][41][42][43]", 4294967295u, "41", "42", "43"},
        RecordCase{"NegativeWraps", "[-4294967295][][][]", 1, "", "", ""},
        RecordCase{"PlusSign", "[+8][][][]", 8, "", "", ""},
        RecordCase{"SignWithoutDigits", "[- 5][][][]", kFail, "", "", ""},
        RecordCase{"OverflowSaturates", "[4294967296][][][]", 4294967295u, "", "", ""},
        RecordCase{"HugeOverflowSaturates", "[-99999999999999999999999][][][]", 4294967295u, "", "", ""},
        RecordCase{"LeadingTabAndNewlineSkipped", "[\t\n 9][][][]", 9, "", "", ""},
        RecordCase{"TextBeforeBracketsIgnored", "xx[4]yy[41]zz[42]..[43]tail", 4, "41", "42", "43"},
        RecordCase{"IdEndingAtBracketConsumesIt", "[5[41][42][43][44]", 5, "42", "43", "44"},
        RecordCase{"ParenthesisEndsText", "[5][4(1][42][43]", 5, "4", "42", "43"},
        RecordCase{"FifthFieldIgnored", "[5][41][42][43][99]", 5, "41", "42", "43"},
        RecordCase{"NulEndsRecord", std::string("[5][41][42]\0[43]", 16), kFail, "", "", ""},
        RecordCase{"Empty", "", kFail, "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds "[1][<desc>][][]" whose description field closes at position close.
std::string RecordWithDescClosingAt(size_t close)
{
    // "[1][" is 4 characters; the description runs from 4 to close.
    return "[1][" + std::string(close - 4, 'A') + "][][]";
}

// close is an index and must be at least 8, or the unsigned difference wraps to a huge count. For
// 255 it makes 247 letters, at indices 8 to 254.
std::string RecordWithGuidClosingAt(size_t close)
{
    // "[1][][][" is 8 characters.
    return "[1][][][" + std::string(close - 8, 'B') + "]";
}

TEST(NodeRecord, FieldBoundsDependOnTheClass)
{
    // With the description closing at c, the record ends at c + 4.
    // Object bounds: the description must close below 226.
    EXPECT_EQ(ProgectHolder(RecordWithDescClosingAt(225)).GetNodeId(), 1u);
    EXPECT_EQ(ProgectHolder(RecordWithDescClosingAt(226)).GetNodeId(), kFail);
    // Folder bounds: every field below 256.
    EXPECT_EQ(WSFolderHolder(RecordWithDescClosingAt(226)).GetNodeId(), 1u);
    EXPECT_EQ(WSFolderHolder(RecordWithDescClosingAt(251)).GetNodeId(), 1u);
    // The description alone would fit, but the GUID field then closes at 252 + 4 = 256, which is
    // no longer below the bound; with 251 it closes at 255.
    EXPECT_EQ(WSFolderHolder(RecordWithDescClosingAt(252)).GetNodeId(), kFail);
    // The GUID text: 256 for the root, 678 for objects.
    EXPECT_EQ(RootHolder(RecordWithGuidClosingAt(255)).GetNodeId(), 1u);
    EXPECT_EQ(RootHolder(RecordWithGuidClosingAt(256)).GetNodeId(), kFail);
    EXPECT_EQ(ConfigHolder(RecordWithGuidClosingAt(677)).GetNodeId(), 1u);
    EXPECT_EQ(ConfigHolder(RecordWithGuidClosingAt(678)).GetNodeId(), kFail);
    // The sub-workstation folder reads like an object, the sub-workstation
    // like a folder.
    EXPECT_EQ(SubWSFolderHolder(RecordWithDescClosingAt(226)).GetNodeId(), kFail);
    EXPECT_EQ(SubWSFolderHolder(RecordWithGuidClosingAt(677)).GetNodeId(), 1u);
    EXPECT_EQ(SubWSHolder(RecordWithDescClosingAt(251)).GetNodeId(), 1u);
    EXPECT_EQ(SubWSHolder(RecordWithGuidClosingAt(256)).GetNodeId(), kFail);
    // The controller's slot must be found below 742.
    const std::string head = "[1][][][]";
    // head is 10 characters long, so 731 blanks put the slot's opening bracket at index 741; the
    // extra blank in the next check puts it at the bound.
    EXPECT_EQ(ControllerHolder(head + std::string(741 - head.size(), ' ') + "[2]").GetSlot(), 2u);
    EXPECT_EQ(ControllerHolder(head + std::string(742 - head.size(), ' ') + "[2]").GetSlot(), kFail);
}

TEST(NodeRecord, NumberMustEndWithin255Characters)
{
    // The value starts at 1; its bracket may stand at 1 + 254 at most.
    unsigned next = 0, value = 0;
    // 253 blanks and the digit take indices 1 to 254, so the closing bracket is at 255 and next
    // becomes 256, just behind it. One more blank in the second call moves the bracket out of
    // reach.
    EXPECT_TRUE(ProcGetParamInt2(("[" + std::string(253, ' ') + "5]").c_str(), 256, "[", 0, &next, &value));
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(next, 256u);
    EXPECT_FALSE(ProcGetParamInt2(("[" + std::string(254, ' ') + "5]").c_str(), 256, "[", 0, &next, &value));
}

TEST(NodeRecord, ControllerSlot)
{
    const ControllerHolder full("[         3][41][42][43][9]");
    EXPECT_EQ(full.GetNodeId(), 3u);
    EXPECT_EQ(full.GetSlot(), 9u);
    EXPECT_EQ(full.GetNodeDesc(), "A");
    EXPECT_EQ(full.GetNodeKeyDataAsString(), "[         3][41][42][43][9]");

    // For a controller the slot is a needed field: without it the id 3 and the texts, though
    // readable, are dropped as well.
    const ControllerHolder noSlot("[3][41][42][43]");
    EXPECT_EQ(noSlot.GetNodeId(), kFail);
    EXPECT_EQ(noSlot.GetSlot(), kFail);
    EXPECT_EQ(noSlot.GetNodeDesc(), "");
    EXPECT_EQ(noSlot.GetNodeKeyDataAsString(), "[4294967295][][][][4294967295]");

    EXPECT_EQ(ControllerHolder().GetSlot(), kFail);
    EXPECT_EQ(ControllerHolder(1, "a", "b", "c").GetSlot(), kFail);
}

TEST(NodeRecord, AccessorsDecodeAndWriteBack)
{
    const ConfigSetHolder node("[         5][41][42][43]");
    EXPECT_EQ(node.GetNodeType(), OBJ_CONFIG_SET);
    EXPECT_EQ(node.GetNodeDesc(), "A");
    EXPECT_EQ(node.GetNodeDescEx(), "B");
    EXPECT_EQ(node.GetNodeGuid(), "C");
    EXPECT_EQ(node.GetNodeKeyDataAsString(), "[         5][41][42][43]");

    const ConfigHolder failed("[1]");
    EXPECT_EQ(failed.GetNodeKeyDataAsString(), "[4294967295][][][]");

    // A default node has id 0, which keeps it apart from one whose record failed; the id is
    // written right-aligned in ten columns.
    const RootHolder empty;
    EXPECT_EQ(empty.GetNodeId(), 0u);
    EXPECT_EQ(empty.GetNodeKeyDataAsString(), "[         0][][][]");
}

TEST(NodeRecord, FieldValueConstructorStoresHexAndWritesLongRecordsWhole)
{
    const std::string name = "Проект";  // UTF-8
    const std::string guid = "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}";
    const ProgectHolder node(42, name, std::string(400, 'x'), guid);
    EXPECT_EQ(node.GetNodeId(), 42u);
    EXPECT_EQ(node.GetNodeDesc(), name);
    EXPECT_EQ(node.GetNodeGuid(), guid);
    // The expected length is 12 for the bracketed id, 2 + 24 for the name (6 letters of two
    // bytes), 2 + 800 and 2 + 76, which makes 918.
    const std::string record = node.GetNodeKeyDataAsString();
    // Well over the 799 characters a fixed scratch would hold.
    EXPECT_EQ(record.size(), 12 + 2 + 2 * name.size() + 2 + 800 + 2 + 2 * guid.size());
    EXPECT_EQ(record.substr(0, 12), "[        42]");
    EXPECT_EQ(record.substr(12, 13), "[D09FD180D0BE");
}

TEST(NodeRecord, NodeOfTypeChecksTheType)
{
    const ConfigHolder config("[9][41][][]");
    const BaseHolder* base = &config;
    EXPECT_EQ(NavigatorNodeOfType(nullptr, OBJ_CONFIG), nullptr);
    EXPECT_EQ(NavigatorNodeOfType(base, OBJ_PROJECT), nullptr);
    EXPECT_EQ(NavigatorNodeOfType(base, 'k'), nullptr);
    const NavigatorNodeHolder* node = NavigatorNodeOfType(base, OBJ_CONFIG);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetNodeId(), 9u);
    EXPECT_EQ(node->GetNodeDesc(), "A");
}

// ---------------------------------------------------------------------------
// Field readers called directly

TEST(FieldReaders, NumberField)
{
    unsigned next = 77, value = 77;
    EXPECT_TRUE(ProcGetParamInt2("ab[12]cd", 256, "[", 0, &next, &value));
    EXPECT_EQ(value, 12u);
    EXPECT_EQ(next, 6u);

    // A multi-character key, searched from a start position.
    EXPECT_TRUE(ProcGetParamInt2("id=1) id=2)", 256, "id=", 3, &next, &value));
    // The search starts behind the first key, finds the second at 6, and the value ends at the ")"
    // at 10, so next is 11. A closing parenthesis ends a value just as a bracket does.
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(next, 11u);

    // The marker 77 must survive all five refusals: a failed read leaves both outputs as they
    // were, so a caller's position is still the one before the attempt.
    next = value = 77;
    EXPECT_FALSE(ProcGetParamInt2("[12]", 3, "[", 3, &next, &value)) << "start not below bound";
    EXPECT_FALSE(ProcGetParamInt2("  [12]", 2, "[", 0, &next, &value)) << "key not below bound";
    EXPECT_FALSE(ProcGetParamInt2("[12", 256, "[", 0, &next, &value)) << "no delimiter before the end";
    EXPECT_FALSE(ProcGetParamInt2("[12]", 256, "[", 10, &next, &value)) << "start beyond the end";
    EXPECT_FALSE(ProcGetParamInt2(nullptr, 256, "[", 0, &next, &value));
    EXPECT_EQ(next, 77u);
    EXPECT_EQ(value, 77u);
}

TEST(FieldReaders, TextField)
{
    unsigned next = 0;
    // The reader appends to value instead of replacing it, so a caller that wants one field must
    // start with an empty string.
    std::string value = "x";
    EXPECT_TRUE(ProcGetParamStringUTF8("[41][42]", 256, "[", 0, &next, value));
    EXPECT_EQ(value, "x41");
    EXPECT_EQ(next, 4u);
    EXPECT_TRUE(ProcGetParamStringUTF8("[41][42]", 256, "[", next, &next, value));
    EXPECT_EQ(value, "x4142");

    // The closing delimiter must lie below the bound.
    EXPECT_TRUE(ProcGetParamStringUTF8("[4142]", 6, "[", 0, &next, value));
    EXPECT_FALSE(ProcGetParamStringUTF8("[4142]", 5, "[", 0, &next, value));
    // The value may not begin at the bound.
    EXPECT_FALSE(ProcGetParamStringUTF8("  []", 3, "[", 0, &next, value));
    EXPECT_FALSE(ProcGetParamStringUTF8("[4142", 256, "[", 0, &next, value));
    // A line feed before the key ends the search, which is what makes the record case
    // LineFeedBeforeBracketFails fail.
    EXPECT_FALSE(ProcGetParamStringUTF8("\n[41]", 256, "[", 0, &next, value));
}

// ---------------------------------------------------------------------------
// Hex codec

TEST(HexCodec, Decoding)
{
    struct Case {
        std::string hex, text;
    };
    const Case cases[] = {
        {"", ""},
        {"414243", "ABC"},
        {"6a6B", "jk"},            // either case
        {"4G", "\x40"},            // a non-digit counts as 0
        {"41424", "AB"},           // odd last digit dropped
        {"41004200", "AB"},        // zero bytes add nothing
        {"D0AF", "\xD0\xAF"},      // Я
        {"ZZ41", "A"},             // a pair of non-digits is the byte 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcUnPackHexToChar(c.hex), c.text) << c.hex;
}

TEST(HexCodec, EncodingRoundTrips)
{
    EXPECT_EQ(ProcPackCharToHex(""), "");
    EXPECT_EQ(ProcPackCharToHex("Я"), "D0AF");
    EXPECT_EQ(ProcPackCharToHex(std::string("\x00\x0f\xff", 3)), "000FFF");
    std::string all;
    // Starts at 1 because the decoder drops zero bytes, so a 0 would not come back.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string hex = ProcPackCharToHex(all);
    EXPECT_EQ(hex.size(), 2 * all.size());
    EXPECT_EQ(ProcUnPackHexToChar(hex), all);
}

}  // namespace
