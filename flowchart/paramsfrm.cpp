#include "flowchart/paramsfrm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "controls/tooledit.h"
#include "controls/vdspinedit.h"
#include "flowchart/assignfrm.h"
#include "flowchart/numberbox.h"
#include "flowchart/variabledialogs.h"
#include "language/displaytext.h"
#include "language/exprshape.h"
#include "language/javaliteral.h"
#include "language/ptoken.h"
#include "model/classinfo.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/radiogroup.h"

namespace {

constexpr int ClientWidth = 384;
constexpr int ClientHeight = 222;
constexpr int DesignedRowsHeight = 170;
// The window manager's title bar and frame, which the screen's room holds too.
constexpr int TitleAllowance = 40;
constexpr int RowGap = 15;
constexpr int LabelGap = 8;
constexpr int RightMargin = 65;
constexpr int ButtonGap = 5;
constexpr int PickerImage = 6;
constexpr int IconSize = 16;

// The picker's glyph: a small sheet with an expression on it.
QImage PickerGlyph()
{
    QImage image(IconSize, IconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 13, 13);
    p.setPen(QPen(QColor(0, 0, 160), 1));
    p.drawLine(4, 5, 8, 5); // "+"
    p.drawLine(6, 3, 6, 7);
    p.drawLine(4, 10, 11, 10); // "="
    p.drawLine(4, 12, 11, 12);
    return image;
}

std::unique_ptr<TImageList> MakeIconList()
{
    auto list = std::make_unique<TImageList>(IconSize, IconSize);
    QImage blank(IconSize, IconSize, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    for (int i = 0; i < PickerImage; ++i)
        list->Add(blank);
    list->Add(PickerGlyph());
    return list;
}

// What a String row's hint says, with and without the picker beside it.
const char* const TextHint = "What you type here is printed exactly as typed, quotes included.";
const char* const TextHintWithPicker =
    "What you type here is printed exactly as typed, quotes included.\n"
    "To join text and variables, press the button on the right and build the value there,\n"
    "such as \"Count: \" + count.";

// A typed number as a value of its parameter's Java type: cast where Java
// would otherwise refuse it or pick another overload, which a constructor's
// call, kept without its record, cannot do when it is written.
std::string TypedArgumentText(const std::string& text, const std::string& javaType)
{
    const std::string number = TypedNumberText(text);
    if (javaType.empty() || javaType == "int" || NumberToJavaType(number, javaType).empty())
        return number;
    return "\\(\\(" + javaType + "\\) " + number + "\\)";
}

std::string EditorText(const QWidget* editor)
{
    const auto* edit = qobject_cast<const QLineEdit*>(editor);
    return edit ? EscapedFromQString(edit->text()) : std::string();
}

} // namespace

// ------------------------------------------------------------ construction

TfrmParams::TfrmParams(QWidget* owner, TSymbolTable* globals, TSymbolTable* locals, const TMethodInfo* method)
    : QDialog(owner), Method(method), Globals(globals), Locals(locals)
{
    BuildWindow();
    BuildRows();
}

TfrmParams::TfrmParams(QWidget* owner, TSymbolTable* globals, TSymbolTable* locals, TMosProcedure* procedure)
    : QDialog(owner),
      Method(nullptr),
      OwnMethod(procedure ? std::make_unique<TMethodInfo>(procedure) : nullptr),
      Globals(globals),
      Locals(locals)
{
    Method = OwnMethod.get();
    BuildWindow();
    BuildRows();
}

TfrmParams::~TfrmParams() = default;

void TfrmParams::BuildWindow()
{
    setObjectName(QStringLiteral("frmParams"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Enter Parameters for"));
    // Taller when there are more rows than the designed height shows.
    setMinimumSize(ClientWidth, ClientHeight);
    resize(ClientWidth, ClientHeight);
    IconList = MakeIconList();

    ParamWnd = Named(new QScrollArea(this), "ParamWnd");
    ParamWnd->setGeometry(9, 8, 365, DesignedRowsHeight);
    ParamWnd->setWidgetResizable(false);
    ParamWnd->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RowsPanel = new QWidget();
    RowsPanel->resize(ParamWnd->width() - 4, ParamWnd->height() - 4);
    ParamWnd->setWidget(RowsPanel);

    LabelGroup = new TRadioGroup(this);
    LabelGroup->SetName("LabelGroup");
    LabelGroup->SetCaption("Label By:");
    LabelGroup->SetItems({"Type", "Name", "Both"});
    // Three columns: the items side by side.
    if (auto* box = qobject_cast<QBoxLayout*>(LabelGroup->layout())) {
        box->setDirection(QBoxLayout::LeftToRight);
        box->setContentsMargins(6, 0, 6, 0);
    }
    LabelGroup->SetItemIndex(lbType);
    LabelGroup->setGeometry(9, 180, 196, 38);
    LabelGroup->OnClick = [this](TObject*) { Guarded([this] { ComboBox1Change(); }); };

    OKBtn = Named(new QPushButton(QStringLiteral("&OK"), this), "OKBtn");
    OKBtn->setGeometry(218, 188, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = Named(new QPushButton(QStringLiteral("&Cancel"), this), "CancelBtn");
    CancelBtn->setGeometry(299, 188, 75, 25);
    connect(OKBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

QWidget* TfrmParams::MakeEditor(const TSymbol* param, bool& hasChangeHandler)
{
    hasChangeHandler = true;
    switch (param->GetTypeCode()) {
    case tcByte: {
        auto* spin = new TVDSpinEdit(RowsPanel);
        spin->SetMinValue(-128);
        spin->SetMaxValue(127);
        spin->SetButtonKind(bkStandard);
        spin->SetAllowText(false);
        return spin;
    }
    case tcShort:
    case tcInteger:
    case tcFloat: {
        auto* spin = new TVDSpinEdit(RowsPanel);
        spin->SetAllowText(true);
        spin->SetButtonKind(bkStandard);
        if (param->GetTypeCode() == tcFloat)
            spin->SetValueType(vtFloat);
        return spin;
    }
    case tcCharacter: {
        // A single Character keeps the whole text typed or pasted, to be
        // taken or refused.
        auto* edit = new QLineEdit(RowsPanel);
        if (param->IsArray() && param->GetArraySize() > 0)
            edit->setMaxLength(param->GetArraySize());
        return edit;
    }
    case tcString: {
        auto* edit = new QLineEdit(RowsPanel);
        edit->setToolTip(QString::fromLatin1(ShowPickers ? TextHintWithPicker : TextHint));
        return edit;
    }
    case tcClass: {
        auto* combo = new TComboEdit(RowsPanel);
        combo->SetDirectInput(false);
        combo->SetGlyphKind(gkEllipsis);
        combo->OnButtonClick = [this, combo](TObject*) { Guarded([this, combo] { ClassButtonClick(combo); }); };
        hasChangeHandler = false;
        return combo;
    }
    default: {
        // Boolean has no literal to type; an array or an untyped parameter
        // takes its value from the builder only.
        auto* edit = new QLineEdit(RowsPanel);
        edit->setEnabled(false);
        hasChangeHandler = false;
        return edit;
    }
    }
}

void TfrmParams::CentreLabel(QLabel* label, const QWidget* editor) const
{
    const int textHeight = QFontMetrics(label->font()).height();
    label->move(label->x(), editor->y() + (editor->height() - textHeight) / 2);
}

void TfrmParams::BuildRows()
{
    ShowPickers = Locals != nullptr;
    // Without a method record there is nothing to call: OK never parses.
    if (!Method) {
        OwnMethod = std::make_unique<TMethodInfo>();
        Method = OwnMethod.get();
    }
    setWindowTitle(windowTitle() + " " + ToQString(Method->GetCaption()));
    const int x = RowGap;
    int y = RowGap;
    const TSymbolTable* parameters = Method->GetParameters();
    if (parameters) {
        for (const auto& [id, param] : parameters->GetSymbolList()) {
            auto* label = new QLabel(RowsPanel);
            label->move(x, y);
            bool hasChangeHandler = false;
            QWidget* editor = MakeEditor(param, hasChangeHandler);
            editor->move(x, y);
            editor->resize(editor->width(), editor->sizeHint().height());
            Editors.push_back(editor);
            CentreLabel(label, editor);
            if (param->IsArray() && param->GetTypeCode() != tcCharacter)
                editor->setEnabled(false);

            TRow row;
            row.Info = std::make_unique<TVDParamInfo>();
            row.Binding = std::make_unique<ParamBinding>(ParamBinding{param, editor});
            row.Info->Binding = row.Binding.get();
            row.HasChangeHandler = hasChangeHandler;
            auto* button = new QToolButton(RowsPanel);
            button->setObjectName(QStringLiteral("ParamButton"));
            button->setGeometry(x, y, editor->height(), editor->height());
            button->setIcon(QIcon(QPixmap::fromImage(IconList->GetImage(PickerImage))));
            button->setFocusPolicy(Qt::NoFocus);
            button->hide();
            connect(button, &QToolButton::clicked, this, [this, button] {
                Guarded([this, button] { ParamButtonClick(button); });
            });
            row.Button = button;
            Rows.push_back(std::move(row));
            Labels.push_back(label);
            Buttons.push_back(button);
            y += editor->height() + RowGap;

            if (hasChangeHandler) {
                if (auto* edit = qobject_cast<QLineEdit*>(editor))
                    connect(edit, &QLineEdit::textChanged, this, [this, editor] {
                        if (!SettingText)
                            Guarded([this, editor] { EditorChange(editor); });
                    });
                EditorChange(editor);
            }
            Accept(Rows.back());
            editor->installEventFilter(this);
        }
    }
    AddCommentRow(x, y);
    RelabelRows();
    UpdateOkButton();
}

void TfrmParams::AddCommentRow(int x, int y)
{
    CommentLabel = Named(new QLabel(QStringLiteral("Comment"), RowsPanel), "CommentLabel");
    CommentLabel->adjustSize();
    CommentLabel->move(x, y);
    CommentEdit = Named(new QLineEdit(RowsPanel), "CommentEdit");
    const int left = CommentLabel->x() + CommentLabel->width() + LabelGap;
    CommentEdit->setGeometry(left, y, ParamWnd->width() - left - RightMargin, CommentEdit->sizeHint().height());
    CentreLabel(CommentLabel, CommentEdit);
    CommentButton = Named(new QToolButton(RowsPanel), "CommentButton");
    CommentButton->setGeometry(CommentEdit->x() + CommentEdit->width() + ButtonGap, y, CommentEdit->height(),
                               CommentEdit->height());
    CommentButton->hide();
    CommentButton->setEnabled(false);
    CommentEdit->installEventFilter(this);

    TRow row;
    row.Info = std::make_unique<TVDParamInfo>();
    row.Info->IsComment = 1;
    row.Binding = std::make_unique<ParamBinding>(ParamBinding{nullptr, CommentEdit});
    row.Info->Binding = row.Binding.get();
    row.Button = CommentButton;
    Rows.push_back(std::move(row));
    // Every row reachable by scrolling, the last one with its gap below.
    RowsPanel->resize(RowsPanel->width(), std::max(RowsPanel->height(), y + CommentEdit->height() + RowGap));
    FitRows();
}

void TfrmParams::FitRows()
{
    // As tall as its rows need, as far as the screen has room: the rest is
    // reached by scrolling, each row brought into view as it takes focus.
    const int needed = RowsPanel->height() + 2 * ParamWnd->frameWidth();
    int grown = std::max(0, needed - DesignedRowsHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        grown = std::min(grown, std::max(0, screen->availableGeometry().height() - TitleAllowance - ClientHeight));
    resize(width(), ClientHeight + grown);
    PlaceControls();
}

void TfrmParams::PlaceControls()
{
    const int grown = std::max(0, height() - ClientHeight);
    ParamWnd->setGeometry(9, 8, 365, DesignedRowsHeight + grown);
    LabelGroup->move(9, 180 + grown);
    OKBtn->move(218, 188 + grown);
    CancelBtn->move(299, 188 + grown);
}

void TfrmParams::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    PlaceControls();
}

const TVDParamInfo& TfrmParams::GetParamInfo(int row) const { return *Rows[static_cast<size_t>(row)].Info; }

TfrmParams::TRow* TfrmParams::RowOfEditor(const QWidget* editor)
{
    const auto found =
        std::find_if(Rows.begin(), Rows.end(), [editor](const TRow& r) { return r.Binding->Editor == editor; });
    return found == Rows.end() ? nullptr : &*found;
}

TfrmParams::TRow* TfrmParams::RowOfButton(const QToolButton* button)
{
    const auto found = std::find_if(Rows.begin(), Rows.end(), [button](const TRow& r) { return r.Button == button; });
    return found == Rows.end() ? nullptr : &*found;
}

// ------------------------------------------------------------ rows

void TfrmParams::RelabelRows()
{
    const int mode = LabelGroup->GetItemIndex();
    for (int i = 0; i < GetRowCount(); ++i) {
        QLabel* label = Labels[static_cast<size_t>(i)];
        QWidget* editor = Editors[static_cast<size_t>(i)];
        QToolButton* button = Buttons[static_cast<size_t>(i)];
        const TSymbol* param = Rows[static_cast<size_t>(i)].Binding->Param;
        button->hide();
        label->hide();
        editor->hide();
        std::string caption;
        if (mode == lbName)
            caption = param->GetCaption();
        else if (mode == lbBoth)
            caption = param->GetShortTypeName() + " (" + param->GetCaption() + ")";
        else
            caption = param->GetShortTypeName();
        label->setText(ToQString(caption));
        label->adjustSize();
        const int left = label->x() + label->width() + LabelGap;
        editor->setGeometry(left, editor->y(), ParamWnd->width() - left - RightMargin, editor->height());
        CentreLabel(label, editor);
        button->move(editor->x() + editor->width() + ButtonGap, editor->y());
        button->setVisible(ShowPickers);
        label->show();
        editor->show();
    }
}

void TfrmParams::ComboBox1Change() { RelabelRows(); }

void TfrmParams::EditorChange(QWidget* editor)
{
    TRow* row = RowOfEditor(editor);
    if (!row || row->Info->IsComment)
        return;
    const TSymbol* param = row->Binding->Param;
    const std::string text = EditorText(editor);
    std::string& code = row->Info->ByteCode;
    const std::uint8_t type = param->GetTypeCode();
    if (type == tcString || (type == tcCharacter && param->IsArray()))
        code = QuoteJavaString(text);
    else if (type == tcCharacter)
        code = TypedCharacterLiteral(text);
    else
        code = TypedArgumentText(text, JavaNumberType(type, param->GetThirdText()));
    row->Info->FromExpression = 0;
    UpdateOkButton();
}

void TfrmParams::UpdateOkButton()
{
    const bool missing = std::any_of(Rows.begin(), Rows.end(), [](const TRow& r) {
        return !r.Info->IsComment && r.Info->ByteCode.empty();
    });
    OKBtn->setEnabled(!missing);
}

void TfrmParams::SetEditorText(QWidget* editor, const std::string& text)
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return;
    // The row keeps the token text it was given; the words only show it.
    SettingText = true;
    edit->setText(EscapedToQString(text));
    edit->setCursorPosition(0);
    SettingText = false;
}

void TfrmParams::ParamButtonClick(QToolButton* button)
{
    TRow* row = RowOfButton(button);
    if (!row || row->Info->IsComment)
        return;
    const TMosType type = row->Binding->Param->GetType();
    TAssignFrm builder(this, Globals, Locals, amParameter, type.TypeCode, type.ClassName, type.IsArray);
    builder.TargetJavaType = row->Binding->Param->GetThirdText();
    if (row->Info->FromExpression)
        builder.SetByteCode(row->Info->ByteCode);
    if (ShowModal(builder) != mrOk)
        return;
    row->Info->ByteCode = builder.ResultByteCode;
    row->Info->FromExpression = 1;
    UpdateOkButton();
    SetEditorText(row->Binding->Editor, builder.ResultCaption);
    Accept(*row);
}

void TfrmParams::ClassButtonClick(TComboEdit* editor)
{
    TRow* row = RowOfEditor(editor);
    if (!row || row->Info->IsComment)
        return;
    TAddClass dialog(this, row->Binding->Param->GetTypeName(), false, Locals, Globals, false);
    if (ShowModal(dialog) != mrOk || !dialog.NewSymbol)
        return;
    row->Info->ByteCode = dialog.NewSymbol->GetReference();
    row->Info->FromExpression = 1;
    UpdateOkButton();
    SetEditorText(editor, dialog.NewSymbol->GetCaption());
}

// ------------------------------------------------------------ the call

void TfrmParams::BuildCall()
{
    std::string text = Method->GetReference() + "(";
    for (const TRow& row : Rows) {
        if (!row.Info->IsComment) {
            text += row.Info->ByteCode + ",";
            continue;
        }
        if (text.back() == '(')
            text += ")";
        else
            text.back() = ')';
    }
    CallByteCode.clear();
    CallDisplayText.clear();
    const std::unique_ptr<P_ProcedureCall> call = P_ProcedureCall::Parse(text);
    if (!call)
        return;
    CallByteCode = text;
    CallDisplayText =
        Method->GetCaption() + " (" + TokenToDisplayText(call->GetArguments(), Locals, Globals) + ")";
}

void TfrmParams::Accept(TRow& row)
{
    row.AcceptedText = EditorText(row.Binding->Editor);
    row.AcceptedCode = row.Info->ByteCode;
    row.AcceptedFrom = row.Info->FromExpression;
}

std::string TfrmParams::RangeRefusal(const TRow& row) const
{
    const TSymbol* param = row.Binding->Param;
    if (param && !row.Info->FromExpression && !param->IsArray() && param->GetTypeCode() == tcCharacter)
        return CharacterBoxRefusal(EditorText(row.Binding->Editor));
    const auto* spin = dynamic_cast<const TVDSpinEdit*>(row.Binding->Editor);
    TNumberRange range;
    if (!param || !spin || row.Info->FromExpression || param->IsArray() ||
        !JavaNumberRange(param->GetTypeCode(), range, param->GetThirdText()))
        return {};
    return NumberBoxRefusal(Trim(EditorText(spin)), range);
}

bool TfrmParams::RefuseOutOfRange(TRow& row)
{
    const std::string refusal = RangeRefusal(row);
    if (refusal.empty())
        return false;
    SetEditorText(row.Binding->Editor, row.AcceptedText);
    row.Info->ByteCode = row.AcceptedCode;
    row.Info->FromExpression = row.AcceptedFrom;
    UpdateOkButton();
    ShowError(refusal);
    return true;
}

bool TfrmParams::eventFilter(QObject* watched, QEvent* event)
{
    const auto* editor = qobject_cast<const QWidget*>(watched);
    TRow* row = editor ? RowOfEditor(editor) : nullptr;
    if (!row)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress &&
        KeepRefusedCharacter(dynamic_cast<TVDSpinEdit*>(row->Binding->Editor), static_cast<QKeyEvent*>(event)->text()))
        return true;
    if (event->type() == QEvent::FocusIn) {
        ParamWnd->ensureWidgetVisible(row->Binding->Editor);
        Accept(*row);
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving for Cancel drops every row: nothing to refuse.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            QApplication::focusWidget() != CancelBtn)
            Guarded([this, row] {
                // What is typed next goes into the refused row, shown.
                if (RefuseOutOfRange(*row))
                    QTimer::singleShot(0, row->Binding->Editor, [editor = row->Binding->Editor] {
                        editor->setFocus(Qt::OtherFocusReason);
                    });
            });
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmParams::OKBtnClick()
{
    // Enter finishes the dialog without leaving the row typed last.
    for (TRow& row : Rows) {
        if (RefuseOutOfRange(row)) {
            row.Binding->Editor->setFocus(Qt::OtherFocusReason);
            setResult(mrNone);
            return;
        }
    }
    BuildCall();
    if (CallByteCode.empty()) {
        setResult(mrNone);
        return;
    }
    done(mrOk);
}

// A text row shows a lone text as typed into it, whatever it reads as.
std::string TfrmParams::RowText(const P_SimpleExpression* argument, const TSymbol* param) const
{
    const P_PrimitiveTerm* term = SingleTermOf(argument);
    if (param->GetTypeCode() == tcString && !param->IsArray() && term &&
        term->GetAlternative() == P_PrimitiveTerm::Constant && term->GetConstant()->GetConstantKind() == ckString)
        return UnquoteJavaLiteral(term->GetConstant()->GetText());
    return TokenToDisplayText(argument, Locals, Globals);
}

void TfrmParams::SetByteCode(const std::string& callText)
{
    const std::unique_ptr<P_ProcedureCall> call = P_ProcedureCall::Parse(callText);
    if (!call)
        return;
    const P_Parameters* arguments = call->GetArguments();
    for (int k = 0; k < GetRowCount(); ++k) {
        const P_SimpleExpression* argument = arguments ? arguments->GetParameter(k) : nullptr;
        if (!argument)
            break;
        TRow& row = Rows[static_cast<size_t>(k)];
        row.Info->ByteCode = argument->ToString();
        row.Info->FromExpression = 1;
        SetEditorText(row.Binding->Editor, RowText(argument, row.Binding->Param));
        Accept(row);
    }
    UpdateOkButton();
}

void TfrmParams::showEvent(QShowEvent* e)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(e);
}
