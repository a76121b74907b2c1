// A second program for the another-instance tests:
//   korvex_instance_helper <main form class> <title> [minimized]
// Its main form answers other instances; it prints "ready" once it listens
// and "state minimized" / "state normal" when the form's state changes, and
// ends when its standard input closes (or after 30 seconds).
#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/ui/windowhandle.h"

namespace {

void Say(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class TStateReporter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange)
            Say(static_cast<QWidget*>(object)->isMinimized() ? "state minimized" : "state normal");
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget form;
    form.setWindowTitle(QString::fromLatin1(argv[2]));
    const TWindowRegistration registration(argv[1], argv[2], [](UINT, WPARAM, LPARAM) { return 0; }, &form);
    if (argc > 3 && std::strcmp(argv[3], "minimized") == 0)
        form.showMinimized();
    else
        form.show();
    TStateReporter reporter;
    form.installEventFilter(&reporter);
    SetMainForm(&form);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    QTimer::singleShot(30000, &app, &QApplication::quit);
    Say("ready");
    const int result = app.exec();
    SetMainForm(nullptr);
    return result;
}
