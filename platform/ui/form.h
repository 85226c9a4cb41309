#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class QEventLoop;
class QKeyEvent;
class QScrollBar;

namespace ui {

class Dialogs;
class PopupMenu;

enum class CloseAction { None, Hide, Free, Minimize };

// The base of every form. It keeps the workstation's rules that Qt does not:
// - keys: popup-menu shortcuts first (the focused control's menu, then each
//   container's, then the form's), then key-down (the form first when KeyPreview
//   is on, then the control), then Tab and the Enter of the focused or default
//   button, then key-press (form first, then control), then the control itself;
//   a key consumed at one stage (key or character set to 0) goes no further,
//   and a key runs the stages once however its handlers move the focus;
// - the logical focus: ActiveControl, with the controls' Enter and Exit handlers
//   run on SetFocus, on Qt's focus moves, and when the container of the focused
//   control is disabled or hidden, whether or not the window is active;
// - the show handler on real shows only (not on a restore from the task bar);
// - the close handler and the modal result, with ShowModal through ui::dialogs();
// - the screen: shown, the form stays inside the screen's available area. A
//   form that does not fit is shrunk to it, unless it is a fixed form laid out
//   by hand: that one keeps its size, and the window scrolls its controls.
// Every handler it runs is guarded (ui::Guard).
class Form : public QDialog {
    Q_OBJECT

public:
    explicit Form(QWidget* owner = nullptr);
    ~Form() override;

    // The form a control sits on (one of this library's forms), else nullptr.
    static Form* of(const QWidget* control);

    bool KeyPreview = false;
    bool FixedBorder = false;   // the user cannot resize it once shown
    bool ScreenCenter = false;  // centred on the screen's available area at each show
    ui::PopupMenu* PopupMenu = nullptr;

    std::function<void()> OnShow;
    // Each time the form becomes the active one: when it shows, and when a
    // modal form shown over it ends.
    std::function<void()> OnActivate;
    std::function<void(CloseAction& action)> OnClose;
    std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(QChar& key)> OnKeyPress;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    void Show() { show(); }
    void Hide() { hide(); }
    // A modal form gets the modal result Cancel; any other runs OnClose and
    // then hides, minimises or releases itself as the handler says (hiding
    // releases a form with Qt::WA_DeleteOnClose).
    void Close();
    // Destroys the form once its pending messages are handled and no handler
    // is running any more (ui::FreeAfterHandlers).
    void Release();

    int ShowModal();
    int ModalResult() const { return modalResult_; }
    // On a form shown modally a result other than mrNone ends the modal loop.
    void SetModalResult(int result);
    bool Modal() const { return modal_; }

    QWidget* ActiveControl() const { return activeControl_; }
    // The program's "ActiveControl := control". nullptr takes the focus from
    // every control: the focused one runs its exit (a data control hands its
    // text to its field) and an exception of it reaches the caller, with the
    // control still focused.
    void SetActiveControl(QWidget* control);
    // The program's SetFocus: Exit of the control that has the focus, then Enter
    // of this one. Raises when the control cannot take the focus.
    void SetFocus(QWidget* control);
    // The next (or previous) control in tab order that can take the focus, from
    // `from` (nullptr: from the start), wrapping; as Tab does.
    void SelectNext(QWidget* from, bool forward = true);

    // The steps of a modal show, for the dialogs service.
    void BeginModal();
    bool CloseModal();  // false when the close handler kept the form open
    int EndModal();
    // Ends the modal state but leaves the form on the screen (a scripted show
    // whose close was refused); the result is mrNone.
    int LeaveModalOpen();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class Dialogs;
    friend class Dispatcher;

    bool dispatchKey(QKeyEvent* event);
    void focusArrived(QWidget* control);
    void containerChanged(QWidget* changed);
    bool changeFocus(QWidget* to);
    bool exitControl(QWidget* control);
    void enterControl(QWidget* control);
    void becameActive();
    void endModalState();

    void fitToScreen();
    void placeOnScreen(const QRect& area, const QMargins& frame);
    void startScrolling(const QSize& room);
    void stopScrolling();
    void layScrollBars();
    void scrollTo(QPoint offset);
    void reveal(QWidget* control);
    QSize view() const;  // the part of the window the controls show in

    QPointer<QWidget> activeControl_;
    int focusGeneration_ = 0;
    int modalResult_ = 0;
    bool modal_ = false;
    bool releaseAfterModal_ = false;
    QEventLoop* modalLoop_ = nullptr;
    QPointer<Form> activeBeforeModal_;

    // While the window scrolls: the size the controls keep, and how far they are moved up and left.
    QSize scrolledSize_;
    QPoint scrolled_;
    QScrollBar* across_ = nullptr;
    QScrollBar* down_ = nullptr;
    QWidget* corner_ = nullptr;
    bool fitting_ = false;  // the window takes the size that fits: the controls keep theirs
};

// SetFocus on the form of the control.
void SetFocus(QWidget* control);

namespace detail {
// While deferred, a focus leave caused by a change of a container's flags runs
// its Exit handler at the end, outside Qt's event delivery (see ui::SetEnabled).
void BeginDeferredExits();
void EndDeferredExits();
}  // namespace detail

}  // namespace ui
