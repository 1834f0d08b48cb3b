#include "history/HistoryTypes.h"

QString SentStateName(SentState state)
{
    switch (state) {
    case SentState::Waiting: return QStringLiteral("Waiting");
    case SentState::Taken: return QStringLiteral("Taken");
    case SentState::Unknown: return QStringLiteral("Unknown");
    case SentState::None: break;
    }
    return {};
}
