#include "platform/ui/instance.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/ui/qtstring.h"
#include "platform/ui/windowhandle.h"

namespace {

constexpr int AnswerTimeoutMs = 1000;
constexpr int IdlePeerTimeoutMs = 5000;
constexpr qsizetype MaxLine = 1024;

bool SameText(const std::string& a, const std::string& b)
{
    return QString::fromLatin1(a).compare(QString::fromLatin1(b), Qt::CaseInsensitive) == 0 || a == b;
}

std::string AsciiLower(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'))
            c = '_';
    }
    return s;
}

// The user's socket directory; empty when it cannot be had safely (it
// exists but is not a directory of this user's own, closed to others).
std::string SocketDirectory()
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    const std::string dir = runtime && *runtime ? std::string(runtime) + "/korvex-instances"
                                                : "/tmp/korvex-instances-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
        return {};
    return dir;
}

std::string SocketPath(const std::string& dir, const std::string& className)
{
    return dir + "/" + AsciiLower(className);
}

QString TitleOf(const QWidget& form)
{
    QString title = form.windowTitle();
    title.replace('\n', ' ').replace('\r', ' ');
    return title;
}

// One connection of another process: reads request lines, answers them.
class TPeer : public QObject {
public:
    TPeer(QLocalSocket* socket, QPointer<QWidget> form) : QObject(socket), Socket(socket), Form(std::move(form))
    {
        connect(socket, &QLocalSocket::readyRead, this, [this] { Serve(); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(IdlePeerTimeoutMs, socket, [socket] { socket->abort(); socket->deleteLater(); });
    }

private:
    void Serve()
    {
        while (Socket->canReadLine()) {
            const QByteArray line = Socket->readLine(MaxLine).trimmed();
            if (!Answer(line)) {
                Close();
                return;
            }
        }
        if (Socket->bytesAvailable() > MaxLine)
            Close();
    }

    bool Answer(const QByteArray& request)
    {
        if (!Form)
            return false;
        if (request == "title") {
            Socket->write(TitleOf(*Form).toUtf8() + "\n");
            return true;
        }
        if (request == "activate") {
            ActivateMainForm(*Form);
            Socket->write("1\n");
            return true;
        }
        return false;
    }

    void Close()
    {
        Socket->abort();
        Socket->deleteLater();
    }

    QLocalSocket* Socket;
    QPointer<QWidget> Form;
};

// Asks one question of the process listening at path; false when it does
// not answer in time.
bool Ask(const std::string& path, const QByteArray& request, QByteArray& answer)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(path.c_str()));
    if (!socket.waitForConnected(AnswerTimeoutMs))
        return false;
    socket.write(request + "\n");
    socket.flush();
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || socket.bytesAvailable() > MaxLine ||
            !socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
            return false;
    }
    answer = socket.readLine(MaxLine).trimmed();
    socket.disconnectFromServer();
    return true;
}

// Whether connecting to path is refused: no socket listens there (a local
// socket is this kernel's, so that is proof on any setup). One that
// connects, or cannot be told, has a listener.
bool NobodyListensAt(const std::string& path)
{
    sockaddr_un address {};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Without waiting: a full backlog (EAGAIN) is a listener's.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool refused =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED;
    ::close(fd);
    return refused;
}

class TInstanceServer {
public:
    TInstanceServer(QWidget& form, const std::string& path) : Form(&form), FormAddress(&form), Path(path)
    {
        // No socket options: with them the socket is made aside and renamed
        // over the name, replacing a live instance's. The folder (the
        // user's, mode 0700) keeps others out.
        QObject::connect(&Server, &QLocalServer::newConnection, &Server, [this] { Accept(); });
        const QString name = QString::fromLocal8Bit(path.c_str());
        if (Server.listen(name))
            return;
        // A socket file left by a process that ended: nobody listens there.
        // A live instance too busy to answer in time keeps its socket.
        if (Server.serverError() == QAbstractSocket::AddressInUseError && NobodyListensAt(path)) {
            QLocalServer::removeServer(name);
            Server.listen(name);
        }
    }

    bool Serves(const QWidget* form) const { return form && FormAddress == form; }
    const std::string& GetPath() const { return Path; }

private:
    void Accept()
    {
        while (QLocalSocket* socket = Server.nextPendingConnection())
            new TPeer(socket, Form); // owned by the socket
    }

    QPointer<QWidget> Form;
    const QWidget* FormAddress; // compared only, also while the form goes
    std::string Path;
    QLocalServer Server;
};

std::unique_ptr<TInstanceServer>& ServerSlot()
{
    static std::unique_ptr<TInstanceServer> server;
    return server;
}

// Handles of other processes' main forms: a space the window table never
// uses, so FindWindow and IsWindow never see them.
constexpr std::uintptr_t RemoteHandleBase = std::uintptr_t{1} << (sizeof(void*) * 8 - 2);

std::map<std::uintptr_t, std::string>& RemoteHandles()
{
    static std::map<std::uintptr_t, std::string> handles;
    return handles;
}

HWND RemoteHandle(const std::string& path)
{
    auto& handles = RemoteHandles();
    for (const auto& [id, known] : handles) {
        if (known == path)
            return reinterpret_cast<HWND>(id);
    }
    const std::uintptr_t id = RemoteHandleBase + handles.size() + 1;
    handles.emplace(id, path);
    return reinterpret_cast<HWND>(id);
}

QWidget* LocalMainForm(const std::string& className, const std::string& title)
{
    QWidget* form = MainForm();
    if (!form)
        return nullptr;
    if (!className.empty() && !SameText(WindowClassNameOf(WindowHandle(form)), className))
        return nullptr;
    if (!title.empty() && !SameText(FromQString(TitleOf(*form)), title))
        return nullptr;
    return form;
}

bool RemoteMatches(const std::string& path, const std::string& title)
{
    QByteArray answer;
    if (!Ask(path, "title", answer))
        return false;
    return title.empty() || SameText(FromQString(QString::fromUtf8(answer)), title);
}

std::string OwnSocketPath()
{
    const auto& server = ServerSlot();
    return server ? server->GetPath() : std::string();
}

} // namespace

std::string InstanceSocketPath(const std::string& className)
{
    const std::string dir = SocketDirectory();
    return dir.empty() ? std::string() : SocketPath(dir, className);
}

void AnswerOtherInstances(QWidget* mainForm)
{
    auto& server = ServerSlot();
    if (server && server->Serves(mainForm))
        return;
    server.reset();
    if (!mainForm)
        return;
    const std::string dir = SocketDirectory();
    if (dir.empty())
        return;
    server = std::make_unique<TInstanceServer>(*mainForm, SocketPath(dir, WindowClassNameOf(WindowHandle(mainForm))));
    QObject::connect(mainForm, &QObject::destroyed, [form = mainForm] {
        auto& current = ServerSlot();
        if (current && current->Serves(form))
            current.reset();
    });
}

HWND FindInstance(const std::string& className, const std::string& title)
{
    if (QWidget* local = LocalMainForm(className, title))
        return WindowHandle(local);
    const std::string dir = SocketDirectory();
    if (dir.empty())
        return nullptr;
    if (!className.empty()) {
        const std::string path = SocketPath(dir, className);
        if (path == OwnSocketPath() || !RemoteMatches(path, title))
            return nullptr;
        return RemoteHandle(path);
    }
    const QDir sockets(QString::fromLocal8Bit(dir.c_str()));
    for (const QString& name : sockets.entryList(QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const std::string path = dir + "/" + name.toLocal8Bit().toStdString();
        if (path != OwnSocketPath() && RemoteMatches(path, title))
            return RemoteHandle(path);
    }
    return nullptr;
}

bool ActivateInstance(HWND instance)
{
    const auto& handles = RemoteHandles();
    const auto it = handles.find(reinterpret_cast<std::uintptr_t>(instance));
    if (it != handles.end()) {
        QByteArray answer;
        return Ask(it->second, "activate", answer) && answer == "1";
    }
    QWidget* form = WidgetOfHandle(instance);
    if (!form)
        return false;
    ActivateMainForm(*form);
    return true;
}

void ActivateMainForm(QWidget& form)
{
    QWidget& window = *form.window();
    if (window.isMinimized()) {
        window.showNormal();
        return;
    }
    if (window.isHidden()) {
        window.setAttribute(Qt::WA_ShowWithoutActivating, true);
        window.show();
        window.setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    window.raise();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != &window && modal->isVisible() && modal->isEnabled()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    window.show();
    window.activateWindow();
}
