#include "client/StartClient.h"
#include "client/posend.h"
#include "platform/Program.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv)
{
    SetCommandLine(argc, argv);
    QApplication app(argc, argv);
    // The forms are laid out for the narrow sans serif of the old desktop: Arial's metrics, or
    // one of its metric twins, fit them.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
    SingleInstance instance(QStringLiteral("Kivora"));
    std::unique_ptr<posend> window;
    switch (StartClient(instance, window)) {
    case StartOutcome::OtherInstance:
        return 0;
    case StartOutcome::Ended:
        return 1;
    case StartOutcome::Running:
        break;
    }
    return app.exec();
}
