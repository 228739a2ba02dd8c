// The history as a list of trace lines (the Disassembler's trace-line
// format): the steps in the past, then the rewound ones, greyed.
#pragma once

#include "Disassembler.h"

#include <QAbstractListModel>

class TDebugger;

class TTraceModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TTraceModel(const TDebugger &Debugger, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Names for the operands' addresses.
    void SetLabels(TLabelLookup Labels) { FLabels = std::move(Labels); }
    // The history changed: the rows are read again.
    void Reload();
    // The row of the step just executed (the last one in the past), or -1.
    int CurrentRow() const;

private:
    const TDebugger &FDebugger;
    int FPast = 0;
    int FRewound = 0;
    TLabelLookup FLabels;
};
