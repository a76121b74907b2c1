#include "controls/probutton.h"

#include <array>

#include "foundation/browsefolder.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace {

struct TButtonType {
    int ModalResult;
    bool Default;
    bool Cancel;
    // English, Russian, Ukrainian, French, Portuguese (OK has English only).
    std::array<const char*, 5> Captions;
};

const std::array<TButtonType, 14> ButtonTypes{{
    {1, true, false, {"OK"}},
    {2, false, true, {"Cancel", "Отмена", "Скасувати", "Annuler", "Cancelar"}},
    {0, false, false, {"&Help", "&Справка", "&Довідка", "&Aide", "&Ajuda"}},
    {6, true, false, {"&Yes", "&Да", "&Так", "&Oui", "&Sim"}},
    {7, false, true, {"&No", "&Нет", "&Ні", "&Non", "&Não"}},
    {0, false, false, {"&Close", "&Закрыть", "&Закрити", "&Fermer", "&Fechar"}},
    {3, false, false, {"Abort", "Прервать", "Перервати", "Abandonner", "Abortar"}},
    {4, false, false, {"&Retry", "&Повторить", "&Повторити", "&Réessayer", "&Repetir"}},
    {5, false, false, {"&Ignore", "&Игнорировать", "&Ігнорувати", "&Ignorer", "&Ignorar"}},
    {8, false, false, {"&All", "&Все", "&Усі", "&Tous", "&Todos"}},
    {9, true, false, {"&Done", "&Готово", "&Готово", "&Terminé", "&Concluído"}},
    {0, false, false, {"< &Back", "< &Назад", "< &Назад", "< &Précédent", "< &Anterior"}},
    {0, true, false, {"&Next >", "&Далее >", "&Далі >", "&Suivant >", "&Próximo >"}},
    {10, true, false, {"&Finish", "&Завершить", "&Завершити", "&Terminer", "&Concluir"}},
}};

// The first caption resource of each language; English counts OK, the
// others start at Cancel.
constexpr std::array<int, 5> FirstResource{30100, 30130, 30160, 30191, 30301};

constexpr int TypeOf(TProButtonKind kind) { return kind == pbkOk ? 0 : 1 + (kind - pbkCancel) / 5; }
constexpr int LanguageOf(TProButtonKind kind) { return kind == pbkOk ? 0 : (kind - pbkCancel) % 5; }

std::array<TProButtonKindInfo, pbkFinishPor + 1> BuildKindTable()
{
    std::array<TProButtonKindInfo, pbkFinishPor + 1> table{};
    table[pbkCustom] = {0, "", 0, false, false};
    for (int k = pbkOk; k <= pbkFinishPor; ++k) {
        const auto kind = static_cast<TProButtonKind>(k);
        const int type = TypeOf(kind);
        const int language = LanguageOf(kind);
        const TButtonType& t = ButtonTypes[static_cast<size_t>(type)];
        const int resource = FirstResource[static_cast<size_t>(language)] + (language == 0 ? type : type - 1);
        table[static_cast<size_t>(k)] = {resource, t.Captions[static_cast<size_t>(language)], t.ModalResult,
                                         t.Default, t.Cancel};
    }
    return table;
}

bool IsHelpKind(TProButtonKind kind) { return kind != pbkCustom && TypeOf(kind) == TypeOf(pbkHelp); }
bool IsCloseKind(TProButtonKind kind) { return kind != pbkCustom && TypeOf(kind) == TypeOf(pbkClose); }

} // namespace

const TProButtonKindInfo& ProButtonKindInfo(TProButtonKind kind)
{
    static const auto table = BuildKindTable();
    return table.at(static_cast<size_t>(kind));
}

// ---- TProButton

TProButton::TProButton(QWidget* owner) : TButton(owner) {}

TProButtonKind TProButton::GetKind() const
{
    if (Kind == pbkCustom)
        return Kind;
    const TProButtonKindInfo& info = ProButtonKindInfo(Kind);
    if (GetDefault() != info.Default || GetCancel() != info.Cancel || GetModalResult() != info.ModalResult)
        Kind = pbkCustom;
    return Kind;
}

void TProButton::SetKind(TProButtonKind value)
{
    if (value == Kind)
        return;
    Kind = value;
    if (value == pbkCustom)
        return;
    const TProButtonKindInfo& info = ProButtonKindInfo(value);
    SetDefault(info.Default);
    SetCancel(info.Cancel);
    if (!IsLoading() || text().isEmpty())
        setText(QString::fromUtf8(info.Caption));
    SetModalResult(info.ModalResult);
}

bool TProButton::IsCaptionStored() const
{
    const TProButtonKind kind = GetKind();
    return kind == pbkCustom || text() != QString::fromUtf8(ProButtonKindInfo(kind).Caption);
}

bool TProButton::ShowHelp()
{
    for (QWidget* w = this; w; w = w->parentWidget()) {
        const auto* control = dynamic_cast<const TWidgetComponent*>(w);
        if (control && control->GetHelpContext() != 0) {
            ApplicationHelpContext(control->GetHelpContext());
            return true;
        }
    }
    return false;
}

bool TProButton::CloseForm()
{
    QWidget* form = window();
    if (form == this || !dynamic_cast<TCustomForm*>(form))
        return false;
    form->close();
    return true;
}

void TProButton::Click()
{
    const TProButtonKind kind = GetKind();
    if (IsHelpKind(kind) && ShowHelp())
        return;
    if (IsCloseKind(kind) && CloseForm())
        return;
    TButton::Click();
}

// ---- TProSpeedButton

TProSpeedButton::TProSpeedButton(QWidget* owner) : TRxSpeedButton(owner) {}

TProSpeedButton::~TProSpeedButton() { StopTimer(); }

void TProSpeedButton::SetRepeatEnabled(bool value)
{
    if (value == RepeatEnabled)
        return;
    RepeatEnabled = value;
    if (!value)
        StopTimer();
}

void TProSpeedButton::StopTimer()
{
    if (RepeatTimer)
        RepeatTimer->stop();
}

void TProSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TRxSpeedButton::MouseDown(button, shift, x, y);
    if (!RepeatEnabled)
        return;
    if (!RepeatTimer) {
        RepeatTimer = std::make_unique<QTimer>();
        QObject::connect(RepeatTimer.get(), &QTimer::timeout, this, [this] { Guarded([this] { TimerExpired(); }); });
    }
    RepeatTimer->setInterval(RepeatInitInterval);
    RepeatTimer->start();
}

void TProSpeedButton::TimerExpired()
{
    RepeatTimer->setInterval(RepeatInterval);
    if (GetState() != rbsDown || !MouseCaptured())
        return;
    try {
        Click();
    } catch (...) {
        RepeatTimer->stop();
        throw;
    }
}

void TProSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TRxSpeedButton::MouseUp(button, shift, x, y);
    StopTimer();
}
