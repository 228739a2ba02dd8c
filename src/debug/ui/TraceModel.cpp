#include "TraceModel.h"

#include "Debugger.h"

#include <QBrush>
#include <QColor>

TTraceModel::TTraceModel(const TDebugger &Debugger, QObject *parent)
    : QAbstractListModel(parent), FDebugger(Debugger) {}

int TTraceModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : FPast + FRewound;
}

QVariant TTraceModel::data(const QModelIndex &index, int role) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= FPast + FRewound) return {};
    const THistory &h = FDebugger.History();
    const bool past = row < FPast;
    switch (role) {
    case Qt::DisplayRole: {
        if (past) return row < h.Size() ? TraceLine(h.At(row), FLabels) : QString();
        // The rewound steps are kept next one last.
        const int i = h.RedoSize() - 1 - (row - FPast);
        return i >= 0 ? TraceLine(h.Rewound()[size_t(i)], FLabels) : QString();
    }
    case Qt::ForegroundRole:
        if (!past) return QBrush(Qt::gray);
        return {};
    case Qt::BackgroundRole:
        if (row == FPast - 1) return QBrush(QColor(255, 236, 140)); // the step just executed
        return {};
    default: return {};
    }
}

void TTraceModel::Reload() {
    beginResetModel();
    FPast = FDebugger.History().Size();
    FRewound = FDebugger.History().RedoSize();
    endResetModel();
}

int TTraceModel::CurrentRow() const {
    return FPast - 1;
}
