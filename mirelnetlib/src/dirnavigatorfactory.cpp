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

// Frees a tree and the detached subtrees. Used when memory runs out mid-parse.
void ReleaseAll(BaseHolder* root, const std::vector<BaseHolder*>& detached) noexcept
{
    ReleaseNavigatorTree(root);
    for (BaseHolder* node : detached)
        ReleaseNavigatorTree(node);
}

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

BaseHolder* ParseNavigatorTree(std::string_view text) noexcept
{
    const size_t n = text.size();
    BaseHolder* root = nullptr;
    bool seenFirstNode = false;
    // Top nodes of subtrees that the root does not reach; freed at the end.
    std::vector<BaseHolder*> detached;

    try {
        // The open brackets, innermost last; null for a bracket whose node is
        // unregistered or that belongs to no node.
        std::vector<BaseHolder*> open;

        size_t i = 0;
        while (i < n) {
            const char ch = text[i];
            bool bracketed = false;
            if (ch == '(') {
                if (i + 1 < n && text[i + 1] == '|') {
                    bracketed = true;
                    ++i;
                } else {
                    open.push_back(nullptr);
                    ++i;
                    continue;
                }
            } else if (ch == ')') {
                if (!open.empty())
                    open.pop_back();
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
            const size_t close = bar + 2 < n ? text.find('|', bar + 2) : std::string_view::npos;
            const size_t dataBegin = std::min(bar + 3, n);
            const size_t dataEnd = close == std::string_view::npos ? n : std::max(close, dataBegin);

            std::unique_ptr<BaseHolder> node(CreateNode(text[bar + 1], text.substr(dataBegin, dataEnd - dataBegin)));
            BaseHolder* const made = node.get();
            if (made != nullptr) {
                BaseHolder* const parent = bracketed && !open.empty() ? open.back() : nullptr;
                if (!seenFirstNode)
                    root = made;
                else if (parent != nullptr)
                    parent->AddChild(made);
                else
                    detached.push_back(made);
                node.release();
            }
            seenFirstNode = true;
            if (bracketed)
                open.push_back(made);

            if (close == std::string_view::npos)
                break;
            i = close + 1;
        }
    } catch (const std::bad_alloc&) {
        ReleaseAll(root, detached);
        return nullptr;
    }

    for (BaseHolder* node : detached)
        ReleaseNavigatorTree(node);
    return root;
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
