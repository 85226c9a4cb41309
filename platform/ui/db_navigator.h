#pragma once

#include "platform/ui/field_link.h"

#include <QToolButton>
#include <QWidget>
#include <functional>
#include <vector>

namespace ui {

enum class NavigateButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

// The row of buttons that moves through a data source's query and edits it.
// Each button is enabled as the query's state allows; the screen chooses which
// are shown. Delete asks first unless ConfirmDelete is off.
class DBNavigator : public QWidget {
    Q_OBJECT

public:
    DBNavigator(const QString& name, QWidget* parent);
    void SetDataSource(data::DataSource* source) { link_.SetDataSource(source); }
    void SetVisibleButtons(const std::vector<NavigateButton>& buttons);
    bool ConfirmDelete = true;
    QToolButton* Button(NavigateButton which) const { return buttons_[std::size_t(which)]; }
    void BtnClick(NavigateButton which);  // as the user's click
    std::function<void(NavigateButton)> OnClick;  // after the button's action

private:
    void show();
    void act(NavigateButton which);

    FieldLink link_;
    std::vector<QToolButton*> buttons_;
};

}  // namespace ui
