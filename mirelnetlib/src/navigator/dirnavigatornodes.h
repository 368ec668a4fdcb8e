// The 21 navigator node classes: the repository levels (root, project,
// configuration set, configuration) and the kinds of configuration objects.
//
// The kinds differ only in their type code and in the bounds within which
// their record fields must lie, so one template makes them all; each kind
// still has a class of its own, because callers switch on GetNodeType() and
// cast to the class that the code names. Every node keeps its three texts in
// the hex form in which they travel and decodes them on access.
#pragma once

#include "baseholder.h"

#include <cstdint>
#include <string>
#include <string_view>

// The sets of record field bounds.
enum class NodeRecordLayout { Folder, Object, Controller };

constexpr const NodeRecordBounds& RecordBoundsOf(NodeRecordLayout layout)
{
    return layout == NodeRecordLayout::Folder   ? kFolderRecordBounds
           : layout == NodeRecordLayout::Object ? kObjectRecordBounds
                                                : kControllerRecordBounds;
}

// What all node kinds hold: id, description, extended description, GUID text.
class NavigatorNodeHolder : public BaseHolder {
public:
    // The record as the server writes it: "[%10u][%s][%s][%s]".
    std::string GetNodeKeyDataAsString() const override;

    // kNodeFailureMark when the node's record did not read.
    unsigned GetNodeId() const { return m_fields.id; }
    // The texts decoded from their hex form (UTF-8).
    std::string GetNodeDesc() const { return ProcUnPackHexToChar(m_fields.desc()); }
    std::string GetNodeDescEx() const { return ProcUnPackHexToChar(m_fields.descEx()); }
    std::string GetNodeGuid() const { return ProcUnPackHexToChar(m_fields.guid()); }

protected:
    // Id 0 and three empty texts.
    NavigatorNodeHolder() = default;
    // From a node record text (up to its first NUL); a record that does not
    // read leaves the failure mark as id and three empty texts.
    NavigatorNodeHolder(std::string_view record, const NodeRecordBounds& bounds);
    // From plain texts, which are stored hex-coded.
    NavigatorNodeHolder(unsigned id, const std::string& desc, const std::string& descEx, const std::string& guid);

    NodeRecordFields m_fields;
};

// One node kind: its type code and the bounds of its record fields.
template <ObjType Type, NodeRecordLayout Layout>
class NavigatorNodeKind : public NavigatorNodeHolder {
public:
    static constexpr ObjType kType = Type;

    NavigatorNodeKind() = default;
    explicit NavigatorNodeKind(std::string_view record) : NavigatorNodeHolder(record, RecordBoundsOf(Layout)) {}
    NavigatorNodeKind(unsigned id, const std::string& desc, const std::string& descEx, const std::string& guid)
        : NavigatorNodeHolder(id, desc, descEx, guid)
    {
    }

    ObjType GetNodeType() const override { return Type; }
};

// Folders read with the folder bounds, objects with the object bounds, except
// that the sub-workstation folder reads like an object and the
// sub-workstation like a folder.
class RootHolder final : public NavigatorNodeKind<OBJ_ROOT, NodeRecordLayout::Folder> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class ProgectHolder final : public NavigatorNodeKind<OBJ_PROJECT, NodeRecordLayout::Object> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class ConfigSetHolder final : public NavigatorNodeKind<OBJ_CONFIG_SET, NodeRecordLayout::Object> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class ConfigHolder final : public NavigatorNodeKind<OBJ_CONFIG, NodeRecordLayout::Object> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class WSFolderHolder final : public NavigatorNodeKind<OBJ_WS_FOLDER, NodeRecordLayout::Folder> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class WSHolder final : public NavigatorNodeKind<OBJ_WS, NodeRecordLayout::Object> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class SubWSFolderHolder final : public NavigatorNodeKind<OBJ_SUB_WS_FOLDER, NodeRecordLayout::Object> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class SubWSHolder final : public NavigatorNodeKind<OBJ_SUB_WS, NodeRecordLayout::Folder> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class COCFolderHolder final : public NavigatorNodeKind<OBJ_COC_FOLDER, NodeRecordLayout::Folder> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class COCHolder final : public NavigatorNodeKind<OBJ_COC, NodeRecordLayout::Object> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class ControlFolderHolder final : public NavigatorNodeKind<OBJ_CONTROL_FOLDER, NodeRecordLayout::Folder> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class ControlHolder final : public NavigatorNodeKind<OBJ_CONTROL, NodeRecordLayout::Object> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class ATMFolderHolder final : public NavigatorNodeKind<OBJ_ATM_FOLDER, NodeRecordLayout::Folder> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class ATMHolder final : public NavigatorNodeKind<OBJ_ATM, NodeRecordLayout::Object> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class DigitalGatewayFolderHolder final : public NavigatorNodeKind<OBJ_DIGITAL_GATEWAY_FOLDER, NodeRecordLayout::Folder> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class DigitalGatewayHolder final : public NavigatorNodeKind<OBJ_DIGITAL_GATEWAY, NodeRecordLayout::Object> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class GroupFolderHolder final : public NavigatorNodeKind<OBJ_GROUP_FOLDER, NodeRecordLayout::Folder> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class GroupHolder final : public NavigatorNodeKind<OBJ_GROUP, NodeRecordLayout::Object> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class DirectoryFolderHolder final : public NavigatorNodeKind<OBJ_DIRECTORY_FOLDER, NodeRecordLayout::Folder> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};
class DirectoryHolder final : public NavigatorNodeKind<OBJ_DIRECTORY, NodeRecordLayout::Object> {
public:
    using NavigatorNodeKind::NavigatorNodeKind;
};

// The controller also carries its slot number, as a fifth record field.
class ControllerHolder final : public NavigatorNodeKind<OBJ_CONTROLLER, NodeRecordLayout::Controller> {
public:
    // Slot: the failure mark.
    ControllerHolder() = default;
    using NavigatorNodeKind::NavigatorNodeKind;

    // "[%10u][%s][%s][%s][%u]".
    std::string GetNodeKeyDataAsString() const override;
    // kNodeFailureMark when no slot was read or given.
    unsigned GetSlot() const { return m_fields.slot; }
};

// The node as its id and texts, when node (a BaseHolder* passed as void*) is a
// node whose GetNodeType() is type; null when node is null or of another type.
// The node readers of the client function sets check the caller's type
// through this before they read.
const NavigatorNodeHolder* NavigatorNodeOfType(const void* node, int type);
