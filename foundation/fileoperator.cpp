#include "foundation/fileoperator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/fileutil.h"
#include "foundation/fileutilpaths.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/windowhandle.h"

namespace {

// Ends the run with an error text shown unless flNoErrorUI.
struct TOperError {
    std::string Text;
};
// Ends the run as cancelled by the user.
struct TOperAbort {};

[[noreturn]] void Fail(const std::string& format, const std::string& name)
{
    throw TOperError{Format(format, {name})};
}

[[noreturn]] void FailErrno(const std::string& what, const std::string& name, int code)
{
    throw TOperError{Format("%s \"%s\": %s", {what, name, std::string(std::strerror(code))})};
}

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    for (const char c : text + ";") {
        if (c != ';' && c != '|') {
            item += c;
            continue;
        }
        if (!item.empty())
            items.push_back(FileUtil::Slashes(item));
        item.clear();
    }
    return items;
}

bool LStat(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

bool IsRealDir(const std::string& path)
{
    struct stat st {};
    return LStat(path, st) && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return LStat(path, st);
}

bool Inside(const std::string& path, const std::string& dir)
{
    return path == dir || path.compare(0, dir.size() + 1, dir + "/") == 0;
}

// "name (2).ext", "name (3).ext", ... in the target's folder.
std::string FreeName(const std::string& target)
{
    const std::string dir = FileUtil::DirPart(target);
    const std::string name = FileUtil::LastComponent(target);
    const std::size_t dot = name.rfind('.');
    const bool hasExt = dot != std::string::npos && dot > 0 && !IsRealDir(target);
    const std::string stem = hasExt ? name.substr(0, dot) : name;
    const std::string ext = hasExt ? name.substr(dot) : std::string();
    for (int n = 2;; ++n) {
        const std::string candidate = dir + stem + " (" + std::to_string(n) + ")" + ext;
        if (!Exists(candidate))
            return candidate;
    }
}

void RemoveTree(const std::string& path)
{
    if (IsRealDir(path)) {
        std::vector<std::string> names;
        FileUtil::ListDirectory(path, names);
        for (const std::string& name : names)
            RemoveTree(path + "/" + name);
        if (::rmdir(path.c_str()) != 0)
            FailErrno("Cannot delete", path, errno);
        return;
    }
    if (::unlink(path.c_str()) != 0)
        FailErrno("Cannot delete", path, errno);
}

// One run of Execute.
class TOperationRun {
public:
    TOperationRun(TFileOperation operation, TFileOperFlags flags, const std::string& title)
        : Operation(operation), Flags(flags), Title(title)
    {
    }

    void Run(const std::string& source, const std::string& destination)
    {
        const std::vector<std::string> items = ExpandSources(SplitList(source));
        if (items.empty())
            throw TOperError{};
        const std::vector<std::string> dests = SplitList(destination);
        if (Operation != foDelete && dests.empty())
            throw TOperError{};
        OpenProgress(static_cast<int>(items.size()));
        switch (Operation) {
        case foDelete: Delete(items); break;
        case foRename: Rename(items, dests); break;
        case foCopy: Transfer(items, dests, false); break;
        case foMove: Transfer(items, dests, true); break;
        }
        if (Progress)
            Progress->setValue(Progress->maximum());
    }

private:
    bool Has(TFileOperFlag flag) const { return (Flags & flag) != 0; }
    bool Confirming() const { return !Has(flNoConfirmation); }

    std::vector<std::string> ExpandSources(const std::vector<std::string>& sources)
    {
        std::vector<std::string> items;
        for (const std::string& source : sources) {
            const std::string mask = FileUtil::LastComponent(source);
            if (!FileUtil::HasWildcards(mask)) {
                if (!Exists(source))
                    Fail("Cannot find \"%s\".", source);
                items.push_back(FileUtil::ExpandPath(source));
                continue;
            }
            Wildcards = true;
            const std::string dir = FileUtil::DirPart(source);
            std::vector<std::string> names;
            FileUtil::ListDirectory(dir, names);
            std::sort(names.begin(), names.end());
            for (const std::string& name : names) {
                if (!FileUtil::MatchesMask(name, mask) || (name[0] == '.' && mask[0] != '.'))
                    continue;
                if (Has(flFilesOnly) && IsRealDir(dir + name))
                    continue;
                items.push_back(FileUtil::ExpandPath(dir + name));
            }
        }
        return items;
    }

    void OpenProgress(int count)
    {
        if (Has(flSilent) || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        Progress = std::make_unique<QProgressDialog>(MainForm());
        Progress->setWindowTitle(ToQString(Title));
        Progress->setWindowModality(Qt::ApplicationModal);
        Progress->setMinimumDuration(500);
        Progress->setAutoClose(false);
        Progress->setAutoReset(false);
        Progress->setRange(0, count);
        Progress->setValue(0);
        Clock.start();
    }

    // Before each item: serve the dialog and stop when it was cancelled.
    void Step(const std::string& name)
    {
        if (!Progress)
            return;
        if (!Has(flSimpleProgress))
            Progress->setLabelText(ToQString(name));
        Progress->setValue(Done++);
        CheckCancelled();
    }

    bool CheckCancelled()
    {
        QCoreApplication::processEvents();
        if (Progress->wasCanceled())
            throw TOperAbort{};
        return true;
    }

    bool Ask(const std::string& format, const std::string& name)
    {
        return !Confirming() || AskYesNo(Format(format, {name})) == mrYes;
    }

    void MakeFolder(const std::string& dir)
    {
        if (!Has(flNoConfirmMkDir) && !Ask("The folder \"%s\" does not exist.\n\nDo you want to create it?", dir))
            throw TOperAbort{};
        FileUtil::ForceDirectories(dir);
        if (!IsRealDir(dir))
            Fail("Cannot create the folder \"%s\".", dir);
    }

    void Delete(const std::vector<std::string>& items)
    {
        const bool trash = Has(flAllowUndo);
        const std::string what = items.size() == 1 ? "\"" + items[0] + "\""
                                                   : "these " + std::to_string(items.size()) + " items";
        const std::string question = trash ? "Are you sure you want to move %s to the trash?"
                                           : "Are you sure you want to delete %s?";
        if (!Ask(question, what))
            throw TOperAbort{};
        for (const std::string& item : items) {
            Step(item);
            if (!trash)
                RemoveTree(item);
            else if (!QFile::moveToTrash(ToQString(item)))
                Fail("Cannot move \"%s\" to the trash.", item);
        }
    }

    void Rename(const std::vector<std::string>& items, const std::vector<std::string>& dests)
    {
        if (items.size() != (Has(flMultiDest) ? dests.size() : 1))
            throw TOperError{"The number of destinations does not match the sources."};
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string& dest = dests[Has(flMultiDest) ? i : 0];
            std::string target = FileUtil::ExpandPath(
                dest.find('/') == std::string::npos ? FileUtil::DirPart(items[i]) + dest : dest);
            Step(items[i]);
            if (Exists(target) && Has(flRenameOnCollision))
                target = FreeName(target);
            const int code = FileUtil::RenameNoReplace(items[i], target);
            if (code == EEXIST)
                Fail("Cannot rename: \"%s\" already exists.", target);
            if (code != 0)
                FailErrno("Cannot rename", items[i], code);
        }
    }

    void Transfer(const std::vector<std::string>& items, const std::vector<std::string>& dests, bool move)
    {
        if (Has(flMultiDest) && dests.size() != items.size())
            throw TOperError{"The number of destinations does not match the sources."};
        const std::string single = FileUtil::ExpandPath(dests[0]);
        const bool namedFolder = dests[0].back() == '/';
        const bool intoFolder = !Has(flMultiDest) && (IsDir(single) || namedFolder || items.size() > 1 || Wildcards);
        if (intoFolder && !IsDir(single))
            MakeFolder(single);
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::string target = Has(flMultiDest) ? FileUtil::ExpandPath(dests[i]) : single;
            if (intoFolder || (Has(flMultiDest) && IsDir(target)))
                target = FileUtil::NormalDir(target) + FileUtil::LastComponent(items[i]);
            Step(items[i]);
            TransferOne(items[i], target, move);
        }
    }

    static bool IsDir(const std::string& path) { return FileUtil::DirExists(path); }

    void TransferOne(const std::string& source, std::string target, bool move)
    {
        const bool sourceIsDir = IsRealDir(source);
        if (sourceIsDir && Inside(target, source))
            Fail("Cannot copy \"%s\": the destination folder is inside the source folder.", source);
        if (!IsDir(FileUtil::ParentDir(target)))
            MakeFolder(FileUtil::ParentDir(target));
        struct stat src {};
        struct stat dst {};
        if (!LStat(source, src))
            FailErrno("Cannot read", source, errno);
        bool replace = false;
        if (LStat(target, dst)) {
            const bool same = src.st_dev == dst.st_dev && src.st_ino == dst.st_ino;
            if (Has(flRenameOnCollision)) {
                target = FreeName(target);
            } else if (same) {
                Fail("Cannot copy \"%s\": the source and the destination are the same file.", source);
            } else if (sourceIsDir && S_ISDIR(dst.st_mode)) {
                if (Ask("This folder already contains a folder named \"%s\".\n\nDo you want to merge them?",
                        FileUtil::LastComponent(target)))
                    Merge(source, target, move);
                return;
            } else if (sourceIsDir || S_ISDIR(dst.st_mode)) {
                Fail("Cannot replace \"%s\": a file and a folder cannot replace each other.", target);
            } else {
                if (!Ask("This folder already contains a file named \"%s\".\n\nWould you like to replace the "
                         "existing file?",
                         FileUtil::LastComponent(target)))
                    return;
                replace = true;
            }
        }
        if (move)
            MoveItem(source, target, replace);
        else
            CopyItem(source, target, replace);
    }

    void Merge(const std::string& source, const std::string& target, bool move)
    {
        std::vector<std::string> names;
        FileUtil::ListDirectory(source, names);
        for (const std::string& name : names)
            TransferOne(source + "/" + name, target + "/" + name, move);
        if (move && ::rmdir(source.c_str()) != 0)
            FailErrno("Cannot delete", source, errno);
    }

    void MoveItem(const std::string& source, const std::string& target, bool replace)
    {
        int code = FileUtil::RenameNoReplace(source, target);
        if (code == EEXIST && replace)
            code = ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
        if (code == EXDEV) {
            CopyItem(source, target, replace);
            RemoveTree(source);
            return;
        }
        if (code != 0)
            FailErrno("Cannot move", source, code);
    }

    void CopyItem(const std::string& source, const std::string& target, bool replace)
    {
        struct stat src {};
        if (!LStat(source, src))
            FailErrno("Cannot read", source, errno);
        if (S_ISLNK(src.st_mode)) {
            CopyLink(source, target, replace);
            return;
        }
        if (!S_ISDIR(src.st_mode)) {
            FileUtil::TCopyOptions options;
            options.OverwriteReadOnly = true; // the replacing was agreed to
            options.KeepMode = true;
            if (Progress)
                options.OnBlock = [this](std::int64_t, std::int64_t) {
                    return Clock.elapsed() < 50 || (Clock.restart(), CheckCancelled());
                };
            FileUtil::CopyFileTo(source, target, options);
            return;
        }
        if (::mkdir(target.c_str(), (src.st_mode & 07777) | S_IRWXU) != 0 && errno != EEXIST)
            FailErrno("Cannot create the folder", target, errno);
        std::vector<std::string> names;
        FileUtil::ListDirectory(source, names);
        for (const std::string& name : names)
            CopyItem(source + "/" + name, target + "/" + name, false);
    }

    // A link is copied as a link: following it could copy a whole tree.
    static void CopyLink(const std::string& source, const std::string& target, bool replace)
    {
        std::vector<char> buffer(4096);
        const ssize_t length = ::readlink(source.c_str(), buffer.data(), buffer.size() - 1);
        if (length < 0)
            FailErrno("Cannot read", source, errno);
        if (replace)
            ::unlink(target.c_str());
        if (::symlink(std::string(buffer.data(), static_cast<std::size_t>(length)).c_str(), target.c_str()) != 0)
            FailErrno("Cannot create", target, errno);
    }

    TFileOperation Operation;
    TFileOperFlags Flags;
    std::string Title;
    bool Wildcards = false;
    std::unique_ptr<QProgressDialog> Progress;
    QElapsedTimer Clock;
    int Done = 0;
};

} // namespace

TRxFileOperator::TRxFileOperator(TComponent* owner) : TComponent(owner) {}

bool TRxFileOperator::Execute()
{
    Aborted = false;
    // The dialogs are application-modal; the window active before gets the
    // focus back.
    QPointer<QWidget> active = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? QApplication::activeWindow()
                                   : nullptr;
    bool result = false;
    try {
        TOperationRun(Operation, Options, ProgressTitle).Run(Source, Destination);
        result = true;
    } catch (const TOperAbort&) {
        Aborted = true;
    } catch (const EAbort&) {
        Aborted = true;
    } catch (const TOperError& e) {
        if (!e.Text.empty() && (Options & flNoErrorUI) == 0)
            ShowError(e.Text);
    } catch (const Exception& e) {
        if ((Options & flNoErrorUI) == 0)
            ShowError(e.GetMessage());
    }
    if (active)
        active->activateWindow();
    return result;
}
