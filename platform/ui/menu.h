#pragma once

#include <QAction>
#include <QKeyCombination>
#include <QMenu>
#include <functional>

namespace ui {

// A menu entry. Its shortcut is matched by the form's key dispatch, not by Qt,
// so the same key in two menus or in a key handler is never ambiguous.
class MenuItem : public QAction {
    Q_OBJECT

public:
    MenuItem(const QString& name, const QString& caption, QKeyCombination shortCut, QObject* menu);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    QKeyCombination ShortCut() const { return shortCut_; }
    void SetShortCut(QKeyCombination shortCut);  // QKeyCombination() for none
    bool HasShortCut() const;
    bool Visible() const { return isVisible(); }
    void SetVisible(bool visible) { setVisible(visible); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }

    std::function<void()> OnClick;
    // Runs OnClick when the item is enabled; exceptions reach the caller.
    void Click();

private:
    void updateText();
    QString caption_;
    QKeyCombination shortCut_;
};

class PopupMenu : public QMenu {
    Q_OBJECT

public:
    PopupMenu(const QString& name, QWidget* owner);

    MenuItem* AddItem(const QString& name, const QString& caption, QKeyCombination shortCut = {});
    QAction* AddSeparator(const QString& name);
    // The item that answers to a key, hidden or not (a hidden item still takes its key).
    MenuItem* FindShortCut(QKeyCombination key) const;
};

}  // namespace ui
