// The form of the note window. Only the controls and their events are wired here; what they do
// is in the plain routines.
#include "viewer/vesk.h"

#include "viewer/Alarm.h"
#include "viewer/NoteKeeping.h"
#include "viewer/NoteStart.h"
#include "viewer/PrintNote.h"
#include "viewer/ShowRecord.h"
#include "viewer/TypePictures.h"

#include "platform/gui/FormFonts.h"

#include "ui_vesk.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QTimer>

namespace {
// The form's text box makes its document in the application's font: with the form's font as the
// application's until the form is made, the note looks up no font it does not show.
class FormFontWhileMade {
public:
    FormFontWhileMade() : application_(QApplication::font())
    {
        QApplication::setFont(NoteFormFont());
    }
    ~FormFontWhileMade() { QApplication::setFont(application_); }

private:
    const QFont application_;
};
}  // namespace

QFont NoteFormFont() { return platform::InstalledFont(QFont(QStringLiteral("MS Sans Serif"), 8)); }

vesk::vesk(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::vesk>())
{
    // The form's font is in place before its controls are made, as the text box lays out its
    // empty text while it is made: a family the system lacks would cost a search then.
    {
        const FormFontWhileMade formFont;
        setFont(NoteFormFont());
        ui->setupUi(this);
        platform::UseInstalledFamilies(this);
    }
    // The heading and the title are the program's own texts, all in their fonts: no fonts to
    // fall back on are looked up for them.
    for (QLabel* fixed : {ui->HeaderLabel, ui->Label2}) {
        QFont font = fixed->font();
        font.setStyleStrategy(QFont::NoFontMerging);
        fixed->setFont(font);
    }

    // Fixed single border, a minimise button, no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    ui->Posthead->setPixmap(QPixmap::fromImage(DefaultNotePicture()));
    setWindowIcon(QIcon(QPixmap::fromImage(DefaultNoteIcon())));

    PostTimer = new QTimer(this);
    PostTimer->setObjectName(QStringLiteral("PostTimer"));
    PostTimer->setInterval(60000);

    connect(ui->endbut, &QPushButton::clicked, this, [this] { CloseNoteByPerson(*this); });
    connect(ui->PrintBut, &QPushButton::clicked, this, [this] { PrintNote(*this); });
    connect(ui->SetAlBut, &QPushButton::clicked, this, [this] { OpenAlarmDialog(*this); });
    connect(ui->sendtext, &QLineEdit::textChanged, this, [this] { ShowRecord(*this); });
    connect(PostTimer, &QTimer::timeout, this, [this] { AlarmTick(*this); });
}

vesk::~vesk() = default;

void vesk::closeEvent(QCloseEvent* event)
{
    event->accept();
    CloseNoteByPerson(*this);
}
