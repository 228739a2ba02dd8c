// vantrel-screenshots DIR: opens the windows offscreen with a little content
// and writes each one to DIR as a PNG, for looking at the layout.
#include "AboutForm.h"
#include "Application.h"
#include "BinaryViewForm.h"
#include "CompileForm.h"
#include "DebuggerForm.h"
#include "HelpBrowserForm.h"
#include "Konsole.h"
#include "M6502.h"
#include "MonitorForm.h"
#include "NewGameForm.h"
#include "PrefsForm.h"
#include "SegDisplayDevice.h"
#include "SimForm.h"
#include "Windows.h"

#include <QBuffer>
#include <QDir>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {
// Shows the widget and lets pending events run so it is laid out and painted. It then grabs it
// into DIR/name.png and prints "wrote" or "FAILED" with its size. A false result makes main exit
// with 1.
bool Save(QWidget *w, const QString &dir, const QString &name) {
    w->show();
    QCoreApplication::processEvents();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    const bool ok = w->grab().save(path);
    std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "FAILED", qPrintable(path), w->width(),
                w->height());
    return ok;
}
} // namespace

int main(int argc, char *argv[]) {
    // An offscreen platform lets it run without a display, while a platform already set in the
    // environment is kept. It has to be set before the application object is built.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TVantrelApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrel-screenshots DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // A folder that cannot be made shows up as FAILED lines from Save.
    QDir().mkpath(dir);
    bool ok = true;
    {
        // The block makes the windows go before FreeM6502 runs.
        TWindows windows({});
        TSimForm &form = *windows.SimForm;
        form.SetNewGameForm(nullptr); // no question at the first activation here
        form.show();
        // The first activation starts a game; let it happen before writing.
        for (int i = 0; i < 100 && !form.Konsole->isEnabled(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // This text is written after at most 100 waits of up to 10 ms each, whether or not the
        // console became enabled.
        form.Konsole->Write(QStringLiteral("READY."));
        form.Konsole->Write(QStringLiteral("\n"));
        form.Konsole->Write(QStringLiteral("PRINT 2+2"));
        form.Konsole->Flush();
        // A set PC gives the registers view something to show.
        form.MOS6502().SetRegPC(0x70E7);
        form.ShowRegisters();
        form.SetStatus(QStringLiteral("CPU Stopped."));
        ok &= Save(&form, dir, QStringLiteral("main-window"));
        // The menu action is triggered as a user would, to open the segmented display before it is
        // grabbed.
        form.SegDevMenu->trigger();
        ok &= Save(form.SegDisplay(), dir, QStringLiteral("segmented-display"));
        ok &= Save(windows.MonitorForm.get(), dir, QStringLiteral("monitor"));
        TAboutForm about;
        about.AddNote(QStringLiteral("Pre-release BETA Build."));
        ok &= Save(&about, dir, QStringLiteral("about"));
        TBinaryViewForm viewer(&form);
        // The first 4096 bytes of the game memory are fed to the viewer through an in-memory
        // read-only stream.
        QByteArray bytes(reinterpret_cast<const char *>(form.MOS6502().Memory()), 4096);
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        viewer.LoadStream(stream, QStringLiteral("memory"));
        ok &= Save(&viewer, dir, QStringLiteral("binary-viewer"));
        windows.CompileForm->Messages->addItem(QStringLiteral("Compilation was successful."));
        ok &= Save(windows.CompileForm.get(), dir, QStringLiteral("compiler-output"));
        ok &= Save(windows.PrefsForm.get(), dir, QStringLiteral("preferences"));
        ok &= Save(windows.NewGameForm.get(), dir, QStringLiteral("new-game"));
        // Hidden once saved, as the help browser is later, so it is not open behind the debugger.
        windows.NewGameForm->hide();
        windows.HelpBrowserForm->Show6502Help();
        windows.HelpBrowserForm->OpenUrl(QStringLiteral("help://6502/instructions.html#LDA"));
        ok &= Save(windows.HelpBrowserForm.get(), dir, QStringLiteral("help-6502"));
        windows.HelpBrowserForm->ShowBASICHelp();
        ok &= Save(windows.HelpBrowserForm.get(), dir, QStringLiteral("help-basic"));
        windows.HelpBrowserForm->hide();

        // The debugger stopped in a loop: a breakpoint, a few steps in the history.
        form.Clock().SetRunning(false);
        TDebuggerForm &debugger = *windows.DebuggerForm;
        debugger.show();
        const uint8_t loop[] = {0xA2, 0x00, 0xE8, 0x8E, 0x00, 0x30, 0xE0, 0x40, 0xD0, 0xF8};
        // The bytes go to $2000, where PC then starts. The breakpoint at $2003 carries the text
        // "X=3", and twelve StepInto calls give the history some entries.
        std::copy(std::begin(loop), std::end(loop), form.MOS6502().Memory() + 0x2000);
        form.MOS6502().SetRegPC(0x2000);
        debugger.Debugger().AddBreakpoint(csGame, 0x2003, QStringLiteral("X=3"));
        for (int i = 0; i < 12; ++i)
            debugger.Debugger().StepInto();
        ok &= Save(&debugger, dir, QStringLiteral("debugger"));
    }
    // The CPU binding is freed last. The exit status is 0 only when every Save succeeded.
    FreeM6502();
    return ok ? 0 : 1;
}
