#pragma once
#include <cstdint>

// The private notices of the MetaSprites page, delivered to every pane below it (WM_APP on).
enum MetaSpriteNoticeId : int32_t {
    WM_SPRITE_ANIMATION_CHANGED = 0x8000,   // the current animation changed or was renamed; 0
    WM_SPRITE_CONTENT_CHANGED = 0x8000 + 1, // the entries of the current animation changed; 0
    WM_SPRITE_SELECT_ENTRY = 0x8000 + 2,    // show the entry of that index
};

// The MetaSprites page as the sprite bank, the import command and the metasprite commands see it.
// The editor's page window implements it with queued events to its panes; tests and qmtool use
// CRecordingMetaSpritePage.
class CMetaSpritePage
{
public:
    virtual ~CMetaSpritePage() = default;
    // Posts (queues) the notice to every pane below the page.
    virtual void PostToPanes(int32_t notice, int32_t wParam) = 0;
    // Sprites were imported or cut again: the AvailableSprites and AvailableFrames strips recompute
    // their extent, and every pane that shows sprite pictures repaints.
    virtual void UpdateSpriteStrips() = 0;
    // The bank was filled or emptied as a whole (a workspace opened, made new or reset): the
    // animation tree is rebuilt from the bank's categories and animations with the current one
    // selected, and every pane shows the bank anew.
    virtual void RefreshFromBank() = 0;
};

// The pane that created a metasprite command: a frame strip for the entry commands, the animation
// view for the hotspot commands. The command refreshes it after each of its steps.
class CMetaSpriteView
{
public:
    virtual ~CMetaSpriteView() = default;
    // The page the pane sits on (null: none).
    virtual CMetaSpritePage* Page() const = 0;
    // A strip recomputes its extent and repaints; the animation view repaints its drawing area.
    virtual void RefreshAfterCommand() = 0;
};
