#pragma once
// The no-data banner of the list screens (DataAlert::Inst): shown or hidden
// at once; its text is the layout's.
//
// Nodes: the banner `_trans` with "AlertTxt" below it.

#include "engine/Object.h"

namespace engine::ui {
class Node;
}

class DataAlert : public engine::Object, public engine::Singleton<DataAlert> {
  public:
    explicit DataAlert(engine::ui::Node& trans);
    ~DataAlert() override;

    engine::ui::Node& _trans;
    engine::ui::Node& AlertTxt;

    void ShowAlert(bool show);
    bool isShown() const;
};
