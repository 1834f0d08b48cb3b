// The form of the note window. Only the controls and their events are wired here; what they do
// is in the plain routines. (This file must not see the UI services header, whose Ui() would
// clash with the form's namespace.)
#include "viewer/vesk.h"

#include "viewer/Alarm.h"
#include "viewer/NoteKeeping.h"
#include "viewer/NoteStart.h"
#include "viewer/PrintNote.h"
#include "viewer/ShowRecord.h"
#include "viewer/TypePictures.h"

#include "ui_vesk.h"

#include <QCloseEvent>
#include <QTimer>

vesk::vesk(QWidget* parent)
    : QWidget(parent), form_(std::make_unique<Ui_vesk>())
{
    form_->setupUi(this);
    Posthead = form_->Posthead;
    HeaderLabel = form_->HeaderLabel;
    Label2 = form_->Label2;
    Line1 = form_->Line1;
    tolab = form_->tolab;
    ToField = form_->ToField;
    fromlab = form_->fromlab;
    FromField = form_->FromField;
    tellab = form_->tellab;
    InTel = form_->InTel;
    extlab = form_->extlab;
    inext = form_->inext;
    datelab = form_->datelab;
    DateField = form_->DateField;
    timelab = form_->timelab;
    TimeField = form_->TimeField;
    takenlab = form_->takenlab;
    TakenField = form_->TakenField;
    messlab = form_->messlab;
    messbox = form_->messbox;
    endbut = form_->endbut;
    PrintBut = form_->PrintBut;
    SetAlBut = form_->SetAlBut;
    sendtext = form_->sendtext;

    // Fixed single border, a minimise button, no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    Posthead->setPixmap(QPixmap::fromImage(DefaultNotePicture()));
    setWindowIcon(QIcon(QPixmap::fromImage(DefaultNoteIcon())));

    PostTimer = new QTimer(this);
    PostTimer->setObjectName(QStringLiteral("PostTimer"));
    PostTimer->setInterval(60000);

    connect(endbut, &QPushButton::clicked, this, [this] { CloseNoteByPerson(*this); });
    connect(PrintBut, &QPushButton::clicked, this, [this] { PrintNote(*this); });
    connect(SetAlBut, &QPushButton::clicked, this, [this] { OpenAlarmDialog(*this); });
    connect(sendtext, &QLineEdit::textChanged, this, [this] { ShowRecord(*this); });
    connect(PostTimer, &QTimer::timeout, this, [this] { AlarmTick(*this); });
}

vesk::~vesk() = default;

void vesk::closeEvent(QCloseEvent* event)
{
    event->accept();
    CloseNoteByPerson(*this);
}
