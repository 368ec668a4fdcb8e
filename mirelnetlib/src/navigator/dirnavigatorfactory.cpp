#include "dirnavigatorfactory.h"

#include "dirnavigatornodes.h"
#include "mirelbuffer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

NavigatorObjectFactory g_factoryAS;

namespace {

template <class X>
AbstractCreator<BaseHolder>* MakeCreator()
{
    return new Creator<X, BaseHolder>();
}

struct NodeKind {
    ObjType type;
    AbstractCreator<BaseHolder>* (*makeCreator)();
};

// Every node kind, in the order of registration.
constexpr NodeKind kNodeKinds[] = {
    {OBJ_ROOT, &MakeCreator<RootHolder>},
    {OBJ_PROJECT, &MakeCreator<ProgectHolder>},
    {OBJ_CONFIG_SET, &MakeCreator<ConfigSetHolder>},
    {OBJ_CONFIG, &MakeCreator<ConfigHolder>},
    {OBJ_WS_FOLDER, &MakeCreator<WSFolderHolder>},
    {OBJ_WS, &MakeCreator<WSHolder>},
    {OBJ_SUB_WS_FOLDER, &MakeCreator<SubWSFolderHolder>},
    {OBJ_SUB_WS, &MakeCreator<SubWSHolder>},
    {OBJ_COC_FOLDER, &MakeCreator<COCFolderHolder>},
    {OBJ_COC, &MakeCreator<COCHolder>},
    {OBJ_CONTROL_FOLDER, &MakeCreator<ControlFolderHolder>},
    {OBJ_CONTROL, &MakeCreator<ControlHolder>},
    {OBJ_ATM_FOLDER, &MakeCreator<ATMFolderHolder>},
    {OBJ_ATM, &MakeCreator<ATMHolder>},
    {OBJ_DIGITAL_GATEWAY_FOLDER, &MakeCreator<DigitalGatewayFolderHolder>},
    {OBJ_DIGITAL_GATEWAY, &MakeCreator<DigitalGatewayHolder>},
    {OBJ_GROUP_FOLDER, &MakeCreator<GroupFolderHolder>},
    {OBJ_GROUP, &MakeCreator<GroupHolder>},
    {OBJ_CONTROLLER, &MakeCreator<ControllerHolder>},
    {OBJ_DIRECTORY_FOLDER, &MakeCreator<DirectoryFolderHolder>},
    {OBJ_DIRECTORY, &MakeCreator<DirectoryHolder>},
};
static_assert(sizeof kNodeKinds / sizeof kNodeKinds[0] == 21, "one entry per node class");

std::mutex g_registrationMutex;

BaseHolder* CreateNode(char letter, std::string_view data)
{
    // A NUL letter reads as a blank, which names no node kind either way.
    const auto type = static_cast<ObjType>(static_cast<unsigned char>(letter));
    // Only the part of the record that its readers can reach matters.
    data = data.substr(0, kNodeRecordReach);
    if (data.find('\0') == std::string_view::npos)
        return g_factoryAS.createFromRecord(type, data);
    // NULs inside a record read as blanks.
    std::string record(data);
    std::replace(record.begin(), record.end(), '\0', ' ');
    return g_factoryAS.create(type, std::move(record));
}

// Links the nodes of one parse and owns every node it has not handed out.
// A node's children wait on one shared list until its bracket closes and are
// then given to it in one piece, so every parent allocates its child list
// exactly once.
class TreeBuilder {
public:
    TreeBuilder() = default;
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;
    ~TreeBuilder()
    {
        ReleaseNavigatorTree(m_root);
        for (BaseHolder* node : m_pending)
            ReleaseNavigatorTree(node);
        for (BaseHolder* node : m_detached)
            ReleaseNavigatorTree(node);
    }

    // A "(" that opens no node: what it holds belongs to no parent. A run of
    // them shares one entry, so a text of nothing but "(" costs no memory.
    void OpenStray()
    {
        if (!m_open.empty() && m_open.back().strays > 0)
            ++m_open.back().strays;
        else
            m_open.push_back({nullptr, m_pending.size(), 1});
    }

    // The node of the next "|" (null for an unregistered letter). Only a
    // bracketed node can be a child, and only of a node of its own.
    void AddNode(std::unique_ptr<BaseHolder> node, bool bracketed)
    {
        BaseHolder* const made = node.get();
        if (made != nullptr) {
            const bool hasParent = bracketed && !m_open.empty() && m_open.back().node != nullptr;
            if (!m_seenFirstNode)
                m_root = made;
            else if (hasParent)
                m_pending.push_back(made);
            else
                m_detached.push_back(made);
            node.release();
        }
        m_seenFirstNode = true;
        if (bracketed)
            m_open.push_back({made, m_pending.size(), 0});
    }

    // A ")": the innermost bracket closes; one without any open is ignored.
    void Close()
    {
        if (m_open.empty())
            return;
        if (m_open.back().strays > 1) {
            --m_open.back().strays;
            return;
        }
        const Bracket bracket = m_open.back();
        if (bracket.node != nullptr) {
            const size_t count = m_pending.size() - bracket.firstChild;
            bracket.node->AddChildren(m_pending.data() + bracket.firstChild, count);
            m_pending.resize(bracket.firstChild);
        }
        m_open.pop_back();
    }

    // Closes what is still open and hands the root to the caller; every
    // node that the root does not reach is freed.
    BaseHolder* Finish()
    {
        while (!m_open.empty())
            Close();
        for (BaseHolder* node : m_detached)
            ReleaseNavigatorTree(node);
        m_detached.clear();
        BaseHolder* const root = m_root;
        m_root = nullptr;
        return root;
    }

private:
    struct Bracket {
        BaseHolder* node;   // null: no node of its own, or an unregistered one
        size_t firstChild;  // where its children begin in m_pending
        size_t strays;      // how many "(" without a node this entry stands for
    };

    BaseHolder* m_root = nullptr;
    bool m_seenFirstNode = false;
    std::vector<Bracket> m_open;          // innermost last
    std::vector<BaseHolder*> m_pending;   // children of open brackets, in text order
    std::vector<BaseHolder*> m_detached;  // tops of subtrees the root does not reach
};

}  // namespace

void RegisterNavigatorNodeCreators()
{
    std::lock_guard<std::mutex> lock(g_registrationMutex);
    for (const NodeKind& kind : kNodeKinds) {
        if (g_factoryAS.isRegistered(kind.type))
            continue;
        std::unique_ptr<AbstractCreator<BaseHolder>> creator(kind.makeCreator());
        g_factoryAS.registerClass(kind.type, creator.get());
        creator.release();
    }
}

BaseHolder* ParseNavigatorTree(std::string_view text, std::size_t maxNodes) noexcept
{
    try {
        TreeBuilder tree;
        const size_t n = text.size();
        size_t i = 0;
        size_t nodes = 0;
        while (i < n) {
            const char ch = text[i];
            bool bracketed = false;
            if (ch == '(') {
                if (i + 1 >= n || text[i + 1] != '|') {
                    tree.OpenStray();
                    ++i;
                    continue;
                }
                bracketed = true;
                ++i;
            } else if (ch == ')') {
                tree.Close();
                ++i;
                continue;
            } else if (ch != '|') {
                ++i;
                continue;
            }

            // text[i] is the "|" that opens a node: letter, one ignored
            // character, then the record up to the closing "|".
            const size_t bar = i;
            if (bar + 1 >= n)
                break;
            if (++nodes > maxNodes)
                return nullptr;  // the builder frees what was made
            const size_t close = bar + 2 < n ? text.find('|', bar + 2) : std::string_view::npos;
            const size_t dataBegin = std::min(bar + 3, n);
            const size_t dataEnd = close == std::string_view::npos ? n : std::max(close, dataBegin);
            tree.AddNode(std::unique_ptr<BaseHolder>(
                             CreateNode(text[bar + 1], text.substr(dataBegin, dataEnd - dataBegin))),
                         bracketed);
            if (close == std::string_view::npos)
                break;
            i = close + 1;
        }
        return tree.Finish();
    } catch (const std::bad_alloc&) {
        // The builder has freed every node it made.
        return nullptr;
    }
}

BaseHolder* RestoreNavigatorTree(const void* message, std::size_t size, long long start) noexcept
{
    if (message == nullptr || start < 0 || static_cast<unsigned long long>(start) >= size) {
        std::fputs("Tree string  is empty", stdout);
        std::fflush(stdout);
        return nullptr;
    }
    const auto offset = static_cast<std::size_t>(start);
    return ParseNavigatorTree(std::string_view(static_cast<const char*>(message) + offset, size - offset));
}

BaseHolder* RestoreNavigatorTree(const CMIRELBuffer& message, long long start) noexcept
{
    return RestoreNavigatorTree(message.data(), message.size(), start);
}

void ReleaseNavigatorTree(BaseHolder* root) noexcept
{
    if (root == nullptr)
        return;
    // Post-order without recursion: each entry is a node and the index of
    // the next child to visit.
    struct Step {
        BaseHolder* node;
        size_t nextChild;
    };
    std::vector<Step> path;
    try {
        path.push_back({root, 0});
        while (!path.empty()) {
            Step& top = path.back();
            const auto& children = top.node->GetChildren();
            if (top.nextChild < children.size()) {
                BaseHolder* child = children[top.nextChild++];
                if (child != nullptr)
                    path.push_back({child, 0});
                continue;
            }
            delete top.node;
            path.pop_back();
        }
    } catch (const std::bad_alloc&) {
        // No memory even for the walk: the rest of the tree is left behind
        // rather than the process ended.
    }
}

int FindNextControlSymbol(std::string_view text, int pos)
{
    size_t p = pos < 0 ? 0 : static_cast<size_t>(pos);
    for (; p < text.size(); ++p) {
        if (text[p] == '(')
            return static_cast<int>(p);
        if (text[p] == ')')
            return -static_cast<int>(p);
    }
    return 0;
}
