#include "model/splash.h"

#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <chrono>

#include "controls/rxlabel.h"
#include "model/projectpicture.h"
#include "platform/ui/formposition.h"

namespace {

QPointer<TfrmSplash>& Splash()
{
    static QPointer<TfrmSplash> splash;
    return splash;
}

// Events flow until the deadline; the wait between them is the event loop's,
// so the processor rests.
void ProcessEventsUntil(std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    for (;;) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0)
            return;
        QEventLoop loop;
        QTimer::singleShot(left, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace

TfrmSplash::TfrmSplash(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Picture(new QLabel(this)), StatusLabel(new TRxLabel(this))
{
    setObjectName("frmSplash");
    resize(602, 257);
    Picture->setGeometry(0, 0, 602, 257);
    Picture->setScaledContents(true);
    Picture->setAlignment(Qt::AlignCenter);
    Picture->setPixmap(ProjectPicture("SPLASHPICTURE"));
    StatusLabel->SetName("StatusLabel");
    StatusLabel->move(216, 184);
    StatusLabel->SetTransparent(true);
    StatusLabel->SetShadowSize(0);
    StatusLabel->hide();
    MoveToScreenCenter(*this);
}

void ShowSplash(int seconds)
{
    delete Splash().data();
    Splash() = new TfrmSplash();
    Splash()->show();
    ProcessEventsUntil(std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
}

void SetSplashStatus(const std::string& text)
{
    TfrmSplash* splash = Splash();
    if (!splash)
        return;
    if (splash->StatusLabel->isHidden())
        splash->StatusLabel->show();
    splash->StatusLabel->SetCaption(text);
    splash->StatusLabel->Repaint();
}

void FreeSplash()
{
    delete Splash().data();
    Splash() = nullptr;
}

TfrmSplash* SplashForm()
{
    return Splash();
}
