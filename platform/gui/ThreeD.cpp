#include "platform/gui/ThreeD.h"

#include "platform/gui/FormAccessibility.h"

#include <QFocusEvent>
#include <QIcon>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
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
    // Each line of a label of several lines reads its words too ("Free Memory:" of the about
    // box reads "Free Memory").
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = name.split(lineEnd);
    for (QString& line : lines) {
        line = line.trimmed();
        while (line.endsWith(QLatin1Char(':')))
            line = line.chopped(1).trimmed();
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

// ---- SSCommand

SSCommand::SSCommand(QWidget* parent) : QPushButton(parent) { InstallFormAccessibility(); }

SSCommand::SSCommand(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    InstallFormAccessibility();
}

void SSCommand::setPicture(const QPixmap& picture)
{
    setIcon(QIcon(picture));
    setIconSize(picture.size());
}

// ---- SSPanel

SSPanel::SSPanel(QWidget* parent) : QFrame(parent)
{
    InstallFormAccessibility();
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
    InstallFormAccessibility();
    setStyle(FrameStyle());
}

// ---- SSOption

namespace {

const char* const kOptionGroupName = "vantamsgOptionGroup";

// Tab enters a group of options at its checked one, so that a Space typed there changes
// nothing; the arrow keys move within the group. Without a checked option, Tab enters at the
// first. `checkedNow` is an option being checked whose group has not yet cleared the last one.
void SetTabStop(QButtonGroup* group, QAbstractButton* checkedNow = nullptr)
{
    const QList<QAbstractButton*> options = group->buttons();
    if (options.isEmpty())
        return;
    QAbstractButton* stop = checkedNow;
    for (QAbstractButton* o : options)
        if (!stop && o->isChecked())
            stop = o;
    if (!stop)
        stop = options.first();
    for (QAbstractButton* o : options) {
        const Qt::FocusPolicy policy = o->focusPolicy();
        o->setFocusPolicy(o == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                    : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

// The options of one parent are one group, as in the old control pack. (Qt's automatic
// groups take in the options of frames nested inside that parent too, so that the checked
// option of a nested frame let an outer option be unchecked by a second click.)
void JoinParentGroup(SSOption* option)
{
    QWidget* parent = option->parentWidget();
    QButtonGroup* group = option->group();
    if (group && group->parent() == parent)
        return;
    if (group)
        group->removeButton(option);
    if (!parent)
        return;
    group = parent->findChild<QButtonGroup*>(QLatin1String(kOptionGroupName),
                                             Qt::FindDirectChildrenOnly);
    if (!group) {
        group = new QButtonGroup(parent);
        group->setObjectName(QLatin1String(kOptionGroupName));
    }
    group->addButton(option);
    SetTabStop(group);
}

}  // namespace

SSOption::SSOption(QWidget* parent) : QRadioButton(parent)
{
    InstallFormAccessibility();
    connect(this, &QAbstractButton::clicked, this, &SSOption::Click);
    JoinParentGroup(this);
}

bool SSOption::value() const { return isChecked(); }

void SSOption::setValue(bool v)
{
    if (v) {
        setChecked(true);
        emit Click();
        return;
    }
    // The checked option of an exclusive group cannot be unchecked directly.
    QButtonGroup* group = this->group();
    if (group)
        group->setExclusive(false);
    setChecked(false);
    if (group)
        group->setExclusive(true);
}

bool SSOption::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange)
        JoinParentGroup(this);
    return QRadioButton::event(e);
}

void SSOption::checkStateSet()
{
    // Runs for every change the program makes, with its signals blocked too.
    QRadioButton::checkStateSet();
    if (QButtonGroup* group = this->group())
        SetTabStop(group, isChecked() ? this : nullptr);
}

void SSOption::nextCheckState()
{
    // A click, and the group clearing its last checked option.
    QRadioButton::nextCheckState();
    if (QButtonGroup* group = this->group())
        SetTabStop(group);
}

void SSOption::focusInEvent(QFocusEvent* e)
{
    // Qt makes the focused option its group's only tab stop; it stays the checked one.
    QRadioButton::focusInEvent(e);
    if (QButtonGroup* group = this->group())
        SetTabStop(group);
}

// ---- SSCheck

SSCheck::SSCheck(QWidget* parent) : QCheckBox(parent)
{
    InstallFormAccessibility();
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
