#include "platform/gui/ThreeD.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QHash>
#include <QIcon>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionComplex>
#include <QRegularExpression>
#include <QPixmap>
#include <qdrawutil.h>

namespace platform {

QString LabelName(const QString& labelText)
{
    QString name = labelText;
    name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    name = name.trimmed();
    while (name.endsWith(QLatin1Char(':')))
        name = name.chopped(1).trimmed();
    return name;
}

// ---- SSCommand

SSCommand::SSCommand(QWidget* parent) : QPushButton(parent) {}

SSCommand::SSCommand(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void SSCommand::setPicture(const QPixmap& picture)
{
    setIcon(QIcon(picture));
    setIconSize(picture.size());
}

// ---- SSPanel

namespace {

// A screen reader reads a captioned panel as text, a bare one as the pane it groups.
class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(SSPanel* panel) : QAccessibleWidget(panel, QAccessible::Pane) {}
    QAccessible::Role role() const override
    {
        return panel()->caption().isEmpty() ? QAccessible::Pane : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && panel()->accessibleName().isEmpty())
            return panel()->caption().trimmed();
        return QAccessibleWidget::text(t);
    }

private:
    SSPanel* panel() const { return static_cast<SSPanel*>(widget()); }
};

// A frame is read as the group its caption names.
class FrameAccessible : public QAccessibleWidget {
public:
    explicit FrameAccessible(QGroupBox* frame) : QAccessibleWidget(frame, QAccessible::Grouping) {}
    QString text(QAccessible::Text t) const override
    {
        auto* frame = static_cast<QGroupBox*>(widget());
        if (t == QAccessible::Name && frame->accessibleName().isEmpty())
            return LabelName(frame->title());
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* ThreeDAccessible(const QString& className, QObject* object)
{
    // The meta-object's name is the qualified one (platform::SSPanel).
    if (className == QLatin1String(SSPanel::staticMetaObject.className()))
        return new PanelAccessible(static_cast<SSPanel*>(object));
    if (className == QLatin1String(SSFrame::staticMetaObject.className()))
        return new FrameAccessible(static_cast<QGroupBox*>(object));
    return nullptr;
}

void InstallThreeDAccessibility()
{
    static const bool installed = (QAccessible::installFactory(ThreeDAccessible), true);
    Q_UNUSED(installed);
}

}  // namespace

SSPanel::SSPanel(QWidget* parent) : QFrame(parent)
{
    InstallThreeDAccessibility();
    setFrameShape(QFrame::NoFrame);  // the bevel is painted here
}

QString SSPanel::caption() const { return caption_; }

void SSPanel::setCaption(const QString& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    update();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

int SSPanel::bevelOuter() const { return bevelOuter_; }

void SSPanel::setBevelOuter(int bevel)
{
    bevelOuter_ = bevel;
    update();
}

int SSPanel::bevelWidth() const { return bevelWidth_; }

void SSPanel::setBevelWidth(int width)
{
    bevelWidth_ = qMax(0, width);
    setContentsMargins(bevelWidth_, bevelWidth_, bevelWidth_, bevelWidth_);
    update();
}

void SSPanel::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    if (bevelOuter_ != None && bevelWidth_ > 0)
        qDrawShadePanel(&p, rect(), palette(), bevelOuter_ == Inset, bevelWidth_);
    if (!caption_.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        const QRect inside = captionRect();
        p.setClipRect(inside);
        p.drawText(inside, Qt::AlignCenter | Qt::TextSingleLine, shownCaption());
    }
}

QRect SSPanel::captionRect() const
{
    return rect().adjusted(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
}

QString SSPanel::shownCaption() const
{
    // One line, as a panel draws it. A caption wider than the panel loses its padding blanks
    // first (names are stored blank-padded), then its end, so its start is never cut.
    const QFontMetrics metrics(font());
    const int room = captionRect().width();
    if (metrics.horizontalAdvance(caption_) <= room)
        return caption_;
    qsizetype end = caption_.size();
    while (end > 0 && caption_.at(end - 1) == QLatin1Char(' '))
        --end;
    return metrics.elidedText(caption_.left(end), Qt::ElideRight, room);
}

// ---- SSFrame

namespace {

// The frame's caption stands a little in from its left edge, breaking the frame line there,
// as the 3-D frame draws it. (A style sheet would do it too, but the controls inside a frame
// with a style sheet no longer take the form's font.)
class FrameCaptionStyle : public QProxyStyle {
public:
    static constexpr int CaptionIndent = 9;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        QRect r = QProxyStyle::subControlRect(control, option, part, widget);
        if (control == CC_GroupBox && (part == SC_GroupBoxLabel || part == SC_GroupBoxCheckBox))
            r.moveLeft(option->rect.left() + CaptionIndent);
        return r;
    }
};

QStyle* FrameStyle()
{
    static FrameCaptionStyle* style = [] {
        auto* s = new FrameCaptionStyle;
        s->setParent(qApp);  // goes with the application
        return s;
    }();
    return style;
}

}  // namespace

SSFrame::SSFrame(QWidget* parent) : QGroupBox(parent)
{
    InstallThreeDAccessibility();
    setStyle(FrameStyle());
}

// ---- SSOption

namespace {

// Tab enters a group of options at its selected one, so that a Space typed there changes
// nothing; the arrow keys move within the group. A group is the exclusive options of one
// parent; without a selected one, Tab enters at its first.
void SetGroupTabStops(QWidget* window)
{
    QHash<QWidget*, QList<SSOption*>> groups;
    for (SSOption* o : window->findChildren<SSOption*>())
        if (o->autoExclusive() && o->parentWidget())
            groups[o->parentWidget()] << o;
    for (const QList<SSOption*>& group : std::as_const(groups)) {
        SSOption* stop = group.first();
        for (SSOption* o : group)
            if (o->isChecked())
                stop = o;
        for (SSOption* o : group) {
            const Qt::FocusPolicy policy = o->focusPolicy();
            o->setFocusPolicy(o == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                        : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    }
}

}  // namespace

SSOption::SSOption(QWidget* parent) : QRadioButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, &SSOption::Click);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            SetGroupTabStops(window());
    });
}

bool SSOption::value() const { return isChecked(); }

void SSOption::setValue(bool v)
{
    if (v) {
        setChecked(true);
        emit Click();
        return;
    }
    // An exclusive radio button cannot be unchecked directly.
    const bool exclusive = autoExclusive();
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(exclusive);
}

void SSOption::focusInEvent(QFocusEvent* e)
{
    // Qt makes the focused button its group's only tab stop, and takes the tab stop from the
    // options of frames nested in the same parent too.
    QRadioButton::focusInEvent(e);
    SetGroupTabStops(window());
}

// ---- SSCheck

SSCheck::SSCheck(QWidget* parent) : QCheckBox(parent)
{
    connect(this, &QAbstractButton::clicked, this, &SSCheck::Click);
}

bool SSCheck::value() const { return isChecked(); }

void SSCheck::setValue(bool v)
{
    if (v == isChecked())
        return;
    setChecked(v);
    emit Click();  // the old check box reported every change of its value
}

}  // namespace platform
