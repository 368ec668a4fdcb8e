// A plain copy of the navigator levels of a server reply (root, projects,
// configuration sets, configurations), made on the admin receive thread while
// the library's holder tree still exists and handed to the GUI thread as a
// value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QMetaType>

struct NavigatorNodeCopy {
    // Node type codes of the copied levels.
    static constexpr uint32_t kRoot = 113;     // 'q'
    static constexpr uint32_t kProject = 119;  // 'w'
    static constexpr uint32_t kSet = 101;      // 'e'
    static constexpr uint32_t kConfig = 114;   // 'r'
    // Node id of a configuration: low 16 bits the configuration id, high 16
    // bits non-zero for the active one.
    static constexpr uint32_t kConfigIdMask = 0xFFFF;
    // Node id of a node whose record text did not read.
    static constexpr uint32_t kBadId = 0xFFFFFFFF;

    uint32_t type = 0;
    uint32_t id = 0;
    std::string description;    // UTF-8
    std::string descriptionEx;  // UTF-8
    std::string guidText;       // "{...}" or empty
    std::vector<NavigatorNodeCopy> children;  // in the server's order
};

// The copy travels through a queued connection without being copied again:
// the tree is built once, never changed afterwards, and freed with the last
// reference. A null pointer stands for "no tree".
using NavigatorTree = std::shared_ptr<const NavigatorNodeCopy>;
Q_DECLARE_METATYPE(NavigatorTree)

// The window's navigator function: called on the GUI thread with the root of
// each received tree and the context given to the bridge. The tree is valid
// for the duration of the call.
using AdminNavigatorHandler = void (*)(const NavigatorNodeCopy& root, void* context);

class BaseHolder;

// Copies the navigator levels below root: root, its project children, their
// configuration-set children, their configuration children, in tree order;
// other nodes and their subtrees are left out. Texts and ids are those the
// admin node readers give (empty, and id 0, where a reader refuses the node).
// Runs on the admin receive thread while the holder tree is alive.
NavigatorTree CopyNavigatorTree(const BaseHolder* root);
