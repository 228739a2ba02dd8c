// The CPU monitor: a small tool window listing the main CPU component's
// properties under plain names, editable and refreshed while the machine
// runs. Registers show in hexadecimal, the flags by name; the core binding
// and the Tag are under "Advanced", and the binding cannot be edited.
#pragma once

#include <QString>
#include <QWidget>

class TPropertyGrid;

class TMonitorForm : public QWidget {
    Q_OBJECT

public:
    explicit TMonitorForm(QWidget *parent = nullptr);

    void SetInspected(QObject *Object);
    QObject *Inspected() const;
    // Re-reads the shown values (called after machine cycles).
    void RefreshValues();

    TPropertyGrid *CPUMonitor() const { return FCPUMonitor; }

    // The folded group of the machine's internals (core binding, Tag).
    static const QString AdvancedGroup;

private:
    void FitToRows();
    int RowsHeight() const;

    TPropertyGrid *FCPUMonitor;
};
