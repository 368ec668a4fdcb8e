/*
 * Builds navigator node records from text or from separate fields, writes them back as key
 * strings, and finds typed nodes behind untyped pointers. The two key methods differ only in the
 * flag they give WriteNodeRecord.
 */
#include "dirnavigatornodes.h"

NavigatorNodeHolder::NavigatorNodeHolder(const std::string& record, const NodeRecordBounds& bounds)
{
    ReadNodeRecord(record, bounds, &m_fields);
}

NavigatorNodeHolder::NavigatorNodeHolder(unsigned id, const std::string& desc, const std::string& descEx,
                                         const std::string& guid)
{
    m_fields.id = id;
    m_fields.desc = ProcPackCharToHex(desc);
    m_fields.descEx = ProcPackCharToHex(descEx);
    m_fields.guid = ProcPackCharToHex(guid);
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
    // The pointer must have been stored as a BaseHolder*, since a cast from void* cannot adjust
    // for a derived layout.
    const auto* holder = static_cast<const BaseHolder*>(node);
    if (holder->GetNodeType() != type)
        return nullptr;
    return dynamic_cast<const NavigatorNodeHolder*>(holder);
}
