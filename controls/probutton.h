#pragma once
// The push button with predefined kinds (caption, modal result, default and
// cancel flags in five languages), and the speed button that repeats its
// click while it is held.
#include <QTimer>
#include <memory>
#include <string>

#include "controls/rxspeedbutton.h"
#include "platform/ui/button.h"

enum TProButtonKind {
    pbkCustom,
    pbkOk,
    pbkCancel, pbkCancelRus, pbkCancelUkr, pbkCancelFr, pbkCancelPor,
    pbkHelp, pbkHelpRus, pbkHelpUkr, pbkHelpFr, pbkHelpPor,
    pbkYes, pbkYesRus, pbkYesUkr, pbkYesFr, pbkYesPor,
    pbkNo, pbkNoRus, pbkNoUkr, pbkNoFr, pbkNoPor,
    pbkClose, pbkCloseRus, pbkCloseUkr, pbkCloseFr, pbkClosePor,
    pbkAbort, pbkAbortRus, pbkAbortUkr, pbkAbortFr, pbkAbortPor,
    pbkRetry, pbkRetryRus, pbkRetryUkr, pbkRetryFr, pbkRetryPor,
    pbkIgnore, pbkIgnoreRus, pbkIgnoreUkr, pbkIgnoreFr, pbkIgnorePor,
    pbkAll, pbkAllRus, pbkAllUkr, pbkAllFr, pbkAllPor,
    pbkDone, pbkDoneRus, pbkDoneUkr, pbkDoneFr, pbkDonePor,
    pbkPrev, pbkPrevRus, pbkPrevUkr, pbkPrevFr, pbkPrevPor,
    pbkNext, pbkNextRus, pbkNextUkr, pbkNextFr, pbkNextPor,
    pbkFinish, pbkFinishRus, pbkFinishUkr, pbkFinishFr, pbkFinishPor,
};

// What a kind gives its button. Captions are UTF-8: the Russian and
// Ukrainian ones are Cyrillic, beyond the program's Latin-1 text.
struct TProButtonKindInfo {
    int CaptionResource; // 0 for pbkCustom
    const char* Caption;
    int ModalResult;
    bool Default;
    bool Cancel;
};

const TProButtonKindInfo& ProButtonKindInfo(TProButtonKind kind);

class TProButton : public TButton {
public:
    explicit TProButton(QWidget* owner);
    std::string ClassName() const override { return "TProButton"; }

    // pbkCustom once Default, Cancel or ModalResult left the kind's values.
    TProButtonKind GetKind() const;
    void SetKind(TProButtonKind value);
    bool IsDefaultStored() const { return GetKind() == pbkCustom; }
    bool IsCancelStored() const { return GetKind() == pbkCustom; }
    bool IsCaptionStored() const;

    // Help kinds show the nearest help context, close kinds close the form.
    void Click() override;

private:
    bool ShowHelp();
    bool CloseForm();

    mutable TProButtonKind Kind = pbkCustom;
};

class TProSpeedButton : public TRxSpeedButton {
public:
    explicit TProSpeedButton(QWidget* owner);
    ~TProSpeedButton() override;
    std::string ClassName() const override { return "TProSpeedButton"; }

    bool GetRepeatEnabled() const { return RepeatEnabled; }
    void SetRepeatEnabled(bool value);
    int GetRepeatInitInterval() const { return RepeatInitInterval; }
    void SetRepeatInitInterval(int value) { RepeatInitInterval = value; }
    // Hides the base's, whose timer stays off.
    int GetRepeatInterval() const { return RepeatInterval; }
    void SetRepeatInterval(int value) { RepeatInterval = value; }

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void TimerExpired();
    void StopTimer();

    bool RepeatEnabled = false;
    int RepeatInitInterval = 400;
    int RepeatInterval = 100;
    std::unique_ptr<QTimer> RepeatTimer;
};
