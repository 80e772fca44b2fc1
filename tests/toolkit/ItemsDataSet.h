#pragma once
// An in-memory dataset of (id, name) records for the lists and combo boxes: closed until opened, as a
// query is, and refilled from Rows at every open.
#include "platform/data/DataSet.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace ortelan::testing {

class ItemsDataSet : public TDataSet {
public:
    std::vector<std::pair<int, QString>> Rows;
    int Opens = 0;

protected:
    void InternalOpen() override
    {
        ++Opens;
        std::vector<QVariant> cells;
        for (const auto& [id, name] : Rows) {
            cells.emplace_back(static_cast<qint64>(id));
            cells.emplace_back(name);
        }
        SetData({{QStringLiteral("id"), ftInteger, 11}, {QStringLiteral("name"), ftString, 60}}, std::move(cells));
    }
};

// Rows (100 + k, "Item k") for k = 1 .. N.
inline std::vector<std::pair<int, QString>> NumberedRows(int N, const QString& Prefix = QStringLiteral("Item "))
{
    std::vector<std::pair<int, QString>> rows;
    for (int k = 1; k <= N; ++k)
        rows.emplace_back(100 + k, Prefix + QString::number(k));
    return rows;
}

} // namespace ortelan::testing
