#pragma once
// The main window with the real Java designer, a window application made
// as the user makes one, and what its forms are in each place that holds
// them: the designer (what the user sees), the saved form file and the
// Java the build wrote.
#include <jni.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mainformtest.h"
#include "tests/virtualdisplay.h"

class CPanelcraft;
class TMosUnit;

// One control of a form: its class, name, bounds and text.
struct TFormControl {
    std::string Class;
    std::string Name;
    std::vector<int> Bounds;
    std::string Text;
    bool operator==(const TFormControl&) const = default;
};

// A form as one place holds it.
struct TFormView {
    std::string Name;
    std::string Title;
    std::vector<int> Bounds;
    std::vector<TFormControl> Controls;
    bool operator==(const TFormView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TFormView& view);

// Calls into the embedded machine, on the calling thread.
JNIEnv* Env();
// The method's object result, null after an exception (described).
jobject CallObject(jobject target, const char* name, const char* signature, ...);
int CallInt(jobject target, const char* name);
std::string CallText(jobject target, const char* name);

class TWindowDesignerTest : public TMainFormTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A display of the test's own (Xvfb); without one, Java has no windows.
    virtual bool WithDisplay() const { return false; }
    // A window manager on that display, framing every window.
    virtual bool WithWindowManager() const { return WithDisplay(); }
    // A fresh installation (the build tree's classes with their default
    // registry, copied) that builds Java into the test's folder.
    virtual bool WithJavaBuild() const { return true; }
    // What a fixture readies before the main window is made.
    virtual void BeforeMake() {}
    const char* QtPlatform() const override { return WithDisplay() ? "xcb" : "offscreen"; }

    // File > New > Window Application "Hello", kept in the test's folder.
    void NewHello();
    // File > New > Form; its unit.
    TMosUnit* NewForm();
    TMosUnit* Unit(const std::string& name) const;
    CPanelcraft* DesignerOf(const std::string& formName) const;
    // The designer's form of that name (a local reference), or null.
    jobject DesignForm(const std::string& formName) const;
    enum TFrameState { fsNoFrame, fsHidden, fsMinimised, fsShown };
    // The form's window as Java knows it.
    TFrameState FrameState(const std::string& formName) const;
    // Java's form window is the active one (as Java learns it from the
    // display).
    bool FrameActive(const std::string& formName) const;
    // The form's window (a local reference in the caller's frame), or null.
    jobject FormFrame(const std::string& formName) const;
    // A control of the palette's class placed on the form at (x, y), as a
    // click with the palette's choice does; its name, empty when none came.
    std::string Place(const std::string& formName, const std::string& className, int x, int y);
    // The user's click in the form's window: on the control of that name,
    // or (empty) on the form.
    void ClickInForm(const std::string& formName, const std::string& control = {});
    // The Delete key in the form's window, as its glass pane hands it to
    // the designer.
    void PressDeleteKey(const std::string& formName);
    int PropertyRow(const std::string& name) const;
    // The user types the value into the property's row; false without one.
    bool TypeProperty(const std::string& name, const std::string& value);
    int EventRow(const std::string& name) const;
    // The Properties panel's line naming the form its rows are of.
    std::string PanelForm() const;
    void Save();
    // Closes the project (saving it when asked) and opens it again.
    void CloseAndReopen();
    bool Build();
    // Forms > Edit Form's item of the form.
    void EditFormByMenu(const std::string& formName);
    // A double click on the form's node in the project tree.
    void EditFormByTree(const std::string& formName);

    // The form as its designer holds it, as its saved file holds it and as
    // the built Java creates it.
    TFormView DesignerView(const std::string& formName) const;
    TFormView SavedView(const std::string& formName) const;
    TFormView BuiltView(const std::string& formName) const;

    std::unique_ptr<TVirtualDisplay> Display;
    std::unique_ptr<TWindowManager> Manager;
    std::string Folder;
    bool Skipped = false;

private:
    void InstallJavaBuild();
};
