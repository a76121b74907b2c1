#include "foundation/apputils.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <array>
#include <climits>
#include <memory>
#include <filesystem>
#include <map>

#include "foundation/fileutil.h"
#include "foundation/formplacement.h"
#include "foundation/inifiles.h"
#include "foundation/ststrl.h"
#include "foundation/vclutils.h"
#include "platform/rtl/component.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grids.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/windowhandle.h"
#include "platform/win/verinfo.h"

std::function<std::string()> OnGetDefaultIniName;
std::string DefCompanyName;
bool RegUseAppTitle = false;

std::string ComponentName(const TObject* object)
{
    if (const auto* component = dynamic_cast<const TComponent*>(object))
        return component->GetName();
    if (const auto* widget = dynamic_cast<const TWidgetComponent*>(object))
        return widget->GetName();
    return {};
}

namespace {

std::string FormClassName(const QWidget* form)
{
    if (const auto* object = dynamic_cast<const TObject*>(form))
        return object->ClassName();
    return form->metaObject()->className();
}

const QWidget* AsForm(const TObject* object)
{
    const auto* widget = dynamic_cast<const QWidget*>(object);
    return widget && widget->isWindow() ? widget : nullptr;
}

// The component that owns the control's siblings: a non-visual component's
// owner, or a control's form.
const TComponent* OwnerForm(const TObject* control)
{
    if (const auto* widget = dynamic_cast<const QWidget*>(control))
        return widget->parentWidget() ? dynamic_cast<const TComponent*>(widget->window()) : nullptr;
    if (const auto* component = dynamic_cast<const TComponent*>(control))
        return AsForm(component->GetOwner()) ? component->GetOwner() : nullptr;
    return nullptr;
}

std::string ProgramBaseName()
{
    return std::filesystem::path(ProgramFileName()).filename().string();
}

bool QuotedBothEnds(const std::string& value, char quote)
{
    return !value.empty() && value.front() == quote && value.back() == quote;
}

void CheckLineLength(const std::string& text)
{
    if (text.size() > 4096)
        throw Exception("Line too long");
}

} // namespace

std::string GetDefaultSection(const TObject* component)
{
    if (!component)
        return {};
    if (const auto* widget = dynamic_cast<const QWidget*>(component)) {
        if (widget->isWindow())
            return FormClassName(widget);
        const std::string name = ComponentName(component);
        if (const QWidget* form = widget->window(); form && form != widget)
            return FormClassName(form) + name;
        return name;
    }
    if (const auto* owned = dynamic_cast<const TComponent*>(component)) {
        if (const QWidget* form = AsForm(owned->GetOwner()))
            return Format("%s.%s", {FormClassName(form), owned->GetName()});
        return owned->GetName();
    }
    return {};
}

std::string GetDefaultIniName()
{
    if (OnGetDefaultIniName)
        return OnGetDefaultIniName();
    return std::filesystem::path(ProgramBaseName()).replace_extension(".INI").string();
}

std::string GetDefaultIniRegKey()
{
    std::string key = "Software\\";
    if (!DefCompanyName.empty())
        key += DefCompanyName + "\\";
    const std::string title = RegUseAppTitle ? ApplicationTitle() : std::string();
    if (!title.empty())
        return key + title;
    return key + std::filesystem::path(ProgramBaseName()).stem().string();
}

void GetDefaultIniData(const TObject* control, std::string& iniFileName, std::string& section, bool useRegistry)
{
    iniFileName.clear();
    if (const TComponent* form = OwnerForm(control)) {
        for (int i = 0; i < form->GetComponentCount(); ++i) {
            if (const auto* placement = dynamic_cast<const TFormPlacement*>(form->GetComponent(i))) {
                iniFileName = placement->GetIniFileName();
                break;
            }
        }
    }
    section = GetDefaultSection(control);
    if (iniFileName.empty())
        iniFileName = useRegistry ? GetDefaultIniRegKey() : GetDefaultIniName();
}

std::string IniReadString(TObject* iniFile, const std::string& section, const std::string& ident,
                          const std::string& defaultValue)
{
    if (auto* reg = dynamic_cast<TRegIniFile*>(iniFile))
        return reg->ReadString(section, ident, defaultValue);
    if (auto* ini = dynamic_cast<TIniFile*>(iniFile))
        return ini->ReadString(section, ident, defaultValue);
    return defaultValue;
}

void IniWriteString(TObject* iniFile, const std::string& section, const std::string& ident, const std::string& value)
{
    if (auto* reg = dynamic_cast<TRegIniFile*>(iniFile))
        return reg->WriteString(section, ident, value);
    auto* ini = dynamic_cast<TIniFile*>(iniFile);
    if (!ini)
        return;
    if (QuotedBothEnds(value, '"') || QuotedBothEnds(value, '\''))
        return ini->WriteString(section, ident, "\"" + value + "\"");
    ini->WriteString(section, ident, value);
}

std::int32_t IniReadInteger(TObject* iniFile, const std::string& section, const std::string& ident,
                            std::int32_t defaultValue)
{
    if (auto* reg = dynamic_cast<TRegIniFile*>(iniFile))
        return reg->ReadInteger(section, ident, defaultValue);
    if (auto* ini = dynamic_cast<TIniFile*>(iniFile))
        return ini->ReadInteger(section, ident, defaultValue);
    return defaultValue;
}

void IniWriteInteger(TObject* iniFile, const std::string& section, const std::string& ident, std::int32_t value)
{
    if (auto* reg = dynamic_cast<TRegIniFile*>(iniFile))
        return reg->WriteInteger(section, ident, value);
    if (auto* ini = dynamic_cast<TIniFile*>(iniFile))
        ini->WriteInteger(section, ident, value);
}

bool IniReadBool(TObject* iniFile, const std::string& section, const std::string& ident, bool defaultValue)
{
    if (auto* reg = dynamic_cast<TRegIniFile*>(iniFile))
        return reg->ReadBool(section, ident, defaultValue);
    if (auto* ini = dynamic_cast<TIniFile*>(iniFile))
        return ini->ReadBool(section, ident, defaultValue);
    return defaultValue;
}

void IniWriteBool(TObject* iniFile, const std::string& section, const std::string& ident, bool value)
{
    if (auto* reg = dynamic_cast<TRegIniFile*>(iniFile))
        return reg->WriteBool(section, ident, value);
    if (auto* ini = dynamic_cast<TIniFile*>(iniFile))
        ini->WriteBool(section, ident, value);
}

void IniEraseSection(TObject* iniFile, const std::string& section)
{
    if (auto* reg = dynamic_cast<TRegIniFile*>(iniFile))
        return reg->EraseSection(section);
    if (auto* ini = dynamic_cast<TIniFile*>(iniFile))
        ini->EraseSection(section);
}

void IniDeleteKey(TObject* iniFile, const std::string& section, const std::string& ident)
{
    if (auto* reg = dynamic_cast<TRegIniFile*>(iniFile))
        return reg->DeleteKey(section, ident);
    if (auto* ini = dynamic_cast<TIniFile*>(iniFile))
        ini->DeleteKey(section, ident);
}

void IniReadSections(TObject* iniFile, TStrings& strings)
{
    if (auto* ini = dynamic_cast<TIniFile*>(iniFile))
        return ini->ReadSections(strings);
    if (auto* reg = dynamic_cast<TRegIniFile*>(iniFile))
        reg->ReadSections(strings);
}

std::string StrToIniStr(const std::string& text)
{
    CheckLineLength(text);
    std::string result;
    for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            result += c;
            continue;
        }
        result += "\\n";
        const char pair = c == '\r' ? '\n' : '\r';
        if (i + 1 < text.size() && text[i + 1] == pair)
            ++i;
    }
    return result;
}

std::string IniStrToStr(const std::string& text)
{
    CheckLineLength(text);
    std::string result;
    for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            result += "\r\n";
            ++i;
            continue;
        }
        result += text[i];
    }
    return result;
}

std::string GetUniqueFileNameInDir(const std::string& path, const std::string& fileNameMask)
{
    const std::string dir = FileUtil::NormalDir(path);
    const std::string first = Format(fileNameMask, {0});
    // A mask that ignores the number names one file only.
    const bool numbered = Format(fileNameMask, {1}) != first;
    for (std::int64_t i = 0; i <= (numbered ? INT_MAX : 0); ++i) {
        const std::string name = i == 0 ? first : Format(fileNameMask, {static_cast<int>(i)});
        std::error_code ec;
        if (!std::filesystem::exists(dir + name, ec))
            return name;
    }
    return {};
}

// ------------------------------------------------------------ form placement

namespace {

constexpr int SwShowNormal = 1;
constexpr int SwShowMinimized = 2;
constexpr int SwShowMaximized = 3;
// Placement flags: use the stored minimized position; restore to maximized.
constexpr int WpfSetMinPosition = 1;
constexpr int WpfRestoreToMaximized = 2;

QMdiSubWindow* MDISubWindowOf(const QWidget& form) { return qobject_cast<QMdiSubWindow*>(form.parentWidget()); }

bool IsMDIParent(const QWidget& form)
{
    const auto* mainWindow = qobject_cast<const QMainWindow*>(&form);
    return mainWindow && qobject_cast<const QMdiArea*>(mainWindow->centralWidget());
}

// An MDI child's state is its sub-window's.
QWidget& StateHolder(QWidget& form)
{
    QMdiSubWindow* sub = MDISubWindowOf(form);
    return sub ? *sub : form;
}

// The one placement flag Qt knows: a minimized window that restores maximized.
int CurrentFlags(QWidget& form)
{
    const Qt::WindowStates state = StateHolder(form).windowState();
    return (state & Qt::WindowMinimized) && (state & Qt::WindowMaximized) ? WpfRestoreToMaximized : 0;
}

void ApplyFlags(QWidget& form, int flags)
{
    QWidget& holder = StateHolder(form);
    const Qt::WindowStates state = holder.windowState();
    if (!(state & Qt::WindowMinimized))
        return;
    holder.setWindowState((flags & WpfRestoreToMaximized) ? state | Qt::WindowMaximized : state & ~Qt::WindowMaximized);
}

bool IsMainOrNoMainForm(const QWidget& form) { return !MainForm() || MainForm() == &form; }

// A form whose place and size its code left to the window manager.
bool IsPlacedByDefault(const QWidget& form)
{
    return !form.testAttribute(Qt::WA_Moved) && !form.testAttribute(Qt::WA_Resized);
}

// Neither MDI parent nor child nor staying on top.
bool IsPlainForm(const QWidget& form)
{
    return !IsMDIParent(form) && !MDISubWindowOf(form) && !(form.windowFlags() & Qt::WindowStaysOnTopHint);
}

Qt::WindowStates DefaultState(const QWidget& form)
{
    const bool maximized =
        IsMainOrNoMainForm(form) && (IsMDIParent(form) || (IsPlainForm(form) && IsPlacedByDefault(form)));
    return maximized ? Qt::WindowMaximized : Qt::WindowNoState;
}

int ScreenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInch() + 0.5) : 96;
}

std::string ResolutionSuffix()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(0, 0);
    return Format("(%dx%d)", {size.width(), size.height()});
}

void WritePosValue(TObject* iniFile, const std::string& section, const std::string& ident, const std::string& value)
{
    IniWriteString(iniFile, section, ident + ResolutionSuffix(), value);
    IniWriteString(iniFile, section, ident, value);
}

std::string ReadPosValue(TObject* iniFile, const std::string& section, const std::string& ident)
{
    const std::string value = IniReadString(iniFile, section, ident + ResolutionSuffix(), {});
    return value.empty() ? IniReadString(iniFile, section, ident, {}) : value;
}

// Words 1 to 4 of text, separated by blanks or commas.
std::array<int, 4> PosWords(const std::string& text, const std::array<int, 4>& defaults)
{
    std::array<int, 4> result = defaults;
    std::string word;
    size_t n = 0;
    const auto flush = [&] {
        if (!word.empty() && n < result.size()) {
            result[n] = StrToIntDef(word, defaults[n]);
            ++n;
        }
        word.clear();
    };
    for (const char c : text) {
        if (c == ' ' || c == ',')
            flush();
        else
            word += c;
    }
    flush();
    return result;
}

Qt::WindowStates StateOfShowCmd(int showCmd, Qt::WindowStates fallback)
{
    switch (showCmd) {
    case 1:
    case 5:
    case 9: return Qt::WindowNoState;
    case 2:
    case 6:
    case 7: return Qt::WindowMinimized;
    case 3: return Qt::WindowMaximized;
    default: return fallback;
    }
}

// The main form (or any form while there is none) minimizes the
// application, not itself; a hidden form keeps the state until it is shown.
void LoadWindowState(QWidget& form, Qt::WindowStates state)
{
    if ((state & Qt::WindowMinimized) && IsMainOrNoMainForm(form)) {
        if (!form.isVisible())
            form.setWindowState(Qt::WindowNoState);
        PostApplicationMinimize();
        return;
    }
    StateHolder(form).setWindowState(state);
}

} // namespace

void InternalWriteFormPlacement(QWidget& form, TObject* iniFile, const std::string& section)
{
    const Qt::WindowStates state = StateHolder(form).windowState();
    const bool minimized = state & Qt::WindowMinimized;
    const int showCmd = minimized ? SwShowMinimized : (state & Qt::WindowMaximized) ? SwShowMaximized : SwShowNormal;
    const QRect normal = form.isVisible() ? form.normalGeometry() : form.geometry();
    const int flags = CurrentFlags(form) | (minimized && MDISubWindowOf(form) ? WpfSetMinPosition : 0);
    IniWriteInteger(iniFile, section, "Flags", flags);
    IniWriteInteger(iniFile, section, "ShowCmd", showCmd);
    IniWriteInteger(iniFile, section, "PixelsPerInch", ScreenPixelsPerInch());
    WritePosValue(iniFile, section, "MinMaxPos", "-1,-1,-1,-1");
    WritePosValue(iniFile, section, "NormPos",
                  Format("%d,%d,%d,%d", {normal.left(), normal.top(), normal.left() + normal.width(),
                                         normal.top() + normal.height()}));
}

void InternalReadFormPlacement(QWidget& form, TObject* iniFile, const std::string& section, bool loadState,
                               bool loadPosition)
{
    if (!loadState && !loadPosition)
        return;
    // Before a stored rectangle places the form.
    const Qt::WindowStates defaultState = DefaultState(form);
    if (loadPosition) {
        const int flags = IniReadInteger(iniFile, section, "Flags", CurrentFlags(form));
        bool found = !ReadPosValue(iniFile, section, "MinMaxPos").empty();
        const std::string normPos = ReadPosValue(iniFile, section, "NormPos");
        found = found || !normPos.empty();
        const QRect now = form.isVisible() ? form.normalGeometry() : form.geometry();
        auto r = PosWords(normPos, {now.left(), now.top(), now.left() + now.width(), now.top() + now.height()});
        if (IniReadInteger(iniFile, section, "PixelsPerInch", ScreenPixelsPerInch()) != ScreenPixelsPerInch())
            found = false;
        if (found) {
            // A form of fixed size is only moved.
            if (form.minimumSize() == form.maximumSize()) {
                r[2] = r[0] + now.width();
                r[3] = r[1] + now.height();
            }
            if (r[2] > r[0]) {
                if (!normPos.empty())
                    form.setGeometry(r[0], r[1], r[2] - r[0], r[3] - r[1]);
                ApplyFlags(form, flags);
            }
        }
    }
    if (loadState)
        LoadWindowState(form, StateOfShowCmd(IniReadInteger(iniFile, section, "ShowCmd", 0), defaultState));
    form.update();
}

void WriteFormPlacement(QWidget& form, TIniFile& iniFile, const std::string& section)
{
    InternalWriteFormPlacement(form, &iniFile, section);
}

void WriteFormPlacementReg(QWidget& form, TRegIniFile& iniFile, const std::string& section)
{
    InternalWriteFormPlacement(form, &iniFile, section);
}

void ReadFormPlacement(QWidget& form, TIniFile& iniFile, const std::string& section, bool loadState,
                       bool loadPosition)
{
    InternalReadFormPlacement(form, &iniFile, section, loadState, loadPosition);
}

void ReadFormPlacementReg(QWidget& form, TRegIniFile& iniFile, const std::string& section, bool loadState,
                          bool loadPosition)
{
    InternalReadFormPlacement(form, &iniFile, section, loadState, loadPosition);
}

namespace {

std::unique_ptr<TCustomIniFile> OpenSettings(const std::string& iniFileName, bool useRegistry)
{
    if (useRegistry)
        return std::make_unique<TRegIniFile>(iniFileName);
    return std::make_unique<TIniFile>(iniFileName);
}

} // namespace

void SaveFormPlacement(QWidget& form, const std::string& iniFileName, bool useRegistry)
{
    const auto settings = OpenSettings(iniFileName, useRegistry);
    InternalWriteFormPlacement(form, settings.get(), FormClassName(&form));
}

void RestoreFormPlacement(QWidget& form, const std::string& iniFileName, bool useRegistry)
{
    const auto settings = OpenSettings(iniFileName, useRegistry);
    InternalReadFormPlacement(form, settings.get(), FormClassName(&form), true, true);
}

// --------------------------------------------------------------- grid layout

void InternalSaveGridLayout(TCustomGrid& grid, TObject* iniFile, const std::string& section)
{
    for (int i = 0; i < grid.GetColCount(); ++i)
        IniWriteInteger(iniFile, section, Format("Item%d", {i}), grid.GetColWidths(i));
}

void InternalRestoreGridLayout(TCustomGrid& grid, TObject* iniFile, const std::string& section)
{
    for (int i = 0; i < grid.GetColCount(); ++i) {
        // A damaged width keeps the column as it is.
        int width = 0;
        const std::string text = Trim(IniReadString(iniFile, section, Format("Item%d", {i}), ""));
        if (TryStrToInt(text, width) && width >= 0 && width <= 32767)
            grid.SetColWidths(i, width);
    }
}

void SaveGridLayout(TCustomGrid& grid, TIniFile& iniFile)
{
    InternalSaveGridLayout(grid, &iniFile, GetDefaultSection(&grid));
}

void SaveGridLayoutReg(TCustomGrid& grid, TRegIniFile& iniFile)
{
    InternalSaveGridLayout(grid, &iniFile, GetDefaultSection(&grid));
}

void RestoreGridLayout(TCustomGrid& grid, TIniFile& iniFile)
{
    InternalRestoreGridLayout(grid, &iniFile, GetDefaultSection(&grid));
}

void RestoreGridLayoutReg(TCustomGrid& grid, TRegIniFile& iniFile)
{
    InternalRestoreGridLayout(grid, &iniFile, GetDefaultSection(&grid));
}

namespace {

// Qt keeps its top-level widgets in no order, so each window is numbered
// when it is made (or becomes a window) by a filter on the application.
const char* const FormOrderProperty = "korvexFormOrder";

class TFormOrderFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if (type != QEvent::Create && type != QEvent::ParentChange)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && !widget->property(FormOrderProperty).isValid())
            widget->setProperty(FormOrderProperty, QVariant::fromValue(++Counter));
        return false;
    }

private:
    static inline quint64 Counter = 0;
};

quint64 FormOrder(const QWidget* form)
{
    return form->property(FormOrderProperty).toULongLong();
}

bool IsForm(const QWidget* widget)
{
    const auto type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

bool IsOfClass(const QWidget* form, const QMetaObject* formClass)
{
    return formClass && form->metaObject()->inherits(formClass);
}

QMdiArea* MDIAreaOf(QWidget* form)
{
    auto* mainWindow = qobject_cast<QMainWindow*>(form);
    return mainWindow ? qobject_cast<QMdiArea*>(mainWindow->centralWidget()) : nullptr;
}

QMdiArea* CheckedMDIArea(QWidget* mainForm)
{
    QMdiArea* area = mainForm ? MDIAreaOf(mainForm) : nullptr;
    if (!area)
        throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
    return area;
}

// The application's forms, deleted when it is about to quit unless gone before.
std::vector<QPointer<QWidget>>& ApplicationForms()
{
    static std::vector<QPointer<QWidget>> forms;
    return forms;
}

void DeleteApplicationForms()
{
    auto forms = std::move(ApplicationForms());
    ApplicationForms().clear();
    for (const QPointer<QWidget>& form : forms)
        delete form.data();
}

void InstallFormOrderFilter()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    app->installEventFilter(new TFormOrderFilter(app));
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, DeleteApplicationForms);
}

std::map<std::string, const QMetaObject*>& FormClasses()
{
    static std::map<std::string, const QMetaObject*> classes;
    return classes;
}

void ShowForm(QWidget* form, bool restore)
{
    // A minimized form comes back in the normal state, not the maximized one
    // it may have had before.
    QWidget& holder = StateHolder(*form);
    if (restore && holder.isMinimized())
        holder.setWindowState(holder.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        sub->show();
    form->show();
}

// InternalFindShowForm; a new form goes into the MDI area when one is given.
QWidget* FindShowFormIn(const QMetaObject* formClass, const std::string& caption, bool restore, QMdiArea* area)
{
    QWidget* found = nullptr;
    for (QWidget* form : ScreenForms()) {
        if (IsOfClass(form, formClass) && (caption.empty() || form->windowTitle().toStdString() == caption)) {
            found = form;
            break;
        }
    }
    if (!found) {
        found = ApplicationCreateForm(formClass);
        if (!caption.empty())
            found->setWindowTitle(QString::fromStdString(caption));
        if (area)
            area->addSubWindow(found);
    }
    ShowForm(found, restore);
    return found;
}

const char* const MDIChildrenSection = "MDI Children";

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFormOrderFilter)

std::vector<QWidget*> ScreenForms()
{
    std::vector<QWidget*> forms;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!IsForm(widget))
            continue;
        forms.push_back(widget);
        for (QMdiArea* area : widget->findChildren<QMdiArea*>()) {
            for (QMdiSubWindow* sub : area->subWindowList()) {
                if (sub->widget())
                    forms.push_back(sub->widget());
            }
        }
    }
    std::stable_sort(forms.begin(), forms.end(),
                     [](const QWidget* a, const QWidget* b) { return FormOrder(a) < FormOrder(b); });
    return forms;
}

QWidget* ApplicationCreateForm(const QMetaObject* formClass)
{
    if (!formClass)
        throw Exception("Cannot create a form without a form class");
    QObject* object = formClass->newInstance(Q_ARG(QWidget*, nullptr));
    auto* form = qobject_cast<QWidget*>(object);
    if (!form) {
        delete object;
        throw Exception(Format("Cannot create form %s: its class has no invokable constructor taking a parent",
                               {std::string(formClass->className())}));
    }
    auto& forms = ApplicationForms();
    std::erase_if(forms, [](const QPointer<QWidget>& gone) { return gone.isNull(); });
    forms.emplace_back(form);
    return form;
}

void RegisterFormClass(const QMetaObject* formClass)
{
    if (formClass)
        FormClasses()[formClass->className()] = formClass;
}

const QMetaObject* FindFormClass(const std::string& className)
{
    const auto it = FormClasses().find(className);
    return it == FormClasses().end() ? nullptr : it->second;
}

QWidget* FindForm(const QMetaObject* formClass)
{
    for (QWidget* form : ScreenForms()) {
        if (IsOfClass(form, formClass))
            return form;
    }
    return nullptr;
}

QWidget* InternalFindShowForm(const QMetaObject* formClass, const std::string& caption, bool restore)
{
    return FindShowFormIn(formClass, caption, restore, nullptr);
}

QWidget* FindShowForm(const QMetaObject* formClass, const std::string& caption)
{
    return InternalFindShowForm(formClass, caption, true);
}

bool ShowDialog(const QMetaObject* formClass)
{
    const std::unique_ptr<QWidget> form(ApplicationCreateForm(formClass));
    auto* dialog = qobject_cast<QDialog*>(form.get());
    if (!dialog)
        throw Exception(Format("Form %s is no dialog and cannot be shown modally", {std::string(formClass->className())}));
    const int result = ShowModal(*dialog);
    return result == mrOk || result == mrYes;
}

QWidget* InstantiateForm(const QMetaObject* formClass, QWidget*& reference)
{
    if (!reference)
        reference = ApplicationCreateForm(formClass);
    return reference;
}

void InternalSaveMDIChildren(QWidget* mainForm, TObject* iniFile)
{
    const QMdiArea* area = CheckedMDIArea(mainForm);
    IniEraseSection(iniFile, MDIChildrenSection);
    std::vector<std::string> names;
    for (const QMdiSubWindow* sub : area->subWindowList()) {
        if (sub->widget())
            names.emplace_back(sub->widget()->metaObject()->className());
    }
    if (names.empty())
        return;
    IniWriteInteger(iniFile, MDIChildrenSection, "Count", static_cast<std::int32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i)
        IniWriteString(iniFile, MDIChildrenSection, Format("Item%d", {static_cast<int>(i)}), names[i]);
}

void InternalRestoreMDIChildren(QWidget* mainForm, TObject* iniFile)
{
    QMdiArea* area = CheckedMDIArea(mainForm);
    StartWait();
    try {
        const int count = IniReadInteger(iniFile, MDIChildrenSection, "Count", 0);
        for (int i = count - 1; i >= 0; --i) {
            const std::string name = IniReadString(iniFile, MDIChildrenSection, Format("Item%d", {i}), "");
            if (const QMetaObject* formClass = FindFormClass(name))
                FindShowFormIn(formClass, "", false, area);
        }
    } catch (...) {
        StopWait();
        throw;
    }
    StopWait();
}

void SaveMDIChildren(QWidget* mainForm, TIniFile& iniFile)
{
    InternalSaveMDIChildren(mainForm, &iniFile);
}

void SaveMDIChildrenReg(QWidget* mainForm, TRegIniFile& iniFile)
{
    InternalSaveMDIChildren(mainForm, &iniFile);
}

void RestoreMDIChildren(QWidget* mainForm, TIniFile& iniFile)
{
    InternalRestoreMDIChildren(mainForm, &iniFile);
}

void RestoreMDIChildrenReg(QWidget* mainForm, TRegIniFile& iniFile)
{
    InternalRestoreMDIChildren(mainForm, &iniFile);
}

void AppBroadcast(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // A form may go while another one handles the message.
    std::vector<QPointer<QWidget>> forms;
    for (QWidget* form : ScreenForms())
        forms.emplace_back(form);
    for (const QPointer<QWidget>& form : forms) {
        if (form)
            SendMessage(WindowHandle(form.data()), msg, wParam, lParam);
    }
}

void AppTaskbarIcons(bool appOnly)
{
    if (!appOnly)
        return;
    if (QWidget* main = MainForm())
        SwitchToWindow(WindowHandle(main), false);
}
