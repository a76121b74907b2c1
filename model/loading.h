#pragma once
// The progress form of long loads: one bar whose maximum is the step total,
// shown at once or after a delay that only an advance or a check brings
// about, with the busy cursor while it shows.
#include <QDialog>
#include <cstdint>
#include <functional>

class QProgressBar;

// Milliseconds of a monotonic clock, cut to 32 bits.
std::uint32_t TickCount();

class TfrmLoading : public QDialog {
public:
    explicit TfrmLoading(QWidget* owner);
    TfrmLoading(QWidget* owner, std::int32_t total);
    ~TfrmLoading() override;

    // Checks the delayed show first, then moves the bar on by n.
    void Advance(int n);
    // 0 or less shows the form now; otherwise the show is due that many
    // milliseconds from now.
    void ShowAfter(int milliseconds);
    // Shows the form when a delayed show is due (now at or past its time).
    void CheckShowTime();
    // The clock the delays are measured on (tests give their own).
    void SetTickSource(std::function<std::uint32_t()> source);

    std::int32_t GetStepTotal() const { return FStepTotal; }
    std::uint32_t GetShowTime() const { return FShowTime; }

    QProgressBar* ProgressBar1;

protected:
    // Escape does not close it: the work it shows ends it.
    void keyPressEvent(QKeyEvent* e) override;
    // Shown: the busy cursor, the bar at 0 of the step total. Hidden: the
    // cursor that was there before.
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void RestoreCursor();

    std::int32_t FStepTotal = 0;
    std::uint32_t FShowTime = 0; // 0: no delayed show
    bool FSavedCursor = false;   // the busy cursor is on the override stack
    std::function<std::uint32_t()> Ticks = TickCount;
};
