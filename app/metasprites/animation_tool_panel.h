#pragma once
#include <QWidget>

#include <cstdint>
#include <map>

class CMetaSpriteAnimationView;
class QAbstractButton;
class QButtonGroup;

// The column of push-like buttons right of the animation view: seven tools (one checked at a
// time), zoom in, zoom out, reset view, and the grid, anchor-mode and checkerboard switches. After
// any click the keyboard focus goes back to the view, so its keys keep working.
class CAnimationToolPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 145;
    // The tools, by the ids of their buttons.
    static constexpr int32_t kIdSelect = 1034;
    static constexpr int32_t kIdMoveFree = 1035;
    static constexpr int32_t kIdMoveHorizontal = 1036;
    static constexpr int32_t kIdMoveVertical = 1037;
    static constexpr int32_t kIdAddHotSpot = 1038;
    static constexpr int32_t kIdSetAnchor = 1039;
    static constexpr int32_t kIdPan = 1041;
    // The other buttons.
    static constexpr int32_t kIdZoomIn = 1040;
    static constexpr int32_t kIdZoomOut = 1042;
    static constexpr int32_t kIdResetView = 1043;
    static constexpr int32_t kIdGrid = 1044;
    static constexpr int32_t kIdAnchorMode = 1045;
    static constexpr int32_t kIdCheckerboard = 1046;
    static constexpr int kButtonSize = 24;
    static constexpr int kWidth = 58;

    // view: the animation view the panel belongs to (its parent). Starts with the select tool and
    // the switches as the view has them.
    explicit CAnimationToolPanel(CMetaSpriteAnimationView* view);

    // The id of the checked tool, 0 when none is checked.
    int32_t GetTool() const;
    // Checks the tool of that id (a tool id only).
    void CheckTool(int32_t id);
    // The button of a control id, or null.
    QAbstractButton* Button(int32_t id) const;
    // The three switches take the view's state.
    void UpdateSwitches();

private:
    QAbstractButton* AddButton(int32_t id, const char* image, const char* tip, bool checkable, int column, int row);
    void OnClicked(int32_t id);

    CMetaSpriteAnimationView* m_view;
    QButtonGroup* m_tools;
    std::map<int32_t, QAbstractButton*> m_buttons;
};
