#pragma once

#include <QString>

#include <cstdint>

#include "navigatornodecopy.h"

class MirelServerItem;
class TableModel;
class TreeModel;

// Turns the navigator's tree into model items: projects with their sets and
// configurations go into the repository tree (merged, so that selection and
// expansion survive a refresh), the set without project and id is the working
// set and goes into the table. GUI thread only; the models outlive the walk.
class NavigatorWalk {
public:
    NavigatorWalk(TreeModel &tree, TableModel &table) : m_tree(tree), m_table(table) {}

    void Run(const NavigatorNodeCopy &root);

private:
    void ScanSets(const NavigatorNodeCopy &project, MirelServerItem *projectItem, unsigned &count);
    void ScanConfigs(const NavigatorNodeCopy &set, MirelServerItem *setItem, unsigned &count);
    // A line per node, when the application log is on (format takes the
    // name, the description, the GUID text and the node id).
    void LogNode(const QString &format, const MirelServerItem &item, const QString &guid, uint32_t id) const;

    TreeModel &m_tree;
    TableModel &m_table;
    bool m_log = false;  // the application log is on during this walk
};
