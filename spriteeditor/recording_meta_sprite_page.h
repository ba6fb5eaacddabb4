#pragma once
#include "spriteeditor/meta_sprite_page.h"

#include <cstdint>
#include <vector>

// A page without windows: it records the notices and strip updates it is asked for (tests check
// them; qmtool has no panes to tell).
class CRecordingMetaSpritePage : public CMetaSpritePage
{
public:
    struct Notice
    {
        int32_t id;
        int32_t wParam;
        bool operator==(const Notice& other) const { return id == other.id && wParam == other.wParam; }
    };

    void PostToPanes(int32_t notice, int32_t wParam) override { notices.push_back({notice, wParam}); }
    void UpdateSpriteStrips() override { ++stripUpdates; }
    void RefreshFromBank() override { ++refreshes; }

    std::vector<Notice> notices;
    int stripUpdates = 0;
    int refreshes = 0;
};

// A pane of such a page that counts its refreshes.
class CRecordingMetaSpriteView : public CMetaSpriteView
{
public:
    explicit CRecordingMetaSpriteView(CMetaSpritePage* page) : m_page(page) {}

    CMetaSpritePage* Page() const override { return m_page; }
    void RefreshAfterCommand() override { ++refreshes; }

    int refreshes = 0;

private:
    CMetaSpritePage* m_page;
};
