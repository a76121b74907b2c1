#include "controls/tooledit.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProxyStyle>
#include <QUrl>
#include <algorithm>
#include <map>
#include <sys/stat.h>

#include "foundation/browsefolder.h"
#include "foundation/fileutil.h"
#include "foundation/fileutilpaths.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/sysmetrics.h"
#include "resources/controlbitmaps.h"

namespace {

constexpr int DefEditBtnWidth = 21;

// The caret: 1 pixel wide, 2 with a bold font.
class TCaretStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TextCursorWidth && widget)
            return widget->font().bold() ? 2 : 1;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Three 2 x 2 dots, centred, in a bitmap of the given width and 4 high.
void MakeEllipsis(TBitmap& bitmap, int width)
{
    constexpr int D = 2;
    QImage image(width, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int gap = std::clamp((width - 3 * D) / 2, 1, 3);
    const int x0 = (width - 3 * D - 2 * gap) / 2;
    for (int dot = 0; dot < 3; ++dot)
        for (int dx = 0; dx < D; ++dx)
            for (int dy = 0; dy < D; ++dy) {
                const int x = x0 + dot * (gap + D) + dx;
                if (x >= 0 && x < width)
                    image.setPixel(x, 1 + dy, qRgb(0, 0, 0));
            }
    bitmap.SetImage(image, true);
}

std::string VarToStr(const Variant& value)
{
    return value.IsNull() || value.IsEmpty() ? std::string() : value.AsString();
}

bool IsFile(const std::string& name)
{
    struct stat st {};
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

const std::string& RootDir()
{
    static const std::string root(1, '/');
    return root;
}

std::vector<std::string> LocalFiles(const QMimeData* data)
{
    std::vector<std::string> names;
    if (!data || !data->hasUrls())
        return names;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            names.push_back(PathFromQString(url.toLocalFile()));
    return names;
}

// Blanks inside a typed path belong to it: "~/Korvex Projects/My Headers"
// must never become "~/Korvex". Only blanks around it are dropped.
std::string ClipTypedPath(const std::string& text)
{
    std::string name;
    std::size_t end = 0; // past the last character that is kept at the end
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        const bool blank = static_cast<unsigned char>(c) <= ' ';
        if (blank && !quoted && name.empty())
            continue;
        name.push_back(c);
        if (!blank || quoted)
            end = name.size();
    }
    name.resize(end);
    return name;
}

} // namespace

std::string ClipFileName(const std::string& text) { return IsFile(text) ? text : ClipTypedPath(text); }

std::string ClipDirName(const std::string& text) { return FileUtil::DirExists(text) ? text : ClipTypedPath(text); }

std::string ExtFileName(const std::string& name)
{
    if (name.find(' ') != std::string::npos && (name.empty() || name.front() != '"'))
        return "\"" + name + "\"";
    return name;
}

// ------------------------------------------------------------ TEditButton

TEditButton::TEditButton(QWidget* holder, TCustomComboEdit& edit) : TRxSpeedButton(holder), Edit(edit)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void TEditButton::Click()
{
    if (NoAction) {
        NoAction = false;
        return;
    }
    TRxSpeedButton::Click();
}

void TEditButton::Paint(TCanvas& canvas)
{
    TRxSpeedButton::Paint(canvas);
    if (GetState() == rbsDown)
        return;
    canvas.Pen.Color = clBtnFace;
    canvas.MoveTo(0, 0);
    canvas.LineTo(0, height() - 1);
    canvas.Pen.Color = clBtnHighlight;
    canvas.MoveTo(1, 1);
    canvas.LineTo(1, height() - 2);
}

void TEditButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        NoAction = Edit.Popup && Edit.PopupVisible;
        if (NoAction)
            Edit.PopupCloseUp(Edit.Popup, true);
        else if ((Edit.focusPolicy() & Qt::TabFocus) && Edit.isEnabled() && Edit.isVisible() && !Edit.hasFocus())
            Edit.setFocus(Qt::MouseFocusReason);
    }
    TRxSpeedButton::MouseDown(button, shift, x, y);
}

void TEditButton::mousePressEvent(QMouseEvent* e)
{
    // A press may close the drop-down, taking its value.
    try {
        TRxSpeedButton::mousePressEvent(e);
    } catch (...) {
        HandleException();
    }
    // The press is the button's: the edit below must not see it too.
    e->accept();
}

void TEditButton::mouseReleaseEvent(QMouseEvent* e)
{
    // What the click's handler raises goes to the application's handler.
    try {
        TRxSpeedButton::mouseReleaseEvent(e);
    } catch (...) {
        HandleException();
    }
}

// ------------------------------------------------------------ TCustomComboEdit

TCustomComboEdit::TCustomComboEdit(QWidget* owner) : TCustomMaskEdit(owner)
{
    resize(121, DefEditBtnWidth);
    BtnControl = new QWidget(this);
    BtnControl->setObjectName(QStringLiteral("ButtonHolder"));
    BtnControl->resize(DefEditBtnWidth, 17);
    Button = new TEditButton(BtnControl, *this);
    Button->setGeometry(0, 0, DefEditBtnWidth, 17);
    Button->OnClick = [this](TObject*) { EditButtonClick(); };
    Button->show();
    BtnControl->show();
    auto* caret = new TCaretStyle;
    caret->setParent(this);
    setStyle(caret);
    resize(width(), DefEditBtnWidth);
    SetNumGlyphs(1);
    UpdateBtnBounds();
}

TCustomComboEdit::~TCustomComboEdit()
{
    Button->OnClick = nullptr;
    CancelWatcher.reset();
}

void TCustomComboEdit::SetAlignment(TAlignment value)
{
    if (value == Alignment)
        return;
    Alignment = value;
    const Qt::Alignment horizontal = value == taRightJustify ? Qt::AlignRight
                                     : value == taCenter     ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
    setAlignment(horizontal | Qt::AlignVCenter);
}

std::string TCustomComboEdit::GetButtonHint() const { return FromQString(Button->toolTip()); }

void TCustomComboEdit::SetButtonHint(const std::string& value) { Button->setToolTip(ToQString(value)); }

void TCustomComboEdit::SyncReadOnly() { setReadOnly(ReadOnly || !DirectInput); }

void TCustomComboEdit::SetDirectInput(bool value)
{
    DirectInput = value;
    SyncReadOnly();
}

void TCustomComboEdit::SetReadOnly(bool value)
{
    if (value == ReadOnly)
        return;
    ReadOnly = value;
    SyncReadOnly();
}

void TCustomComboEdit::SetCtl3D(bool value)
{
    if (value == Ctl3D)
        return;
    Ctl3D = value;
    UpdateBtnBounds();
}

void TCustomComboEdit::SetGlyphKind(TGlyphKind value)
{
    if (value == GlyphKind)
        return;
    GlyphKind = value;
    if (value == gkCustom && IsLoading())
        Button->SetGlyph(nullptr);
    RecreateGlyph();
    if (value == gkDefault && !Button->GetGlyph().Empty()) {
        SetButtonWidth(std::max(Button->GetGlyph().Width() / Button->GetNumGlyphs() + 6, GetButtonWidth()));
    } else if (value == gkDropDown) {
        SetButtonWidth(GetSystemMetrics(SM_CXVSCROLL));
        Button->FixedWidth = true;
    }
}

void TCustomComboEdit::SetGlyph(const TBitmap* value)
{
    Button->SetGlyph(value);
    GlyphKind = gkCustom;
}

void TCustomComboEdit::SetNumGlyphs(int value)
{
    switch (GlyphKind) {
    case gkDropDown:
    case gkEllipsis: Button->SetNumGlyphs(1); break;
    case gkDefault: Button->SetNumGlyphs(DefNumGlyphs); break;
    default: Button->SetNumGlyphs(value); break;
    }
}

bool TCustomComboEdit::IsButtonWidthStored() const
{
    int natural = DefEditBtnWidth;
    if (GlyphKind == gkDefault && !Button->GetGlyph().Empty())
        natural = std::max(Button->GetGlyph().Width() / Button->GetNumGlyphs() + 6, DefEditBtnWidth);
    else if (GlyphKind == gkDropDown)
        natural = GetSystemMetrics(SM_CXVSCROLL);
    return GetButtonWidth() != natural;
}

int TCustomComboEdit::ClientWidth() const
{
    if (!hasFrame())
        return width();
    return width() - (Ctl3D ? 4 : 2);
}

void TCustomComboEdit::SetButtonWidth(int value)
{
    if (value == GetButtonWidth())
        return;
    BtnControl->setVisible(value > 1);
    if (Creating) {
        BtnControl->resize(value, BtnControl->height());
        Button->resize(value, Button->height());
        Button->FixedWidth = false;
    } else {
        if (value >= ClientWidth())
            return;
        Button->resize(value, Button->height());
        Button->FixedWidth = false;
        UpdateBtnBounds();
    }
    RecreateGlyph();
}

void TCustomComboEdit::RecreateGlyph()
{
    switch (GlyphKind) {
    case gkDefault:
        Button->SetGlyph(GetDefaultBitmap());
        Button->SetNumGlyphs(DefNumGlyphs);
        break;
    case gkDropDown: {
        RegisterControlBitmaps();
        TBitmap arrow;
        arrow.LoadFromResourceName(SystemModule(), OBM_COMBO_NAME);
        Button->SetGlyph(&arrow);
        Button->SetNumGlyphs(1);
        break;
    }
    case gkEllipsis: {
        TBitmap dots;
        MakeEllipsis(dots, std::max(1, GetButtonWidth() - 6));
        Button->SetGlyph(&dots);
        Button->SetNumGlyphs(1);
        break;
    }
    case gkCustom: break;
    }
}

int TCustomComboEdit::MinHeight() const
{
    const int screenFont = QFontMetrics(QApplication::font()).height();
    const int textHeight = std::min(screenFont, fontMetrics().height());
    return textHeight + 4 * GetSystemMetrics(SM_CYBORDER) + 1;
}

void TCustomComboEdit::UpdateBtnBounds()
{
    const int w = GetButtonWidth();
    QRect holder;
    if (!hasFrame())
        holder = QRect(width() - w, 0, w, height());
    else if (Ctl3D)
        holder = QRect(width() - w - 2, 2, w, height() - 4); // inside the 2-pixel border
    else
        holder = QRect(width() - w - 1, 3, w, height() - 4);
    BtnControl->setGeometry(holder);
    Button->setGeometry(0, 0, w, holder.height());
    SetEditRect();
}

void TCustomComboEdit::SetEditRect() { setTextMargins(0, 0, BtnControl->width() + 2, 0); }

void TCustomComboEdit::UpdateCaret()
{
    // The line edit takes its caret width from the style when the style changes.
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(this, &styleChange);
}

void TCustomComboEdit::resizeEvent(QResizeEvent* e)
{
    TCustomMaskEdit::resizeEvent(e);
    if (!IsLoading() && height() < MinHeight()) {
        resize(width(), MinHeight()); // the resize that follows places the button
        if (height() < MinHeight())
            UpdateBtnBounds();
        return;
    }
    UpdateBtnBounds();
}

void TCustomComboEdit::changeEvent(QEvent* e)
{
    TCustomMaskEdit::changeEvent(e);
    if (e->type() == QEvent::LayoutDirectionChange && Popup)
        Popup->setLayoutDirection(layoutDirection());
}

void TCustomComboEdit::EnabledChanged()
{
    TCustomMaskEdit::EnabledChanged();
    UpdateBtnBounds();
}

void TCustomComboEdit::FontChanged()
{
    TCustomMaskEdit::FontChanged();
    SetEditRect();
    UpdateCaret();
}

void TCustomComboEdit::SelectAll()
{
    if (DirectInput)
        selectAll();
}

void TCustomComboEdit::EditButtonClick()
{
    if (ReadOnly)
        return;
    ButtonClick();
}

void TCustomComboEdit::ButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
    if (!Popup)
        return;
    if (PopupVisible)
        PopupCloseUp(Popup, true);
    else
        PopupDropDown(true);
}

void TCustomComboEdit::SetPopup(TPopupWindow* popup)
{
    Popup = popup;
    if (Popup)
        Popup->OnCloseUp = [this](TObject* sender, bool accept) { PopupCloseUp(sender, accept); };
}

void TCustomComboEdit::PopupDropDown(bool disableEdit)
{
    if (!Popup || GetReadOnly() || PopupVisible)
        return;
    const QPoint p = mapToGlobal(QPoint(0, 0));
    const QRect screen = ScreenGeometryOf(this);
    const int screenRight = screen.x() + screen.width();
    const int screenBottom = screen.y() + screen.height();
    const int popupWidth = Popup->width();
    int y = p.y() + height();
    if (screenBottom < y + Popup->height())
        y = p.y() - Popup->height();
    int x = p.x();
    if (PopupAlign == epaRight) {
        x = p.x() - (popupWidth - width());
        if (x < screen.x())
            x = p.x();
    } else if (screenRight < x + popupWidth) {
        x = p.x() - (popupWidth - width());
    }
    if (x < screen.x())
        x = screen.x();
    else if (screenRight < popupWidth + x)
        x = screenRight - popupWidth;
    const std::string text = GetText();
    SetPopupValue(text.empty() ? Variant::Null() : Variant(text));
    if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    ShowPopup(QPoint(x, y));
    PopupVisible = true;
    CancelWatcher = std::make_unique<TCancelModeWatcher>(std::vector<QPointer<QWidget>>{this, Popup},
                                                         [this] { PopupCloseUp(Popup, false); });
    // Read-only also hides the caret while the drop-down shows.
    if (disableEdit)
        setReadOnly(true);
}

void TCustomComboEdit::PopupCloseUp(TObject*, bool accept)
{
    if (!Popup || !Popup->isVisible())
        return;
    struct TClearVisible {
        bool& Flag;
        ~TClearVisible() { Flag = false; }
    } clear{PopupVisible};
    CancelWatcher.reset();
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    Variant value = GetPopupValue();
    HidePopup();
    try {
        if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus)
            setFocus(Qt::OtherFocusReason);
        if (hasFocus())
            UpdateCaret();
    } catch (...) {
    }
    SetDirectInput(DirectInput);
    Invalidate();
    if (accept && AcceptPopup(value) && EditCanModify()) {
        AcceptValue(value);
        if (hasFocus())
            selectAll();
    }
}

void TCustomComboEdit::ShowPopup(QPoint origin) { Popup->Show(origin); }

void TCustomComboEdit::HidePopup() { Popup->Hide(); }

bool TCustomComboEdit::AcceptPopup(Variant&) { return true; }

void TCustomComboEdit::AcceptValue(const Variant& value)
{
    const std::string text = VarToStr(value);
    if (GetText() == text)
        return;
    SetText(text);
    SetModified(true);
    RefreshPopupVisible();
    Change();
}

void TCustomComboEdit::SetPopupValue(const Variant& value)
{
    if (Popup)
        Popup->SetValue(value);
}

Variant TCustomComboEdit::GetPopupValue()
{
    if (!Popup)
        return Variant(std::string());
    return Popup->GetValue();
}

void TCustomComboEdit::Change()
{
    if (PopupVisible)
        PopupChange();
    else
        TCustomMaskEdit::Change();
}

void TCustomComboEdit::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TCustomMaskEdit::KeyDown(key, shift);
    if (key != 0 && ShortCut(key, shift) == ClickKey && GetButtonWidth() > 0) {
        EditButtonClick();
        key = 0;
    }
}

void TCustomComboEdit::KeyPress(char& key)
{
    if (key == '\r' || key == 27) {
        if (PopupVisible) {
            PopupCloseUp(Popup, key == '\r');
            key = 0;
            return;
        }
        // The form sees it too: its default or cancel button reacts.
        OfferToForm = true;
    }
    TCustomMaskEdit::KeyPress(key);
}

void TCustomComboEdit::keyPressEvent(QKeyEvent* e)
{
    OfferToForm = false;
    try {
        TCustomMaskEdit::keyPressEvent(e);
    } catch (...) {
        e->accept();
        HandleException();
        return;
    }
    if (OfferToForm)
        e->ignore();
    OfferToForm = false;
}

void TCustomComboEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && Popup) {
        if (!hasFocus() && isEnabled() && focusPolicy() != Qt::NoFocus)
            setFocus(Qt::MouseFocusReason);
        if (!hasFocus())
            return;
        if (PopupVisible)
            PopupCloseUp(Popup, false);
    }
    TCustomMaskEdit::MouseDown(button, shift, x, y);
}

void TCustomComboEdit::focusOutEvent(QFocusEvent* e)
{
    TCustomMaskEdit::focusOutEvent(e);
    // A window system that activates the drop-down anyway takes no focus
    // from the edit: the drop-down hands the activation back.
    if (Popup && e->reason() == Qt::ActiveWindowFocusReason && QApplication::activeWindow() == Popup)
        return;
    PopupCloseUp(Popup, false);
}

bool PaintComboEdit(TCustomComboEdit& editor, const std::string& text, TAlignment alignment, bool standardPaint,
                    TCanvas& canvas)
{
    const bool rtl = editor.layoutDirection() == Qt::RightToLeft;
    if (rtl && alignment != taCenter)
        alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
    if (standardPaint) {
        if (QGuiApplication::layoutDirection() == Qt::RightToLeft && rtl) {
            const bool right = alignment == taRightJustify;
            editor.setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        return false;
    }
    canvas.Font.SetQFont(editor.font());
    const QPalette& palette = editor.palette();
    canvas.Brush.Color = FromQColor(palette.color(QPalette::Base));
    canvas.Font.SetColor(FromQColor(palette.color(QPalette::Text)));
    if (!editor.isEnabled() && FromQColor(palette.color(QPalette::Base)) != ColorToRGB(clGrayText))
        canvas.Font.SetColor(clGrayText);
    const int border = editor.hasFrame() ? (editor.GetCtl3D() ? 1 : 2) : 0;
    const int left = editor.textMargins().left() + border;
    const int top = border;
    const TRect client = editor.ClientRect();
    const int buttonWidth = editor.ButtonHolder()->isVisibleTo(&editor) ? editor.GetButtonWidth() : 0;
    const int textWidth = canvas.TextWidth(text) + (buttonWidth > 0 ? 1 : 0);
    int x = left;
    if (!editor.GetPopupVisible()) {
        if (alignment == taRightJustify)
            x = client.Right - buttonWidth - textWidth - left - 2;
        else if (alignment == taCenter)
            x = (client.Right - buttonWidth - textWidth) / 2;
    }
    canvas.TextRect(client, x, top, text);
    return true;
}

// ------------------------------------------------------------ TFileDirEdit

TFileDirEdit::TFileDirEdit(QWidget* owner) : TCustomComboEdit(owner)
{
    SetOEMConvert(true);
    SetTextForm(TTextForm::Path);
    setAcceptDrops(false);
    Creating = true;
    SetGlyphKind(gkDefault);
    Creating = false;
}

const TBitmap* SharedControlBitmap(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<TBitmap>> loaded;
    std::unique_ptr<TBitmap>& bitmap = loaded[name];
    if (!bitmap) {
        RegisterControlBitmaps();
        bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromResourceName(HInstance(), name);
    }
    return bitmap.get();
}

const TBitmap* TFileDirEdit::GetDefaultBitmap() const
{
    static const TBitmap* const glyph = SharedControlBitmap("FEDITBMP");
    return glyph;
}

void TFileDirEdit::SetAcceptFiles(bool value)
{
    if (value == AcceptFiles)
        return;
    if (!IsDesigning())
        setAcceptDrops(value);
    AcceptFiles = value;
}

void TFileDirEdit::DoBeforeDialog(std::string& name, bool& action)
{
    if (OnBeforeDialog)
        OnBeforeDialog(this, name, action);
}

void TFileDirEdit::DoAfterDialog(std::string& name, bool& action)
{
    if (OnAfterDialog)
        OnAfterDialog(this, name, action);
}

void TFileDirEdit::DropFiles(const std::vector<std::string>& names)
{
    if (names.empty())
        return;
    ClearFileList();
    for (const std::string& name : names) {
        ReceptFileDir(name);
        if (!MultipleDirs)
            break;
    }
    if (OnDropFiles)
        OnDropFiles(this);
}

void TFileDirEdit::dragEnterEvent(QDragEnterEvent* e)
{
    if (!AcceptFiles || LocalFiles(e->mimeData()).empty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
}

void TFileDirEdit::dragMoveEvent(QDragMoveEvent* e)
{
    if (!AcceptFiles || LocalFiles(e->mimeData()).empty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
}

void TFileDirEdit::dropEvent(QDropEvent* e)
{
    const std::vector<std::string> names = AcceptFiles ? LocalFiles(e->mimeData()) : std::vector<std::string>();
    if (names.empty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    try {
        DropFiles(names);
    } catch (...) {
        HandleException();
    }
}

// ------------------------------------------------------------ TFilenameEdit

TFilenameEdit::TFilenameEdit(QWidget* owner) : TFileDirEdit(owner), Dialog(std::make_unique<TOpenDialog>())
{
    Dialog->SetTitle("Browse");
    Dialog->SetFilter("All files (*.*)|*.*");
    Dialog->SetOptions(OpenOption(ofHideReadOnly));
}

void TFilenameEdit::SetDialogKind(TFileDialogKind value)
{
    if (value == DialogKind)
        return;
    std::unique_ptr<TOpenDialog> dialog;
    switch (value) {
    case dkOpen: dialog = std::make_unique<TOpenDialog>(); break;
    case dkSave: dialog = std::make_unique<TSaveDialog>(); break;
    case dkOpenPicture: dialog = std::make_unique<TOpenPictureDialog>(); break;
    case dkSavePicture: dialog = std::make_unique<TSavePictureDialog>(); break;
    }
    dialog->SetDefaultExt(Dialog->GetDefaultExt());
    dialog->SetFileEditStyle(Dialog->GetFileEditStyle());
    dialog->SetFileName(Dialog->GetFileName());
    dialog->SetFilter(Dialog->GetFilter());
    dialog->SetFilterIndex(Dialog->GetFilterIndex());
    dialog->SetInitialDir(Dialog->GetInitialDir());
    dialog->SetHistoryList(Dialog->GetHistoryList());
    dialog->Files() = Dialog->Files();
    dialog->SetOptions(Dialog->GetOptions());
    dialog->SetTitle(Dialog->GetTitle());
    Dialog = std::move(dialog);
    DialogKind = value;
}

void TFilenameEdit::SetDialogOptions(TOpenOptions value)
{
    if (value == Dialog->GetOptions())
        return;
    Dialog->SetOptions(value);
    MultipleDirs = (value & OpenOption(ofAllowMultiSelect)) != 0;
    if (!MultipleDirs)
        Dialog->Files().clear();
}

std::string TFilenameEdit::GetFileName() const { return ClipFileName(GetText()); }

void TFilenameEdit::SetFileName(const std::string& value)
{
    if (!value.empty() && !FileUtil::ValidFileName(ClipFileName(value)))
        throw EComboEditError(Format("Invalid file name - %s", {value}));
    SetText(ExtFileName(value));
    ClearFileList();
}

std::string TFilenameEdit::GetLongName() const { return FileUtil::ShortToLongFileName(GetFileName()); }

std::string TFilenameEdit::GetShortName() const { return FileUtil::LongToShortFileName(GetFileName()); }

void TFilenameEdit::ReceptFileDir(const std::string& fileName)
{
    if (!MultipleDirs) {
        SetFileName(fileName);
        return;
    }
    if (Dialog->Files().empty())
        SetFileName(fileName);
    Dialog->Files().push_back(fileName);
}

void TFilenameEdit::ButtonClick()
{
    TFileDirEdit::ButtonClick();
    std::string name = ClipFileName(GetText());
    bool action = true;
    DoBeforeDialog(name, action);
    if (!action)
        return;
    // The dialog starts from the current name where that names a place.
    try {
        if (FileUtil::ValidFileName(name)) {
            const std::string path = FileUtil::Slashes(name);
            const std::string dir = FileUtil::DirPart(path);
            if (FileUtil::DirExists(dir))
                Dialog->SetInitialDir(dir);
            const std::string file = FileUtil::LastComponent(path);
            if (file.empty() || !FileUtil::ValidFileName(file))
                name.clear();
            Dialog->SetFileName(name);
        }
    } catch (...) {
    }
    action = Dialog->Execute(window());
    if (action)
        name = Dialog->GetFileName();
    if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    DoAfterDialog(name, action);
    if (!action)
        return;
    SetText(ExtFileName(name));
    Dialog->SetInitialDir(FileUtil::DirPart(FileUtil::Slashes(Dialog->GetFileName())));
}

// ------------------------------------------------------------ TDirectoryEdit

TDirectoryEdit::TDirectoryEdit(QWidget* owner) : TFileDirEdit(owner) {}

void TDirectoryEdit::ButtonClick()
{
    TFileDirEdit::ButtonClick();
    std::string dir = ClipDirName(GetText());
    bool action = true;
    DoBeforeDialog(dir, action);
    if (!action)
        return;
    if (dir.empty())
        dir = InitialDir;
    if (!FileUtil::DirExists(dir))
        dir = RootDir();
    if (DialogKind == dkWin32)
        action = FileUtil::BrowseDirectory(dir, DialogText, 0);
    else
        action = SelectDirectory(dir, DialogOptions, 0);
    if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    DoAfterDialog(dir, action);
    if (!action)
        return;
    QString rest = text();
    if (hasSelectedText())
        rest.remove(selectionStart(), selectedText().size());
    if (!rest.isEmpty() && MultipleDirs)
        SetText(PathFromQString(rest) + ";" + dir);
    else
        SetText(dir);
    if (FileUtil::DirExists(dir))
        InitialDir = dir;
}

void TDirectoryEdit::ReceptFileDir(const std::string& fileName)
{
    const std::string name = IsFile(fileName) ? FileUtil::DirPart(FileUtil::Slashes(fileName)) : fileName;
    if (GetText().empty() || !MultipleDirs)
        SetText(name);
    else
        SetText(GetText() + ";" + name);
}

namespace {

std::string ConvertDirs(const std::string& text, bool multiple, std::string (*convert)(const std::string&))
{
    if (!multiple)
        return convert(text);
    std::string result;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string converted = convert(text.substr(start, end - start));
        if (!converted.empty())
            result += (result.empty() ? "" : ";") + converted;
        start = end + 1;
    }
    return result;
}

} // namespace

std::string TDirectoryEdit::GetDirName() const { return ConvertDirs(GetText(), MultipleDirs, ClipDirName); }

std::string TDirectoryEdit::GetLongName() const
{
    return ConvertDirs(GetText(), MultipleDirs,
                       [](const std::string& dir) { return FileUtil::ShortToLongPath(ClipDirName(dir)); });
}

std::string TDirectoryEdit::GetShortName() const
{
    return ConvertDirs(GetText(), MultipleDirs,
                       [](const std::string& dir) { return FileUtil::LongToShortPath(ClipDirName(dir)); });
}
