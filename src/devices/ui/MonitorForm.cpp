#include "MonitorForm.h"

#include "PropertyGrid.h"

#include <QVBoxLayout>

TMonitorForm::TMonitorForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), FCPUMonitor(new TPropertyGrid(this)) {
    setObjectName(QStringLiteral("MonitorForm"));
    setWindowTitle(QStringLiteral("MonitorForm"));
    FCPUMonitor->setObjectName(QStringLiteral("CPUMonitor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FCPUMonitor);
    resize(200, 223);
}

void TMonitorForm::SetInspected(QObject *Object) {
    FCPUMonitor->SetInspected(Object);
}

QObject *TMonitorForm::Inspected() const {
    return FCPUMonitor->Inspected();
}

void TMonitorForm::RefreshValues() {
    FCPUMonitor->Refresh();
}
