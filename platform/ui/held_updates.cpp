#include "platform/ui/held_updates.h"

#include "platform/ui/combo_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFrame>

#include <variant>

namespace ui {

namespace {

// A control drawn with widgets of its own inside is left alone: they paint apart from it.
bool hasInnerWidgets(const QWidget* w) {
    for (const QObject* child : w->children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow()) return true;
    return false;
}

bool popupShown(const QComboBox* box) {
    for (const QObject* child : box->children())
        if (child->isWidgetType() && static_cast<const QWidget*>(child)->isWindow() &&
            static_cast<const QWidget*>(child)->isVisible())
            return true;
    return false;
}

// Digits, capitals and the marks between them in a tag or a date: each is
// drawn as its own glyph on the baseline, so the ink of the line is that of
// its letters, asked one by one without laying the line out.
bool plainGlyphs(const QString& t) {
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || u == u' ' || u == u'-' ||
                           u == u'/' || u == u'.' || u == u',' || u == u':';
        if (!plain) return false;
    }
    return true;
}

// Where a line edit draws its text, as its paint works it out: the frame around
// it does not change with the text. A line centred whose letters all stay
// within the font's height leaves the rows above and below it as they were.
QRect textArea(const QLineEdit* e, const QStringList& texts) {
    QStyleOptionFrame panel;
    panel.initFrom(e);
    panel.rect = e->contentsRect();
    panel.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, e) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    if (e->isReadOnly()) panel.state |= QStyle::State_ReadOnly;
    panel.features = QStyleOptionFrame::None;
    const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &panel, e);
    const QRect clip = contents.marginsRemoved(e->textMargins());
    const QRect area = contents | clip;
    const auto vertical = e->alignment() & Qt::AlignVertical_Mask;
    if (vertical != Qt::AlignVCenter && vertical != 0) return area;
    const QFontMetrics fm = e->fontMetrics();
    const int height = fm.height(), ascent = fm.ascent(), descent = fm.descent();
    const auto withinLine = [&](const QRect& ink) {
        return ink.height() <= height && ink.top() >= -ascent && ink.bottom() <= descent;
    };
    for (const QString& t : texts) {
        // a letter from another font may make the line taller
        for (const char32_t c : t.toUcs4())
            if (!fm.inFontUcs4(c)) return area;
        if (plainGlyphs(t)) {
            quint64 asked = 0;  // the plain letters lie within 64 of the first
            for (const QChar c : t) {
                const quint64 bit = quint64(1) << (c.unicode() - u' ');
                if (!(asked & bit) && !withinLine(fm.boundingRect(c))) return area;
                asked |= bit;
            }
        } else if (!t.isEmpty() && !withinLine(fm.boundingRect(t))) {
            return area;
        }
    }
    // two pixels either side for the letters' soft edges and the baseline's rounding
    const int top = clip.y() + (clip.height() - height + 1) / 2 - 2;
    return area & QRect(area.x(), top, area.width(), height + 4);
}

// Whether a widget drawn after it, here or beside one of its parents, lies over
// it: the pixels there were that widget's, and are the control's own again only
// once a whole paint of it has gone over them.
bool covered(const QWidget* w) {
    QRect r = w->rect();
    for (const QWidget* c = w; !c->isWindow() && c->parentWidget(); c = c->parentWidget()) {
        r.translate(c->pos());
        const QObjectList& siblings = c->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(c) + 1; i < siblings.size(); ++i) {
            if (!siblings[i]->isWidgetType()) continue;
            const auto* s = static_cast<const QWidget*>(siblings[i]);
            if (!s->isWindow() && s->isVisible() && s->geometry().intersects(r)) return true;
        }
    }
    return false;
}

// Only its line differs, and nothing lies over it: the rest of its paint is as it was.
bool onlyTheLineChanged(const HeldUpdates::Looks& was, const HeldUpdates::Looks& now) {
    const auto* before = std::get_if<HeldUpdates::LineEditLooks>(&was.kind);
    const auto* after = std::get_if<HeldUpdates::LineEditLooks>(&now.kind);
    return before && after && !after->setting.covered && before->setting == after->setting && was.widget == now.widget;
}

}  // namespace

// Only the classes whose paint is known are held: a subclass may paint what these do not show.
HeldUpdates::Looks HeldUpdates::looksOf(const QWidget* w) {
    Looks l;
    if (w->metaObject() == &QLineEdit::staticMetaObject) {
        const auto* e = static_cast<const QLineEdit*>(w);
        auto& edit = l.kind.emplace<LineEditLooks>();
        edit.line = {e->displayText(), e->cursorPosition(), e->selectionStart(), int(e->selectedText().size())};
        edit.setting = {e->placeholderText(), e->textMargins(), e->isReadOnly(), e->alignment(),
                        e->hasFrame(),        e->echoMode(),    covered(e)};
    } else if (w->metaObject() == &QLabel::staticMetaObject) {
        const auto* b = static_cast<const QLabel*>(w);
        // a picture is not looked at (it costs a copy each time): no label here shows one
        if (b->movie()) return l;
        auto& label = l.kind.emplace<LabelLooks>();
        label.text = b->text();
        // a label shows a text or a picture: setting one clears the other
        label.pixmap = label.text.isEmpty() ? b->pixmap().cacheKey() : 0;
        label.alignment = b->alignment();
        label.wordWrap = b->wordWrap();
        label.margin = b->margin();
        label.indent = b->indent();
        label.textFormat = b->textFormat();
        label.frameStyle = b->frameStyle();
        label.lineWidth = b->lineWidth();
        label.midLineWidth = b->midLineWidth();
        label.selectionStart = b->selectionStart();
        label.hasSelectedText = b->hasSelectedText();
    } else if (const auto* c = qobject_cast<const ComboBox*>(w)) {
        if (c->isEditable()) return l;
        auto& box = l.kind.emplace<ComboBoxLooks>();
        box.text = c->shownText();
        box.currentIndex = c->currentIndex();
        box.icon = c->itemIcon(box.currentIndex).cacheKey();
        box.frame = c->hasFrame();
        box.iconSize = c->iconSize();
        box.popupShown = popupShown(c);
    } else {
        return l;
    }
    WidgetLooks& all = l.widget;
    all.palette = w->palette();
    all.font = w->font();
    all.geometry = w->geometry();
    all.styleSheet = w->styleSheet();
    all.style = w->style();
    all.visible = w->isVisible();
    all.enabled = w->isEnabled();
    all.focused = w->hasFocus();
    all.underMouse = w->underMouse();
    all.autoFillBackground = w->autoFillBackground();
    all.rightToLeft = w->layoutDirection() == Qt::RightToLeft;
    return l;
}

HeldUpdates::HeldUpdates(QWidget* window) {
    if (!window || !window->isVisible()) return;
    // the same for every control of the window: asked once, not of each
    window_ = window;
    active_ = window->isActiveWindow();
    hold(window);
}

// Down the widgets alone: a hidden one, or a window of its own, has nothing under it that this window paints.
void HeldUpdates::hold(QWidget* parent) {
    for (QObject* child : parent->children()) {
        if (!child->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(child);
        if (w->isWindow() || !w->isVisible()) continue;
        // a focused line edit blinks its cursor on its own
        if (w->updatesEnabled() && !w->hasFocus() && !hasInnerWidgets(w)) {
            Looks looks = looksOf(w);
            if (looks.held()) {
                w->setAttribute(Qt::WA_UpdatesDisabled, true);
                held_.push_back({w, parent, std::move(looks)});
            }
        }
        hold(w);
    }
}

HeldUpdates::~HeldUpdates() {
    release();
}

void HeldUpdates::release() {
    const std::vector<Held> held = std::move(held_);
    held_.clear();
    // all let go first: a control's update may take in another's place
    for (const Held& h : held)
        if (h.widget && (!h.widget->parentWidget() || h.widget->parentWidget()->updatesEnabled()))
            h.widget->setAttribute(Qt::WA_UpdatesDisabled, false);
    const bool activeAsWas = window_ && window_->isActiveWindow() == active_;
    for (const Held& h : held) {
        QWidget* w = h.widget;
        const bool stays = w && w->parentWidget() == h.parent;
        const bool comparable = stays && activeAsWas;
        const Looks now = comparable ? looksOf(w) : Looks{};
        if (comparable && now == h.looks) continue;
        // the frame's rounded outline costs more to draw than the text inside it
        if (comparable && onlyTheLineChanged(h.looks, now)) {
            const auto& before = std::get<LineEditLooks>(h.looks.kind);
            const auto& after = std::get<LineEditLooks>(now.kind);
            w->update(
                textArea(static_cast<QLineEdit*>(w), {before.line.text, after.line.text, after.setting.placeholder}));
            continue;
        }
        // one moved, hidden or gone leaves its old place to its parent, whose paint skipped it
        const QRect& place = h.looks.widget.geometry;
        if (h.parent && (!stays || !w->isVisible() || w->geometry() != place)) h.parent->update(place);
        if (w) w->update();
    }
}

}  // namespace ui
