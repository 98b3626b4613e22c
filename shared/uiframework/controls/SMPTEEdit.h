#pragma once

// A position in an audio programme shown and typed in one of five units:
// wall-clock time, SMPTE timecode, access units of a lossless stream, samples
// and video frames. The value is a count of microseconds from the start
// timecode, kept between a minimum and a maximum. Linked edits share their
// display unit, frame rate, sample rate, snap unit and special value: a unit
// chosen in one carries over to every other. User-interface thread only.
//
// The edit draws its own text and caret. Up and Down step the value by the
// digit at the caret (time units) or by one unit (count units).

#include "foundation/SMPTETimestamp.h"
#include "foundation/String.h"
#include "uiframework/core/WndHelper.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class QMenu;

namespace MFCUtil {

class CSMPTEEdit : public CWndMixin<QWidget> {
    Q_OBJECT

public:
    enum DisplayMode { WALL_CLOCK = 0, TIMECODE = 1, ACCESS_UNITS = 2, SAMPLES = 3, FRAMES = 4, MODE_COUNT = 5 };
    using FrameRate = AudioUtil::SMPTETimestamp::FrameRate;

    // The settings linked edits share.
    struct Shared {
        Util::String specialText;
        std::int64_t specialValue = 0;
        int displayMode = TIMECODE;
        int snapUnit = 5;
        FrameRate frameRate = AudioUtil::SMPTETimestamp::Fps23_976;
        std::uint32_t sampleRate = 0;
    };

    explicit CSMPTEEdit(bool linked = false, QWidget* parent = nullptr);
    ~CSMPTEEdit() override;
    Q_DISABLE_COPY_MOVE(CSMPTEEdit)

    bool Create(const QRect& rectangle, QWidget* parent, int id);

    // Setters: false when the text does not read, a field is out of range, a
    // sample rate is needed and there is none, or the value had to be clamped.
    bool SetValue(std::int64_t microseconds);
    bool SetFrames(std::int64_t frames);
    bool SetSamples(std::int64_t samples);
    bool SetAccessUnit(std::int64_t index, bool snapToFrame);
    bool SetText(const Util::String& text);
    void SetStartTimecode(const AudioUtil::SMPTETimestamp& start, bool redraw);
    void SetTimecode(const AudioUtil::SMPTETimestamp& timecode);
    void SetMaximum(std::int64_t microseconds);
    void SetMinimum(std::int64_t microseconds) { minimum = microseconds; }
    void SetFrameRate(FrameRate rate);
    void SetSampleRate(std::uint32_t hertz);
    void SetSpecialValue(std::int64_t microseconds, const Util::String& text);
    void SetDisplayMode(int mode);
    void EnableUnit(int mode, bool on);
    void SetSnapUnit(int unit) { shared.snapUnit = unit; }
    void ShowUnitLabel(bool on);
    // A read-only edit ignores keys and left clicks; its menu still copies
    // and switches the unit.
    void SetReadOnly(bool on);
    bool IsReadOnly() const { return readOnly; }
    // One step up (+1) or down (-1); false (the caller beeps) when refused.
    bool Step(int delta);
    void SetCaret(int index);
    // Qt has no system caret: the caret is hidden.
    void DestroyCaretChecked();
    // The character index under a client x coordinate; the text length beyond it.
    int HitTest(int x) const;
    // Selection of the count modes (nothing in the time modes).
    void SetAnchor(int index);
    void ExtendSelection(int index);
    void ClearSelection();
    int GetSelectionFirst() const { return selectionFirst; }
    int GetSelectionLast() const { return selectionLast; }
    bool HasSelection() const { return selectionLast >= selectionFirst; }
    // Where the count modes draw their caret: one pixel wide, or as wide as
    // the character at the caret while overwriting. Empty when none is drawn.
    QRect CaretRect() const;
    bool IsOverwrite() const { return overwrite; }
    // The unit menu and the clipboard entries; runs it and carries out the
    // choice. The screen point (-1, -1) is the window's origin.
    void RunContextMenu(const QPoint& point);
    // Builds the menu RunContextMenu shows; the caller owns it.
    QMenu* MakeContextMenu() const;

    std::int64_t GetValue() const { return value; }
    std::int64_t GetMinimum() const { return minimum; }
    std::int64_t GetMaximum() const { return maximum; }
    AudioUtil::SMPTETimestamp GetStartTimecode() const { return start; }
    Util::String GetValueText() const { return GetValueText(shared.displayMode); }
    Util::String GetValueText(int mode) const;
    int GetDisplayMode() const { return shared.displayMode; }
    int GetCaret() const { return caret; }
    FrameRate GetFrameRate() const { return shared.frameRate; }
    std::uint32_t GetSampleRate() const { return shared.sampleRate; }
    // Samples per access unit: (Fs div 40000) x 40; 0 below 40 kHz.
    std::uint32_t GetSamplesPerAccessUnit() const { return shared.sampleRate / 40000 * 40; }
    bool IsTimeMode() const { return shared.displayMode <= TIMECODE; }
    bool IsDropFrame() const { return shared.frameRate == AudioUtil::SMPTETimestamp::Fps29_97DF; }
    unsigned GetNominalFramesPerSecond() const;
    std::uint32_t GetFrameCount() const { return GetFrameCount(value); }
    std::uint32_t GetFrameCount(std::int64_t microseconds) const;
    std::int64_t GetAccessUnit() const;
    std::uint64_t GetSampleCount() const;
    double GetSamplePosition() const;
    double GetSampleOffset() const { return sampleOffset; }
    AudioUtil::SMPTETimestamp GetValueTimestamp() const;
    AudioUtil::SMPTETimestamp GetTimecode() const;
    bool IsSpecialTextShowing() const { return value == shared.specialValue && !shared.specialText.empty(); }
    bool IsUnitEnabled(int mode) const { return (enabledUnits >> mode) & 1; }
    const Shared& GetShared() const { return shared; }

    int GetHelpText(const QPoint& point, Util::String& text) override;
    bool OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    QSize sizeHint() const override;
    // Layouts never squeeze the fields below their text.
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // After every SetValue (EN_CHANGE).
    void Changed();
    // After a display-mode change (notification code 1000).
    void DisplayModeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A wheel notch steps as Up and Down do (the scroll arrows of an edit).
    void wheelEvent(QWheelEvent* event) override;

private:
    std::int64_t AccessUnitMicroseconds(std::int64_t index) const;
    // Copies the shared settings into every other linked edit.
    void PassSharedOn();
    void ReceiveShared(const Shared& settings);
    bool ParseTime(const Util::String& text, bool timecode);
    // The left edge of every character and the right edge of the last.
    std::vector<int> CharacterPositions() const;
    QRect TextArea() const;
    // Moves right as the Right key does; skips separators in the time modes.
    void MoveRight(bool control);
    void MoveLeft(bool control);
    // An I-beam over the count modes' editable text, else the arrow.
    void UpdateCursor();
    void CopyValue();
    bool PasteValue();

    std::int64_t value = 0;
    double sampleOffset = 0;
    AudioUtil::SMPTETimestamp start;
    std::int64_t minimum = 0;
    std::int64_t maximum = 86399999000LL;
    unsigned enabledUnits = 0x1F;
    bool unitLabelShown = true;
    int caret = 0;
    bool linked;
    bool caretHidden = false;
    int selectionFirst = 1;
    int selectionLast = 0;
    int anchor = -1;
    bool overwrite = false;
    bool menuShowing = false;
    bool readOnly = false;
    Shared shared;
};

}  // namespace MFCUtil
