#include "navigatorwalk.h"

#include <memory>

#include "guidtext.h"
#include "mirelserveritem.h"
#include "tablemodel.h"
#include "treemodel.h"
#include "windowhelpers.h"

namespace {

void FillTexts(MirelServerItem *item, const NavigatorNodeCopy &node)
{
    item->SetName(node.description);
    item->SetDescription(node.descriptionEx);
}

} // namespace

void NavigatorWalk::Run(const NavigatorNodeCopy &root)
{
    WindowLog("server", QStringLiteral("Navigation info"));
    if (root.type != NavigatorNodeCopy::kRoot) {
        WindowLog("server", QStringLiteral("Navigation info error - missing root node"));
        return;
    }
    // Formatting a line per node costs more than the walk itself, so it is
    // done only when the application log is on.
    m_log = WindowLogOn();
    m_tree.BeginUpdate();
    unsigned count = 0;
    for (const NavigatorNodeCopy &node : root.children) {
        if (node.type != NavigatorNodeCopy::kProject)
            continue;
        auto project = std::make_unique<MirelServerItem>(MSI_PROJECT, m_tree.RootItem());
        project->projectId = node.id;
        FillTexts(project.get(), node);
        QString guidText = QStringLiteral("EMPTY GUID");
        if (!node.guidText.empty()) {
            StdStringToGuid(node.guidText, &project->guid);
            guidText = QString::fromStdString(node.guidText);
        }
        if (m_log)
            WindowLog("server", QStringLiteral("Tree node (project): desc %1, ex: %2 guid %3, id %4")
                                    .arg(project->Name(), project->Description(), guidText)
                                    .arg(node.id));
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
        auto set = std::make_unique<MirelServerItem>(MSI_SET, projectItem);
        set->projectId = projectItem->projectId;
        set->setId = node.id;
        FillTexts(set.get(), node);
        StdStringToGuid(node.guidText, &set->guid);
        if (m_log)
            WindowLog("server", QStringLiteral("Tree node (set): desc %1, ex %2, guid %3, id %4")
                                    .arg(set->Name(), set->Description(), QString::fromStdString(node.guidText))
                                    .arg(node.id));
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
        auto config = std::make_unique<MirelServerItem>(MSI_CONFIG, setItem);
        config->projectId = setItem->projectId;
        config->setId = setItem->setId;
        config->configId = node.id & NavigatorNodeCopy::kConfigIdMask;
        config->active = node.id > NavigatorNodeCopy::kConfigIdMask;
        FillTexts(config.get(), node);
        StdStringToGuid(node.guidText, &config->guid);
        if (m_log)
            WindowLog("server", QStringLiteral("Tree node (config): desc %1, ex %2, guid %3, id %4")
                                    .arg(config->Name(), config->Description(), QString::fromStdString(node.guidText))
                                    .arg(node.id));
        count += unsigned(setItem->appendChild(config));
    }
}
