// The tree text of navigator replies: parse, factory, release.
#include "dirnavigatorfactory.h"
#include "dirnavigatornodes.h"
#include "mirelbuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace {

class TreeText : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterNavigatorNodeCreators(); }
};

// A node as a server writes it: "(|", letter, one ignored character, record,
// "|", children, ")".
std::string Node(char letter, unsigned id, const std::string& name, const std::string& children = "")
{
    const NodeRecordFields fields{id, ProcPackCharToHex(name), "", ProcPackCharToHex("{guid}"), kNodeFailureMark};
    return std::string("(|") + letter + ' ' + WriteNodeRecord(fields, false) + "|" + children + ")";
}

// "q:1(w:7,w:8(e:9))": letter, id and children of every node. Recursion is
// fine here: only small trees are outlined.
std::string Outline(const BaseHolder* node)
{
    if (node == nullptr)
        return "null";
    std::string out(1, static_cast<char>(node->GetNodeType()));
    if (const auto* n = dynamic_cast<const NavigatorNodeHolder*>(node))
        out += ":" + std::to_string(n->GetNodeId());
    const auto& children = node->GetChildren();
    if (!children.empty()) {
        out += "(";
        for (size_t i = 0; i < children.size(); ++i)
            out += (i ? "," : "") + Outline(children[i]);
        out += ")";
    }
    return out;
}

std::string ParseOutline(const std::string& text)
{
    BaseHolder* root = ParseNavigatorTree(text);
    std::string outline = Outline(root);
    ReleaseNavigatorTree(root);
    return outline;
}

TEST_F(TreeText, RootWithOneProject)
{
    BaseHolder* root = ParseNavigatorTree(Node('q', 0, "") + "");
    ReleaseNavigatorTree(root);

    root = ParseNavigatorTree(Node('q', 1, "Корень", Node('w', 7, "Проект 1")));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetNodeType(), OBJ_ROOT);
    const auto* rootNode = dynamic_cast<RootHolder*>(root);
    ASSERT_NE(rootNode, nullptr);
    EXPECT_EQ(rootNode->GetNodeDesc(), "Корень");
    ASSERT_EQ(root->GetChildren().size(), 1u);
    const BaseHolder* child = root->GetChildren()[0];
    ASSERT_EQ(child->GetNodeType(), OBJ_PROJECT);
    const auto* project = static_cast<const ProgectHolder*>(child);
    EXPECT_EQ(project->GetNodeId(), 7u);
    EXPECT_EQ(project->GetNodeDesc(), "Проект 1");
    EXPECT_EQ(project->GetNodeGuid(), "{guid}");
    ReleaseNavigatorTree(root);
}

TEST_F(TreeText, ChildrenInTextOrderAndOnlyDirectOnes)
{
    const std::string text = Node('q', 1, "", Node('w', 7, "", Node('e', 9, "")) + Node('w', 8, ""));
    EXPECT_EQ(ParseOutline(text), "q:1(w:7(e:9),w:8)");
}

TEST_F(TreeText, RepositoryWithConfigurations)
{
    std::string sets;
    for (unsigned s = 0; s < 3; ++s) {
        std::string configs;
        for (unsigned c = 0; c < 2; ++c)
            configs += Node('r', 100 * s + c, "Конфигурация");
        sets += Node('e', s, "Набор", configs);
    }
    EXPECT_EQ(ParseOutline(Node('q', 0, "", Node('w', 1, "", sets))),
              "q:0(w:1(e:0(r:0,r:1),e:1(r:100,r:101),e:2(r:200,r:201)))");
}

TEST_F(TreeText, NulBytesReadAsBlanks)
{
    std::string text = Node('q', 1, "", Node('w', 7, "") + Node('w', 8, ""));
    // The ignored character after each letter, and filler between nodes.
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        if (text[i] == '(' && text[i + 1] == '|')
            text[i + 3] = '\0';
    }
    text.insert(text.size() - 1, std::string(5, '\0'));
    text.insert(0, std::string(3, '\0'));
    EXPECT_EQ(ParseOutline(text), "q:1(w:7,w:8)");

    // A NUL inside a record is a blank there: the id reads past it.
    EXPECT_EQ(ParseOutline(std::string("(|q [\0\0 5][][][]|)", 19)), "q:5");
}

TEST_F(TreeText, UnregisteredLetterIsSkipped)
{
    // 'k' names no node kind: it and its subtree are left out, the siblings
    // after it stay. Its child is freed (the leak checker would see it).
    const std::string text =
        Node('q', 1, "", Node('w', 2, "") + Node('k', 3, "", Node('e', 4, "")) + Node('w', 5, ""));
    EXPECT_EQ(ParseOutline(text), "q:1(w:2,w:5)");
    // An unregistered root gives no tree at all.
    EXPECT_EQ(ParseOutline(Node('k', 1, "", Node('w', 2, ""))), "null");
}

TEST_F(TreeText, EveryLetterMakesItsClass)
{
    struct Kind {
        char letter;
        std::type_index type;
    };
    const Kind kinds[] = {
        {'q', typeid(RootHolder)},          {'w', typeid(ProgectHolder)},
        {'e', typeid(ConfigSetHolder)},     {'r', typeid(ConfigHolder)},
        {'t', typeid(WSFolderHolder)},      {'y', typeid(WSHolder)},
        {'u', typeid(SubWSFolderHolder)},   {'i', typeid(SubWSHolder)},
        {'o', typeid(COCFolderHolder)},     {'p', typeid(COCHolder)},
        {'a', typeid(ControlFolderHolder)}, {'s', typeid(ControlHolder)},
        {'d', typeid(ATMFolderHolder)},     {'f', typeid(ATMHolder)},
        {'g', typeid(DigitalGatewayFolderHolder)}, {'h', typeid(DigitalGatewayHolder)},
        {'l', typeid(GroupFolderHolder)},   {'z', typeid(GroupHolder)},
        {'x', typeid(ControllerHolder)},    {'c', typeid(DirectoryFolderHolder)},
        {'v', typeid(DirectoryHolder)},
    };
    std::string children;
    for (const Kind& k : kinds)
        children += Node(k.letter, static_cast<unsigned>(k.letter), "");
    BaseHolder* root = ParseNavigatorTree(Node('q', 0, "", children));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildren().size(), std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i) {
        const BaseHolder* node = root->GetChildren()[i];
        EXPECT_EQ(node->GetNodeType(), kinds[i].letter);
        EXPECT_EQ(std::type_index(typeid(*node)), kinds[i].type) << kinds[i].letter;
    }
    // The controller's record has no slot here, so it reads as failed.
    EXPECT_EQ(static_cast<const ControllerHolder*>(root->GetChildren()[18])->GetNodeId(), kNodeFailureMark);
    EXPECT_EQ(static_cast<const WSHolder*>(root->GetChildren()[5])->GetNodeId(), unsigned{'y'});
    ReleaseNavigatorTree(root);
}

// Every malformed shape gives a tree or null, never a node linked to itself
// or twice, and frees every holder it does not return.
struct MalformedCase {
    const char* name;
    std::string text;
    const char* outline;
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

class MalformedTree : public TreeText, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedTree, IsReadSafely)
{
    EXPECT_EQ(ParseOutline(GetParam().text), GetParam().outline);
}

const std::string q1 = "(|q [1][][][]|";
const std::string w2 = "(|w [2][][][]|";
const std::string w3 = "(|w [3][][][]|";
const std::string e4 = "(|e [4][][][]|";

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedTree,
    ::testing::Values(
        MalformedCase{"Empty", "", "null"},
        MalformedCase{"NoBar", "(((q [1][][][])))", "null"},
        MalformedCase{"OnlyBar", "|", "null"},
        MalformedCase{"StrayOpenHidesItsContents", q1 + "(" + w2 + "))" + w3 + "))", "q:1(w:3)"},
        MalformedCase{"StrayOpenNeverClosed", q1 + "(  " + w2 + ")", "q:1"},
        MalformedCase{"StrayOpenBeforeRoot", "(" + q1 + w2 + "))", "q:1(w:2)"},
        MalformedCase{"ManyStrayOpens", q1 + "((((((" + w2 + ")", "q:1"},
        MalformedCase{"StrayRunsAroundANodeBalanced", q1 + "((" + w2 + "((" + "))" + ")" + "))" + w3 + ")", "q:1(w:3)"},
        MalformedCase{"StrayRunsAroundANodeOneShort", q1 + "((" + w2 + "((" + ")))" + ")" + w3 + "))", "q:1"},
        MalformedCase{"ExtraCloses", ")))" + q1 + "))))" + w2 + ")", "q:1"},
        MalformedCase{"BarLastCharacter", q1 + w2 + ")|", "q:1(w:2)"},
        MalformedCase{"BarSecondToLast", q1 + w2 + ")|w", "q:1(w:2)"},
        MalformedCase{"OpenBarAtEnd", q1 + w2 + ")(|", "q:1(w:2)"},
        MalformedCase{"ClosingBarWhereIgnoredCharStands", "(|q|)", "q:4294967295"},
        MalformedCase{"EmptyNodesNested", "(|q|(|w|(|e|)))", "q:4294967295(w:4294967295(e:4294967295))"},
        MalformedCase{"DoubleBar", "(||q [1][][][]|)", "null"},
        MalformedCase{"MissingCloses", q1 + w2 + e4 + w3, "q:1(w:2(e:4(w:3)))"},
        MalformedCase{"MissingClosingBar", q1 + "(|w [5][][][]", "q:1(w:5)"},
        MalformedCase{"MissingClosingBarOfRoot", "(|q [6][][][])(|w [2][][][]|)", "q:6"},
        MalformedCase{"TextStartsWithBar", "|q [1][][][]|" + w2 + ")" + w3 + "))", "q:1"},
        MalformedCase{"BarWithoutOpenIsNoChild", q1 + " |w [2][][][]|" + w3 + "))", "q:1(w:3)"},
        MalformedCase{"ParenthesesInsideRecord", "(|q [1][(][)][(]|" + w2 + "))", "q:1(w:2)"},
        MalformedCase{"SecondTopLevelTreeDropped", q1 + ")" + w2 + e4 + "))", "q:1"},
        MalformedCase{"RootAgainInside", q1 + q1 + "))", "q:1(q:1)"},
        MalformedCase{"NoClosingAnywhere", "(|q [1][][][]|(|w", "q:1(w:4294967295)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeText, DeepNestingNeedsNoStack)
{
    // 100,000 nested configuration sets: the parse and the release must not
    // recurse (this runs under AddressSanitizer in CI, with its small stacks).
    constexpr size_t kDepth = 100000;
    const std::string open = "(|e [1][][][]|";
    std::string text = "(|q [0][][][]|";
    text.reserve(text.size() + kDepth * (open.size() + 1) + 1);
    for (size_t i = 0; i < kDepth; ++i)
        text += open;
    text.append(kDepth + 1, ')');

    BaseHolder* root = ParseNavigatorTree(text);
    ASSERT_NE(root, nullptr);
    size_t depth = 0;
    for (const BaseHolder* node = root; !node->GetChildren().empty(); node = node->GetChildren()[0]) {
        ASSERT_EQ(node->GetChildren().size(), 1u);
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    ReleaseNavigatorTree(root);

    // A million stray brackets around a node: read, and closed again.
    const std::string strays(1000000, '(');
    EXPECT_EQ(ParseOutline("(|q [0][][][]|" + strays + open + ")" + std::string(strays.size(), ')') + open + "))"),
              "q:0(e:1)");

    // Unclosed, and under an unregistered node: everything is freed.
    text.resize(text.size() - kDepth - 1);
    text[2] = 'k';
    EXPECT_EQ(ParseNavigatorTree(text), nullptr);
}

TEST_F(TreeText, NodeCountIsBounded)
{
    // A reply of nothing but minimal records would cost many times its own
    // size; beyond the limit the tree is refused and everything is freed.
    constexpr size_t kLimit = 1000;
    std::string text = "(|q [0][][][]|";
    for (size_t i = 1; i < kLimit; ++i)
        text += "(|w|)";
    text += ")";
    BaseHolder* root = ParseNavigatorTree(text, kLimit);
    ASSERT_NE(root, nullptr) << "exactly the limit is still a tree";
    EXPECT_EQ(root->GetChildren().size(), kLimit - 1);
    ReleaseNavigatorTree(root);

    text.insert(text.size() - 1, "(|w|)");
    EXPECT_EQ(ParseNavigatorTree(text, kLimit), nullptr);
    static_assert(kMaxNavigatorNodes >= 1'000'000, "room for the largest real repositories");
}

TEST_F(TreeText, FromMessage)
{
    // The tree text starts at a command's offset; NULs of the record before
    // it are not part of it.
    std::string bytes(52, '\0');
    bytes += Node('q', 1, "", Node('w', 2, ""));
    CMIRELBuffer message;
    ASSERT_TRUE(message.push(bytes.data(), static_cast<uint32_t>(bytes.size())));
    BaseHolder* root = RestoreNavigatorTree(message, 52);
    EXPECT_EQ(Outline(root), "q:1(w:2)");
    ReleaseNavigatorTree(root);

    // A message that ends at the offset has an empty tree text.
    testing::internal::CaptureStdout();
    EXPECT_EQ(RestoreNavigatorTree(message, static_cast<long long>(bytes.size())), nullptr);
    EXPECT_EQ(RestoreNavigatorTree(message, static_cast<long long>(bytes.size()) + 100), nullptr);
    EXPECT_EQ(RestoreNavigatorTree(message, -1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Tree string  is emptyTree string  is emptyTree string  is empty");

    // Only blanks: a text, but no node.
    EXPECT_EQ(RestoreNavigatorTree(bytes.data(), 52, 24), nullptr);
}

TEST_F(TreeText, FindNextControlSymbol)
{
    const std::string text = "(|q|(|w|)x)";
    EXPECT_EQ(FindNextControlSymbol(text, 0), 0);   // "(" at 0
    EXPECT_EQ(FindNextControlSymbol(text, 1), 4);
    EXPECT_EQ(FindNextControlSymbol(text, 5), -8);
    EXPECT_EQ(FindNextControlSymbol(text, 9), -10);
    EXPECT_EQ(FindNextControlSymbol(text, 11), 0);  // beyond the end
    EXPECT_EQ(FindNextControlSymbol("abc", 0), 0);  // none
    EXPECT_EQ(FindNextControlSymbol(text, -5), 0);
}

TEST_F(TreeText, ReleaseOfNothing)
{
    ReleaseNavigatorTree(nullptr);
}

// ---------------------------------------------------------------------------
// Factory

TEST(NodeFactory, RegistersEachKindOnce)
{
    RegisterNavigatorNodeCreators();
    RegisterNavigatorNodeCreators();
    EXPECT_EQ(g_factoryAS.registeredCount(), 21u);
    for (char letter : std::string("qwertyuiopasdfghlzxcv"))
        EXPECT_TRUE(g_factoryAS.isRegistered(static_cast<ObjType>(letter))) << letter;
    EXPECT_FALSE(g_factoryAS.isRegistered(static_cast<ObjType>('j')));
    EXPECT_FALSE(g_factoryAS.isRegistered(static_cast<ObjType>('k')));
    EXPECT_EQ(g_factoryAS.create(static_cast<ObjType>('k'), "[1][][][]"), nullptr);
}

TEST(NodeFactory, DuplicateRegistrationThrowsAndLeavesTheCreator)
{
    NavigatorObjectFactory factory;
    factory.registerClass(OBJ_PROJECT, new Creator<ProgectHolder, BaseHolder>());
    Creator<ConfigHolder, BaseHolder> second;
    try {
        factory.registerClass(OBJ_PROJECT, &second);
        FAIL() << "no exception";
    } catch (const ObjectFactoryException& e) {
        EXPECT_STREQ(e.what(), "ObjectFactory - class already registered");
    }
    EXPECT_EQ(factory.registeredCount(), 1u);
    BaseHolder* node = factory.create(OBJ_PROJECT, "[3][][][]");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(typeid(*node), typeid(ProgectHolder));
    delete node;

    // The other two ways of making a node.
    std::unique_ptr<BaseHolder> plain(second.create());
    EXPECT_EQ(static_cast<ConfigHolder*>(plain.get())->GetNodeId(), 0u);
    std::unique_ptr<BaseHolder> fromFields(second.create(5, "a", "b", "c"));
    EXPECT_EQ(fromFields->GetNodeKeyDataAsString(), "[         5][61][62][63]");
}

}  // namespace
