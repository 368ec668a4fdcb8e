/*
 * Fills a node's fields from a record or from plain texts, writes them back as a record, and
 * matches a node's type before exposing them.
 */
#include "dirnavigatornodes.h"

NavigatorNodeHolder::NavigatorNodeHolder(std::string_view record, const NodeRecordBounds& bounds)
{
    ReadNodeRecord(record, bounds, &m_fields);
}

NavigatorNodeHolder::NavigatorNodeHolder(unsigned id, const std::string& desc, const std::string& descEx,
                                         const std::string& guid)
{
    // The slot keeps its default kNodeFailureMark, so a controller made this way writes
    // "[4294967295]" as its last field.
    m_fields.id = id;
    m_fields.setTexts(ProcPackCharToHex(desc), ProcPackCharToHex(descEx), ProcPackCharToHex(guid));
}

std::string NavigatorNodeHolder::GetNodeKeyDataAsString() const
{
    return WriteNodeRecord(m_fields, false);
}

std::string ControllerHolder::GetNodeKeyDataAsString() const
{
    return WriteNodeRecord(m_fields, true);
}

const NavigatorNodeHolder* NavigatorNodeOfType(const void* node, int type)
{
    if (node == nullptr)
        return nullptr;
    // Nothing checks this cast: the void pointer must have been converted from a BaseHolder
    // pointer.
    const auto* holder = static_cast<const BaseHolder*>(node);
    if (holder->GetNodeType() != type)
        return nullptr;
    return dynamic_cast<const NavigatorNodeHolder*>(holder);
}
