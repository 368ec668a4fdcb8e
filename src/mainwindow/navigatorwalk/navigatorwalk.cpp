#include "navigatorwalk.h"

#include <memory>

#include "guidtext.h"
#include "mirelserveritem.h"
#include "tablemodel.h"
#include "treemodel.h"
#include "windowhelpers.h"

namespace {

// An item of the node's kind with the node's texts and GUID (a project's GUID
// may be missing, and then stays zero).
std::unique_ptr<MirelServerItem> NewItem(MSIType kind, MirelServerItem *parent, const NavigatorNodeCopy &node)
{
    auto item = std::make_unique<MirelServerItem>(kind, parent);
    item->SetName(node.description);
    item->SetDescription(node.descriptionEx);
    if (kind != MSI_PROJECT || !node.guidText.empty())
        StdStringToGuid(node.guidText, &item->guid);
    return item;
}

} // namespace

void NavigatorWalk::LogNode(const QString &format, const MirelServerItem &item, const QString &guid,
                            uint32_t id) const
{
    if (m_log)
        AppLog("server", format.arg(item.Name(), item.Description(), guid).arg(id));
}

void NavigatorWalk::Run(const NavigatorNodeCopy &root)
{
    AppLog("server", QStringLiteral("Navigation info"));
    if (root.type != NavigatorNodeCopy::kRoot) {
        AppLog("server", QStringLiteral("Navigation info error - missing root node"));
        return;
    }
    // Formatting a line per node costs more than the walk itself, so it is
    // done only when the application log is on.
    m_log = AppLogOn();
    m_tree.BeginUpdate();
    unsigned count = 0;
    for (const NavigatorNodeCopy &node : root.children) {
        if (node.type != NavigatorNodeCopy::kProject)
            continue;
        auto project = NewItem(MSI_PROJECT, m_tree.RootItem(), node);
        project->projectId = node.id;
        LogNode(QStringLiteral("Tree node (project): desc %1, ex: %2 guid %3, id %4"), *project,
                node.guidText.empty() ? QStringLiteral("EMPTY GUID") : QString::fromStdString(node.guidText),
                node.id);
        ScanSets(node, project.get(), count);
        if (project->projectId != 0) {
            int row = -1;
            bool changed = false;
            const MSIFind found = m_tree.FindProject(*project, row, changed);
            m_tree.AddParent(std::move(project), found, row, changed);
        }
    }
    m_tree.FinishUpdate();
}

void NavigatorWalk::ScanSets(const NavigatorNodeCopy &projectNode, MirelServerItem *projectItem, unsigned &count)
{
    for (const NavigatorNodeCopy &node : projectNode.children) {
        if (node.type != NavigatorNodeCopy::kSet)
            continue;
        auto set = NewItem(MSI_SET, projectItem, node);
        set->projectId = projectItem->projectId;
        set->setId = node.id;
        LogNode(QStringLiteral("Tree node (set): desc %1, ex %2, guid %3, id %4"), *set,
                QString::fromStdString(node.guidText), node.id);
        ScanConfigs(node, set.get(), count);
        if (set->projectId == 0 && set->setId == 0)
            m_table.AddItems(std::move(set));
        else
            count += unsigned(projectItem->appendChild(set));
    }
}

void NavigatorWalk::ScanConfigs(const NavigatorNodeCopy &setNode, MirelServerItem *setItem, unsigned &count)
{
    for (const NavigatorNodeCopy &node : setNode.children) {
        if (node.type != NavigatorNodeCopy::kConfig)
            continue;
        auto config = NewItem(MSI_CONFIG, setItem, node);
        config->projectId = setItem->projectId;
        config->setId = setItem->setId;
        config->configId = node.id & NavigatorNodeCopy::kConfigIdMask;
        config->active = node.id > NavigatorNodeCopy::kConfigIdMask;
        LogNode(QStringLiteral("Tree node (config): desc %1, ex %2, guid %3, id %4"), *config,
                QString::fromStdString(node.guidText), node.id);
        count += unsigned(setItem->appendChild(config));
    }
}
