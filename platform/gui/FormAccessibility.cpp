#include "platform/gui/FormAccessibility.h"

#include "platform/gui/ThreeD.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QTextDocumentFragment>

namespace platform {

namespace {

// A window reads as a frame named by its title; a plain widget shown as a window would read
// as a filler.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

// A label reads its words: "To   : " reads "To", a padded name field its name.
class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QAccessible::Role role() const override
    {
        return label()->pixmap().isNull() ? QAccessible::StaticText : QAccessible::Graphic;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !label()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        QString words = label()->text();
        const Qt::TextFormat format = label()->textFormat();
        if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(words)))
            words = QTextDocumentFragment::fromHtml(words).toPlainText();
        return LabelName(words);
    }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto related = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && label()->buddy())
            if (QAccessibleInterface* buddy =
                    QAccessible::queryAccessibleInterface(label()->buddy()))
                related.append({buddy, QAccessible::Labelled});
        return related;
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
};

// An option or a check box: its action is the click the mouse gives, so that the program's
// Click runs and a checked option of a group stays checked (Qt's own toggles it unseen).
class ChoiceAccessible : public QAccessibleWidget {
public:
    ChoiceAccessible(QAbstractButton* button, QAccessible::Role role)
        : QAccessibleWidget(button, role)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        s.pressed = button()->isDown();
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return LabelName(button()->text());
        if (t == QAccessible::Accelerator)
            return QKeySequence::mnemonic(button()->text()).toString(QKeySequence::NativeText);
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == toggleAction() || action == pressAction()) {
            if (widget()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        const QString key = text(QAccessible::Accelerator);
        if (action == toggleAction() && !key.isEmpty())
            return {key};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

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
            return LabelName(panel()->caption());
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

// A plain frame of a form, which Qt reads as a frame, a window's own role: one that holds
// controls (the main window's note form) is the pane they lie in; one that holds none only draws
// (a line, drawn as a line or as a thin filled strip).
class ShapeAccessible : public QAccessibleWidget {
public:
    explicit ShapeAccessible(QFrame* frame) : QAccessibleWidget(frame, QAccessible::Separator) {}
    QAccessible::Role role() const override
    {
        auto* frame = static_cast<QFrame*>(widget());
        if (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine)
            return QAccessible::Separator;
        return frame->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                   ? QAccessible::Pane
                   : QAccessible::Separator;
    }
    // Qt would name a line by the caption of the frame around it.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && role() == QAccessible::Separator)
            return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

bool Is(const QString& className, const QMetaObject& type)
{
    // The meta-object's name is the qualified one (platform::SSPanel).
    return className == QLatin1String(type.className());
}

// Asked for each class of the object from its own up to QObject; the first answer holds.
QAccessibleInterface* FormAccessible(const QString& className, QObject* object)
{
    if (Is(className, SSPanel::staticMetaObject))
        return new PanelAccessible(static_cast<SSPanel*>(object));
    if (Is(className, SSFrame::staticMetaObject))
        return new FrameAccessible(static_cast<QGroupBox*>(object));
    if (Is(className, SSOption::staticMetaObject))
        return new ChoiceAccessible(static_cast<SSOption*>(object), QAccessible::RadioButton);
    if (Is(className, SSCheck::staticMetaObject))
        return new ChoiceAccessible(static_cast<SSCheck*>(object), QAccessible::CheckBox);
    if (Is(className, QLabel::staticMetaObject))
        return new LabelAccessible(static_cast<QLabel*>(object));
    if (Is(className, QFrame::staticMetaObject))
        return new ShapeAccessible(static_cast<QFrame*>(object));
    if (Is(className, QWidget::staticMetaObject)) {
        auto* widget = static_cast<QWidget*>(object);
        if (widget->windowType() == Qt::Window)
            return new WindowAccessible(widget);
    }
    return nullptr;
}

const char* const kNamedByLabel = "vantamsgNamedByLabel";

// An entry is named by the label that stands for it (its buddy), which Qt reads with the
// label's padding and colon: the entry takes the label's words as its name when the label is
// shown, unless the form gave it a name of its own.
class LabelledEntries : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Polish || e->type() == QEvent::Show)
            if (auto* label = qobject_cast<QLabel*>(watched))
                NameBuddy(label);
        return false;
    }

    static void NameBuddy(const QLabel* label)
    {
        QWidget* entry = label->buddy();
        // A button with a caption reads its caption.
        const auto* button = qobject_cast<QAbstractButton*>(entry);
        if (!entry || (button && !button->text().isEmpty())
            || (!entry->accessibleName().isEmpty() && !entry->property(kNamedByLabel).toBool()))
            return;
        const QString name = LabelName(label->text());
        if (name.isEmpty())
            return;
        entry->setAccessibleName(name);
        entry->setProperty(kNamedByLabel, true);
    }
};

}  // namespace

void InstallFormAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(FormAccessible);
        qApp->installEventFilter(new LabelledEntries(qApp));
        // Qt makes a widget's interface when the widget first reports a change (a label's
        // text set by its form) and keeps it: the widgets made before are asked again.
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* label = qobject_cast<QLabel*>(w))
                LabelledEntries::NameBuddy(label);
            if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(w))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        }
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace platform
