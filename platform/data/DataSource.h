#pragma once
// A data source: the link between a data-aware widget and the dataset it shows. It names the dataset
// and does not own it; the application keeps the dataset alive while a widget is bound to it.
#include "DataSet.h"

namespace ortelan {

class TDataSource {
public:
    [[nodiscard]] TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* d) { dataSet_ = d; }
    // A disabled source hands its dataset to nobody.
    [[nodiscard]] bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }

private:
    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
};

} // namespace ortelan
