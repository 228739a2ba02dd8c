// Every window of the program (tool windows too) opens inside the available
// screen area, and where the user left it the last time, its splitters as
// they were (kept in the settings file).
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>

class QWidget;

// Frame moved (and if need be shrunk) to lie inside Area.
QRect FitInto(const QRect &Frame, const QRect &Area);

class TWindowPlacement : public QObject {
    Q_OBJECT

public:
    // Watches every window of the application from now on; SettingsFile is
    // where the places are kept.
    explicit TWindowPlacement(const QString &SettingsFile, QObject *parent = nullptr);
    ~TWindowPlacement() override;

    // The key a window's place is kept under, and its splitters' (the
    // window's splitters in the order they were made).
    static QString Key(const QWidget *Window);
    static QString SplitterKey(const QWidget *Window, int Index);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Restore(QWidget *Window);
    void RestoreSplitters(QWidget *Window);
    void Save(QWidget *Window);

    QString FSettingsFile;
    QSet<const QWidget *> FPlaced; // windows placed at their first showing
};
