// Feeds arbitrary tree text to the navigator tree parser, walks what comes
// back and releases it. Any crash, sanitizer report, leak, cycle or node
// count beyond what the text can hold is a finding.
#include "dirnavigatorfactory.h"
#include "dirnavigatornodes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (RegisterNavigatorNodeCreators(), true);
    (void)registered;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    BaseHolder* root = ParseNavigatorTree(text);

    // Every node is made from its own "|"; each is reached exactly once.
    size_t bars = 0;
    for (char c : text)
        bars += c == '|';
    std::unordered_set<const BaseHolder*> seen;
    std::vector<const BaseHolder*> pending;
    if (root != nullptr)
        pending.push_back(root);
    while (!pending.empty()) {
        const BaseHolder* node = pending.back();
        pending.pop_back();
        if (!seen.insert(node).second || seen.size() > bars)
            std::abort();
        const auto* fields = NavigatorNodeOfType(node, node->GetNodeType());
        if (fields == nullptr)
            std::abort();
        (void)fields->GetNodeId();
        (void)fields->GetNodeDesc();
        (void)fields->GetNodeDescEx();
        (void)fields->GetNodeGuid();
        (void)node->GetNodeKeyDataAsString();
        for (const BaseHolder* child : node->GetChildren())
            pending.push_back(child);
    }
    ReleaseNavigatorTree(root);

    // The whole input as one record, for every kind of bounds.
    const std::string record(text);
    const ControllerHolder controller(record);
    const RootHolder folder(record);
    const ProgectHolder object(record);
    (void)controller.GetSlot();
    (void)folder.GetNodeKeyDataAsString();
    (void)object.GetNodeDesc();
    return 0;
}
