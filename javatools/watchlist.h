#pragma once
// The "Watch List" tool window of the current project: watch expressions
// and, while the debugged program stands at an element, their values.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class P_Token;
class QListWidget;
class TMosApplication;
class TSymbolTable;

class WatchElement {
public:
    WatchElement(std::string text, std::unique_ptr<P_Token> expression, TSymbolTable* locals,
                 TSymbolTable* globals);
    ~WatchElement();

    const std::string& GetText() const { return Text; }
    P_Token* GetExpression() const { return Expression.get(); }
    TSymbolTable* GetLocals() const { return Locals; }
    TSymbolTable* GetGlobals() const { return Globals; }
    // Set once its tables were found gone: never evaluated again, since a
    // new table may take the same address.
    bool IsOrphaned() const { return Orphaned; }
    void Orphan() { Orphaned = true; }

private:
    std::string Text;
    std::unique_ptr<P_Token> Expression;
    TSymbolTable* Locals;  // not owned
    TSymbolTable* Globals; // not owned
    bool Orphaned = false;
};

class TWatchListFrm : public QWidget {
public:
    TWatchListFrm(QWidget* owner, TMosApplication* project);
    ~TWatchListFrm() override;

    void UpdateWatches(bool running);
    // Appends the watch and refills the list with the current running flag.
    void AddWatch(const std::string& text, std::unique_ptr<P_Token> expression, TSymbolTable* locals,
                  TSymbolTable* globals);

    bool IsRunning() const { return Running; }
    const std::vector<std::unique_ptr<WatchElement>>& GetWatches() const { return Watches; }

    QListWidget* ListBox1;

private:
    // Whether the watch's tables still belong to a unit and procedure of
    // the project: a deleted procedure or unit takes its tables with it.
    bool TablesAlive(const WatchElement& watch) const;
    std::string LineOf(WatchElement& watch) const;

    TMosApplication* Project;
    std::vector<std::unique_ptr<WatchElement>> Watches;
    bool Running = false;
};

// The one watch list, or null; the main window sets it when a project
// becomes current and clears it before freeing the window.
TWatchListFrm* GetWatchListFrm();
void SetWatchListFrm(TWatchListFrm* form);
