/*
 * Turns a holder tree into a self-contained tree of plain nodes, one level at a time.
 * CopyNavigatorTree copies the root, has CopyChildren fill a node's child list, then walks the
 * same source children again to descend. Both walks skip null and other-typed children alike, and
 * that is what pairs a source node with its copy by position.
 */
#include "navigatornodecopy.h"

#include "asclientextern.h"
#include "baseholder.h"

namespace {

void CopyNode(const BaseHolder* holder, NavigatorNodeCopy& out)
{
    // The readers take the node as the BaseHolder it is, behind a void*.
    void* node = const_cast<BaseHolder*>(holder);
    const int type = holder->GetNodeType();
    out.type = static_cast<uint32_t>(type);
    ASGetNavigNodeID(node, type, &out.id);
    ASGetNavigNodeDescUTF8(node, type, &out.description);
    ASGetNavigNodeDescExUTF8(node, type, &out.descriptionEx);
    ASGetNavigNodeGUIDUTF8(node, type, &out.guidText);
}

// Copies the children of holder whose type is childType.
void CopyChildren(const BaseHolder* holder, uint32_t childType, NavigatorNodeCopy& out)
{
    const auto& children = holder->GetChildren();
    size_t n = 0;
    for (const BaseHolder* c : children)
        n += c && static_cast<uint32_t>(c->GetNodeType()) == childType;
    // Counting first lets the list be allocated once, so finished nodes are not moved while it
    // grows.
    out.children.reserve(n);
    for (const BaseHolder* c : children) {
        if (!c || static_cast<uint32_t>(c->GetNodeType()) != childType)
            continue;
        out.children.emplace_back();
        CopyNode(c, out.children.back());
    }
}

}  // namespace

NavigatorTree CopyNavigatorTree(const BaseHolder* root)
{
    if (!root)
        return nullptr;
    auto copy = std::make_shared<NavigatorNodeCopy>();
    CopyNode(root, *copy);
    CopyChildren(root, NavigatorNodeCopy::kProject, *copy);
    size_t p = 0;
    for (const BaseHolder* project : root->GetChildren()) {
        if (!project || static_cast<uint32_t>(project->GetNodeType()) != NavigatorNodeCopy::kProject)
            continue;
        // p advances on projects only: for children null, A, other, B, project A is copy 0 and B
        // copy 1. The reference stays valid because the root's list no longer grows.
        NavigatorNodeCopy& projectCopy = copy->children[p++];
        CopyChildren(project, NavigatorNodeCopy::kSet, projectCopy);
        size_t s = 0;
        for (const BaseHolder* set : project->GetChildren()) {
            if (!set || static_cast<uint32_t>(set->GetNodeType()) != NavigatorNodeCopy::kSet)
                continue;
            CopyChildren(set, NavigatorNodeCopy::kConfig, projectCopy.children[s++]);
        }
    }
    return copy;
}
