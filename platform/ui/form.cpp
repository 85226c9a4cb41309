/*
 * Routes keys, focus and window fitting for this library's forms through one application-wide
 * event filter. Dispatcher registers each Form and catches key presses aimed at a form's active
 * control. It hands them to dispatchKey, which runs the shortcut, key-down, Tab/Enter and
 * key-press stages, then delivers the key once to the control. Qt focus moves, container changes
 * and SetFocus calls all go through changeFocus, which runs the old control's Exit and the new
 * one's Enter; focusGeneration_ shows when a handler moved the focus itself. On each real show,
 * fitToScreen shrinks a form or, for a fixed form laid out by hand, adds scroll bars that move its
 * children.
 */
#include "platform/ui/form.h"

#include "platform/core/exception.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/plain_frame.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <utility>
#include <vector>

namespace ui {

// One event filter on the application sees the keys, focus moves and flag
// changes of this library's forms before their controls do.
class Dispatcher : public QObject {
public:
    // Built on first use and parented to the application. The QPointer lets a new one be made if
    // the old one was destroyed with it.
    static Dispatcher& instance() {
        static QPointer<Dispatcher> d;
        if (!d) {
            d = new Dispatcher;
            d->setParent(qApp);
            qApp->installEventFilter(d);
            // the panels polished before the first form; the others as they are polished
            for (QWidget* w : QApplication::allWidgets()) FillPanelFrameWhenPainted(*w);
            ShowHourGlassWhileWaitingToWrite();
        }
        return *d;
    }

    // A widget belongs to a form only through its top-level window, so a widget in a separate
    // window gets nullptr.
    Form* formOf(const QWidget* w) const {
        if (!w) return nullptr;
        const QWidget* window = w->window();
        return forms.contains(window) ? static_cast<Form*>(const_cast<QWidget*>(window)) : nullptr;
    }

    // Observed events return false so Qt still delivers them; only keys handled here and context
    // menus with a popup menu are stopped.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        switch (e->type()) {
        case QEvent::KeyPress: {
            // bypass covers the replacement key sent by dispatchKey, and redelivering covers the
            // original key on its way down. Both must reach the control as plain Qt events.
            if (bypass > 0 || e == redelivering) return false;
            Form* f = formOf(w);
            if (!f) return false;
            QWidget* target = f->activeControl_ ? f->activeControl_.data() : f;
            // Other widgets let the key pass; the stages run only when it reaches the active
            // control, or the form when none is active.
            if (w != target) return false;
            // A handler in the stages may destroy the control.
            QPointer<QWidget> receiver(w);
            if (f->dispatchKey(static_cast<QKeyEvent*>(e))) return true;
            // The rest of the key's way, the control's own handling and then its
            // parents, is delivered from here: a handler may have moved the focus,
            // and a parent that is now the target must not run the stages again.
            if (receiver) {
                // Marked as redelivering, the event passes the filter at the control and at each
                // parent it propagates to. The outer value is restored for nested keys.
                QEvent* outer = std::exchange(redelivering, e);
                QCoreApplication::sendEvent(receiver, e);
                redelivering = outer;
            }
            e->accept();
            return true;
        }
        case QEvent::FocusIn: {
            Form* f = formOf(w);
            if (f && w != f) f->focusArrived(w);
            return false;
        }
        case QEvent::EnabledChange:
        case QEvent::HideToParent: {
            Form* f = formOf(w);
            // Disabling or hiding a container may take the focus away from the active control
            // inside it.
            if (f && w != f) f->containerChanged(w);
            return false;
        }
        case QEvent::Polish:
            // before its first paint, so a plain panel's frame is filled in a form
            FillPanelFrameWhenPainted(*w);
            return false;
        case QEvent::ContextMenu: {
            Events* ev = findEvents(w);
            if (!ev || !ev->PopupMenu || !formOf(w)) return false;
            ev->PopupMenu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
            return true;
        }
        default:
            return false;
        }
    }

    struct PendingExit {
        QPointer<Form> form;
        QPointer<QWidget> control;
    };

    QSet<const QWidget*> forms;
    QPointer<Form> activeForm;
    int bypass = 0;
    QEvent* redelivering = nullptr;  // the key event on the way that the stages already saw
    int deferDepth = 0;
    std::vector<PendingExit> pendingExits;

    static void runPendingExits() {
        Dispatcher& d = instance();
        // Moved out first, so an exit that disables another container queues into a fresh list;
        // destroyed forms or controls are skipped.
        auto pending = std::move(d.pendingExits);
        d.pendingExits.clear();
        for (auto& p : pending)
            if (p.form && p.control) p.form->exitControl(p.control);
    }
};

namespace {
// With these modifiers, Tab and Enter are not treated as dialog keys.
constexpr Qt::KeyboardModifiers kCommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

const char* const kCannotFocus = "Cannot focus a disabled or invisible window";

// For ASCII letters and digits, the upper-case Unicode value equals Qt's key code.
Qt::Key keyForChar(QChar c) {
    return static_cast<Qt::Key>(c.toUpper().unicode());
}
}  // namespace

// Registered so the dispatcher routes keys and focus for every widget in this window.
Form::Form(QWidget* owner) : QDialog(owner) {
    Dispatcher::instance().forms.insert(this);
}

Form::~Form() {
    Dispatcher::instance().forms.remove(this);
}

Form* Form::of(const QWidget* control) {
    return Dispatcher::instance().formOf(control);
}

void Form::Close() {
    // On a modal form only the result is set; OnClose is not called from here.
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    CloseAction action = CloseAction::Hide;
    if (OnClose) OnClose(action);
    switch (action) {
    case CloseAction::None: break;
    case CloseAction::Hide:
        // a form marked delete-on-close is one nothing shows again
        if (testAttribute(Qt::WA_DeleteOnClose))
            Release();
        else
            hide();
        break;
    case CloseAction::Minimize: showMinimized(); break;
    case CloseAction::Free: Release(); break;
    }
}

// Hidden at once; the deletion waits, so a handler still on the stack does not run on a freed
// form.
void Form::Release() {
    hide();
    FreeAfterHandlers(this);
}

int Form::ShowModal() {
    return dialogs().ShowModal(*this);
}

void Form::SetModalResult(int result) {
    modalResult_ = result;
    // The result is stored even outside a modal show, but the loop quits only for a real result
    // while modal.
    if (modal_ && result != mrNone && modalLoop_) modalLoop_->quit();
}

void Form::BeginModal() {
    modalResult_ = mrNone;
    releaseAfterModal_ = false;
    modal_ = true;
    setWindowModality(Qt::ApplicationModal);
    // Recorded so endModalState can hand the activation back to the form that was active before.
    activeBeforeModal_ = Dispatcher::instance().activeForm;
    show();
    becameActive();
}

bool Form::CloseModal() {
    CloseAction action = CloseAction::Hide;
    // A throwing handler counts as refusing the close, and the result goes back to mrNone.
    const bool ran = Guard([&] {
        if (OnClose) OnClose(action);
    });
    if (!ran || action == CloseAction::None) {
        modalResult_ = mrNone;
        return false;
    }
    releaseAfterModal_ = action == CloseAction::Free;
    return true;
}

int Form::EndModal() {
    hide();
    endModalState();
    // Read before Release, which may schedule the form's deletion.
    const int result = modalResult_;
    if (releaseAfterModal_) Release();
    return result;
}

int Form::LeaveModalOpen() {
    endModalState();
    modalResult_ = mrNone;
    return mrNone;
}

void Form::endModalState() {
    modal_ = false;
    setWindowModality(Qt::NonModal);
    Dispatcher& d = Dispatcher::instance();
    if (d.activeForm == this) d.activeForm = nullptr;
    QPointer<Form> under = std::exchange(activeBeforeModal_, nullptr);
    // The form underneath is reactivated only if it is still shown and is not this one. The
    // pointer is cleared, so a second call does nothing.
    if (under && under != this && under->isVisible()) under->becameActive();
}

void Form::becameActive() {
    Dispatcher& d = Dispatcher::instance();
    // Activating the same form again does not run OnActivate twice.
    if (d.activeForm == this) return;
    d.activeForm = this;
    Guard(OnActivate);
}

// Example: with the focus on a QCheckBox, Enter clicks nothing, even on a form with a default
// button.
static QWidget* activeButtonOf(Form* form, QWidget* control) {
    // the focused button takes Enter; otherwise the default one, when it can
    if (auto* b = qobject_cast<QPushButton*>(control)) return b->isEnabled() ? b : nullptr;
    if (qobject_cast<QAbstractButton*>(control)) return nullptr;
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->isDefault() && CanFocus(b)) return b;
    return nullptr;
}

// Returns true when a stage consumed the key; false lets the dispatcher deliver it to the control.
// self and control are guarded because any handler may destroy the form or the control.
bool Form::dispatchKey(QKeyEvent* event) {
    QPointer<Form> self(this);
    QPointer<QWidget> control(activeControl_ ? activeControl_.data() : this);
    const bool onForm = control == this;
    auto consume = [event] {
        event->accept();
        return true;
    };
    auto controlEvents = [&]() -> Events* { return control && !onForm ? findEvents(control) : nullptr; };

    // 1. popup-menu shortcuts, from the control's menu out to the form's
    const QKeyCombination shortcut = shortcutOf(*event);
    // Walks from the control through its parents to the form, where the form's own PopupMenu field
    // is used and the walk stops.
    for (QWidget* c = control; c; c = c == this ? nullptr : c->parentWidget()) {
        ui::PopupMenu* menu = c == this ? PopupMenu : (findEvents(c) ? findEvents(c)->PopupMenu : nullptr);
        if (!menu) continue;
        if (MenuItem* item = menu->FindShortCut(shortcut)) {
            QPointer<MenuItem> it(item);
            // The item may be destroyed during the click.
            Guard([&] {
                if (it) it->Click();
            });
            return consume();
        }
    }

    // 2. key-down
    int key = virtualKey(*event);
    if (key != 0) {
        const Qt::KeyboardModifiers shift = event->modifiers();
        const bool ran = Guard([&] {
            // key is passed by reference: setting it to 0 consumes the key before the control's
            // handler.
            if ((KeyPreview || onForm) && OnKeyDown) OnKeyDown(key, shift);
            if (key == 0 || !self) return;
            if (Events* ev = controlEvents(); ev && ev->OnKeyDown) ev->OnKeyDown(key, shift);
        });
        // The key stops here on a throwing handler, a consumed key, or a destroyed form or
        // control.
        if (!ran || key == 0 || !self || !control) return consume();
    }

    // dialog keys: Tab moves through the tab order, Enter clicks the active button
    const bool command = event->modifiers() & kCommandModifiers;
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && !command) {
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        // A control that wants Tab itself gets the key unchanged.
        if (auto* own = dynamic_cast<TabControl*>(control.data()); own && !onForm && own->WantsTab(forward))
            return false;
        // From the form, the walk starts at the form itself, so Tab picks the first focusable
        // control.
        Guard([&] { SelectNext(onForm ? nullptr : control.data(), forward); });
        return consume();
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & (kCommandModifiers | Qt::ShiftModifier))) {
        if (QWidget* b = activeButtonOf(this, control)) {
            QPointer<QWidget> button(b);
            Guard([&] {
                // A library Button is clicked through its own Click; any other Qt button through
                // click().
                if (auto* ours = dynamic_cast<Button*>(button.data()))
                    ours->Click();
                else if (auto* other = qobject_cast<QAbstractButton*>(button.data()))
                    other->click();
            });
            return consume();
        }
    }

    // 3. key-press
    QChar ch = keyChar(*event);
    // Keys with no character, such as arrows, go to the control after key-down.
    if (ch.isNull()) return false;
    const QChar typed = ch;
    const bool ran = Guard([&] {
        if ((KeyPreview || onForm) && OnKeyPress) OnKeyPress(ch);
        if (ch.isNull() || !self) return;
        if (Events* ev = controlEvents(); ev && ev->OnKeyPress) ev->OnKeyPress(ch);
    });
    if (!ran || ch.isNull() || !self || !control) return consume();
    // Example: a handler turning 'a' into 'A' sends a new key press with Key_A and text "A", with
    // Ctrl removed so the control reads it as typing.
    if (ch != typed) {
        // a handler replaced the character: the control gets the new one
        QKeyEvent changed(QEvent::KeyPress, keyForChar(ch), event->modifiers() & ~Qt::ControlModifier, QString(ch));
        Dispatcher& d = Dispatcher::instance();
        // Keeps the dispatcher from running the stages again on the replacement key.
        ++d.bypass;
        QCoreApplication::sendEvent(control, &changed);
        --d.bypass;
        return consume();
    }
    return false;
}

void Form::focusArrived(QWidget* control) {
    QWidget* current = activeControl_;
    // A move into a child of the active control is not a change of control.
    if (control == current || (current && current->isAncestorOf(control))) return;
    Guard([&] {
        if (changeFocus(control) || !activeControl_) return;
        // the control that had the focus kept it (an exit refused): give it back after this move
        QPointer<QWidget> back = activeControl_;
        // Deferred to the event loop, because Qt is still delivering the FocusIn of the move.
        QTimer::singleShot(0, back.data(), [back] {
            if (back) back->setFocus(Qt::OtherFocusReason);
        });
    });
}

void Form::containerChanged(QWidget* changed) {
    QWidget* current = activeControl_;
    // Matters only when the active control or one of its ancestors changed and the control can no
    // longer take the focus.
    if (!current || (changed != current && !changed->isAncestorOf(current))) return;
    if (CanFocus(current)) return;
    activeControl_ = nullptr;
    // Bumped so a changeFocus whose exit is running sees that the focus moved.
    ++focusGeneration_;
    Dispatcher& d = Dispatcher::instance();
    if (d.deferDepth > 0) {
        // The control is already cleared as active; only its Exit handler waits.
        d.pendingExits.push_back({QPointer<Form>(this), QPointer<QWidget>(current)});
        return;
    }
    QPointer<QWidget> left(current);
    Guard([&] {
        if (left) exitControl(left);
    });
}

// Returns false when the old control's exit refused or moved the focus itself. Then the new
// control is not entered, and activeControl_ stays as the exit left it.
bool Form::changeFocus(QWidget* to) {
    QPointer<QWidget> from = activeControl_;
    if (from == to) return true;
    const int generation = ++focusGeneration_;
    if (from) {
        if (!exitControl(from)) return false;
        if (generation != focusGeneration_) return false;  // the exit moved the focus itself
    }
    activeControl_ = to;
    if (to) {
        reveal(to);
        enterControl(to);
    }
    return true;
}

bool Form::exitControl(QWidget* control) {
    // A FocusControl decides through DoExit whether to let go; any other widget always does, after
    // its Exit handler.
    if (auto* fc = dynamic_cast<FocusControl*>(control)) return fc->DoExit();
    FireExit(control);
    return true;
}

void Form::enterControl(QWidget* control) {
    if (auto* fc = dynamic_cast<FocusControl*>(control)) {
        fc->DoEnter();
        return;
    }
    FireEnter(control);
}

void Form::SetFocus(QWidget* control) {
    // Throws for nullptr, for the form itself, for a widget of another form, or for a widget that
    // cannot take the focus.
    if (!control || control == this || of(control) != this || !CanFocus(control)) throw core::Exception(kCannotFocus);
    if (!changeFocus(control)) {
        // Refused: Qt's focus returns to the control that kept the logical focus.
        if (activeControl_) activeControl_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Qt's focus follows only if the Enter handler did not move the focus elsewhere.
    if (activeControl_ == control) control->setFocus(Qt::OtherFocusReason);
}

void Form::SetActiveControl(QWidget* control) {
    if (control) {
        SetFocus(control);
        return;
    }
    QPointer<QWidget> left = activeControl_;
    if (!left) return;
    const int generation = ++focusGeneration_;
    if (!exitControl(left) || generation != focusGeneration_) return;  // refused, or the exit moved the focus
    activeControl_ = nullptr;
    // Cleared only after the exit succeeded, so a refusal leaves the control focused.
    if (left && left->hasFocus()) left->clearFocus();
}

void Form::SelectNext(QWidget* from, bool forward) {
    QWidget* start = from ? from : this;
    QWidget* w = start;
    // Walks Qt's focus chain and skips widgets outside the form, without Tab focus, with a focus
    // proxy, or unable to take the focus. It stops back at the start; the count bounds a chain
    // that never returns.
    for (int guard = 0; guard < 100000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start) return;
        if (w == this || !isAncestorOf(w)) continue;
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
        if (!CanFocus(w)) continue;
        SetFocus(w);
        return;
    }
}

bool Form::event(QEvent* event) {
    if (event->type() == QEvent::Resize && scrolledSize_.isValid()) {
        // the window fitted to the screen: the controls stay laid out at the form's size
        if (fitting_) {
            layScrollBars();
            return true;
        }
        // the program gave the form a new size: laid out at it, then fitted again
        scrollTo({});
        scrolledSize_ = QSize();
        layScrollBars();
        const bool handled = QDialog::event(event);
        if (isVisible()) fitToScreen();
        return handled;
    }
    return QDialog::event(event);
}

void Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // a restore from the task bar is not a show
    // the show handler finds the form at its own size
    stopScrolling();
    Guard(OnShow);
    // Fixed after OnShow, so the handler may still resize the form.
    if (FixedBorder) setFixedSize(size());
    fitToScreen();
}

// The wheel turns the bar of its direction, or the only one there is.
void Form::wheelEvent(QWheelEvent* event) {
    if (!scrolledSize_.isValid()) {
        QDialog::wheelEvent(event);
        return;
    }
    // A vertical turn goes to the vertical bar when it is shown; otherwise the horizontal bar
    // takes it when shown, else the vertical one.
    const bool vertical = event->angleDelta().y() != 0 && down_->isVisibleTo(this);
    QScrollBar* bar = vertical || !across_->isVisibleTo(this) ? down_ : across_;
    QCoreApplication::sendEvent(bar, event);
}

// Before it is on the screen: a form larger than the screen's available area
// would open partly outside it, its controls there out of reach.
void Form::fitToScreen() {
    QScreen* s = screen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // The room left for the window's content once its frame fits inside the available area; the
    // margins are zero without a native window.
    const QSize room = area.size().shrunkBy(frame);
    if (width() > room.width() || height() > room.height()) {
        // controls placed by hand cannot follow a smaller window: it scrolls them
        if (FixedBorder && !layout()) {
            startScrolling(room);
        } else {
            const QSize fitted = size().boundedTo(room);
            // A form whose minimum and maximum sizes are equal cannot simply be resized, so its
            // fixed size is replaced.
            if (minimumSize() == maximumSize())
                setFixedSize(fitted);
            else
                resize(fitted);
        }
    }
    placeOnScreen(area, frame);
}

void Form::placeOnScreen(const QRect& area, const QMargins& frame) {
    // Sized with the frame, so centring and clamping act on the whole window.
    const QRect outer(QPoint(), size().grownBy(frame));
    QPoint at = pos();
    if (ScreenCenter)
        at = area.center() - outer.center();
    else if (!testAttribute(Qt::WA_Moved))
        return;  // the window system places it
    // the left and top edges win where the window is the larger
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height())));
    move(at);
}

void Form::startScrolling(const QSize& room) {
    scrolledSize_ = size();
    // Example: form 1000 by 700, room 900 by 800, bar 16. Across is true, down stays false since
    // 716 is not over 800, and the window becomes 900 by 716.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool across = scrolledSize_.width() > room.width();
    bool down = scrolledSize_.height() > room.height();
    // one bar takes room from the other direction
    if (across && !down) down = scrolledSize_.height() + bar > room.height();
    if (down && !across) across = scrolledSize_.width() + bar > room.width();
    // The bars and the corner are made once and reused by later shows.
    if (!across_) {
        across_ = new QScrollBar(Qt::Horizontal, this);
        down_ = new QScrollBar(Qt::Vertical, this);
        corner_ = new QWidget(this);
        corner_->setAutoFillBackground(true);
        for (QScrollBar* b : {across_, down_}) {
            b->setFocusPolicy(Qt::NoFocus);  // the form's tab order stays the controls'
            // Both values are passed each time, so the two offsets always move together.
            connect(b, &QScrollBar::valueChanged, this, [this] { scrollTo({across_->value(), down_->value()}); });
        }
    }
    across_->setVisible(across);
    down_->setVisible(down);
    corner_->setVisible(across && down);
    const QSize window(std::min(scrolledSize_.width() + (down ? bar : 0), room.width()),
                       std::min(scrolledSize_.height() + (across ? bar : 0), room.height()));
    // Marks the coming Resize as the fit, so event() keeps the controls at their scrolled size.
    fitting_ = true;
    setFixedSize(window);
    fitting_ = false;
    layScrollBars();
}

void Form::stopScrolling() {
    if (!scrolledSize_.isValid()) return;
    scrollTo({});
    // The form takes back the size it had before scrolling.
    const QSize own = std::exchange(scrolledSize_, QSize());
    layScrollBars();
    setFixedSize(own);
}

QSize Form::view() const {
    if (!across_) return size();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {width() - (down_->isVisibleTo(this) ? bar : 0), height() - (across_->isVisibleTo(this) ? bar : 0)};
}

void Form::layScrollBars() {
    if (!across_) return;
    if (!scrolledSize_.isValid()) {
        for (QWidget* w : {static_cast<QWidget*>(across_), static_cast<QWidget*>(down_), corner_}) w->hide();
        return;
    }
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QSize v = view();
    across_->setGeometry(0, v.height(), v.width(), bar);
    down_->setGeometry(v.width(), 0, bar, v.height());
    corner_->setGeometry(v.width(), v.height(), bar, bar);
    // Example: scrolled width 1000 and view width 900 give a horizontal range of 0..100 with a
    // page of 900.
    const std::pair<QScrollBar*, int> ranges[] = {{across_, scrolledSize_.width() - v.width()},
                                                  {down_, scrolledSize_.height() - v.height()}};
    for (const auto& [b, hidden] : ranges) {
        const int page = b == across_ ? v.width() : v.height();
        b->setRange(0, std::max(0, hidden));
        b->setPageStep(page);
        b->setSingleStep(20);
    }
    // Raised so the moved controls never cover the bars.
    for (QWidget* w : {static_cast<QWidget*>(across_), static_cast<QWidget*>(down_), corner_}) w->raise();
}

void Form::scrollTo(QPoint offset) {
    if (!across_) return;
    // Only the difference from the last offset is applied, so repeating an offset does nothing.
    const QPoint delta = offset - scrolled_;
    if (delta.isNull()) return;
    scrolled_ = offset;
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w == across_ || w == down_ || w == corner_) continue;
        w->move(w->pos() - delta);
    }
    if (offset.isNull()) {
        // Reset silently, so valueChanged does not call scrollTo again.
        const QSignalBlocker quietAcross(across_), quietDown(down_);
        across_->setValue(0);
        down_->setValue(0);
    }
}

// A control that takes the focus outside the window's view is scrolled into it.
void Form::reveal(QWidget* control) {
    if (!scrolledSize_.isValid() || !isAncestorOf(control)) return;
    // The control's place in the unscrolled form: its mapped position plus the offset already
    // applied.
    const QRect at = QRect(control->mapTo(this, QPoint()), control->size()).translated(scrolled_);
    const QSize v = view();
    // Example: a control at 500, 40 high, with a view of 300 and offset 0 gives start 240, so its
    // bottom shows. A control above the offset scrolls to its top instead.
    auto into = [](int from, int length, int shown, int start) {
        if (from + length > start + shown) start = from + length - shown;
        return std::min(start, from);
    };
    // Setting the values scrolls the controls through the valueChanged connection.
    across_->setValue(into(at.x(), at.width(), v.width(), scrolled_.x()));
    down_->setValue(into(at.y(), at.height(), v.height(), scrolled_.y()));
}

void Form::closeEvent(QCloseEvent* event) {
    event->ignore();  // the form decides: Close() hides, releases or keeps it
    // A throwing close handler leaves the form open.
    Guard([this] { Close(); });
}

void Form::keyPressEvent(QKeyEvent* event) {
    // no Escape-rejects or Enter-accepts of a Qt dialog: the dispatch did it all
    event->ignore();
}

void Form::contextMenuEvent(QContextMenuEvent* event) {
    if (PopupMenu)
        PopupMenu->popup(event->globalPos());
    else
        QDialog::contextMenuEvent(event);
}

void Form::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only gaining activation counts; losing it leaves the dispatcher's active form unchanged.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) becameActive();
}

void SetFocus(QWidget* control) {
    Form* form = Form::of(control);
    // Throws for a widget that is not on one of this library's forms.
    if (!form) throw core::Exception(kCannotFocus);
    form->SetFocus(control);
}

namespace detail {
void BeginDeferredExits() {
    // Nested blocks count up; the queued exits run when the outermost block ends.
    ++Dispatcher::instance().deferDepth;
}

void EndDeferredExits() {
    Dispatcher& d = Dispatcher::instance();
    if (--d.deferDepth > 0) return;
    Dispatcher::runPendingExits();
}
}  // namespace detail

}  // namespace ui
